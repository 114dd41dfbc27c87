// One toolbar and one ruler shared by two edit controls of a window: what the tools show and
// where their commands go as the focus moves between the editors, and what is left of the
// links when an editor is hidden, made read-only or destroyed.
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "editor/WPRuler.h"
#include "editor/WPToolBar.h"
#include "tests/editor/RichTextFixture.h"

namespace {

class ToolLinksTest : public ::testing::Test {
protected:
    wptest::TScriptedDialogs Dialogs;
    wptest::TFakeEventLoop Loop;
    std::unique_ptr<QWidget> Window;
    TComponentPtr<TWPToolBar> Bar;
    TComponentPtr<TWPRuler> Ruler;
    TComponentPtr<TWPRichText> A, B;

    void SetUp() override {
        edtest::InitEditorOnce();
        Window = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(Window.get());
        Bar.reset(TComponent::Create<TWPToolBar>(nullptr, Window.get()));
        Bar->SetFontNames({"Arial", "DejaVu Serif"});
        Ruler.reset(TComponent::Create<TWPRuler>(nullptr, Window.get()));
        Ruler->setFixedHeight(22);
        A.reset(TComponent::Create<TWPRichText>(nullptr, Window.get()));
        B.reset(TComponent::Create<TWPRichText>(nullptr, Window.get()));
        lay->addWidget(Bar.get());
        lay->addWidget(Ruler.get());
        lay->addWidget(A.get());
        lay->addWidget(B.get());
        A->SetTextFromBuffer("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\li720\\f0\\fs20 aaaa aaaa\\par}");
        B->SetTextFromBuffer(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\li1440\\qc\\f1\\b\\fs28 bbbb bbbb\\par}");
        for (TWPRichText* e : {A.get(), B.get()}) {
            e->SetCPAbsolute(2);
            e->SetWPToolBar(Bar.get());
            e->SetWPRuler(Ruler.get());
        }
        Window->resize(640, 480);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    void TearDown() override {
        A.reset();
        B.reset();
        Ruler.reset();
        Bar.reset();
        Window.reset();
        EXPECT_TRUE(Dialogs.AllAnswered());
    }
    void Focus(TWPRichText* e) {
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 10, 8));
        QApplication::processEvents();
        ASSERT_TRUE(e->hasFocus());
    }
    bool Down(int group, int num) { return Bar->IconButton(group, num)->isChecked(); }
    void Click(int group, int num) { QTest::mouseClick(Bar->IconButton(group, num), Qt::LeftButton); }
    std::string Size() { return Bar->FontSizeBox()->currentText().toStdString(); }
    std::string Font() { return Bar->FontNameBox()->currentText().toStdString(); }
    static std::uint32_t Style(TWPRichText* e, int i) { return e->RtfText()->FirstPar->FirstLine->Attrs[i].Style; }
};

// A bar handed to another editor by the program offers that editor's colours, also once the
// editor it showed before is gone.
TEST_F(ToolLinksTest, ABarHandedToAnotherEditorTakesItsColours) {
    Focus(B.get());
    ASSERT_EQ(Bar->ColorTable(), &B->Header().Colors);
    A->SetWPToolBar(nullptr);
    A->SetWPToolBar(Bar.get());
    EXPECT_EQ(Bar->UpdateObject(), A.get());
    EXPECT_EQ(Bar->ColorTable(), &A->Header().Colors);
    B.reset();
    // The attribute state paints the colour buttons from the table at the next cursor move.
    A->SetCPAbsolute(1);
    A->RtfText()->CurrentAttr.Colors = 0x21;
    A->UpdateEnvironment();
    EXPECT_EQ(Bar->ColorTable(), &A->Header().Colors);
    EXPECT_EQ(Bar->ColorShown(wpsTextColor), 1);
}

}  // namespace
