// The caret: its state machine from focus and engine callbacks, parking, the size rules,
// the twips conversion, the blink period, and following scrolling and zoom.
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include "EditorFixture.h"
#include "platform/qt/QtCaret.h"

using edtest::EditorTest;

namespace {
const char* kLines =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 one\\par two\\par three\\par four\\par five\\par "
    "six\\par seven\\par eight\\par nine\\par ten}";
}

TEST_F(EditorTest, FocusActivatesAndShowsTheCaret) {
    EXPECT_FALSE(E().Caret().Active());
    Show();
    Load(kLines);
    Image();
    TCaret& c = E().Caret();
    EXPECT_TRUE(c.Active());
    EXPECT_TRUE(c.Created());
    EXPECT_TRUE(c.Shown());
    EXPECT_EQ(TQtSystemCaret::Owner(), Edit.get());
    EXPECT_TRUE(TQtSystemCaret::Visible());

    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    E().ForceFocus = false;
    QApplication::sendEvent(Edit.get(), &out);
    EXPECT_FALSE(c.Shown());
    EXPECT_FALSE(c.Created());
    EXPECT_FALSE(TQtSystemCaret::Visible());

    // Disabled: focus never creates it again.
    E().SetCaretDisabled(true);
    E().ForceFocus = true;
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(Edit.get(), &in);
    EXPECT_FALSE(c.Created());
    EXPECT_EQ(TQtSystemCaret::Owner(), nullptr);
    E().SetCaretDisabled(false);
    QApplication::sendEvent(Edit.get(), &in);
    EXPECT_TRUE(c.Created());
    EXPECT_TRUE(c.Shown());
}

TEST_F(EditorTest, OnlyTheFocusedControlHasTheCaret) {
    Show();
    TComponentPtr<TWPCustomRtfEdit> other(TComponent::Create<TWPCustomRtfEdit>(nullptr));
    other->HandleNeeded();
    other->ForceFocus = true;
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(other.get(), &in);
    EXPECT_EQ(TQtSystemCaret::Owner(), other.get());
    other.reset();
    EXPECT_EQ(TQtSystemCaret::Owner(), nullptr);
}

TEST_F(EditorTest, CaretParksOutsideTheViewAndKeepsItsSizeRules) {
    Show();
    Load(kLines);
    Image();
    TCaret& c = E().Caret();
    ASSERT_TRUE(c.Shown());
    // x = 0 exactly counts as outside.
    T().CaretX = -T().HorzScroll;
    E().UpdateCaretPos();
    EXPECT_EQ(c.X, -10);
    EXPECT_EQ(c.Y, 0);
    // A shown caret gets at least 4 pixels of height and 1 of width.
    c.SetBounds(5, 5, 2, c.Width);
    EXPECT_EQ(c.Height, 4);
    EXPECT_TRUE(c.Shown());   // shown again with the new size
    c.SetBounds(5, 5, 4, 0);
    EXPECT_EQ(c.Width, 1);
    EXPECT_EQ(TQtSystemCaret::DeviceRect(), QRect(5, 5, 1, 4));
    // Hidden, the new height is stored as it is.
    c.SetVisible(false);
    c.SetBounds(5, 5, 2, 1);
    EXPECT_EQ(c.Height, 2);

    // In twips a width that converts to 0 pixels becomes 1; parking leaves room for it.
    E().SetScreenResMode(rm1440);
    c.SetWidth(3);
    EXPECT_EQ(c.Width, 1);
    c.SetBounds(1440, 0, 240, 2);
    EXPECT_EQ(c.Width, 1);
    EXPECT_EQ(c.X, T().ScaleToScreen(1440));
    c.Park(240, 300);
    EXPECT_EQ(c.X, -(T().ScaleToScreen(300) + 10));
}

TEST_F(EditorTest, ShowHookDoesNothingWhileTheCaretIsFrozen) {
    Show();
    Load(kLines);
    Image();
    TCaret& c = E().Caret();
    E().HideCaretHook();
    EXPECT_FALSE(c.Shown());
    T().CaretFrozen = true;
    E().ShowCaretHook();
    EXPECT_FALSE(c.Shown());
    T().CaretFrozen = false;
    E().ShowCaretHook();
    EXPECT_TRUE(c.Shown());
}

TEST_F(EditorTest, CaretBlinksByTheFlashTime) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->cursorFlashTime();
    hints->setCursorFlashTime(100);
    Show();
    Load(kLines);
    Image();
    EXPECT_EQ(TQtSystemCaret::BlinkInterval(), 50);
    ASSERT_TRUE(TQtSystemCaret::BlinkOn());
    EXPECT_TRUE(QTest::qWaitFor([] { return !TQtSystemCaret::BlinkOn(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([] { return TQtSystemCaret::BlinkOn(); }, 1000));
    // 0: steady.
    hints->setCursorFlashTime(0);
    E().HideCaretHook();
    E().ShowCaretHook();
    EXPECT_EQ(TQtSystemCaret::BlinkInterval(), 0);
    QTest::qWait(120);
    EXPECT_TRUE(TQtSystemCaret::BlinkOn());
    hints->setCursorFlashTime(saved);
}

TEST_F(EditorTest, CaretFollowsScrollingZoomAndItsLine) {
    Show(200, 60);
    Load(kLines);
    Image();
    TCaret& c = E().Caret();
    E().SetCPAbsolute(4);   // "two", at its start
    const int y0 = c.Y;
    EXPECT_EQ(c.Height, T().CaretHeight);
    PTLine two = T().FirstPar->Next->FirstLine;
    EXPECT_GE(c.Y, two->Y);
    EXPECT_LE(c.Y + c.Height, two->Y + two->Height);

    T().VScroll(1, 0);   // a line down: the caret moves up with the text
    ASSERT_GT(T().VertScroll, 0);
    EXPECT_EQ(c.Y, y0 - T().VertScroll);
    T().VScroll(0, 0);

    const int h0 = c.Height;
    E().SetZooming(200);
    E().ShowCursor();
    EXPECT_GE(c.Height, 2 * h0 - 2);
    EXPECT_LE(c.Height, 2 * h0 + 2);
}
