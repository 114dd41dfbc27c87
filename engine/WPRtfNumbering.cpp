// The visible numbers and bullets of numbered paragraphs: UpdateNumbering of TWPRTFTextIo.
// A number is real text at the start of its paragraph, marked afsNumbers, so it is rebuilt
// here whenever the numbering may have changed (after a load, typing, paragraph commands
// and undo).
#include <algorithm>
#include <array>
#include <string>

#include "engine/WPRtfIO.h"

namespace {

class TBusyGuard {
public:
    explicit TBusyGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TBusyGuard() { FFlag = false; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool& FFlag;
};

// Bits a number must not take over from the character it is copied from: the number is not
// part of a link, a hidden run, a bookmark, a footnote mark, a field or an object.
constexpr std::uint32_t kNotForNumbers =
    afsHyperLink | afsHidden | afsBookmark | afsIsFootnote | afsIsInsertpoint | afsAutomatic | afsIsObject;

// The number of afsNumbers characters the paragraph starts with, across line records.
int leadingNumberChars(PTParagraph par) {
    int n = 0;
    for (PTLine l = par->FirstLine; l; l = l->Next) {
        if (!l->Attrs) return n;
        for (int i = 0; i < l->Length; ++i) {
            if (!(l->Attrs[i].Style & afsNumbers)) return n;
            ++n;
        }
    }
    return n;
}

// The attribute of the first character that is not part of the number, or null.
const TAttr* firstTextAttr(PTParagraph par) {
    for (PTLine l = par->FirstLine; l; l = l->Next) {
        if (!l->Attrs) return nullptr;
        for (int i = 0; i < l->Length; ++i)
            if (!(l->Attrs[i].Style & afsNumbers)) return &l->Attrs[i];
    }
    return nullptr;
}

bool hasChars(PTParagraph par) {
    for (PTLine l = par->FirstLine; l; l = l->Next)
        if (l->Length > 0) return true;
    return false;
}

}  // namespace

void TWPRTFTextIo::UpdateNumbering() {
    if (Busy || !FirstPar) return;

    // The cursor is kept as an offset into its paragraph while the number texts change.
    PTParagraph cursorPar = CursorPar;
    int offset = 0;
    if (cursorPar) {
        for (PTLine l = cursorPar->FirstLine; l && l != CursorLine; l = l->Next) offset += l->Length;
        offset += CursorPos;
    }
    CursorLine = nullptr;
    // Puts the cursor back at its offset, also when a change below raises.
    struct TCursorBack {
        TWPRTFTextIo& t;
        PTParagraph par;
        int& offset;
        ~TCursorBack() {
            if (!par) return;
            PTLine l = par->FirstLine;
            while (l->Next && l->Length < offset) {
                offset -= l->Length;
                l = l->Next;
            }
            t.CursorLine = l;
            t.CursorPos = std::clamp(offset, 0, static_cast<int>(l->Length));
        }
    };

    std::array<std::int32_t, 16> counters{};
    int level = 0;
    {
        TCursorBack cursorBack{*this, cursorPar, offset};
        TBusyGuard busy(Busy);
        const auto bulletFont =
            static_cast<std::uint8_t>(std::clamp(Header.AddFont(WPBulletFontName), 0, WPFontCount - 1));
        std::uint8_t lastNumberFont = 0;

        for (PTParagraph p = FirstPar; p; p = p->Next) {
            const int old = leadingNumberChars(p);
            if (p->Numbering != 0) {
                const int L = p->Numbering & 0x0F;
                const int S = p->Numbering >> 4;
                if (L <= level) {
                    for (int k = L + 1; k < 16; ++k) counters[k] = 0;
                } else {
                    for (int k = level + 1; k < L; ++k) counters[k] = 0;
                }
                level = L;
                ++counters[L];

                TAttr attr = CurrentAttr;
                if (const TAttr* a = firstTextAttr(p)) attr = *a;
                attr.Style &= ~kNotForNumbers;
                if (!(attr.Style & afsProtected)) attr.Tag = 0;

                if (old > 0) {
                    DeleteChars(p, 0, old);
                    if (p == cursorPar) offset -= old;
                }
                // Plain lines cannot mark a number as such, so they never get one: it could
                // not be told from the text the next time and would pile up.
                if (hasChars(p) && p->FirstLine->Attrs) {
                    attr.Style |= afsNumbers;
                    std::string text;
                    if (S == wp_bullet) {
                        TAttr bullet = attr;
                        bullet.FontIndex = bulletFont;
                        TAttr tab = attr;
                        tab.FontIndex = 0;
                        InsertTextInParagraph(p, 0, std::string(1, static_cast<char>(WPBulletChar)), bullet);
                        InsertTextInParagraph(p, 1, "\t", tab);
                        if (p == cursorPar) offset += 2;
                    } else if (S != 8 && S != wp_none) {
                        // No style (a paragraph inside a list without a number of its own)
                        // and a style written elsewhere show nothing here.
                        if (attr.FontIndex == bulletFont) attr.FontIndex = lastNumberFont;
                        else lastNumberFont = attr.FontIndex;
                        text = NumberText(static_cast<TWPNumberStyle>(S), counters[L]) + '\t';
                        InsertTextInParagraph(p, 0, text, attr);
                        if (p == cursorPar) offset += static_cast<int>(text.size());
                    }
                }
                MarkForReformat(p);
            } else {
                if (level > 0) {
                    counters.fill(0);
                    level = 0;
                }
                if (old > 0) {
                    DeleteChars(p, 0, old);
                    if (p == cursorPar) offset -= old;
                    MarkForReformat(p);
                }
            }
        }
    }

    // A selection over numbered paragraphs covers them whole, running forward.
    if (SelStartPar && SelEndPar) {
        PTParagraph a = SelStartPar, b = SelEndPar;
        if (a != b) {
            bool aFirst = false;
            for (PTParagraph p = a; p; p = p->Next)
                if (p == b) {
                    aFirst = true;
                    break;
                }
            if (!aFirst) std::swap(a, b);
        }
        SelStartPar = a;
        SelStartLine = a->FirstLine;
        SelStartPos = 0;
        SelEndPar = b;
        SelEndLine = LastLine(b);
        SelEndPos = SelEndLine->Length;
        SelReversed = false;
    }
}
