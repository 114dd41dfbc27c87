// Random sessions on a shown rich-text editor, driven as a person drives it: typing, Tab,
// Return, Backspace/Delete, arrows, Home/End and Page keys with and without Shift and Ctrl,
// clicks, Shift+clicks, double clicks and drags, select all, the clipboard with plain and RTF
// text, styles, fonts, sizes, alignment, bullets and numbers, indents, tables and the row and
// column commands, pictures, replace-all, text dragged within the editor, header edits,
// zoom, window sizes and undo in between. After every step the chains, lines, cells and
// objects must be well formed and the cursor and selection inside the text; at the end the
// text saved as RTF and as a page reads back the same, and every undo gives back exactly the
// document from before the step it takes back, down to the start. A failing session is cut
// down to a short list of steps that still fails.
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RichTextFixture.h"
#include "editor/WPToolCtrl.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeClipboard.h"

using namespace rttest;
using edtest::InChain;
using edtest::InPar;

namespace {

const char* kStart =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}\\f0\\fs24 "
    "first cat paragraph with some words\\par {\\b bold} and {\\i italic} cat run\\par "
    "\\trowd\\cellx1500\\cellx3000\\intbl cell one\\cell two cat\\cell\\row "
    "\\pard after the table\\par last}";

// One step of a session; its numbers are read against the text as it is when it runs, so a
// list of steps replays the same way after others are left out.
struct TStep {
    int Kind;
    unsigned A, B, C;
};

constexpr int kKinds = 36;

const char* KindName(int k) {
    static const char* names[kKinds] = {
        "type",     "Return",      "Backspace",   "Delete",        "select",       "cursor",
        "shift key", "drag select", "paste text", "paste rtf",     "cut",          "style",
        "align",    "numbering",   "table",       "picture",       "replace all",  "drag text",
        "header",   "save",        "indents",     "click picture", "Tab",     "page key",
        "move key", "double click", "Ctrl+A",    "Ctrl+C",      "font",        "size",
        "table icon", "zoom",      "resize",      "undo",        "click",       "shift click"};
    return k >= 0 && k < kKinds ? names[k] : "?";
}

std::string Describe(const std::vector<TStep>& steps) {
    std::ostringstream s;
    for (std::size_t i = 0; i < steps.size(); ++i)
        s << i << ": " << KindName(steps[i].Kind) << " " << steps[i].A << " " << steps[i].B << " " << steps[i].C
          << "\n";
    s << "MONKEY_LIST=\"";
    for (std::size_t i = 0; i < steps.size(); ++i)
        s << (i ? ";" : "") << steps[i].Kind << " " << steps[i].A << " " << steps[i].B << " " << steps[i].C;
    s << "\"\n";
    return s.str();
}

// The RTF without the header and footer groups, which undo does not cover.
std::string WithoutSideChains(const std::string& rtf) {
    std::string out;
    std::size_t i = 0;
    while (i < rtf.size()) {
        const bool side = rtf.compare(i, 8, "{\\header") == 0 || rtf.compare(i, 8, "{\\footer") == 0;
        if (!side) {
            out += rtf[i++];
            continue;
        }
        int depth = 0;
        for (; i < rtf.size(); ++i) {
            if (rtf[i] == '\\' && i + 1 < rtf.size()) {
                ++i;
                continue;
            }
            if (rtf[i] == '{') ++depth;
            if (rtf[i] == '}' && --depth == 0) {
                ++i;
                break;
            }
        }
        while (i < rtf.size() && (rtf[i] == '\r' || rtf[i] == '\n')) ++i;
    }
    return out;
}

// Runs split where nothing differs that a file keeps (a selection marks its characters in
// memory) are joined, so that equal documents give equal texts.
std::string JoinedRuns(const std::string& rtf) {
    std::string out, last;
    bool onlyText = false;
    std::size_t i = 0;
    while (i < rtf.size()) {
        if (rtf.compare(i, 5, "\\tab ") == 0) {
            out += "\\tab ";
            i += 5;
            continue;
        }
        if (rtf.compare(i, 6, "\\plain") == 0) {
            const std::size_t end = rtf.find(' ', i);
            const std::string props = rtf.substr(i, end == std::string::npos ? std::string::npos : end + 1 - i);
            if (!(onlyText && props == last)) out += props;
            last = props;
            onlyText = true;
            i += props.size();
            continue;
        }
        const char c = rtf[i];
        if (c == '\\' || c == '{' || c == '}') {
            const bool escaped = c == '\\' && i + 1 < rtf.size() && std::string("\\{}'").find(rtf[i + 1]) != std::string::npos;
            if (!escaped) onlyText = false;
            out += rtf.substr(i, escaped ? 2 : 1);
            i += escaped ? 2 : 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Number texts are made from the numbering whenever it is brought up to date (after a cut
// only at the next key that renumbers), in the font of the moment: the numbering (\\wpsnr)
// is compared, not its made text.
std::string WithoutNumberTexts(std::string rtf) {
    for (std::size_t at = rtf.find("\\wpnr "); at != std::string::npos; at = rtf.find("\\wpnr ", at)) {
        std::size_t from = at;
        const std::size_t plain = rtf.rfind("\\plain", at);
        if (plain != std::string::npos && rtf.find(' ', plain) > at) from = plain;
        // The made text: characters, tabs and hex escapes, up to the next control word or group.
        std::size_t to = at + 6;
        while (to < rtf.size() && rtf[to] != '{' && rtf[to] != '}') {
            if (rtf[to] != '\\') ++to;
            else if (rtf.compare(to, 5, "\\tab ") == 0) to += 5;
            else if (rtf.compare(to, 2, "\\'") == 0) to += 4;
            else break;
        }
        rtf.erase(from, to - from);
        at = from;
    }
    return rtf;
}

class MonkeySessionTest : public RichTextTest {
protected:
    wptest::TFakeClipboard Clip;

    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Edit.get(), k, m); }

    void Image() { Edit->PaintPending(); }

    std::string Rtf() {
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }
    // Fonts stay in the table once used, also when the use is undone.
    static std::string WithoutFontTable(std::string rtf) {
        const std::size_t at = rtf.find("{\\fonttbl");
        if (at == std::string::npos) return rtf;
        int depth = 0;
        std::size_t i = at;
        for (; i < rtf.size(); ++i) {
            if (rtf[i] == '{') ++depth;
            if (rtf[i] == '}' && --depth == 0) break;
        }
        return rtf.erase(at, i + 1 - at);
    }
    std::string Snapshot() { return WithoutFontTable(JoinedRuns(WithoutNumberTexts(WithoutSideChains(Rtf())))); }

    int TextLength() {
        int n = -1;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            ++n;
            for (PTLine l = p->FirstLine; l; l = l->Next) n += l->Length;
        }
        return std::max(n, 0);
    }

    // "" when the cursor and both selection ends name a line of the chain and a place in it.
    std::string Unsound() {
        TWPRTFTextInput& t = T();
        if (!t.FirstPar) return "no paragraph";
        if (!InChain(t.FirstPar, t.CursorPar)) return "cursor paragraph outside the chain";
        if (!InPar(t.CursorPar, t.CursorLine)) return "cursor line outside its paragraph";
        if (t.CursorPos < 0 || t.CursorPos > t.CursorLine->Length) return "cursor outside its line";
        PTParagraph prev = nullptr;
        for (PTParagraph p = t.FirstPar; p; p = p->Next) {
            if (p->Prev != prev) return "broken chain";
            if (!p->FirstLine) return "paragraph without line";
            PTLine pl = nullptr;
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                if (l->Prev != pl) return "broken line chain";
                if (l->Length > 0 && !l->Text) return "line without text";
                if (l->Length >= l->Capacity && l->Length > 0) return "line longer than its buffer";
                if (l->Length > 0 && !l->Attrs) return "line without attributes";
                for (int i = 0; i < l->Length; ++i)
                    if (l->Attrs[i].Style & afsIsObject) {
                        PTTextObj r = t.FindTextObj(static_cast<std::uint16_t>(l->Attrs[i].Tag));
                        if (!r) return "object character without record";
                    }
                pl = l;
            }
            const bool cell = p->Flags & parTableCell;
            if ((p->Flags & parCellHasNext) && (!cell || !p->Next || !(p->Next->Flags & parTableCell) ||
                                                 !(p->Next->Flags & parCellHasPrev)))
                return "cell with a next cell that is none";
            if ((p->Flags & parCellHasPrev) && (!cell || !p->Prev || !(p->Prev->Flags & parCellHasNext)))
                return "cell with a previous cell that is none";
            if (cell && p->Next && (p->Next->Flags & parCellHasPrev) && !(p->Flags & parCellHasNext))
                return "row broken between cells";
            prev = p;
        }
        if (t.SelEndPar && !t.SelStartPar) return "selection end without start";
        if (t.SelStartPar && (!InChain(t.FirstPar, t.SelStartPar) || !InPar(t.SelStartPar, t.SelStartLine) ||
                              t.SelStartPos > t.SelStartLine->Length))
            return "selection start outside the text";
        if (t.SelEndPar && (!InChain(t.FirstPar, t.SelEndPar) || !InPar(t.SelEndPar, t.SelEndLine) ||
                            t.SelEndPos > t.SelEndLine->Length))
            return "selection end outside the text";
        if (t.SelectedObject) {
            bool found = false;
            for (PTParagraph p = t.FirstPar; p && !found; p = p->Next)
                for (PTLine l = p->FirstLine; l && !found; l = l->Next)
                    for (int i = 0; i < l->Length && !found; ++i)
                        if (l->Text[i] == WPObjectChar && l->Attrs && (l->Attrs[i].Style & afsIsObject)) {
                            PTTextObj r = t.FindTextObj(static_cast<std::uint16_t>(l->Attrs[i].Tag));
                            found = r && r->Obj == t.SelectedObject;
                        }
            if (!found) return "the selected object is not in the text";
        }
        return "";
    }

    QPoint PointAt(int abs) {
        int at = 0;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            int inPar = 0;
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                if (abs <= at + l->Length) {
                    const int x = T().CharXOnScreen(p, l, abs - at);
                    const int y = l->Y - T().VertScroll + l->Height / 2;
                    return QPoint(std::clamp(x, 1, Edit->width() - 2), std::clamp(y, 1, Edit->height() - 2));
                }
                at += l->Length;
                inPar += l->Length;
            }
            ++at;
        }
        return QPoint(4, 4);
    }

    void Run(const TStep& s) {
        const int n = TextLength();
        switch (s.Kind) {
            case 0: {
                static const char* words[] = {"a", "cat", " ", "xy z", "q"};
                QTest::keyClicks(Edit.get(), words[s.A % 5]);
                break;
            }
            case 1: Key(Qt::Key_Return); break;
            case 2: Key(Qt::Key_Backspace); break;
            case 3: Key(Qt::Key_Delete); break;
            case 4: {
                const int start = static_cast<int>(s.A % (n + 1));
                T().SetSelection(start, static_cast<int>(s.B % 14));
                T().NewUndoGroup();
                break;
            }
            case 5:
                E().SetCPAbsolute(static_cast<int>(s.A % (n + 1)));
                T().NewUndoGroup();
                break;
            case 6: {
                static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
                Key(keys[s.A % 6], Qt::ShiftModifier | (s.B % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier));
                break;
            }
            case 7: {
                Image();
                const QPoint a = PointAt(static_cast<int>(s.A % (n + 1))), b = PointAt(static_cast<int>(s.B % (n + 1)));
                QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, a, 2000);
                QTest::mouseMove(Edit.get(), (a + b) / 2);
                QTest::mouseMove(Edit.get(), b);
                QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, b);
                break;
            }
            case 8:
                Clip.Content = {};
                Clip.Content.Text = std::string(s.A % 2 ? "pl\r\nain" : "word");
                Key(Qt::Key_V, Qt::ControlModifier);
                break;
            case 9: {
                static const char* rtfs[] = {
                    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0 {\\b bo}ld\\par \\qc ce}",
                    "{\\rtf1\\ansi {\\i it}}",
                    "{\\rtf1\\ansi x\\par\\trowd\\cellx1000\\cellx2000\\intbl p\\cell q\\cell\\row\\pard y}",
                };
                Clip.Content = {};
                Clip.Content.Rtf = std::string(rtfs[s.A % 3]);
                Key(Qt::Key_V, Qt::ControlModifier);
                break;
            }
            case 10: Key(Qt::Key_X, Qt::ControlModifier); break;
            case 11: {
                TWpSelNr typ = s.B % 2 ? wpsIconDown : wpsIconUp;
                E().DoToolbarIconSelection(nullptr, typ, "", wpgStyles, 2 + static_cast<int>(s.A % 3), 0);
                break;
            }
            case 12: {
                TWpSelNr typ = wpsIconDown;
                E().DoToolbarIconSelection(nullptr, typ, "", wpgAlign, 1 + static_cast<int>(s.A % 4), 0);
                break;
            }
            case 13: {
                TWpSelNr typ = s.B % 3 == 0 ? wpsIconUp : wpsIconDown;
                E().DoToolbarIconSelection(nullptr, typ, "", wpgNumbering, 1 + static_cast<int>(s.A % 2), 0);
                break;
            }
            case 14:
                if (E().BeforeChange()) {
                    E().InsertTable(2, 1 + static_cast<int>(s.A % 2), nullptr, true);
                    E().Change();
                }
                break;
            case 15: {
                TBitmap bmp(20 + static_cast<int>(s.A % 20), 12);
                bmp.ScanLine(5)[5] = pixelRGB(10, 200, 30);
                E().ObjectEnv().InsertGraphic(&bmp);
                break;
            }
            case 16: {
                E().ShowReplaceDialog();
                static const char* finds[] = {"cat", "a", "e"};
                static const char* repls[] = {"dog", "", "EE"};
                const std::string find = finds[s.A % 3];
                if (Text().find(find) == std::string::npos) break;
                E().SetCPAbsolute(0);
                Dialogs.PressReplace(find, repls[s.B % 3], frReplaceAll);
                Dialogs.PressClose();
                break;
            }
            case 17: {
                if (!T().SelStartPar || !T().SelEndPar || E().GetSelLength() == 0) break;
                Image();
                const int start = E().GetSelStart();
                const QPoint from = PointAt(start + (E().GetSelLength() > 1 ? 1 : 0));
                const QPoint to = PointAt(static_cast<int>(s.A % (n + 1)));
                const TShiftState shift = s.B % 2 ? ssCtrl : 0;
                E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
                if (!E().DragPending) {
                    E().MouseUp(mbLeft, 0, from.x(), from.y());
                    break;
                }
                E().MouseMove(ssLeft | shift, from.x() + 4, from.y() + 3);
                E().MouseMove(ssLeft | shift, to.x(), to.y());
                E().MouseUp(mbLeft, shift, to.x(), to.y());
                break;
            }
            case 18:
                E().SetWorkOnText(1 + static_cast<std::uint8_t>(s.A % 2));
                QTest::keyClicks(Edit.get(), "hd");
                Key(Qt::Key_Return);
                E().SetWorkOnText(0);
                break;
            case 19: (void)Rtf(); break;
            case 20:
                E().SetParIndents(static_cast<int>(s.A % 3) * 100, static_cast<int>(s.B % 3) * 200, 0);
                T().NewUndoGroup();
                break;
            case 21: {
                Image();
                std::vector<PTTextObj> in;
                for (PTTextObj r = T().FirstTextObj; r; r = r->Next)
                    if (r->Obj && r->InText && r->Anchor == 0) in.push_back(r);
                if (in.empty()) break;
                PTTextObj r = in[s.A % in.size()];
                const QPoint at(r->X + r->WidthPx / 2, r->Y - T().VertScroll + r->HeightPx / 2);
                if (at.y() < 0 || at.y() >= Edit->height()) break;
                QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, at, 2000);
                if (s.B % 2) Key(s.C % 2 ? Qt::Key_Delete : Qt::Key_Backspace);
                break;
            }
            case 22: Key(Qt::Key_Tab, s.A % 4 == 0 ? Qt::ShiftModifier : Qt::NoModifier); break;
            case 23: {
                static const Qt::Key keys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
                const int k = static_cast<int>(s.A % 4);
                Qt::KeyboardModifiers m = s.B % 2 ? Qt::ShiftModifier : Qt::NoModifier;
                if (k >= 2 || s.C % 3 == 0) m |= Qt::ControlModifier;
                Key(keys[k], m);
                break;
            }
            case 24: {
                static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
                Key(keys[s.A % 6], s.B % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier);
                break;
            }
            case 25: {
                Image();
                const QPoint a = s.C % 4 == 0 ? QPoint(static_cast<int>(s.A % Edit->width()), static_cast<int>(s.B % Edit->height()))
                                              : PointAt(static_cast<int>(s.A % (n + 1)));
                QTest::mouseDClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, a, 2000);
                break;
            }
            case 26: Key(Qt::Key_A, Qt::ControlModifier); break;
            case 27: Key(Qt::Key_C, Qt::ControlModifier); break;
            case 28: {
                static const char* fonts[] = {"Liberation Serif", "Liberation Sans", "DejaVu Sans Mono"};
                TWpSelNr typ = wpsFontName;
                E().DoToolbarSelection(nullptr, typ, fonts[s.A % 3], 0);
                break;
            }
            case 29: {
                static const int sizes[] = {8, 11, 20, 36};
                TWpSelNr typ = wpsFontSize;
                E().DoToolbarSelection(nullptr, typ, "", sizes[s.A % 4]);
                break;
            }
            case 30: {
                static const int icons[] = {7, 8, 9, 10, 12};
                TWpSelNr typ = wpsIconDown;
                // The icons open an undo step of their own; what comes after (Delete, typing
                // over the marked cells) is the next step.
                E().DoToolbarIconSelection(nullptr, typ, "", wpgTable, icons[s.A % 5], 0);
                break;
            }
            case 31: {
                static const int zooms[] = {50, 75, 100, 150, 200, 33};
                E().SetZooming(zooms[s.A % 6]);
                break;
            }
            case 32: Edit->resize(160 + static_cast<int>(s.A % 400), 80 + static_cast<int>(s.B % 400)); break;
            case 33: break;   // undo: the session runs and checks it
            case 34:
            case 35: {
                Image();
                const QPoint a = s.C % 4 == 0 ? QPoint(static_cast<int>(s.A % Edit->width()), static_cast<int>(s.B % Edit->height()))
                                              : PointAt(static_cast<int>(s.A % (n + 1)));
                QTest::mouseClick(Edit.get(), Qt::LeftButton, s.Kind == 35 ? Qt::ShiftModifier : Qt::NoModifier, a, 2000);
                break;
            }
            default: break;
        }
        QApplication::processEvents();
        Image();
    }

    // The paragraph texts joined with '|', without the number texts made from the numbering.
    static std::string ChainText(PTParagraph first, bool withoutNumbers) {
        std::string s;
        for (PTParagraph p = first; p; p = p->Next) {
            if (p != first) s += '|';
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i)
                    if (!withoutNumbers || !l->Attrs || !(l->Attrs[i].Style & afsNumbers)) s += static_cast<char>(l->Text[i]);
        }
        return s;
    }

    // Pages keep no blanks at the edges of a line or a break, no runs of blanks and no empty
    // paragraphs, a number in a table cell is written as its text, and a picture read from
    // RTF has no file for a page to name: their words are compared, without number texts.
    static std::string PageText(const std::string& text) {
        std::string out, word;
        auto flush = [&] {
            const bool number = word == "l" || (word.size() > 1 && word.back() == '.' &&
                                                word.find_first_not_of("0123456789") == word.size() - 1);
            if (!word.empty() && !number) out += (out.empty() ? "" : " ") + word;
            word.clear();
        };
        for (char c : text) {
            if (c == static_cast<char>(WPObjectChar)) continue;
            if (c == ' ' || c == '\t' || c == '|' || c == '\n' || c == '\r') flush();
            else word += c;
        }
        flush();
        return out;
    }

    // The document saved in a format and loaded into a new editor gives the same text back.
    std::string RoundTrip(const char* format) {
        TMemoryStream s;
        E().SetTextSaveFormat(format);
        E().SaveToStream(s);
        E().SetTextSaveFormat("RTF");
        const bool page = std::string(format) == "HTML";
        // An empty numbered paragraph shows no number once the numbering is brought up to date,
        // as loading does; editing leaves the number it had until then.
        const std::string text = ChainText(T().FirstPar, true);
        TComponentPtr<TWPRichText> other(TComponent::Create<TWPRichText>(nullptr));
        s.SetPosition(0);
        other->LoadFromStream(s, format);
        const std::string back = ChainText(other->RtfText()->FirstPar, true);
        if ((page ? PageText(back) : back) == (page ? PageText(text) : text)) return "";
        std::string msg = std::string(format) + " saved and loaded gives another text";
        if (std::getenv("MONKEY_DUMP"))
            msg += "\nsaved:  " + text + "\nloaded: " + back + "\nfile:\n" +
                   std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
        return msg;
    }

    // Runs the steps from the start document, then undoes every step; answers what went
    // wrong first, "" when nothing did.
    std::string Session(const std::vector<TStep>& steps) {
        // A new component each time, so that a list of steps replays the same way.
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(360, 320);
        Edit->SetTextFromBuffer(kStart);
        T().FreeUndo();
        Image();
        E().SetCPAbsolute(0);
        std::vector<std::string> states{Snapshot()};
        std::vector<std::int64_t> groups{-1};   // the newest record's group after each step
        int undos = 0;
        // One undo: it must give the state from before the newest group's first step.
        auto undoOnce = [&]() -> std::string {
            const std::int64_t g = T().UndoStack->Group;
            std::size_t j = groups.size() - 1;
            while (j > 0 && groups[j] >= g) --j;
            E().Undo();
            ++undos;
            Image();
            if (const std::string bad = Unsound(); !bad.empty())
                return "undo " + std::to_string(undos) + ": " + bad;
            if (Snapshot() != states[j]) {
                std::string msg = "undo " + std::to_string(undos) + " did not give the state after step " +
                                  std::to_string(static_cast<int>(j) - 1);
                if (std::getenv("MONKEY_DUMP")) msg += "\nexpected:\n" + states[j] + "\ngot:\n" + Snapshot();
                return msg;
            }
            groups.resize(j + 1);
            states.resize(j + 1);
            return "";
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].Kind == 33) {
                for (unsigned k = 0; k < 1 + steps[i].A % 3 && T().UndoStack; ++k)
                    if (std::string bad = undoOnce(); !bad.empty()) return "at step " + std::to_string(i) + ": " + bad;
                continue;
            }
            Run(steps[i]);
            if (const std::string bad = Unsound(); !bad.empty())
                return "after step " + std::to_string(i) + " (" + KindName(steps[i].Kind) + "): " + bad;
            states.push_back(Snapshot());
            groups.push_back(T().UndoStack ? T().UndoStack->Group : -1);
            if (std::getenv("MONKEY_TRACE")) std::cerr << "state " << i << " group " << groups.back() << "\n" << states.back() << "\n";
        }
        for (const char* format : {"RTF", "HTML"}) {
            if (std::string bad = RoundTrip(format); !bad.empty()) return bad;
        }
        while (T().UndoStack && undos < 4000)
            if (std::string bad = undoOnce(); !bad.empty()) return bad;
        if (Snapshot() != states.front()) {
            std::string msg = "after every undo the text is not the start";
            if (std::getenv("MONKEY_DUMP")) msg += "\nexpected:\n" + states.front() + "\ngot:\n" + Snapshot();
            return msg;
        }
        return "";
    }

    // What kind of failure a message names: its first line without the numbers.
    static std::string FailureKind(const std::string& failure) {
        std::string kind;
        for (char c : failure.substr(0, failure.find('\n')))
            if (c < '0' || c > '9') kind += c;
        return kind;
    }

    // The failing steps cut down, failing the same way: the shortest failing prefix, then
    // every step that can go.
    std::vector<TStep> Shrink(std::vector<TStep> steps, const std::string& failure) {
        const std::string kind = FailureKind(failure);
        auto fails = [&](const std::vector<TStep>& s) { return FailureKind(Session(s)) == kind; };
        std::size_t len = 1;
        while (len < steps.size() && !fails({steps.begin(), steps.begin() + static_cast<long>(len)})) ++len;
        steps.resize(len);
        for (std::size_t chunk = std::max<std::size_t>(steps.size() / 2, 1);; chunk /= 2) {
            for (std::size_t i = steps.size(); i-- > 0;) {
                if (i + chunk > steps.size() || chunk >= steps.size()) continue;
                std::vector<TStep> fewer = steps;
                fewer.erase(fewer.begin() + static_cast<long>(i), fewer.begin() + static_cast<long>(i + chunk));
                if (fails(fewer)) steps = fewer;
            }
            if (chunk == 1) break;
        }
        return steps;
    }
};

std::vector<TStep> RandomSteps(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<TStep> steps;
    // Weights: typing and selecting most, the rarer commands less.
    static const int weights[kKinds] = {14, 4, 6, 6, 8, 4, 5, 4, 4, 4, 3, 5, 3, 4, 2, 3, 2, 3, 2, 2, 2, 3,
                                        3, 4, 6, 3, 2, 2, 3, 3, 4, 2, 2, 4, 4, 3};
    std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
    for (int i = 0; i < count; ++i) steps.push_back({kind(rng), unsigned(rng()), unsigned(rng()), unsigned(rng())});
    return steps;
}

}  // namespace

// MONKEY_SEED and MONKEY_STEPS run one other session, MONKEY_SEEDS=n seeds 1 to n, MONKEY_LIST a
// given list of steps; MONKEY_DUMP shows both states of a mismatch, MONKEY_TRACE every state
// and MONKEY_NOSHRINK reports failures without cutting them down.
TEST_F(MonkeySessionTest, RandomSessionsKeepTheTextSoundUndoableAndSavable) {
    std::vector<unsigned> seeds{1u, 2u, 3u, 59u};
    int count = 200;
    if (const char* e = std::getenv("MONKEY_SEEDS")) {
        seeds.clear();
        for (int i = 1; i <= std::atoi(e); ++i) seeds.push_back(unsigned(i));
    }
    if (const char* e = std::getenv("MONKEY_SEED")) seeds = {unsigned(std::atoi(e))};
    if (const char* e = std::getenv("MONKEY_STEPS")) count = std::atoi(e);
    if (const char* e = std::getenv("MONKEY_LIST")) {
        // Steps as "kind a b c;kind a b c".
        std::vector<TStep> steps;
        std::istringstream in(e);
        std::string one;
        while (std::getline(in, one, ';')) {
            std::istringstream f(one);
            TStep st{};
            f >> st.Kind >> st.A >> st.B >> st.C;
            steps.push_back(st);
        }
        EXPECT_EQ(Session(steps), "") << Describe(steps);
        return;
    }
    for (unsigned seed : seeds) {
        const std::vector<TStep> steps = RandomSteps(seed, count);
        const std::string failure = Session(steps);
        if (failure.empty()) continue;
        if (std::getenv("MONKEY_NOSHRINK")) {
            ADD_FAILURE() << "seed " << seed << ": " << failure;
            continue;
        }
        const std::vector<TStep> shortest = Shrink(steps, failure);
        ADD_FAILURE() << "seed " << seed << ": " << failure << "\nshortest failing steps:\n"
                      << Describe(shortest) << "which fail with: " << Session(shortest);
    }
}

