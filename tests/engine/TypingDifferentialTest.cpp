// Random typing against a plain model: thousands of keystrokes (characters, Thai clusters with
// combining marks, Enter, Backspace, Delete, cursor moves, short selections typed over) go
// through InputString and the cursor commands, and a list of paragraph strings follows the
// same rules. The texts must agree after every step, Undo must give back the document from
// before its group, and the layout built piece by piece must be the one a full layout gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/WPUndo.h"
#include "ViewFixture.h"

namespace {

// The combining marks typed here (a vowel above and a tone mark): they take no room and
// belong to the character before them.
constexpr unsigned char kMarks[] = {0xD4, 0xE8};
bool IsMark(unsigned char c) { return c == kMarks[0] || c == kMarks[1]; }

// Paragraphs as strings; positions are offsets in the text with every paragraph end
// counting one, the way the cursor steps over them.
struct Model {
    std::vector<std::string> Pars{""};
    int Cursor = 0;
    int Anchor = -1;   // -1: no selection

    int Total() const {
        int n = -1;
        for (const auto& p : Pars) n += static_cast<int>(p.size()) + 1;
        return n;
    }
    std::string Joined() const {
        std::string s;
        for (std::size_t i = 0; i < Pars.size(); ++i) {
            if (i) s += '\r';
            s += Pars[i];
        }
        return s;
    }
    void SetJoined(const std::string& s) {
        Pars.assign(1, "");
        for (char c : s) {
            if (c == '\r') Pars.emplace_back();
            else Pars.back() += c;
        }
    }
    bool DeleteSelection() {
        if (Anchor < 0) return false;
        const int a = std::min(Anchor, Cursor), b = std::max(Anchor, Cursor);
        Anchor = -1;
        if (a == b) return false;
        std::string s = Joined();
        s.erase(a, b - a);
        SetJoined(s);
        Cursor = a;
        return true;
    }
    void Insert(const std::string& bytes) {
        DeleteSelection();
        std::string s = Joined();
        s.insert(Cursor, bytes);
        SetJoined(s);
        Cursor += static_cast<int>(bytes.size());
        // Typed characters are stepped over like a move right, which never stops before a
        // mark: marks left without their character now belong to the typed one.
        if (bytes != "\r")
            while (Cursor < static_cast<int>(s.size()) && IsMark(static_cast<unsigned char>(s[Cursor]))) ++Cursor;
    }
    void Backspace() {
        if (DeleteSelection() || Cursor == 0) return;
        std::string s = Joined();
        s.erase(--Cursor, 1);
        SetJoined(s);
    }
    void Delete() {
        if (DeleteSelection() || Cursor == Total()) return;
        std::string s = Joined();
        s.erase(Cursor, 1);
        SetJoined(s);
    }
};

class TypingDifferential : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Combining marks take no room, as on a real device: the cursor steps over a whole
        // cluster at once.
        for (unsigned char c : kMarks) Dev.SetCharWidth(c, 0);
        T->EditOptions |= wpActivateUndo;
        T->CurrentAttr = Plain();
    }

    std::vector<std::string> Pars() const {
        std::vector<std::string> v;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) {
            std::string s;
            for (PTLine l = p->FirstLine; l; l = l->Next) s += l->Str();
            v.push_back(s);
        }
        return v;
    }

    // A place of the cursor by line, and as an offset in the whole text (paragraph ends
    // count one).
    struct Place {
        PTParagraph Par;
        PTLine Line;
        int Pos;
        bool operator==(const Place&) const = default;
    };
    Place Cursor() const { return {T->CursorPar, T->CursorLine, T->CursorPos}; }
    int OffsetOf(const Place& c) const {
        int n = 0;
        for (PTParagraph p = T->FirstPar; p != c.Par; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next) n += l->Length + (l->Next ? 0 : 1);
        for (PTLine l = c.Par->FirstLine; l != c.Line; l = l->Next) n += l->Length;
        return n + c.Pos;
    }
    int CursorOffset() const { return OffsetOf(Cursor()); }
    std::string Describe(const Place& c) const {
        int par = 0, line = 0;
        for (PTParagraph p = T->FirstPar; p && p != c.Par; p = p->Next) ++par;
        for (PTLine l = c.Par->FirstLine; l && l != c.Line; l = l->Next) ++line;
        std::string widths;
        for (int i = 0; i < c.Line->Length; ++i)
            widths += std::to_string(c.Line->Attrs ? c.Line->Attrs[i].Width : -1) + ",";
        return "par " + std::to_string(par) + " line " + std::to_string(line) + " pos " + std::to_string(c.Pos) +
               " of " + std::to_string(c.Line->Length) + " [" + widths + "]";
    }

    // Where n character steps take the cursor over the present lines: a step over a mark does
    // not count, and a line change (to the start of the next line, or the end of the one
    // above) is a step.
    Place StepsRight(Place c, int n) const {
        for (int counted = 0; counted < n;) {
            if (c.Pos >= c.Line->Length && (c.Line->Next || c.Par->Next)) {
                if (c.Line->Next) c = {c.Par, c.Line->Next, 0};
                else c = {c.Par->Next, c.Par->Next->FirstLine, 0};
                ++counted;
                continue;
            }
            if (c.Pos >= c.Line->Length) break;
            ++c.Pos;
            if (c.Pos >= c.Line->Length || !IsMark(c.Line->Text[c.Pos])) ++counted;
        }
        return c;
    }
    Place StepsLeft(Place c, int n) const {
        for (int counted = 0; counted < n;) {
            if (c.Pos == 0 && (c.Line->Prev || c.Par->Prev)) {
                if (c.Line->Prev) {
                    c = {c.Par, c.Line->Prev, 0};
                } else {
                    PTLine last = c.Par->Prev->FirstLine;
                    while (last->Next) last = last->Next;
                    c = {c.Par->Prev, last, 0};
                }
                c.Pos = c.Line->Length;
                ++counted;
                continue;
            }
            if (c.Pos == 0) break;
            --c.Pos;
            if (c.Pos == 0 || !IsMark(c.Line->Text[c.Pos])) ++counted;
        }
        return c;
    }

    // Every line of every paragraph: text and Y; then the text height.
    std::string LayoutOf(TWPRTFTextInput& t) {
        t.EnsureLayout();
        std::ostringstream out;
        for (PTParagraph p = t.FirstPar; p; p = p->Next) {
            for (PTLine l = p->FirstLine; l; l = l->Next) out << l->Y << ':' << l->Str() << '/' << l->Height << '/';
            out << '\n';
        }
        out << "height " << t.TextHeight;
        return out.str();
    }

    // A twin given the same text and laid out in full must have the same lines.
    void ExpectFullLayout(unsigned seed, int step) {
        std::unique_ptr<TWPRTFTextInput> twin = TWPRTFText::Create<TWPRTFTextInput>();
        twin->SetCanvas(Cv.get());
        twin->WordWrap = true;
        twin->LayoutWidth = twin->ScreenWidth = 400;
        twin->LayoutHeight = twin->ScreenHeight = 300;
        twin->UpdatePageMetrics();
        twin->Assign(T.get());
        twin->ReformatAll();
        EXPECT_EQ(LayoutOf(*T), LayoutOf(*twin)) << "seed " << seed << " after step " << step;
    }

    // varyAttr: the typing attribute changes size, font and weight between keys, as the toolbar
    // changes it, and the device's metrics follow the size.
    void Run(unsigned seed, int keystrokes, bool varyAttr = false) {
        Dev.ScaleWithFont = varyAttr;
        T->SetCanvas(Cv.get());   // the text's metrics from the device as it now measures
        const std::uint8_t fonts[] = {0, static_cast<std::uint8_t>(T->Header.AddFont("Courier New"))};
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const std::string letters = "abcdefghij klmno pqrst   ";
        const std::string thai = "\xA1\xD4\xE8";   // a consonant, a vowel above and a tone mark
        Model m;
        // The document before each group that recorded something, oldest first: one Undo
        // takes back the newest of them, a group of moves alone leaves nothing to take back.
        std::vector<std::vector<std::string>> history;
        std::vector<std::string> before;
        std::int32_t group = 0;
        int groupLeft = 0, undoChecks = 0;
        for (int step = 0; step < keystrokes; ++step) {
            if (groupLeft == 0) {
                T->NewUndoGroup();
                group = T->UndoGroup;
                before = m.Pars;
                groupLeft = 1 + pick(6);
            }
            std::string what;
            if (varyAttr && pick(5) == 0) {
                static constexpr std::uint8_t sizes[] = {8, 10, 14, 20, 28};
                T->CurrentAttr.Size = sizes[pick(5)];
                T->CurrentAttr.FontIndex = fonts[pick(2)];
                T->CurrentAttr.Style ^= pick(2) ? afsBold : 0;
            }
            // Long texts lean towards deleting so lines keep wrapping without growing for ever.
            const int r = pick(100) + (m.Total() > 500 ? 10 : 0);
            if (r < 8) {   // a short selection, at once typed over, removed or split
                const bool right = pick(2) == 0;
                const int n = 1 + pick(4);
                if (m.Anchor < 0) m.Anchor = m.Cursor;
                const Place from = Cursor();
                const Place want = right ? StepsRight(from, n) : StepsLeft(from, n);
                if (right) T->MoveRight(n, true, true);
                else T->MoveLeft(n, true, true);
                ASSERT_EQ(Describe(Cursor()), Describe(want))
                    << "seed " << seed << " step " << step << (right ? " right " : " left ") << n << " selecting from "
                    << Describe(from);
                m.Cursor = OffsetOf(want);
                const int k = pick(4);
                const std::string key = k == 0 ? std::string(1, letters[pick(static_cast<int>(letters.size()))])
                                        : k == 1 ? "\b" : k == 2 ? "\x7f" : "\r";
                T->InputString(key);
                if (k == 0) m.Insert(key);
                else if (k == 1) m.Backspace();
                else if (k == 2) m.Delete();
                else m.Insert("\r");
                what = "selection " + std::string(right ? "R" : "L") + std::to_string(n) + " + " + std::to_string(k);
            } else if (r < 48) {
                const std::string c(1, letters[pick(static_cast<int>(letters.size()))]);
                T->InputString(c);
                m.Insert(c);
                what = "char";
            } else if (r < 53) {
                T->InputString(thai);
                m.Insert(thai);
                what = "thai";
            } else if (r < 60) {
                T->InputString("\r");
                m.Insert("\r");
                what = "enter";
            } else if (r < 72 || r >= 100) {
                T->InputString("\b");
                m.Backspace();
                what = "backspace";
            } else if (r < 80) {
                T->InputString("\x7f");
                m.Delete();
                what = "delete";
            } else if (r < 90) {   // left or right without a selection
                const bool right = pick(2) == 0;
                const int n = 1 + pick(3);
                const Place from = Cursor();
                const Place want = right ? StepsRight(from, n) : StepsLeft(from, n);
                if (right) T->MoveRight(n, false, true);
                else T->MoveLeft(n, false, true);
                ASSERT_EQ(Describe(Cursor()), Describe(want))
                    << "seed " << seed << " step " << step << (right ? " right " : " left ") << n << " from "
                    << Describe(from);
                m.Anchor = -1;
                m.Cursor = OffsetOf(want);
                what = (right ? "right" : "left") + std::to_string(n);
            } else {   // line start/end, text start/end, up, down, word moves: the cursor is read back
                static constexpr std::uint8_t codes[] = {0, 1, 4, 5, 8, 9, 10, 11};
                const std::uint8_t code = codes[pick(8)];
                T->MoveCursor(code, false);
                m.Anchor = -1;
                m.Cursor = CursorOffset();
                what = "move " + std::to_string(code);
            }
            ASSERT_EQ(Pars(), m.Pars) << "seed " << seed << " step " << step << " " << what;
            ASSERT_EQ(CursorOffset(), m.Cursor) << "seed " << seed << " step " << step << " " << what;
            if (step % 100 == 99) {
                ExpectFullLayout(seed, step);
                if (HasFailure()) return;
            }
            if (--groupLeft > 0) continue;
            if (T->UndoStack && T->UndoStack->Group == group) history.push_back(before);
            if (pick(3) != 0) continue;
            // One to three steps back, each against the document it must give back.
            for (int k = 1 + pick(3); k > 0; --k) {
                T->Undo();
                if (!history.empty()) {
                    m.Pars = history.back();
                    history.pop_back();
                }
                ASSERT_EQ(Pars(), m.Pars) << "seed " << seed << " undo " << k << " after step " << step;
                ++undoChecks;
            }
            ASSERT_EQ(T->UndoStack == nullptr, history.empty()) << "seed " << seed << " after step " << step;
            m.Anchor = -1;
            // The cursor comes back where the group's first change found it.
            m.Cursor = CursorOffset();
            ASSERT_LE(m.Cursor, m.Total()) << "seed " << seed << " after step " << step;
        }
        EXPECT_GT(undoChecks, keystrokes / 20);

        ExpectFullLayout(seed, keystrokes);
        EXPECT_GT(T->TextHeight, 16 * 5);
    }
};

TEST_F(TypingDifferential, RandomKeystrokesMatchAPlainModelWithUndoAndAFullLayout_Seed1) { Run(1, 2500); }
TEST_F(TypingDifferential, RandomKeystrokesMatchAPlainModelWithUndoAndAFullLayout_Seed2) { Run(20240, 2500); }
TEST_F(TypingDifferential, RandomKeystrokesMatchAPlainModelWithUndoAndAFullLayout_Seed3) { Run(777, 2500); }
TEST_F(TypingDifferential, RandomKeystrokesWithAVaryingTypingAttributeMatchAFullLayout_Seed1) { Run(31, 2500, true); }
TEST_F(TypingDifferential, RandomKeystrokesWithAVaryingTypingAttributeMatchAFullLayout_Seed2) { Run(4242, 2500, true); }

}  // namespace
