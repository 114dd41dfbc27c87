// Real widgets for the standard controls (platform/core/StdCtrls): a Qt peer mirrors a
// control's values onto its widget and reports typing, clicks, focus-out and mouse events
// back to the control. A control gets a widget once it is given a parent that has one: a
// TQtWindowControl, the editor widget seen as a TControl.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/core/StdCtrls.h"

// A widget as the parent window of controls. It does not own the widget.
class TQtWindowControl : public TControl {
public:
    explicit TQtWindowControl(QWidget* widget, TComponent* AOwner = nullptr) : TControl(AOwner), FWidget(widget) {}
    std::string ClassName() const override { return "TQtWindowControl"; }
    QWidget* Widget() const { return FWidget; }
    void Invalidate() override {
        if (FWidget) FWidget->update();
    }

private:
    QPointer<QWidget> FWidget;
};

// Installs the peer factory: TEdit as a QLineEdit, TCheckBox as a QCheckBox (the box on
// the right for taLeftJustify), TComboBox as an editable QComboBox, TMemo as a
// QPlainTextEdit. A check box and a drop-down list take the height their widget asks for.
void InstallQtControlPeers();
// The widget of a control's peer; null without one.
QWidget* QtControlWidget(const TStdControl& control);
