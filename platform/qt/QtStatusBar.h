// The status bar of the main window: named items of fixed widths described as
// "$<width><name>=<text>", written by name; a click on an item reports it.
#pragma once

#include <QStatusBar>
#include <functional>
#include <string>
#include <vector>

class QLabel;

class TWPAltStatusBar : public QStatusBar {
public:
    // items: descriptions such as "$250stFileName=".
    explicit TWPAltStatusBar(const std::vector<std::string>& items, QWidget* parent = nullptr);

    // Code-page text; an unknown name is ignored.
    void SetItemText(const std::string& name, const std::string& text);
    std::string ItemText(const std::string& name) const;
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    QLabel* ItemLabel(const std::string& name) const;

    // The status bar's own hint (shown as its tool tip).
    void SetHint(const std::string& hint);
    std::string Hint() const { return FHint; }
    // Sender, index of the clicked item.
    std::function<void(TWPAltStatusBar*, int)> OnSelection;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct TItem {
        std::string Name, Text;
        QLabel* Label;
    };
    std::vector<TItem> FItems;
    std::string FHint;
};
