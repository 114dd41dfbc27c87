// The Qt toolbar: a button with a glyph for every command code, clicks and list choices
// through the protocol to an attached editor, the editor's settings reaching the buttons and
// boxes without firing anything, the exclusive alignment icons, the colour buttons, and a
// screenshot of the toolbar above an edit control.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "ToolFixture.h"
#include "editor/WPToolBar.h"

using tooltest::ToolEdit;

namespace {

class ToolBarTest : public ::testing::Test {
protected:
    TComponentPtr<ToolEdit> Edit;
    TComponentPtr<TWPToolBar> Bar;
    struct Event {
        TWpSelNr Typ;
        std::string Str;
        int Group, Num;
    };
    std::vector<Event> Events;

    void SetUp() override {
        edtest::InitEditorOnce();
        Edit.reset(TComponent::Create<ToolEdit>(nullptr));
        Bar.reset(TComponent::Create<TWPToolBar>(nullptr, nullptr));
        Bar->SetFontNames({"Liberation Sans", "DejaVu Serif", "DejaVu Sans Mono"});
        Edit->resize(420, 160);
        Edit->show();
        Bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Bar.get()));
        Edit->SetTextFromBuffer("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 one two\\par three}");
        Edit->AttachToolBar(Bar.get());
        Bar->OnIconSelection = [this](TObject*, TWpSelNr& typ, const std::string& str, int g, int n, int) {
            Events.push_back({typ, str, g, n});
        };
        Bar->OnSelection = [this](TObject*, TWpSelNr& typ, const std::string& str, int n) {
            Events.push_back({typ, str, 0, n});
        };
    }
    void TearDown() override {
        Edit.reset();
        Bar.reset();
    }
    TWPRTFTextInput& T() { return *Edit->RtfText(); }
    const TAttr& AttrAt(int par, int pos) { return T().ParagraphAt(par)->FirstLine->Attrs[std::size_t(pos)]; }
    void ClickButton(int group, int num) {
        QToolButton* b = Bar->IconButton(group, num);
        ASSERT_NE(b, nullptr) << group << "," << num;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types into an editable box and presses Return, as a user chooses a value there.
    void Enter(QComboBox* box, const QString& text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
};

bool HasInk(const QIcon& icon) {
    const QImage img = icon.pixmap(16, 16).toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128) return true;
    return false;
}

}  // namespace

TEST_F(ToolBarTest, EveryCommandHasAButtonWithAGlyph) {
    int state = 0;
    for (const TWPToolIcon& i : WPToolIcons()) {
        QToolButton* b = Bar->IconButton(i.Group, i.Num);
        ASSERT_NE(b, nullptr) << i.Resource;
        EXPECT_TRUE(HasInk(b->icon())) << i.Resource;
        // The program's own glyph exists for every icon, whatever the desktop's theme holds.
        EXPECT_TRUE(HasInk(WPOwnToolIcon(i.Resource))) << i.Resource;
        EXPECT_EQ(b->isCheckable(), i.State) << i.Resource;
        EXPECT_FALSE(b->toolTip().isEmpty()) << i.Resource;
        state += i.State;
    }
    EXPECT_EQ(state, 18);
    EXPECT_NE(Bar->FontNameBox(), nullptr);
    EXPECT_NE(Bar->FontSizeBox(), nullptr);
    EXPECT_NE(Bar->AlignmentBox(), nullptr);
    for (int kind : {3, 4, 10}) EXPECT_NE(Bar->ColorButton(kind), nullptr) << kind;
    // A toolbar of chosen icons and lists.
    Bar->SetIcons(wpgDatabase, 0);
    Bar->SetIcons(wpgStyles, (1u << 2) | (1u << 3));
    Bar->SetLists(wplFontName | wplTextColor);
    EXPECT_EQ(Bar->IconButton(wpgDatabase, 1), nullptr);
    EXPECT_NE(Bar->IconButton(wpgStyles, 3), nullptr);
    EXPECT_EQ(Bar->IconButton(wpgStyles, 4), nullptr);
    EXPECT_EQ(Bar->FontSizeBox(), nullptr);
    EXPECT_NE(Bar->ColorButton(3), nullptr);
    EXPECT_EQ(Bar->ColorButton(4), nullptr);
}

TEST_F(ToolBarTest, ClicksGoThroughTheEventToTheEditor) {
    T().SetSelection(0, 3);
    ClickButton(wpgStyles, 2);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Typ, 6);
    EXPECT_EQ(Events[0].Group, 256);
    EXPECT_EQ(Events[0].Num, 2);
    EXPECT_NE(AttrAt(0, 0).Style & afsBold, 0u);
    EXPECT_TRUE(Bar->IconButton(wpgStyles, 2)->isChecked());
    ClickButton(wpgStyles, 2);
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[1].Typ, 7);
    EXPECT_EQ(AttrAt(0, 0).Style & afsBold, 0u);
    // An action icon goes down for its click and is up afterwards.
    ClickButton(wpgView, 1);
    EXPECT_EQ(Events.back().Typ, 6);
    EXPECT_EQ(Edit->Commands.back(), "Print");
    EXPECT_FALSE(Bar->IconButton(wpgView, 1)->isChecked());
}

TEST_F(ToolBarTest, TheEditorsSettingsFireNothing) {
    Bar->SelectIcon(0, wpgStyles, 3);
    EXPECT_TRUE(Bar->IconButton(wpgStyles, 3)->isChecked());
    Bar->DeselectIcon(0, wpgStyles, 3);
    EXPECT_FALSE(Bar->IconButton(wpgStyles, 3)->isChecked());
    Bar->EnableIcon(0, wpgEdit, 1, false);
    EXPECT_FALSE(Bar->IconButton(wpgEdit, 1)->isEnabled());
    Bar->ShowListValue(1, "DejaVu Serif", 0);
    EXPECT_EQ(Bar->FontNameBox()->currentText(), "DejaVu Serif");
    // A name the box does not list is shown all the same.
    Bar->ShowListValue(1, "Garuda", 0);
    EXPECT_EQ(Bar->FontNameBox()->currentText(), "Garuda");
    Bar->ShowListValue(2, "", 13);
    EXPECT_EQ(Bar->FontSizeBox()->currentText(), "13");
    Bar->ShowListValue(11, "", 2);
    EXPECT_EQ(Bar->AlignmentBox()->currentIndex(), 2);
    Bar->ShowListValue(3, "", 4);
    EXPECT_EQ(Bar->ColorShown(3), 4);
    // A whole refresh from the attribute state.
    T().SetSelection(0, 0);
    T().CurrentAttr.Style = afsItalic;
    Edit->UpdateEnvironment();
    EXPECT_TRUE(Bar->IconButton(wpgStyles, 3)->isChecked());
    EXPECT_TRUE(Bar->IconButton(wpgAlign, 1)->isChecked());
    EXPECT_EQ(Bar->ColorTable(), &Edit->Header().Colors);
    EXPECT_TRUE(Events.empty());
}

TEST_F(ToolBarTest, AlignmentIconsAreOneExclusiveGroup) {
    Bar->SelectIcon(0, wpgAlign, 1);
    Bar->SelectIcon(0, wpgAlign, 4);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Bar->IconButton(wpgAlign, n)->isChecked(), n == 4) << n;
    // The editor can let all four up (an alignment outside the four).
    for (int n = 1; n <= 4; ++n) Bar->DeselectIcon(0, wpgAlign, n);
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(Bar->IconButton(wpgAlign, n)->isChecked()) << n;
    T().SetSelection(0, 0);
    T().CursorPar = T().FirstPar;
    T().CursorLine = T().FirstPar->FirstLine;
    T().CursorPos = 0;
    ClickButton(wpgAlign, 2);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralRight);
    // A click on the icon already down sends pressed again.
    ClickButton(wpgAlign, 2);
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[1].Typ, 6);
    EXPECT_TRUE(Bar->IconButton(wpgAlign, 2)->isChecked());
    ClickButton(wpgAlign, 4);
    EXPECT_FALSE(Bar->IconButton(wpgAlign, 2)->isChecked());
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralCenter);
}

TEST_F(ToolBarTest, BoxesAndColourButtonsChooseValues) {
    T().SetSelection(0, 3);
    Enter(Bar->FontSizeBox(), "14");
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.back().Typ, 2);
    EXPECT_EQ(Events.back().Num, 14);
    EXPECT_EQ(AttrAt(0, 0).Size, 14);
    Enter(Bar->FontNameBox(), "DejaVu Serif");
    EXPECT_EQ(Events.back().Typ, 1);
    EXPECT_EQ(Events.back().Str, "DejaVu Serif");
    EXPECT_EQ(T().Header.FontNames[AttrAt(0, 0).FontIndex], "DejaVu Serif");
    // The alignment list in TParAlign order: its index is the value sent.
    ASSERT_EQ(Bar->AlignmentBox()->count(), 4);
    EXPECT_EQ(Bar->AlignmentBox()->itemText(1), "Centered");
    EXPECT_EQ(Bar->AlignmentBox()->itemText(2), "Right");
    Bar->AlignmentBox()->setCurrentIndex(3);
    emit Bar->AlignmentBox()->activated(3);
    EXPECT_EQ(Events.back().Typ, 11);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralBlock);

    // Colours: the sixteen of the document, the chosen index sent.
    Edit->UpdateEnvironment();
    QMenu* menu = Bar->ColorButton(3)->menu();
    ASSERT_EQ(menu->actions().size(), 16);
    EXPECT_TRUE(menu->actions()[5]->isEnabled());
    menu->actions()[5]->trigger();
    EXPECT_EQ(Events.back().Typ, 3);
    EXPECT_EQ(Events.back().Num, 5);
    EXPECT_EQ(AttrAt(0, 0).Colors & 15, 5);
    Bar->ColorButton(10)->menu()->actions()[2]->trigger();
    EXPECT_EQ(T().ParagraphAt(0)->ShadingColors, 0x20);
    // The shown colour is painted in the band under the glyph.
    Bar->ShowListValue(3, "", 2);
    const QImage img = Bar->ColorButton(3)->icon().pixmap(16, 16).toImage();
    const QRgb band = img.pixel(8, 14);
    EXPECT_EQ(band, edtest::Rgb(Edit->Header().Colors[2]));
    // The attribute state shows the colour at every cursor move: the same colour again
    // keeps the painted icon; another index, or another colour at the same index, paints.
    const qint64 key = Bar->ColorButton(3)->icon().cacheKey();
    for (int i = 0; i < 3; ++i) Bar->ShowListValue(3, "", 2);
    EXPECT_EQ(Bar->ColorButton(3)->icon().cacheKey(), key);
    Bar->ShowListValue(3, "", 4);
    EXPECT_NE(Bar->ColorButton(3)->icon().cacheKey(), key);
    EXPECT_EQ(Bar->ColorButton(3)->icon().pixmap(16, 16).toImage().pixel(8, 14), edtest::Rgb(Edit->Header().Colors[4]));
    const qint64 key4 = Bar->ColorButton(3)->icon().cacheKey();
    const TColor old4 = Edit->Header().Colors[4];
    Edit->Header().Colors[4] = TColor(old4 ^ 0x00FFFFFF);
    Bar->ShowListValue(3, "", 4);
    EXPECT_NE(Bar->ColorButton(3)->icon().cacheKey(), key4);
    EXPECT_EQ(Bar->ColorButton(3)->icon().pixmap(16, 16).toImage().pixel(8, 14), edtest::Rgb(Edit->Header().Colors[4]));
    Edit->Header().Colors[4] = old4;
    // Without a document the colours cannot be chosen.
    Bar->SetColorTable(nullptr);
    EXPECT_FALSE(Bar->ColorButton(3)->menu()->actions()[5]->isEnabled());
}

TEST_F(ToolBarTest, ScreenshotAboveAnEditControl) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TComponentPtr<TWPToolBar> bar(TComponent::Create<TWPToolBar>(nullptr, &window));
    bar->SetIcons(wpgDatabase, 0);
    bar->SetFontNames({"Liberation Sans", "DejaVu Serif"});
    TComponentPtr<ToolEdit> edit(TComponent::Create<ToolEdit>(nullptr, &window));
    layout->addWidget(bar.get());
    layout->addWidget(edit.get());
    window.resize(1500, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->SetTextFromBuffer("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\b Bold\\b0  and plain text\\par}");
    edit->AttachToolBar(bar.get());
    edit->RtfText()->SetSelection(0, 4);
    edit->RtfText()->CurrentAttr.Style = afsBold;
    edit->UpdateEnvironment();
    QApplication::processEvents();
    edit->PaintPending();
    EXPECT_TRUE(bar->IconButton(wpgStyles, 2)->isChecked());
    const QImage shot = window.grab().toImage();
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QStringLiteral(WP_SCREENSHOT_DIR "/toolbar.png")));
    // The Bold glyph is drawn in its button and the edit control is below the bar.
    QToolButton* bold = bar->IconButton(wpgStyles, 2);
    const QRect r(bold->mapTo(&window, QPoint(0, 0)), bold->size());
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 90) ++dark;
    EXPECT_GT(dark, 10);
    EXPECT_GE(edit->mapTo(&window, QPoint(0, 0)).y(), bar->height());
    edit.reset();
    bar.reset();
}
