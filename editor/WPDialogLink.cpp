/*
 * Shows dialog forms through a replaceable runner and gives them shared behaviour: a modal result
 * that closes the form, checks that send the focus back to a refused field, and one length unit
 * for their rows. A handler calls SetModalResult, whose done ends the exec that RunForm started.
 * The runner and the unit are function-local statics, so both outlive the form that used them.
 */
#include "editor/WPDialogLink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <vector>

#include "platform/core/Dialogs.h"

namespace {

TWPFormRunner& Runner() {
    static TWPFormRunner runner;
    return runner;
}

}  // namespace

int RunForm(QDialog& Form) {
    if (Runner()) return Runner()(Form);
    return Form.exec();
}

TWPFormRunner SetFormRunner(TWPFormRunner r) {
    // A moved-from function holds an unspecified value, so the slot must be assigned right after
    // this, even when r is empty.
    TWPFormRunner previous = std::move(Runner());
    Runner() = std::move(r);
    return previous;
}

TWPEditUnit& DialogSharedUnit() {
    static TWPEditUnit unit = euInch;
    return unit;
}

void TWPDialogForm::SetModalResult(int r) {
    FModalResult = r;
    // Zero is recorded without closing. QDialog::done does not call reject, so the override of
    // reject that leads here cannot recurse.
    if (r != 0) done(r);
}

bool TWPDialogForm::Refuse(QWidget* field, const std::string& message) {
    MessageDlg(message, mtError, mbOK);
    if (field) field->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TWPDialogForm::CheckEdits(std::initializer_list<TWPValueEdit*> edits) {
    for (TWPValueEdit* e : edits) {
        if (const std::optional<std::string> why = e->Problem()) return Refuse(e, *why);
    }
    return true;
}

void TWPDialogForm::SetUpForm(const char* title, int minWidth, int minHeight) {
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(minWidth, minHeight);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
}

TWPValueEdit* TWPDialogForm::NewUnitEdit(TWPEditUnit unit) {
    auto* e = new TWPValueEdit(this);
    e->SetAvailableUnits(UnitBit(euInch) | UnitBit(euCm) | UnitBit(euPt));
    e->SetUnitType(unit);
    e->AllowNegative = false;
    e->SetValue(0);
    return e;
}

void TWPDialogForm::ShowSharedUnit(std::span<TWPValueEdit* const> rows) {
    for (TWPValueEdit* e : rows) e->SetUnitType(DialogSharedUnit());
}

void TWPDialogForm::ShareUnit(const TWPValueEdit& chosen, std::span<TWPValueEdit* const> rows) {
    // Stored first, because ShowSharedUnit reads the unit back from there.
    DialogSharedUnit() = chosen.UnitType();
    ShowSharedUnit(rows);
}

void TWPDialogForm::ChainTabs(std::initializer_list<QWidget*> widgets) {
    std::vector<QWidget*> order;
    for (QWidget* w : widgets) {
        // A value edit followed by a button gives three stops: entry, unit list, button.
        if (auto* e = dynamic_cast<TWPValueEdit*>(w)) {
            order.push_back(e->Edit());
            order.push_back(e->UnitBox());
        } else {
            order.push_back(w);
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TWPDialogForm::AddFieldRow(QGridLayout& grid, QWidget* owner, int row,
                                std::initializer_list<std::pair<const char*, QWidget*>> fields) {
    // Two columns go to a field: the second pair has its label in column 2 and its field in column
    // 3.
    int column = 0;
    for (const auto& [label, field] : fields) {
        grid.addWidget(new QLabel(label, owner), row, column++);
        grid.addWidget(field, row, column++);
    }
}
