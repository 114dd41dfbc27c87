/*
 * Lets the user pick one of three page sketches and turns the pick into a file path. A mouse
 * release on a sketch or one of its labels reaches eventFilter, which hands the template number to
 * ActiveTemplate; that method sets number, frames and path together. Yes closes the dialog with
 * the path in place, while reject empties it first. showEvent returns to template 1, so a dialog
 * shown again after a No has a path once more.
 */
#include "app/TmpltDlg.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/Files.h"

namespace {

QFrame* sketch(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    // A child widget normally lets its parent's background show through, so without this the white
    // set below would not be seen.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    f->setFixedSize(196, 190);
    f->setCursor(Qt::PointingHandCursor);
    return f;
}

QLabel* text(QWidget* panel, const char* caption, int index) {
    auto* l = new QLabel(caption, panel);
    l->setObjectName(QString("StaticText%1").arg(index));
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

TtemplateDlg::TtemplateDlg(const std::string& appPath, QWidget* parent) : QDialog(parent), FAppPath(appPath) {
    setObjectName("templateDlg");
    setWindowTitle("Select Template");
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);

    // Template 1: a picture beside the header, the description below.
    template1 = sketch(this, "template1");
    {
        auto* g = new QGridLayout(template1);
        StaticText[1] = text(template1, "Image", 1);
        StaticText[2] = text(template1, "Header", 2);
        StaticText[3] = text(template1, "Description", 3);
        g->addWidget(StaticText[1], 0, 0);
        g->addWidget(StaticText[2], 0, 1);
        g->addWidget(StaticText[3], 1, 0, 2, 2);
    }
    // Template 2: two description columns under the picture and header.
    template2 = sketch(this, "template2");
    {
        auto* g = new QGridLayout(template2);
        StaticText[4] = text(template2, "Image", 4);
        StaticText[5] = text(template2, "Header", 5);
        StaticText[6] = text(template2, "Description1", 6);
        StaticText[7] = text(template2, "Description2", 7);
        g->addWidget(StaticText[4], 0, 0);
        g->addWidget(StaticText[5], 0, 1);
        g->addWidget(StaticText[6], 1, 0, 2, 1);
        g->addWidget(StaticText[7], 1, 1, 2, 1);
    }
    // Template 3: header on top, the picture, then two lines.
    template3 = sketch(this, "template3");
    {
        auto* v = new QVBoxLayout(template3);
        StaticText[9] = text(template3, "Header", 9);
        StaticText[8] = text(template3, "Image", 8);
        StaticText[10] = text(template3, "Line1", 10);
        StaticText[11] = text(template3, "Line2", 11);
        v->addWidget(StaticText[9]);
        v->addWidget(StaticText[8], 1);
        v->addWidget(StaticText[10]);
        v->addWidget(StaticText[11]);
    }
    row->addWidget(template1);
    row->addWidget(template2);
    row->addWidget(template3);
    for (QFrame* f : {template1, template2, template3}) f->installEventFilter(this);
    // Slot 0 of StaticText stays null, so the loop starts at 1; slots 1 to 11 must be filled by
    // now, as each pointer is dereferenced.
    for (int i = 1; i <= 11; ++i) StaticText[i]->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    yesBtn = new QPushButton("&Yes", this);
    yesBtn->setObjectName("yesBtn");
    noBtn = new QPushButton("&No", this);
    noBtn->setObjectName("noBtn");
    buttons->addWidget(yesBtn);
    buttons->addWidget(noBtn);
    outer->addLayout(buttons);
    connect(yesBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The slot is virtual, so this connection runs the override below and clears the path.
    connect(noBtn, &QPushButton::clicked, this, &QDialog::reject);
    ActiveTemplate(1);
}

std::string TtemplateDlg::TemplateFile(int n) const {
    return joinPath(joinPath(FAppPath, "ORVTPlate"), "Template" + std::to_string(n) + ".htm");
}

// n counts from 1 but panels from 0: n = 2 boxes panels[1] and unframes the other two. The panels
// must exist already, so the constructor calls this last.
void TtemplateDlg::ActiveTemplate(int n) {
    FChosen = n;
    QFrame* panels[] = {template1, template2, template3};
    for (int i = 0; i < 3; ++i) {
        panels[i]->setFrameShape(i + 1 == n ? QFrame::Box : QFrame::NoFrame);
        panels[i]->setLineWidth(i + 1 == n ? 2 : 0);
    }
    FTemplateSel = TemplateFile(n);
}

void TtemplateDlg::reject() {
    // No, Esc and the close button all choose no template.
    FTemplateSel.clear();
    // The base call emits the signals that announce the end of the dialog, so the path is cleared
    // before a listener can read it. FChosen keeps its number.
    QDialog::reject();
}

void TtemplateDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ActiveTemplate(1);
}

bool TtemplateDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == template1) ActiveTemplate(1);
        if (watched == template2) ActiveTemplate(2);
        if (watched == template3) ActiveTemplate(3);
        // Labels are numbered across the sketches, so the ranges must match the constructor: label
        // 5 fails i <= 3, passes i <= 7 and selects template 2.
        for (int i = 1; i <= 11; ++i)
            if (watched == StaticText[i]) ActiveTemplate(i <= 3 ? 1 : i <= 7 ? 2 : 3);
    }
    return QDialog::eventFilter(watched, e);
}
