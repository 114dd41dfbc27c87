// The main window's font and size boxes as a user meets them: after a value is chosen in a
// box, by typing it or from its list, the keys go back to the text, and the letters typed
// next take the chosen value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

#include "MainWindowFixture.h"
#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "editor/WPToolBar.h"

namespace {

class ToolBoxFocusTest : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        // The base fixture has to build the window first, since the helpers and the call below go
        // through Frm.
        ShowWithTheEditorFocused();
    }
    TWPRTFTextInput& T() { return *Frm->ORVRichText->RtfText(); }
    // Reads just the first line of the first paragraph, which is enough for the four letters typed
    // here. The length is passed explicitly, so the string does not rely on a closing zero in the
    // line's buffer.
    std::string Text() {
        const PTLine l = T().FirstPar->FirstLine;
        return std::string(reinterpret_cast<const char*>(l->Text.get()), l->Length);
    }
};

TEST_F(ToolBoxFocusTest, TypingGoesOnInTheTextAfterAChoiceInABox) {
    struct Case {
        const char* Name;
        bool SizeBox;
        std::function<void(QComboBox*)> Choose;
        int WantSize;
        const char* WantFont;
    };
    // Selecting the old value first makes the typed text replace it; Return then confirms the
    // entry. The returned function keeps only the pointer, so it must be given text that outlives
    // it, as the literals below do.
    auto typeIn = [](const char* s) {
        return [s](QComboBox* box) {
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), s);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        };
    };
    // In Qt, setCurrentIndex() does not send activated(), which stands for a user's choice, so the
    // signal is emitted by hand. A failed ASSERT_GE leaves just this function, not the test.
    auto fromList = [](const char* s) {
        return [s](QComboBox* box) {
            const int i = box->findText(QString::fromLatin1(s));
            ASSERT_GE(i, 0) << s;
            box->setCurrentIndex(i);
            emit box->activated(i);
        };
    };
    const Case cases[] = {
        {"size typed, not in the list", true, typeIn("13"), 13, "Arial"},
        {"size typed, in the list", true, typeIn("18"), 18, "Arial"},
        {"size from the list", true, fromList("24"), 24, "Arial"},
        {"font typed", false, typeIn("Nosuch Font"), 10, "Nosuch Font"},
        {"font from the list", false, fromList("DejaVu Serif"), 10, "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case expects "b" to be Arial 10 again, even after an earlier case chose 24 or
        // another font.
        Frm->ORVRichText->Clear();
        Frm->ORVRichText->setFocus();
        QTest::keyClicks(Frm->ORVRichText, "ab");
        ASSERT_TRUE(Frm->ORVRichText->hasFocus());
        QComboBox* box = c.SizeBox ? Frm->ORVToolBar->FontSizeBox() : Frm->ORVToolBar->FontNameBox();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);   // the box takes the keys
        ASSERT_FALSE(Frm->ORVRichText->hasFocus());
        c.Choose(box);
        QApplication::processEvents();
        EXPECT_TRUE(Frm->ORVRichText->hasFocus());
        // The keys go to whichever widget has the focus, not straight to the editor: had the box
        // kept it, the text would still be "ab".
        QTest::keyClicks(QApplication::focusWidget(), "cd");
        QApplication::processEvents();
        ASSERT_EQ(Text(), "abcd");
        // In "abcd", index 1 is "b", typed before the choice, and index 2 is "c", the first letter
        // after it.
        const TAttr& b = T().FirstPar->FirstLine->Attrs[1];
        const TAttr& c2 = T().FirstPar->FirstLine->Attrs[2];
        EXPECT_EQ(int(b.Size), 10);
        EXPECT_EQ(int(c2.Size), c.WantSize);
        EXPECT_EQ(T().Header.FontNames[c2.FontIndex], c.WantFont);
        EXPECT_EQ(T().Header.FontNames[b.FontIndex], "Arial");
    }
}

}  // namespace
