// The window's commands as the document's state changes: a new text starts as the program
// does whatever file was read before, and the keys of the commands that change nothing leave
// a page just opened unmodified while doing what their menu items do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QTest>
#include <functional>
#include <string>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

using wptest::readFile;

class MenuStateTest : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        ShowWithTheEditorFocused();
    }
    void Key(const char* keys) {
        QTest::keySequence(Frm->ORVRichText, QKeySequence(keys));
        QApplication::processEvents();
    }
    void WriteFile(const std::string& path, const std::string& bytes) {
        TFileStream f(path, fmCreate);
        f.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    // The font name the next typed character takes.
    std::string TypingFont() {
        TWPRTFTextInput* t = Frm->ORVRichText->RtfText();
        return t->Header.FontNames[t->CurrentAttr.FontIndex];
    }
};

TEST_F(MenuStateTest, ANewTextStartsInTheProgramsFontWhateverFileWasReadBefore) {
    const std::string startFont = TypingFont();
    ASSERT_EQ(startFont, "Arial");
    WriteFile(app.file("times.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Courier New;}}\\f0\\fs48 serif\\par}");
    WriteFile(app.file("plain.txt"), "words\r\n");
    struct Case {
        const char* name;
        const char* before;   // the file read first
        std::function<void()> then;
    };
    const Case cases[] = {
        {"New after RTF", "times.rtf", [&] { Key("Ctrl+N"); }},
        {"Close after RTF", "times.rtf", [&] { Key("Ctrl+L"); }},
        {"a text file opened after RTF", "times.rtf",
         [&] {
             dialogs.AnswerOpen(std::vector<std::string>{app.file("plain.txt")});
             Key("Ctrl+O");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.AnswerOpen(std::vector<std::string>{app.file(c.before)});
        Frm->OpenMnuClick();
        ASSERT_NE(TypingFont(), startFont);   // the file's own font is in use
        c.then();
        EXPECT_EQ(TypingFont(), startFont);
        EXPECT_EQ(Frm->ORVRichText->RtfText()->CurrentAttr.Size, 10);
        Key("Ctrl+End");
        QTest::keyClicks(Frm->ORVRichText, "x");
        const std::string page = app.file("page" + std::to_string(n++) + ".htm");
        dialogs.AnswerSave(page);
        ASSERT_TRUE(Frm->SaveAsMnuClick());
        const std::string html = readFile(page);
        EXPECT_NE(html.find("<BASEFONT FACE=\"Arial\""), std::string::npos) << html;
        EXPECT_EQ(html.find("Times New Roman"), std::string::npos) << html;
        // Ten points, the window's colours: nothing but the size around the typed letter.
        EXPECT_NE(html.find("<FONT SIZE=2>x</FONT>"), std::string::npos) << html;
    }
}

// The pointer over the page's text is the text cursor, before and after a new text.
TEST_F(MenuStateTest, ThePointerOverTheTextIsTheTextCursor) {
    QTest::keyClicks(Frm->ORVRichText, "some words to point at");
    for (const char* step : {"typed", "after New"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "after New") {
            dialogs.AnswerMessage(mrNo);
            Key("Ctrl+N");
            QTest::keyClicks(Frm->ORVRichText, "more words");
        }
        QTest::mouseMove(Frm->ORVRichText, QPoint(60, 12));
        QTest::mouseMove(Frm->ORVRichText, QPoint(62, 14));
        QApplication::processEvents();
        EXPECT_EQ(Frm->ORVRichText->cursor().shape(), Qt::IBeamCursor);
    }
}

}  // namespace
