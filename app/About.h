// The about box: the credits scroll upwards through a small navy window while the box is
// active, one pixel every 10 ms, and start again from the bottom.
#pragma once

#include <QDialog>

#include "platform/core/Timer.h"

class QFrame;
class QPushButton;

class TaboutBox : public QDialog {
public:
    explicit TaboutBox(QWidget* parent = nullptr);
    ~TaboutBox() override;

    QFrame* Panel1 = nullptr;
    QFrame* aboutPanel = nullptr;
    QPushButton* OKButton = nullptr;
    TTimer* Timer1 = nullptr;

    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    TComponentPtr<TComponent> FOwner;
};
