/*
 * Implements change reporting for special-style display settings and the page header's font,
 * colour and tab tables. Each display setter stores its value and notifies only if something
 * really changed. In the header, lookups and insertions share fixed-size arrays addressed by slot
 * number, and TabOrder lists the tab slots by position without moving them. Pixel values derive
 * from twips and XRes or YRes, so the resolution has to be set before Reset, AddTab or
 * RecalcPixels can give useful pixels.
 */
#include "engine/WPDefs.h"

#include <algorithm>

#include "platform/core/SysUtils.h"

// ---------------------------------------------------------------- TCharacterAttr

void TCharacterAttr::SetBold(TThreeState v) { if (Store(FBold, v)) Notify(1); }
void TCharacterAttr::SetItalic(TThreeState v) { if (Store(FItalic, v)) Notify(1); }
void TCharacterAttr::SetSuperScript(TThreeState v) { if (Store(FSuperScript, v)) Notify(1); }
void TCharacterAttr::SetSubScript(TThreeState v) { if (Store(FSubScript, v)) Notify(1); }
void TCharacterAttr::SetHidden(bool v) { if (Store(FHidden, v)) Notify(1); }
// Underline and strike-out pass 0 because they leave the character metrics alone; the setters
// above pass 1 to have the text measured again.
void TCharacterAttr::SetUnderline(TThreeState v) { if (Store(FUnderline, v)) Notify(0); }
void TCharacterAttr::SetStrikeOut(TThreeState v) { if (Store(FStrikeOut, v)) Notify(0); }

// A colour is only meant when its Use flag is on, so setting one switches the flag on.
void TCharacterAttr::SetUnderlineColor(TColor v) {
    bool changed = Store(FUnderlineColor, v);
    // Store stands left of || so that it always runs; the other way round, a changed colour would
    // short-circuit and leave the flag off.
    changed = Store(FUseUnderlineColor, true) || changed;
    if (changed) Notify(0);
}
void TCharacterAttr::SetTextColor(TColor v) {
    bool changed = Store(FTextColor, v);
    changed = Store(FUseTextColor, true) || changed;
    if (changed) Notify(0);
}
void TCharacterAttr::SetBackgroundColor(TColor v) {
    bool changed = Store(FBackgroundColor, v);
    changed = Store(FUseBackgroundColor, true) || changed;
    if (changed) Notify(0);
}
// The underline colour shows only on underlined characters.
void TCharacterAttr::SetUseUnderlineColor(bool v) {
    // Store is evaluated first, so the flag is kept even when no underline is shown and no
    // notification goes out.
    if (Store(FUseUnderlineColor, v) && FUnderline == tsTRUE) Notify(0);
}
void TCharacterAttr::SetUseTextColor(bool v) { if (Store(FUseTextColor, v)) Notify(0); }
void TCharacterAttr::SetUseBackgroundColor(bool v) { if (Store(FUseBackgroundColor, v)) Notify(0); }

// ---------------------------------------------------------------- TTextHeader

const std::array<TColor, WPColorCount> WPInitialColors = {
    clBlack, clRed, clGreen, clBlue, clYellow, clFuchsia, clPurple, clMaroon,
    clLime, clAqua, clTeal, clNavy, clWhite, clSilver, clGray, clBlack,
};

char TTextHeader::DefaultDecimalTabChar = '.';

TTextHeader::TTextHeader(TWPRTFText* owningText) : Text(owningText) {
    RoundTabs = true;
    PrintHeaderFooterInPageMargins = true;
    for (int i = 0; i < WPTabCount; ++i) TabOrder[i] = i;
    Reset();
    LastExtension = "AUTO";
}

TTextHeader::~TTextHeader() { ClearTabs(); }

void TTextHeader::Changed() {
    if (OnChange) OnChange();
}

void TTextHeader::Reset() {
    // Entry 0 keeps its name, and so does the spare last entry.
    for (int i = 1; i < WPFontCount - 1; ++i) FontNames[i].clear();
    FPageWidth = DefaultPageWidth;
    FPageHeight = DefaultPageHeight;
    FTopMargin = DefaultTopMargin;
    FBottomMargin = DefaultBottomMargin;
    FLeftMargin = DefaultLeftMargin;
    FRightMargin = DefaultRightMargin;
    for (int i = 0; i < WPColorCount; ++i) {
        // The table holds resolved RGB values because ColorIndex compares them with the result of
        // ColorToRGB.
        Colors[i] = ColorToRGB(WPInitialColors[i]);
        ColorUsed[i] = false;
    }
    // One centimetre in pixels, or a third of an inch for the other units: at XRes 96 that is 38
    // or 32.
    RulerStepPx = UsedUnit == UnitCm ? MulDiv(XRes, 100, 254) : MulDiv(XRes, 100, 300);
    // There are 1440 twips to the inch: 12240 - 1880 - 1880 = 8480 twips give 565 pixels at XRes
    // 96.
    TextWidthPx = MulDiv(FPageWidth - FLeftMargin - FRightMargin, XRes, 1440);
    TextHeightPx = MulDiv(FPageHeight - FTopMargin - FBottomMargin, YRes, 1440);
    DefaultTabKind = 0;
    DecimalTabChar = DefaultDecimalTabChar;
    // The stops stay; their order is rebuilt from the positions so it stays sorted.
    SortTabs();
    Changed();
}

void TTextHeader::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TTextHeader*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    if (src == this) return;  // the Reset below would clear the source
    // Reset also empties fonts 1 to 98, so no old name remains where the source has an empty
    // entry. It notifies once itself, before the final Changed.
    Reset();
    for (int i = 0; i < WPFontCount - 1; ++i) {
        if (!src->FontNames[i].empty()) {
            FontNames[i] = src->FontNames[i];
            FontCharsets[i] = src->FontCharsets[i];
        }
    }
    Colors = src->Colors;
    TabPos = src->TabPos;
    TabPx = src->TabPx;
    TabKind = src->TabKind;
    TabOrder = src->TabOrder;
    FPageWidth = src->FPageWidth;
    FPageHeight = src->FPageHeight;
    FLeftMargin = src->FLeftMargin;
    FRightMargin = src->FRightMargin;
    FTopMargin = src->FTopMargin;
    FBottomMargin = src->FBottomMargin;
    FacingPages = src->FacingPages;
    Landscape = src->Landscape;
    DefaultPageWidth = src->DefaultPageWidth;
    DefaultPageHeight = src->DefaultPageHeight;
    DefaultTopMargin = src->DefaultTopMargin;
    DefaultBottomMargin = src->DefaultBottomMargin;
    DefaultLeftMargin = src->DefaultLeftMargin;
    DefaultRightMargin = src->DefaultRightMargin;
    MarginHeaderText = src->MarginHeaderText;
    MarginFooterText = src->MarginFooterText;
    PrintHeaderFooterInPageMargins = src->PrintHeaderFooterInPageMargins;
    Changed();
}

// Returns the entry of the name, adding it if needed. The search stops at the first empty entry,
// so names must be stored without gaps or a later duplicate is missed. When entries 0 to 98 are
// taken, the answer is 99 and the name is not stored.
int TTextHeader::AddFont(const std::string& name) {
    for (int i = 0; i < WPFontCount - 1; ++i) {
        if (FontNames[i].empty()) {
            FontNames[i] = name;
            return i;
        }
        if (SameText(FontNames[i], name)) return i;
    }
    return WPFontCount - 1;
}

void TTextHeader::SetColor(int index, TColor color) {
    // The colour is stored as given and ColorUsed is left alone; ColorIndex finds it only if it is
    // a plain RGB value.
    if (index < 0 || index >= WPColorCount) return;
    Colors[index] = color;
}

namespace {
std::int64_t colorDistance2(TColor a, TColor b) {
    const std::int64_t dr = GetRValue(a) - GetRValue(b);
    const std::int64_t dg = GetGValue(a) - GetGValue(b);
    const std::int64_t db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}
}  // namespace

// True means that the entry holds exactly this colour, false that index is only the nearest one,
// or -1 with matching switched off.
bool TTextHeader::ColorIndex(TColor color, int& index) {
    if (NoColorMatching) {
        index = -1;
        return false;
    }
    const TColor rgb = ColorToRGB(color);
    // Black is answered as entry 0 without looking at the table or marking the entry used.
    if (rgb == 0) {
        index = 0;
        return true;
    }
    for (int i = 0; i < WPColorCount; ++i) {
        if (Colors[i] == rgb) {
            index = i;
            ColorUsed[i] = true;
            return true;
        }
    }
    // Squared distances keep the comparisons exact.
    std::array<std::int64_t, WPColorCount> d{};
    std::int64_t farthest = 0;
    for (int i = 0; i < WPColorCount; ++i) {
        d[i] = colorDistance2(Colors[i], rgb);
        farthest = std::max(farthest, d[i]);
    }
    int best = -1;
    for (int i = 0; i < WPColorCount; ++i) {
        // A used entry nearer than the farthest one is preferred to claiming a free entry. With
        // nothing used, RGB(10,20,30) overwrites entry 1; RGB(10,20,40) then lies at squared
        // distance 100 from it and gets index 1 with false.
        if (ColorUsed[i] && d[i] < farthest && (best < 0 || d[i] < d[best])) best = i;
    }
    if (best >= 0) {
        index = best;
        return false;
    }
    for (int i = 1; i < WPColorCount; ++i) {
        if (!ColorUsed[i]) {
            Colors[i] = rgb;
            ColorUsed[i] = true;
            index = i;
            return true;
        }
    }
    // Every entry is taken: the nearest of the whole table, so the answer is reproducible.
    best = 0;
    for (int i = 1; i < WPColorCount; ++i) {
        if (d[i] < d[best]) best = i;
    }
    index = best;
    return false;
}

std::int32_t TTextHeader::RoundTabPos(std::int32_t pos) const {
    if (!RoundTabs || XRes < 1) return pos;
    // 64 bits keep the addition below from overflowing near the top of the range.
    const std::int64_t p = pos;
    // Snaps to a multiple of 141 twips, about a quarter centimetre: 700 + 71 = 771, less the
    // remainder 66, gives 705. Positions up to 69 become 0. Other units use steps of 144, a tenth
    // of an inch.
    if (UsedUnit == UnitCm) return saturate<std::int32_t>((p + 71) - ((p + 71) % 141));
    return saturate<std::int32_t>((p + 73) - ((p + 73) % 144));
}

// Free slots (position 0) never match, so a tiny position cannot pick up a free slot's bit.
int TTextHeader::FindTab(std::int32_t pos, int kind, TTabSet tabSet) const {
    const std::int32_t rounded = RoundTabPos(pos);
    // An exact position in any slot wins over a rounded one; kind 4 accepts every kind.
    for (const std::int32_t want : {pos, rounded}) {
        for (int i = 0; i < WPTabCount; ++i) {
            if (TabPos[i] == 0 || TabPos[i] != want) continue;
            if ((tabSet & TabBit(i)) == 0) continue;
            if (kind == 4 || TabKind[i] == kind) return i;
        }
    }
    return -1;
}

int TTextHeader::FindTabSlot(std::int32_t& pos, int kind) const {
    for (int pass = 0; pass < 2; ++pass) {
        // The caller's pos is changed here and stays rounded when nothing is found; AddTab relies
        // on this to store the rounded position.
        if (pass == 1) pos = RoundTabPos(pos);
        for (int i = 0; i < WPTabCount; ++i) {
            if (TabPos[i] == 0 || TabPos[i] != pos) continue;
            if (kind == 4 || TabKind[i] == kind) return i;
        }
    }
    return -1;
}

int TTextHeader::FreeTabSlot() const {
    for (int i = 0; i < WPTabCount; ++i) {
        if (TabPos[i] == 0) return i;
    }
    return -1;
}

// Returns the slot of a newly made stop only. An existing stop also gives -1, but LastTabSet then
// carries its bit, whereas after a failure it is 0. Stops of different kinds may share a position.
int TTextHeader::AddTab(std::int32_t pos, int kind) {
    LastTabSet = 0;
    if (pos < 1) return -1;
    const int existing = FindTabSlot(pos, kind);
    if (existing >= 0) {
        LastTabSet = TabBit(existing);
        return -1;
    }
    if (pos < 1) return -1;  // rounded onto 0: there is no such stop
    int slot = FreeTabSlot();
    if (slot < 0 && OnTabTableFull) {
        // The handler gets one chance to free slots, hence the second search.
        OnTabTableFull();
        slot = FreeTabSlot();
    }
    if (slot < 0) return -1;
    TabPos[slot] = pos;
    TabPx[slot] = MulDiv(pos, XRes, 1440);
    // Kind 4 takes the default kind, and whatever is still outside 0 to 3 becomes a left tab.
    int k = kind == 4 ? DefaultTabKind : kind;
    if (k < 0 || k > 3) k = 0;
    TabKind[slot] = static_cast<std::uint8_t>(k);
    LastTabSet = TabBit(slot);
    SortTabs();
    return slot;
}

// Needed after a change of resolution, page size or margins, because the setters only store the
// twips and notify.
void TTextHeader::RecalcPixels() {
    for (int i = 0; i < WPTabCount; ++i) TabPx[i] = TabPos[i] == 0 ? 0 : MulDiv(TabPos[i], XRes, 1440);
    TextWidthPx = MulDiv(FPageWidth - FLeftMargin - FRightMargin, XRes, 1440);
    TextHeightPx = MulDiv(FPageHeight - FTopMargin - FBottomMargin, YRes, 1440);
}

void TTextHeader::SortTabs() {
    for (int i = 0; i < WPTabCount; ++i) TabOrder[i] = i;
    // Free slots get a large key so they sort last: positions 1410, 0, 705 in slots 0 to 2 give an
    // order starting 2, 0. Equal keys stay in slot order.
    auto key = [this](std::int32_t slot) { return TabPos[slot] == 0 ? WPFreeTabSortPos : TabPos[slot]; };
    std::stable_sort(TabOrder.begin(), TabOrder.end(),
                     [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
}

void TTextHeader::ClearTabs() {
    TabPos.fill(0);
    TabPx.fill(0);
    TabKind.fill(0);
    // With all slots free, plain slot order is what SortTabs would produce.
    for (int i = 0; i < WPTabCount; ++i) TabOrder[i] = i;
}
