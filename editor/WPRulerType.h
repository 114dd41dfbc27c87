// The ruler interface the rich-text component drives, and what a ruler asks of the edit
// control it is attached to.
//
// A ruler keeps values only (indents, the row id, the cell's left and width), never
// paragraph or line pointers, so an undo between two refreshes cannot leave it pointing at
// a freed paragraph.
#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/WPDefs.h"
#include "platform/qt/QtStdCtrls.h"

class TTextHeader;
class TWPBasicRulerType;
class TWPRTFTextInput;

// The edit control as a ruler sees it: the change frame, the tab click and the two engine
// commands the markers commit with (-1000 keeps a value). The edit control, or a stand-in
// in tests, implements it; a ruler attached to a bare engine has none.
class TWPRulerEditor {
public:
    virtual ~TWPRulerEditor() = default;
    virtual TWPRTFTextInput* RulerEngine() = 0;
    virtual TTextHeader* RulerHeader() = 0;
    // False refuses the change (a read-only text).
    virtual bool BeforeChange() = 0;
    // The edit control's change event.
    virtual void Change() = 0;
    // Remove: the stops leave the tab-use sets of the current paragraphs, else they join them.
    virtual void SetTabsFromRuler(TWPBasicRulerType* Ruler, bool Remove, TTabSet Tabs) = 0;
    virtual void RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) = 0;
    virtual void RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) = 0;
    // The text is painted again (the guide line moved).
    virtual void RulerRepaintText() = 0;
};

// Every ruler offers the editor these operations (lengths in twips, scale in pixels per inch).
class TWPBasicRulerType : public QWidget, public TQtWindowControl {
public:
    TWPBasicRulerType(TComponent* AOwner, QWidget* parent) : QWidget(parent), TQtWindowControl(this, AOwner) {}
    std::string ClassName() const override { return "TWPBasicRulerType"; }

    // An edit control (or a TWPRulerEditor), nil to detach.
    virtual void SetEditor(TComponent* Control) = 0;
    virtual void SetScale(std::int32_t PixelsPerInch) = 0;
    // The current paragraph's indents; RowId names the table row in the text's RowList (0
    // outside tables).
    virtual void SetIndents(std::int32_t First, std::int32_t Left, std::int32_t Right, std::int32_t RowId) = 0;
    virtual void SetXOffset(std::int32_t Value) = 0;
    virtual void UpdateScale() = 0;
};
