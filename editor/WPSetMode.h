// The attribute state of the rich-text component: it mirrors the cursor paragraph's
// properties and the writing attribute, reports them to the attached toolbar (icons down or
// up, list values) and ruler (indents, cell edges, tab stops) after every cursor move or
// change, and fires the component's attribute events. Its setters collect changes with a
// mask and apply them to the selection, one engine call per kind; BeginUpdate and
// EndUpdate (nesting) group several setters into one application.
//
// The copies are plain values: the copy of the cursor paragraph carries no chain, line or
// object pointers, and the paragraph pointer kept to tell a new table cell from the same
// one is only compared, never followed (ForgetParagraph resets it whenever paragraphs may
// have been freed, after an undo for one).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/WPRtfInp.h"
#include "platform/core/Classes.h"

class TWPBasicRulerType;
class TWPCustomToolCtrl;
class TWPSetModeControl;

// What the attribute state asks of the component it belongs to.
class TWPSetModeOwner {
public:
    virtual ~TWPSetModeOwner() = default;
    // While the component loads a document the refreshes only copy.
    virtual bool SetModeLoading() const = 0;
    // The component's hidden toggle (the Hidden icon's memory of the selection).
    virtual bool& HiddenToggle() = 0;
    // The edit control's column-changed flag (a column resized with the mouse): answers it
    // and clears it.
    virtual bool TakeColumnChanged() { return false; }
    // The engine's ruler-offset hook.
    virtual void UpdateRulerOffset() {}
    // The component's OnParagraphAttrChange and OnCharacterAttrChange.
    virtual void ParagraphAttrChanged(TWPSetModeControl&) {}
    virtual void CharacterAttrChanged(TWPSetModeControl&) {}
    // The setters changed the text itself (not only the typing attribute): a change of the
    // document like any edit.
    virtual void AttributesApplied() {}
    // Whether the toolbar and the ruler show this component now: one tool shared by several
    // editors shows the one that refreshed it last, and the others leave it alone.
    virtual bool ShownOn(const TWPCustomToolCtrl&) const { return true; }
    virtual bool ShownOn(const TWPBasicRulerType&) const { return true; }
};

// The six border bytes of a paragraph.
struct TWPParBorders {
    std::uint8_t BorderSides = 0;
    std::uint8_t BorderStyle = 0;
    std::uint8_t BorderWidth = 0;
    std::uint8_t CellBorderColors = 0;
    std::uint8_t BorderColor = 0;
    std::uint8_t BorderSpacing = 0;
    friend bool operator==(const TWPParBorders&, const TWPParBorders&) = default;
};

// Attribute mask bits of ApplyAttrToSelection.
constexpr std::uint16_t wpaFont = 0x0001;
constexpr std::uint16_t wpaSize = 0x0002;
constexpr std::uint16_t wpaSizeUp = 0x0004;
constexpr std::uint16_t wpaSizeDown = 0x0008;
constexpr std::uint16_t wpaColor = 0x0010;
constexpr std::uint16_t wpaBKColor = 0x0020;
constexpr std::uint16_t wpaStyle = 0x0080;

class TWPSetModeControl : public TPersistent {
public:
    TWPSetModeControl() = default;
    std::string ClassName() const override { return "TWPSetModeControl"; }
    // Another attribute state's values, set inside one update; Style is not copied. Any other
    // source raises the cannot-assign error.
    void Assign(const TPersistent* Source) override;

    void BeginUpdate();
    void EndUpdate();
    void Apply();
    // The size of the selection grows (shrinks, never below 1) by n points, 0 to 255.
    void IncFontSize(int n);
    void DecFontSize(int n);

    // Engine hooks (OnParAttrChanged, OnCharAttrChanged, OnRulerOffset).
    void UpdateParagraph(TObject* Sender = nullptr);
    void UpdateCharacter(TObject* Sender = nullptr);
    void UpdateRuler(TObject* Sender = nullptr, int offset = 0);
    // Paragraphs may have been freed (undo, a join, a new text): forget the last one.
    void ForgetParagraph() { FLastPar = nullptr; }

    // ---- links, set by the component
    TWPRTFTextInput* Engine = nullptr;
    TWPCustomToolCtrl* ToolBar = nullptr;
    TWPBasicRulerType* Ruler = nullptr;
    TWPSetModeOwner* Component = nullptr;

    // ---- properties (twips for lengths, colour indexes 0 to 15)
    std::int32_t IndentFirst() const { return FParCopy.IndentFirst; }
    void SetIndentFirst(std::int32_t v);
    std::int32_t IndentLeft() const { return FParCopy.IndentLeft; }
    void SetIndentLeft(std::int32_t v);
    std::int32_t IndentRight() const { return FParCopy.IndentRight; }
    void SetIndentRight(std::int32_t v);
    std::int32_t SpaceBefore() const { return FParCopy.SpaceBefore; }
    void SetSpaceBefore(std::int32_t v);
    std::int32_t SpaceAfter() const { return FParCopy.SpaceAfter; }
    void SetSpaceAfter(std::int32_t v);
    std::int32_t SpaceBetween() const { return FParCopy.LineSpacing; }
    void SetSpaceBetween(std::int32_t v);
    bool MultSpaceBetween() const { return (FParCopy.Flags & parLineSpacingMultiple) != 0; }
    void SetMultSpaceBetween(bool v);
    TParAlign Alignment() const { return static_cast<TParAlign>(FParCopy.Align); }
    void SetAlignment(TParAlign v);
    int ParColor() const { return FParCopy.ShadingColors >> 4; }
    void SetParColor(int v);
    int OutlineLevel() const { return FParCopy.Numbering & 15; }
    void SetOutlineLevel(int v);
    TWPNumberStyle OutlineStyle() const;
    void SetOutlineStyle(TWPNumberStyle v);
    bool OutlineMode() const { return (FParCopy.Flags & parOutline) != 0; }
    void SetOutlineMode(bool v);
    TWPParBorders Borders() const;
    void SetBorders(const TWPParBorders& v);
    std::uint32_t Style() const;
    void SetStyle(std::uint32_t v);
    int Color() const { return FAttrCopy.Colors & 15; }
    void SetColor(int v);
    int BKColor() const { return FAttrCopy.Colors >> 4; }
    void SetBKColor(int v);
    int FontNr() const;
    void SetFontNr(int v);
    // Code-page bytes; "" for a font index of 99 or more.
    std::string FontName() const;
    void SetFontName(const std::string& v);
    // Points; a size byte of 0 reads 10. Values are kept to 1 to 255.
    int Size() const;
    void SetSize(int v);

    // ---- what the setters have collected (for tests and the component)
    std::uint32_t ParMask() const { return FParMask; }
    std::uint16_t AttrMask() const { return FAttrMask; }
    int UpdateLock() const { return FUpdateLock; }
    const TParagraph& ParagraphCopy() const { return FParCopy; }
    const TAttr& AttributeCopy() const { return FAttrCopy; }

private:
    void ParChanged(std::uint32_t bit);
    void AttrChanged(std::uint16_t bit);
    // A setter's shape: the new value goes into the collected paragraph (or attribute), its
    // mask bit is added, and the collection is applied unless an update is open.
    template <class V>
    void SetPar(V TParagraph::*field, std::type_identity_t<V> v, std::uint32_t bit) {
        FNewPar.*field = v;
        ParChanged(bit);
    }
    void SetParFlag(std::uint16_t flag, bool on, std::uint32_t bit);
    template <class V>
    void SetAttr(V TAttr::*field, std::type_identity_t<V> v, std::uint16_t bit) {
        FNewAttr.*field = v;
        AttrChanged(bit);
    }
    bool Active() const;
    bool ToolsAllowed() const;

    // Only compared with the cursor paragraph, never followed.
    const TParagraph* FLastPar = nullptr;
    int FUpdateLock = 0;
    TAttr FAttrCopy{};
    TParagraph FParCopy{};   // properties only: every pointer stays null
    TWPBorderDescription FBorderDesc{};
    TAttr FNewAttr{};
    TParagraph FNewPar{};    // properties only: every pointer stays null
    std::uint32_t FParMask = 0;
    std::uint16_t FAttrMask = 0;
};
