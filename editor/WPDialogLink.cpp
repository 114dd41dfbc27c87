#include "editor/WPDialogLink.h"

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
