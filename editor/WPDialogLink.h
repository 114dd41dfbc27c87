// What the paragraph, page and table-size dialogs need of the edit control, and how their
// forms are shown. The forms' handlers can all be called without running a modal loop;
// Execute shows a form through the form runner, which tests replace.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/WPRtfRecords.h"
#include "platform/qt/QtValueEdit.h"

class QGridLayout;
class TTextHeader;

// A table's size; named fields, so that rows and columns cannot change places unseen.
struct TTableSize {
    int Rows = 0;
    int Cols = 0;
};

class TWPDialogEditor {
public:
    virtual ~TWPDialogEditor() = default;
    virtual TTextHeader& DialogHeader() = 0;
    // The paragraph at the cursor (a text always has one).
    virtual const TParagraph& CursorParagraph() = 0;
    // Whether the cursor's line holds any characters.
    virtual bool CursorLineHasText() = 0;
    // The change-framed commands; twips, -1000 keeps a value.
    virtual void SetParIndents(std::int32_t First, std::int32_t Left, std::int32_t Right) = 0;
    virtual void SetParAlignment(int Align) = 0;
    // Straight to the engine, which refuses a read-only text itself.
    virtual void SetSpacing(std::int32_t Before, std::int32_t After, std::int32_t Between, bool Multiple) = 0;
    virtual void SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                               std::int32_t PageWidth, std::int32_t PageHeight) = 0;
    virtual void InputText(std::string_view Text) = 0;
    virtual void InsertTable(TTableSize Size, bool Border) = 0;
    // Whether the cursor stands in a table cell, where no table can be inserted.
    virtual bool CursorInTableCell() = 0;
    // The commands between the two calls are one undo step of their own: the typing before
    // them and after them stays apart. Use TWPDialogUndoStep.
    virtual void BeginUndoStep() = 0;
    virtual void EndUndoStep() = 0;
};

// What a dialog applies in one press is taken back by one undo.
class TWPDialogUndoStep {
public:
    explicit TWPDialogUndoStep(TWPDialogEditor& editor) : FEditor(editor) { FEditor.BeginUndoStep(); }
    ~TWPDialogUndoStep() { FEditor.EndUndoStep(); }
    TWPDialogUndoStep(const TWPDialogUndoStep&) = delete;
    TWPDialogUndoStep& operator=(const TWPDialogUndoStep&) = delete;

private:
    TWPDialogEditor& FEditor;
};

// Shows a form modally and answers its modal result (mrOk 1, mrCancel 2).
using TWPFormRunner = std::function<int(QDialog& Form)>;
int RunForm(QDialog& Form);
// Installs a runner (empty: QDialog::exec again) and answers the previous one.
TWPFormRunner SetFormRunner(TWPFormRunner Runner);

// The unit last chosen in any value edit of the paragraph and page dialogs; inches at first.
TWPEditUnit& DialogSharedUnit();

// A dialog form: a modal result set by the handlers (closing the form when it is shown),
// Esc giving mrCancel, and messages about refused entries.
class TWPDialogForm : public QDialog {
public:
    explicit TWPDialogForm(QWidget* parent = nullptr) : QDialog(parent) {}
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int r);
    void reject() override { SetModalResult(2); }

protected:
    // Shows the reason and puts the focus on the field; false.
    bool Refuse(QWidget* field, const std::string& message);
    // Each edit's problem, reported for the first one that has one.
    bool CheckEdits(std::initializer_list<TWPValueEdit*> edits);

    // The caption, frame, least size and font the property dialogs share.
    void SetUpForm(const char* title, int minWidth, int minHeight);
    // A unit row's entry: inches, centimetres or points, shown in unit, never negative, 0.
    TWPValueEdit* NewUnitEdit(TWPEditUnit unit);
    // Every unit row shows the shared unit.
    static void ShowSharedUnit(std::span<TWPValueEdit* const> rows);
    // The unit chosen in one row becomes the shared unit, shown in every row.
    static void ShareUnit(const TWPValueEdit& chosen, std::span<TWPValueEdit* const> rows);
    // The tab order along the widgets; a value edit stands for its entry, then its unit list.
    void ChainTabs(std::initializer_list<QWidget*> widgets);
    // A grid row of labelled fields: each label (a child of owner) in one column, its field
    // in the next.
    static void AddFieldRow(QGridLayout& grid, QWidget* owner, int row,
                            std::initializer_list<std::pair<const char*, QWidget*>> fields);

private:
    int FModalResult = 0;
};
