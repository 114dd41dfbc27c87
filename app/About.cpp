/*
 * Moves a panel of credit labels through a clipping frame by shifting its y position on timer
 * ticks. The constructor builds the widgets and leaves the timer off. Showing the dialog rewinds
 * the panel and starts the timer; hiding the dialog, losing activation or destroying it stops the
 * timer.
 */
#include "app/About.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"

TaboutBox::TaboutBox(QWidget* parent) : QDialog(parent), FOwner(TComponent::Create<TComponent>(nullptr)) {
    setObjectName("aboutBox");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedSize(344, 198);
    Panel1->setAutoFillBackground(true);
    QPalette navy = Panel1->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    navy.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(navy);
    aboutPanel = new QFrame(Panel1);   // children outside Panel1's rectangle are clipped
    aboutPanel->setObjectName("aboutPanel");
    // Panel1 is 198 high, so y = 200 starts the credits just below its visible part.
    aboutPanel->setGeometry(2, 200, 340, 194);
    auto* lines = new QVBoxLayout(aboutPanel);
    for (const char* t : {"The QV Word processor", "Version 1.0", "Produced by", "The QV Word team",
                          "Written in C++ with Qt"}) {
        auto* l = new QLabel(t, aboutPanel);
        l->setAlignment(Qt::AlignCenter);
        l->setPalette(navy);
        lines->addWidget(l);
    }
    layout->addWidget(Panel1, 0, Qt::AlignHCenter);
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = TComponent::Create<TTimer>(FOwner.get());
    Timer1->SetInterval(10);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TObject*) { Timer1Timer(); };

    // The size must be settled first, as the centring reads width() and height().
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move((r.width() - width()) / 2, (r.height() - height()) / 2);
    }
}

TaboutBox::~TaboutBox() {
    Timer1->SetEnabled(false);

}

void TaboutBox::Timer1Timer() {
    // The panel climbs from 200 to -185, the first value below -184, and the next tick puts it
    // back: 385 steps a round.
    if (aboutPanel->y() < -184)
        aboutPanel->move(2, 200);
    else
        aboutPanel->move(aboutPanel->x(), aboutPanel->y() - 1);
}

void TaboutBox::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    aboutPanel->move(2, 200);
    Timer1->SetEnabled(true);
}

void TaboutBox::hideEvent(QHideEvent* e) {
    Timer1->SetEnabled(false);
    QDialog::hideEvent(e);
}

void TaboutBox::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // setWindowTitle in the constructor already sends a change event here, before Timer1 exists;
    // testing the type first keeps that event from reaching the null pointer.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) Timer1->SetEnabled(false);
}
