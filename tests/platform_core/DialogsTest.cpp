/*
 * Tests the dialog functions and components without showing a window. While a TScriptedDialogs
 * object exists, it takes the place of the user: answers are queued before the calls that use
 * them, and each call is recorded in Calls for later inspection. Find and replace work
 * differently, since they stay open and report through handlers when the test presses a button.
 * One test runs with no such object to pin down the default results.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>

#include "platform/testing/FakeServices.h"

TEST(Dialogs, AConfirmationProceedsOnlyOnYes) {
    wptest::TScriptedDialogs dialogs;
    // Comparing with mrYes alone makes every other result a refusal, including mrCancel, which can
    // come back although no Cancel button was asked for.
    const auto proceeds = [] { return MessageDlg("Do you want to save?", mtConfirmation, mbYes | mbNo) == mrYes; };
    // The three answers are handed out in the order queued, one for each proceeds() call below.
    for (const int answer : {mrYes, mrNo, mrCancel}) dialogs.AnswerMessage(answer);
    EXPECT_TRUE(proceeds());
    EXPECT_FALSE(proceeds());
    EXPECT_FALSE(proceeds());
    ASSERT_EQ(dialogs.Calls.size(), 3u);
    EXPECT_EQ(dialogs.Calls[0].Text, "Do you want to save?");
    // The caller passes no caption; it is derived from the message type, as the table further down
    // checks for each type.
    EXPECT_EQ(dialogs.Calls[0].Caption, "Confirm");
    EXPECT_EQ(dialogs.Calls[0].Buttons, mbYes | mbNo);
    EXPECT_TRUE(dialogs.AllAnswered());

    struct Case { TMsgDlgType type; const char* caption; };
    for (const Case c : {Case{mtWarning, "Warning"}, Case{mtError, "Error"}, Case{mtInformation, "Information"},
                         Case{mtConfirmation, "Confirm"}, Case{mtCustom, ""}})
        EXPECT_EQ(MsgDlgCaption(c.type), c.caption);
}

TEST(Dialogs, TheInputBoxAnswersItsDefaultOnCancelAndTheQueryTellsCancelApart) {
    wptest::TScriptedDialogs dialogs;
    // An empty optional plays the user pressing Cancel.
    dialogs.AnswerInput(std::nullopt);
    dialogs.AnswerInput("2-3");
    dialogs.AnswerInput(std::nullopt);
    // InputBox turns a cancel into the default, so its caller cannot tell that from an accepted
    // "1-5". InputQuery returns false instead and leaves the variable unchanged.
    EXPECT_EQ(InputBox("Printing", "Select Print-Range", "1-5"), "1-5");
    EXPECT_EQ(InputBox("Printing", "Select Print-Range", "1-5"), "2-3");
    std::string range = "1-5";
    EXPECT_FALSE(InputQuery("Printing", "Select Print-Range", range));
    EXPECT_EQ(range, "1-5");
    EXPECT_EQ(dialogs.Calls[0].Caption, "Printing");
    EXPECT_EQ(dialogs.Calls[0].Text, "Select Print-Range");
    EXPECT_EQ(dialogs.Calls[0].Value, "1-5");
}

TEST(Dialogs, FileColourAndPrintDialogsReadBackTheChoice) {
    wptest::TScriptedDialogs dialogs;
    // Owns every dialog created below, so none of them is deleted by hand.
    TComponentPtr<TComponent> owner(TComponent::Create<TComponent>(nullptr));
    auto* open = TComponent::Create<TOpenDialog>(owner.get());
    open->Title = "Insert Image";
    // Descriptions and patterns alternate between bars, making two filters here. The index counts
    // from 1, so the scripted 2 means the JPEG entry.
    open->Filter = "GIF File (*.GIF)|*.GIF|JPEG File (*.JPG)|*.JPG";
    open->Options = ofAllowMultiSelect;
    dialogs.AnswerOpen(std::vector<std::string>{"/p/a.gif", "/p/b.gif"}, 2);
    dialogs.AnswerOpen(std::nullopt);
    ASSERT_TRUE(open->Execute());
    // With several files chosen, FileName holds the first and Files holds them all.
    EXPECT_EQ(open->FileName, "/p/a.gif");
    EXPECT_EQ(open->Files.size(), 2u);
    EXPECT_EQ(open->FilterIndex, 2);
    EXPECT_FALSE(open->Execute());
    EXPECT_EQ(dialogs.Calls[0].Title, "Insert Image");
    EXPECT_EQ(dialogs.Calls[0].Options, ofAllowMultiSelect);

    auto* save = TComponent::Create<TSaveDialog>(owner.get());
    dialogs.AnswerSave("/p/page", 3);
    ASSERT_TRUE(save->Execute());
    EXPECT_EQ(save->FileName, "/p/page");
    EXPECT_EQ(save->FilterIndex, 3);
    EXPECT_EQ(dialogs.Calls.back().Kind, wptest::dkSave);

    auto* colour = TComponent::Create<TColorDialog>(owner.get());
    dialogs.AnswerColor(clNavy);
    ASSERT_TRUE(colour->Execute());
    EXPECT_EQ(colour->Color, clNavy);

    auto* print = TComponent::Create<TPrintDialog>(owner.get());
    print->Options = poPageNums | poSelection;
    // The limits go out with the request, as the recorded MaxPage shows, while the chosen range 2
    // to 4 comes back in FromPage and ToPage.
    print->MinPage = 1;
    print->MaxPage = 5;
    dialogs.AnswerPrint(prPageNums, 2, 4);
    ASSERT_TRUE(print->Execute());
    EXPECT_EQ(print->PrintRange, prPageNums);
    EXPECT_EQ(print->FromPage, 2);
    EXPECT_EQ(print->ToPage, 4);
    EXPECT_EQ(dialogs.Calls.back().MaxPage, 5);
    dialogs.AnswerPrinterSetup(false);
    EXPECT_FALSE(TComponent::Create<TPrinterSetupDialog>(owner.get())->Execute());
    EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(Dialogs, FindAndReplaceAreModelessAndTheirHandlersCanBeRebound) {
    wptest::TScriptedDialogs dialogs;
    TComponentPtr<TReplaceDialog> replace(TComponent::Create<TReplaceDialog>(nullptr));
    std::vector<std::string> log;
    // The handler reads FindText from the dialog itself, so the text must be stored there before
    // OnFind is called.
    replace->OnFind = [&](TObject*) { log.push_back("first finds " + replace->FindText); };
    // Execute returns at once with no answer queued, and the dialog remains in ShownReplace until
    // it is closed.
    EXPECT_TRUE(replace->Execute());
    EXPECT_EQ(dialogs.ShownReplace, replace.get());
    dialogs.PressFind("cat", frDown | frWholeWord);
    // The pressed options replace the old ones, and frFindNext is added to mark which button
    // caused the call.
    EXPECT_EQ(replace->Options, frDown | frWholeWord | frFindNext);
    // Another editor takes the shared dialog over.
    replace->OnFind = [&](TObject*) { log.push_back("second finds " + replace->FindText); };
    replace->OnReplace = [&](TObject*) { log.push_back("second replaces with " + replace->ReplaceText); };
    replace->OnClose = [&](TObject*) { log.push_back("closed"); };
    // Rebinding replaces the handler rather than adding one: "dog" reaches the second editor and
    // the first hears nothing more.
    dialogs.PressFind("dog", 0);
    dialogs.PressReplace("dog", "fox", frReplaceAll);
    dialogs.PressClose();
    EXPECT_EQ(log, (std::vector<std::string>{"first finds cat", "second finds dog", "second replaces with fox", "closed"}));
    EXPECT_EQ(dialogs.ShownReplace, nullptr);
    replace->Execute();
    // Closing from code must clear ShownReplace just as the user's close does.
    replace->CloseDialog();
    EXPECT_EQ(dialogs.ShownReplace, nullptr);
}

TEST(Dialogs, WithoutAServiceEveryDialogIsCancelled) {
    // The fallback depends on the buttons offered: mrCancel if there is a Cancel button, mrNo for
    // Yes and No, and mrOk when OK is the sole choice. A question is thus never answered with Yes
    // by default.
    EXPECT_EQ(MessageDlg("?", mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(MessageDlg("?", mtConfirmation, mbYes | mbNo | mbCancel), mrCancel);
    EXPECT_EQ(MessageDlg("!", mtInformation, mbOK), mrOk);
    EXPECT_EQ(InputBox("c", "p", "d"), "d");
    TComponentPtr<TOpenDialog> open(TComponent::Create<TOpenDialog>(nullptr));
    EXPECT_FALSE(open->Execute());
    EXPECT_TRUE(open->Files.empty());
}

TEST(Dialogs, AnUnscriptedOrMismatchedDialogFailsTheTest) {
    wptest::TScriptedDialogs dialogs;
    // The macro catches the failure raised inside it and passes only if the message contains the
    // given text, so the expected failure does not fail this test.
    EXPECT_NONFATAL_FAILURE(ShowMessage("Cannot copied file."), "without a scripted answer");
    // Queues a message answer, but an input query comes next; the differing kinds must be
    // reported.
    dialogs.AnswerMessage(mrYes);
    std::string v;
    EXPECT_NONFATAL_FAILURE(InputQuery("c", "p", v), "was scripted");
    dialogs.AnswerShowMessage();
    ShowMessage("Cannot copied file.");
    EXPECT_EQ(dialogs.Calls.back().Text, "Cannot copied file.");
}
