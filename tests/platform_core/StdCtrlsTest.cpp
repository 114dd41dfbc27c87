// The standard controls without widgets: values and events, and what a peer is told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/StdCtrls.h"

namespace {

// Records every hand-over; made for every parent.
class RecordingPeer : public TControlPeer {
public:
    // The log belongs to the fixture and outlives the peer, so the destructor can still write its
    // gone entry.
    explicit RecordingPeer(std::vector<std::string>& log) : FLog(log) {}
    ~RecordingPeer() override { FLog.push_back("gone"); }
    void SyncBounds() override { FLog.push_back("bounds"); }
    void SyncVisible() override { FLog.push_back("visible"); }
    void SyncFont() override { FLog.push_back("font"); }
    void SyncValue() override { FLog.push_back("value"); }
    void Repaint() override { FLog.push_back("repaint"); }
    void SetFocus() override { FLog.push_back("focus"); }
    bool Focused() const override { return false; }

private:
    std::vector<std::string>& FLog;
};

class StdControls : public testing::Test {
protected:
    void SetUp() override {
        // The setter returns the factory it replaces, kept for TearDown. The lambda captures the
        // fixture, so it must not stay installed after the fixture is destroyed.
        Previous = SetControlPeerFactory([this](TStdControl&, TControl& parent) -> std::unique_ptr<TControlPeer> {
            // Returning null leaves the control without a peer, which lets a test compare the two
            // states by choosing the parent.
            if (&parent != &Window) return nullptr;
            return std::make_unique<RecordingPeer>(Log);
        });
    }
    void TearDown() override { SetControlPeerFactory(Previous); }
    TControlPeerFactory Previous;
    TControl Window;
    std::vector<std::string> Log;
};

}  // namespace

TEST_F(StdControls, APeerComesWithAWindowParentAndHearsEveryChange) {
    TEdit edit;
    TControl other;
    edit.SetParent(&other);
    EXPECT_FALSE(edit.HasPeer());
    edit.SetParent(&Window);
    ASSERT_TRUE(edit.HasPeer());
    // A new peer is handed the full state at once, so values set while the control had no parent
    // are not lost.
    EXPECT_EQ(Log, (std::vector<std::string>{"font", "value", "bounds", "visible"}));
    Log.clear();
    edit.SetText("x");
    edit.SetText("x");   // unchanged: nothing
    edit.SetBounds(1, 2, 3, 4);
    edit.Hide();
    edit.Hide();
    edit.Font().SetName("Arial");
    edit.SetColor(clRed);
    edit.Invalidate();
    edit.SetFocus();
    edit.SetParent(nullptr);
    // The second SetText and second Hide leave no entry because nothing changed. SetColor arrives
    // as the second font entry, since the peer is told of a colour through SyncFont, and leaving
    // the parent destroys the peer.
    EXPECT_EQ(Log, (std::vector<std::string>{"value", "bounds", "visible", "font", "font", "repaint", "focus", "gone"}));
    EXPECT_EQ(edit.RepaintRequests(), 1);
}

TEST_F(StdControls, UserChangesFireEventsWithoutEchoingToThePeer) {
    TEdit edit;
    TCheckBox box;
    TComboBox combo;
    TMemo memo;
    int changes = 0;
    // The list type is spelled out because the four addresses have different types and the
    // compiler could not deduce a common one.
    for (TStdControl* c : std::initializer_list<TStdControl*>{&edit, &box, &combo, &memo}) {
        c->OnChange = [&](TObject*) { ++changes; };
        c->SetParent(&Window);
    }
    Log.clear();
    edit.UserSetText("typed");
    box.UserSetChecked(true);
    combo.UserSetText("chosen");
    memo.UserSetText("a\nb");
    memo.UserSetText("a\r\nb");   // the same lines
    // Five calls but four changes: the memo splits both texts into the lines a and b, so the
    // second call alters nothing. The log stays empty because the widget already shows what the
    // user entered.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(edit.Text(), "typed");
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(combo.Text(), "chosen");
    EXPECT_EQ(memo.Lines().Count(), 2);
}

TEST_F(StdControls, ListChangesReachThePeerOncePerUpdate) {
    TComboBox combo;
    combo.SetParent(&Window);
    int changes = 0;
    combo.OnChange = [&](TObject*) { ++changes; };
    Log.clear();
    combo.Items().SetText("a\rb\rc");
    // SetText clears and adds three lines inside one update, so it counts as a single change.
    EXPECT_EQ(changes, 1);
    combo.Items().Add("d");
    combo.Items().Delete(0);
    combo.Items().Put(0, "B");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(Log, (std::vector<std::string>{"value", "value", "value", "value"}));
    EXPECT_EQ(combo.Items().Text(), "B\r\nc\r\nd\r\n");
}

TEST_F(StdControls, DefaultsAndEventsWithoutAPeer) {
    TCheckBox box;
    EXPECT_EQ(box.Alignment(), taRightJustify);
    EXPECT_TRUE(box.Visible());
    EXPECT_EQ(box.BoundsRect().Height(), 17);
    std::vector<std::string> seen;
    box.OnExit = [&](TObject*) { seen.push_back("exit"); };
    box.OnClick = [&](TObject*) { seen.push_back("click"); };
    box.OnDblClick = [&](TObject*) { seen.push_back("dbl"); };
    box.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, std::int32_t x, std::int32_t y) {
        seen.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    box.DoMouseDown(mbRight, ssShift, 3, 4);
    box.DoClick();
    box.DoDblClick();
    box.DoExit();
    box.DoMouseUp(mbLeft, 0, 0, 0);   // no handler: nothing
    // Events appear in the order of the calls, not of the handler assignments. mbRight and ssShift
    // both print as 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 1 3,4", "click", "dbl", "exit"}));
    EXPECT_FALSE(box.Focused());
}
