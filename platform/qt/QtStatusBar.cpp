/*
 * Shows a row of sunken labels described by strings and reports mouse releases on them by
 * position. The constructor fills FItems in the order of the strings; the other methods find an
 * item there by name, or by its label for a click. The code-page text is kept beside the label, so
 * reading it back needs no conversion.
 */
#include "platform/qt/QtStatusBar.h"

#include <QEvent>
#include <QLabel>

#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtText.h"

TWPAltStatusBar::TWPAltStatusBar(const std::vector<std::string>& items, QWidget* parent) : QStatusBar(parent) {
    setObjectName("statusbar");
    setSizeGripEnabled(false);
    for (const std::string& d : items) {
        // "$" width name "=" text
        std::size_t pos = d.empty() || d[0] != '$' ? 0 : 1;
        // "$80pos=Ready" gives width 80, name "pos" and text "Ready". Without "=" the rest is the
        // name and the text is empty.
        const auto width = parseDecimalSaturating(d, pos, false);
        const std::size_t eq = d.find('=', pos);
        TItem item;
        item.Name = d.substr(pos, eq == std::string::npos ? std::string::npos : eq - pos);
        item.Text = eq == std::string::npos ? std::string() : d.substr(eq + 1);
        item.Label = new QLabel(cpToQString(item.Text), this);
        item.Label->setObjectName(QString::fromStdString(item.Name));
        item.Label->setFrameShape(QFrame::Panel);
        item.Label->setFrameShadow(QFrame::Sunken);
        // Without a positive width the label takes its size from its text.
        if (width && *width > 0) item.Label->setFixedWidth(*width);
        // Mouse events go to the label, not to the bar, so the bar has to watch each one.
        item.Label->installEventFilter(this);
        addWidget(item.Label);
        FItems.push_back(std::move(item));
    }
}

QLabel* TWPAltStatusBar::ItemLabel(const std::string& name) const {
    for (const TItem& i : FItems)
        if (i.Name == name) return i.Label;
    return nullptr;
}

// Sets every item of that name, while ItemText and ItemLabel answer for the first. An unknown name
// changes nothing.
void TWPAltStatusBar::SetItemText(const std::string& name, const std::string& text) {
    for (TItem& i : FItems) {
        if (i.Name != name) continue;
        i.Text = text;
        i.Label->setText(cpToQString(text));
        // Lets the user read a text that a fixed width cuts off.
        i.Label->setToolTip(cpToQString(text));
    }
}

std::string TWPAltStatusBar::ItemText(const std::string& name) const {
    for (const TItem& i : FItems)
        if (i.Name == name) return i.Text;
    return {};
}

void TWPAltStatusBar::SetHint(const std::string& hint) {
    FHint = hint;
    setToolTip(cpToQString(hint));
}

bool TWPAltStatusBar::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        // i is the item's place in the constructor's list, counted from 0.
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].Label == watched && OnSelection)
                GuardedCall([&] { OnSelection(this, static_cast<int>(i)); });
    }
    return QStatusBar::eventFilter(watched, e);
}
