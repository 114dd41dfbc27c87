// The paragraph, page and table-size dialogs on their own: an edit control stand-in that
// records the commands, and a form runner that shows each expected form, lets the test act
// on it and fails the test for a form nobody expected.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/WPDialogLink.h"
#include "engine/WPDefs.h"
#include "platform/core/SysUtils.h"

namespace dialogtest {

// Two helpers run an editor dialog without a real editor or a waiting user. The stub answers the
// dialog's questions from public fields that a test fills beforehand, and turns the commands into
// text lines in Log without writing them back to Par or Header. ScriptedForms replaces the form
// runner for as long as it lives and pairs each form with the next queued caption and action. A
// test therefore fills the stub, queues its actions with Expect, executes the dialog and then
// compares Log.
class DialogEditorStub : public TWPDialogEditor {
public:
    DialogEditorStub() {
        // In twips, 1440 to the inch, this is a sheet of 8.5 by 11 inches. The margin limits in
        // the page dialog's tests are worked out from these numbers.
        Header.SetPageWidth(12240);
        Header.SetPageHeight(15840);
        Header.SetLeftMargin(1800);
        Header.SetRightMargin(1800);
        Header.SetTopMargin(1440);
        Header.SetBottomMargin(1440);
    }
    TTextHeader Header;
    TParagraph Par;
    bool LineHasText = false;
    bool InCell = false;
    int UndoSteps = 0, OpenUndoSteps = 0;
    std::vector<std::string> Log;

    TTextHeader& DialogHeader() override { return Header; }
    const TParagraph& CursorParagraph() override { return Par; }
    bool CursorLineHasText() override { return LineHasText; }
    void SetParIndents(std::int32_t First, std::int32_t Left, std::int32_t Right) override {
        Log.push_back("Indents(" + IntToStr(First) + "," + IntToStr(Left) + "," + IntToStr(Right) + ")");
    }
    void SetParAlignment(int Align) override { Log.push_back("Align(" + IntToStr(Align) + ")"); }
    void SetSpacing(std::int32_t Before, std::int32_t After, std::int32_t Between, bool Multiple) override {
        Log.push_back("Spacing(" + IntToStr(Before) + "," + IntToStr(After) + "," + IntToStr(Between) + "," +
                      (Multiple ? "multiple" : "plain") + ")");
    }
    void SetPageLayout(std::int32_t L, std::int32_t R, std::int32_t T, std::int32_t B, std::int32_t W, std::int32_t H) override {
        Log.push_back("Page(" + IntToStr(L) + "," + IntToStr(R) + "," + IntToStr(T) + "," + IntToStr(B) + "," + IntToStr(W) +
                      "," + IntToStr(H) + ")");
    }
    void InputText(std::string_view Text) override { Log.push_back("Input(" + std::string(Text == "\r" ? "CR" : Text) + ")"); }
    void InsertTable(TTableSize Size, bool Border) override {
        Log.push_back("Table(rows " + IntToStr(Size.Rows) + ",cols " + IntToStr(Size.Cols) + "," +
                      (Border ? "borders" : "none") + ")");
    }
    bool CursorInTableCell() override { return InCell; }
    void BeginUndoStep() override { ++UndoSteps, ++OpenUndoSteps; }
    void EndUndoStep() override { --OpenUndoSteps; }
};

// Forms expected by caption, in order; each is shown, handed to the action, whose answer is
// the modal result, and hidden again.
class ScriptedForms {
public:
    using TAction = std::function<int(QDialog&)>;
    ScriptedForms() {
        // The runner captures this, so the destructor must put the previous one back before the
        // object is gone.
        FPrevious = SetFormRunner([this](QDialog& form) {
            const std::string caption = form.windowTitle().toStdString();
            if (FExpected.empty()) {
                ADD_FAILURE() << "unexpected form \"" << caption << "\"";
                // 2 is the result of a cancelled form, so the dialog's caller carries on and
                // applies nothing after the failure.
                return 2;
            }
            // The entry leaves the queue before its action runs, so a form opened by that action
            // would meet the next entry.
            auto [want, action] = std::move(FExpected.front());
            FExpected.pop_front();
            EXPECT_EQ(caption, want);
            ++Shown;
            form.show();
            QApplication::processEvents();
            const int r = action(form);
            form.hide();
            return r;
        });
    }
    ~ScriptedForms() {
        SetFormRunner(std::move(FPrevious));
        EXPECT_TRUE(FExpected.empty()) << FExpected.size() << " expected forms were not shown";
    }
    void Expect(const std::string& caption, TAction action) { FExpected.emplace_back(caption, std::move(action)); }
    int Shown = 0;

private:
    std::deque<std::pair<std::string, TAction>> FExpected;
    TWPFormRunner FPrevious;
};

}  // namespace dialogtest
