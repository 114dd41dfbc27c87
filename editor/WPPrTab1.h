// The table-size dialog: a frameless form dropped below a control, on whose grid the user
// drags out the number of rows and columns of a new table.
#pragma once

#include <QToolButton>
#include <QWidget>

#include "editor/WPDialogLink.h"
#include "platform/core/CanvasDevice.h"
#include "platform/core/Controls.h"

class TCanvas;
class TWPCustomRtfEdit;
class TWPTableSelect;

// The grid: painted through the canvas, pressed and dragged with the pointer held.
class TWPTableGrid : public QWidget {
public:
    explicit TWPTableGrid(TWPTableSelect* form);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TWPTableSelect* FForm;
};

class TWPTableSelect : public TWPDialogForm {
public:
    explicit TWPTableSelect(QWidget* parent = nullptr);

    QWidget* Panel1;
    QToolButton *ShowBord, *SpeedButton2, *OKButton;   // borders, cancel, OK
    QWidget* Panel2;
    TWPTableGrid* PaintBox1;

    bool tracking = false;
    int rows = 0, cols = 0;

    // The width of "A" on the grid's canvas: the side of a cell. Measured on MeasuringDevice
    // when one is set (tests), else on the screen.
    int CellSize();
    TCanvasDevice* MeasuringDevice = nullptr;

    void FormCreate();
    void FormPaint(TCanvas& Canvas);
    void PaintBox1MouseDown(std::int32_t X, std::int32_t Y);
    void PaintBox1MouseMove(std::int32_t X, std::int32_t Y);
    void PaintBox1MouseUp();
    void PaintBox1DblClick();
    void SpeedButton1Click() { SetModalResult(2); }
    void SpeedButton2Click() { SetModalResult(1); }

    // The most columns the grid gives: cells narrower than one 255th of the row cannot be.
    static constexpr int MaxCols = 255;

private:
    void Track(std::int32_t X, std::int32_t Y, bool press);
};

// Drops the form below Control and inserts the chosen table at the cursor of Editor.
void ExecuteTableSelect(TComponent* Owner, QWidget* Control, TWPDialogEditor* Editor);
void ExecuteTableSelect(TComponent* Owner, QWidget* Control, TWPCustomRtfEdit* Editor);
