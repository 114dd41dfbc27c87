/*
 * Lets the user drag out a table size on a grid of squares and inserts that table at the cursor.
 * The grid widget hands its paint and mouse events to the form, where Track turns a pointer
 * position into rows and cols, enlarges the form at its edge and enables OK. ExecuteTableSelect
 * runs the form and, on result 1, reads the size and the border button from the form, which is
 * still alive, and passes them to the editor.
 */
#include "editor/WPPrTab1.h"

#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "editor/WPEditorTools.h"
#include "editor/WPRuler.h"
#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtServices.h"

// ================================================================ the grid

TWPTableGrid::TWPTableGrid(TWPTableSelect* form) : QWidget(form), FForm(form) { setMouseTracking(false); }

void TWPTableGrid::paintEvent(QPaintEvent*) {
    GuardedCall([&] { PaintThroughCanvas(*this, [&](TCanvas& c) { FForm->FormPaint(c); }); });
}

void TWPTableGrid::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    GuardedCall([&] { FForm->PaintBox1MouseDown(p.x(), p.y()); });
}

// With mouse tracking off, moves arrive while a button is held, and Qt keeps sending them to the
// grid beyond its edges. X and Y can therefore be negative or larger than the widget.
void TWPTableGrid::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    GuardedCall([&] { FForm->PaintBox1MouseMove(p.x(), p.y()); });
}

void TWPTableGrid::mouseReleaseEvent(QMouseEvent*) {
    GuardedCall([&] { FForm->PaintBox1MouseUp(); });
}

void TWPTableGrid::mouseDoubleClickEvent(QMouseEvent*) {
    GuardedCall([&] { FForm->PaintBox1DblClick(); });
}

// ================================================================ the form

TWPTableSelect::TWPTableSelect(QWidget* parent) : TWPDialogForm(parent) {
    setWindowTitle("New table");
    // A popup closes on a press outside it; the result is then not 1, so nothing is inserted.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    resize(137, 123);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setFixedWidth(31);
    auto* buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(3, 0, 3, 0);
    buttons->setSpacing(0);
    auto makeButton = [&](const char* text, const char* tip) {
        auto* b = new QToolButton(Panel1);
        b->setFixedSize(25, 25);
        b->setText(text);
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    ShowBord = makeButton("#", "Borders");
    ShowBord->setCheckable(true);
    ShowBord->setChecked(true);
    SpeedButton2 = makeButton("X", "Cancel");
    OKButton = makeButton("OK", "OK");
    // Stays off until Track sees at least two columns.
    OKButton->setEnabled(false);
    buttons->addStretch(1);
    row->addWidget(Panel1);
    Panel2 = new QWidget(this);
    auto* fill = new QVBoxLayout(Panel2);
    fill->setContentsMargins(0, 0, 0, 0);
    PaintBox1 = new TWPTableGrid(this);
    fill->addWidget(PaintBox1);
    row->addWidget(Panel2, 1);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(OKButton, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // The grid has its size before the form is first shown.
    row->activate();
    FormCreate();
}

void TWPTableSelect::FormCreate() {
    for (QToolButton* b : {ShowBord, OKButton, SpeedButton2}) b->setAutoRaise(true);
}

// The result is at least 1, because Track divides by it and the paint loops step by it: a zero
// would divide by zero or loop forever.
int TWPTableSelect::CellSize() {
    if (MeasuringDevice) {
        TCanvas c(*MeasuringDevice);
        return std::max(1, c.TextWidth("A"));
    }
    // One pixel is enough, as text is measured here and not drawn.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    TQtImageDevice dev(&probe);
    TCanvas c(dev);
    return std::max(1, c.TextWidth("A"));
}

void TWPTableSelect::FormPaint(TCanvas& c) {
    // A new form has 0 rows and 0 columns; the first paint raises both to 1, so one square is
    // highlighted before a press.
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    const int cell = CellSize();
    const int w = PaintBox1->width(), h = PaintBox1->height();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWindow);
    c.FillRect(TRect{0, 0, w, h});
    c.Brush().SetColor(clHighlight);
    // Painted over the background and before the lines, so that the grid stays visible inside the
    // chosen area.
    c.FillRect(TRect{0, 0, cols * cell, rows * cell});
    c.Pen().SetColor(clBtnShadow);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    for (int x = cell; x < w; x += cell) {
        c.MoveTo(x, 0);
        c.LineTo(x, h);
    }
    for (int y = cell; y < h; y += cell) {
        c.MoveTo(0, y);
        c.LineTo(w, y);
    }
}

void TWPTableSelect::Track(std::int32_t X, std::int32_t Y, bool press) {
    const int cell = CellSize(), half = cell / 2;
    // Adding half a cell rounds to the nearest grid line: with a cell of 10, a position of 14
    // gives 1 and 15 gives 2. Left of or above the grid the counts can be 0 or negative, which is
    // why the row limit below divides by at least 1.
    int newRows = (Y + half) / cell;
    const int newCols = std::min((X + half) / cell, MaxCols);
    // The text refuses a larger table, after the break typed before it: no more rows than
    // the columns allow.
    newRows = std::min(newRows, WPMaxTableCells / std::max(newCols, 1));
    // An unchanged size needs no repaint, but a press must still start the drag.
    if (newRows == rows && newCols == cols) {
        if (press) tracking = true;
        return;
    }
    rows = newRows;
    cols = newCols;
    // Makes room to drag on. The grid starts 106 wide (137 less the panel's 31); with a cell of
    // 10, 11 columns reach 110, so the form grows by 12 and the grid becomes 118 wide.
    if (cols * cell >= PaintBox1->width()) resize(width() + cell + 2, height());
    if (rows * cell >= PaintBox1->height()) resize(width(), height() + cell + 2);
    // The layout hands the grown form's room to the grid at once.
    if (layout()) layout()->activate();
    PaintBox1->update();
    OKButton->setEnabled(cols >= 2);
    if (press) tracking = true;
}

void TWPTableSelect::PaintBox1MouseDown(std::int32_t X, std::int32_t Y) { Track(X, Y, true); }

void TWPTableSelect::PaintBox1MouseMove(std::int32_t X, std::int32_t Y) {
    if (tracking) Track(X, Y, false);
}

void TWPTableSelect::PaintBox1MouseUp() { tracking = false; }

// Follows the OK button's rule: under two columns it cancels. The press that began the double
// click has already set the size.
void TWPTableSelect::PaintBox1DblClick() { SetModalResult(cols < 2 ? 2 : 1); }

void ExecuteTableSelect(TComponent* Owner, QWidget* Control, TWPCustomRtfEdit* Editor) {
    if (!Editor) return;
    // The tools live on the stack, which is enough because the call below returns after the form
    // has closed.
    TWPRtfEditTools tools(*Editor);
    ExecuteTableSelect(Owner, Control, &tools);
}

void ExecuteTableSelect(TComponent*, QWidget* Control, TWPDialogEditor* Editor) {
    if (!Editor) return;
    auto form = std::make_unique<TWPTableSelect>(Control ? Control->window() : nullptr);
    if (Control) {
        // Dropped below the control, at its screen position.
        form->move(Control->mapToGlobal(QPoint(0, Control->height())));
    }
    // Tables are not nested: in a cell nothing is typed and nothing inserted.
    if (RunForm(*form) != 1 || Editor->CursorInTableCell()) return;
    // The break before the table and the table are taken back together.
    const TWPDialogUndoStep oneStep(*Editor);
    // A line that holds characters is broken first, so that the table does not start behind text;
    // an empty line is used as it is.
    if (Editor->CursorLineHasText()) Editor->InputText("\r");
    // A press above the grid's first row still means one row.
    Editor->InsertTable(TTableSize{.Rows = std::max(form->rows, 1), .Cols = form->cols}, form->ShowBord->isChecked());
}
