// One toolbar and one ruler shared by two edit controls of a window: what the tools show and
// where their commands go as the focus moves between the editors, and what is left of the
// links when an editor is hidden, made read-only or destroyed.
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "editor/WPRuler.h"
#include "editor/WPToolBar.h"
#include "tests/editor/RichTextFixture.h"
#include "tests/editor/RulerFixture.h"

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
    void Drag(TIndentMarker& m, int dx) { rulertest::DragMarker(m, dx); }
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

// What the program does to the editor without the focus leaves the tools showing the focused
// one, whose text their commands change; the other shows on them when it takes the focus.
TEST_F(ToolLinksTest, TheToolsShowTheFocusedEditorWhateverHappensInTheOther) {
    struct Case {
        const char* Name;
        std::function<void(TWPRichText&)> Act;
    };
    const Case cases[] = {
        {"cursor placed", [](TWPRichText& e) { e.SetCPAbsolute(1); }},
        {"selection", [](TWPRichText& e) { e.RtfText()->SetSelection(0, 4); }},
        {"undo", [](TWPRichText& e) { e.RtfText()->Undo(); }},
        {"text set",
         [](TWPRichText& e) {
             e.SetTextFromBuffer("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\li2880\\b\\fs36 new\\par}");
             e.SetCPAbsolute(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Focus(B.get());
        Focus(A.get());
        ASSERT_EQ(Size(), "10");
        c.Act(*B);
        QApplication::processEvents();
        EXPECT_EQ(Size(), "10");
        EXPECT_EQ(Font(), "Arial");
        EXPECT_FALSE(Down(wpgStyles, 2));
        EXPECT_TRUE(Down(wpgAlign, 1));
        EXPECT_EQ(Ruler->Marker(imLeftIndent).Value(), 720);
        EXPECT_EQ(Bar->UpdateObject(), A.get());
        EXPECT_EQ(Ruler->Editor(), static_cast<TWPRulerEditor*>(A.get()));
    }
    // The bar's commands reach the focused text only.
    Click(wpgStyles, 3);
    EXPECT_TRUE(Down(wpgStyles, 3));
    QTest::keyClicks(A.get(), "z");
    const PTLine la = A->RtfText()->FirstPar->FirstLine;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(la->Text.get()), la->Length), "aaaa aaaaz");
    EXPECT_TRUE(Style(A.get(), 9) & afsItalic);
    EXPECT_FALSE(Style(A.get(), 8) & afsItalic);
    for (PTParagraph p = B->RtfText()->FirstPar; p; p = p->Next)
        for (int i = 0; i < p->FirstLine->Length; ++i) EXPECT_FALSE(p->FirstLine->Attrs[i].Style & afsItalic);
    Focus(B.get());
    EXPECT_EQ(Size(), "18");
    EXPECT_TRUE(Down(wpgStyles, 2));
    EXPECT_FALSE(Down(wpgStyles, 3));
    EXPECT_EQ(Ruler->Marker(imLeftIndent).Value(), 2880);
}

// An editor hidden while the tools show it lets go of them: their commands reach no hidden
// text, and it takes them back when it has the focus again.
TEST_F(ToolLinksTest, AHiddenEditorLetsGoOfTheTools) {
    Focus(B.get());
    B->hide();
    QApplication::processEvents();
    EXPECT_EQ(Bar->UpdateObject(), nullptr);
    EXPECT_EQ(Ruler->Editor(), nullptr);
    Click(wpgStyles, 3);
    Drag(Ruler->Marker(imLeftIndent), 40);
    EXPECT_FALSE(B->RtfText()->CurrentAttr.Style & afsItalic);
    EXPECT_EQ(B->RtfText()->FirstPar->IndentLeft, 1440);
    EXPECT_EQ(A->RtfText()->FirstPar->IndentLeft, 720);
    EXPECT_EQ(Ruler->Marker(imLeftIndent).Value(), 1440) << "the marker goes back";

    // Nothing else took the focus from the hidden editor: shown again, it takes the tools back.
    B->show();
    QApplication::processEvents();
    EXPECT_EQ(Bar->UpdateObject(), B.get());
    Focus(B.get());
    EXPECT_EQ(Bar->UpdateObject(), B.get());
    EXPECT_EQ(Ruler->Editor(), static_cast<TWPRulerEditor*>(B.get()));
    EXPECT_EQ(Size(), "14");
    Drag(Ruler->Marker(imLeftIndent), 40);
    EXPECT_GT(B->RtfText()->FirstPar->IndentLeft, 1440) << "the ruler works on the shown editor again";
    // A hidden editor that the tools do not show leaves them to the one they show.
    Focus(A.get());
    B->hide();
    EXPECT_EQ(Bar->UpdateObject(), A.get());
    EXPECT_EQ(Ruler->Editor(), static_cast<TWPRulerEditor*>(A.get()));
}

// The edit icons (Copy, Cut, Select all) tell about the focused editor's selection, whatever
// the program selects in the other one, and follow the focus from one to the other.
TEST_F(ToolLinksTest, TheEditIconsTellAboutTheFocusedEditorsSelection) {
    auto copyOn = [&] { return Bar->IconAction(wpgEdit, 1)->isEnabled(); };
    auto cutOn = [&] { return Bar->IconAction(wpgEdit, 2)->isEnabled(); };
    Focus(A.get());
    ASSERT_FALSE(copyOn());
    B->SelectAll();
    QApplication::processEvents();
    EXPECT_FALSE(copyOn()) << "A has no selection";
    EXPECT_FALSE(cutOn());
    EXPECT_FALSE(Down(wpgEdit, 4));
    B->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(B->hasFocus());
    EXPECT_TRUE(copyOn()) << "B's selection";
    EXPECT_TRUE(cutOn());
    EXPECT_TRUE(Down(wpgEdit, 4));
    A->RtfText()->SetSelection(0, 0);
    QApplication::processEvents();
    EXPECT_TRUE(copyOn());
    A->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(copyOn());
    EXPECT_FALSE(Down(wpgEdit, 4));
}

}  // namespace
