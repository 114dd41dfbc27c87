// The text-height limit: a change after which the text no longer fits the view is taken
// back from the copy made before it, cursor and current attribute included.
#include <functional>

#include "LayoutFixture.h"

namespace {

// Adds edits that change the text and mark it for layout without running it, so the limit is
// checked later, in the test's own Reformat. The helpers are public because the case table calls
// them through a TextHeightLimit reference, which a derived test class could not do with protected
// members.
class TextHeightLimit : public LayoutFixture {
public:
    void AddParagraphs(const std::vector<std::string>& texts) {
        PTParagraph p = T->FirstPar;
        while (p->Next) p = p->Next;
        for (const std::string& s : texts) {
            // The call moves p on to the new paragraph, so the next lines fill that one and
            // several texts end up in the given order.
            T->InsertParagraphAfter(p, 8);
            FillLine(*T, p->FirstLine, s, Plain());
            T->MarkForReformat(p);
        }
    }
    void Type(const std::string& s) {
        PTLine l = T->FirstPar->FirstLine;
        // The old text is joined into a new string before FillLine rewrites the line it came from.
        FillLine(*T, l, std::string(l->Str()) + s, Plain());
        T->MarkForReformat(T->FirstPar);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) {
            std::string s;
            // Wrapped lines are joined, so the result does not depend on where a paragraph breaks.
            for (PTLine l = p->FirstLine; l; l = l->Next) s += l->Str();
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(TextHeightLimit, ChangesThatOutgrowTheViewAreTakenBack) {
    struct Case {
        const char* what;
        std::uint32_t options;
        std::int32_t screenWidth, screenHeight;
        bool backup;
        std::function<void(TextHeightLimit&)> change;
        std::vector<std::string> changed;
        bool restored;
    };
    // A line is 16 px high, so three take 48 px and outgrow 40. With wpoTabAtX the height in
    // pixels no longer counts: one line passes in a view of 5 px, a second paragraph fails even in
    // 1000 px.
    const Case cases[] = {
        {"three lines in a view of 40 px", 0, 300, 40, true,
         [](TextHeightLimit& f) { f.AddParagraphs({"c", "d"}); }, {"ab", "c", "d"}, true},
        {"a character that fits", 0, 300, 40, true, [](TextHeightLimit& f) { f.Type("x"); }, {"abx"}, false},
        {"no backup taken", 0, 300, 1, false, [](TextHeightLimit& f) { f.AddParagraphs({"c"}); }, {"ab", "c"}, false},
        {"lines only: one line is never too high", wpoTabAtX, 300, 5, true,
         [](TextHeightLimit& f) { f.Type("x"); }, {"abx"}, false},
        {"lines only: a second paragraph is", wpoTabAtX, 300, 1000, true,
         [](TextHeightLimit& f) { f.AddParagraphs({"c"}); }, {"ab", "c"}, true},
        {"a line wider than the view", wpoTabAtX | wpoLimitLineWidth, 30, 1000, true,
         [](TextHeightLimit& f) { f.Type("cd"); }, {"abcd"}, true},
        {"width does not count without its bit", wpoTabAtX, 30, 1000, true,
         [](TextHeightLimit& f) { f.Type("cd"); }, {"abcd"}, false},
    };
    // The wrap width stays far above the 30 px view, so "abcd" remains one line that is too wide
    // instead of wrapping into two.
    SetWrapWidth(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T->Clear();
        T->OptionFlags = wpoHidePageBreaks | c.options;
        T->ScreenWidth = c.screenWidth;
        T->ScreenHeight = c.screenHeight;
        Build({"ab"});
        T->SetLimitTextHeight(true);
        // Position 1 and size 14 go into the backup, then 0 and 20 replace them, so the values
        // found after Reformat tell whether the backup was used.
        T->CursorPos = 1;
        T->CurrentAttr.Size = 14;
        if (c.backup) T->TakeLimitBackup();
        T->CurrentAttr.Size = 20;
        T->CursorPos = 0;
        int charAttr = 0, parAttr = 0;
        T->OnCharAttrChanged = [&](TObject*) { ++charAttr; };
        T->OnParAttrChanged = [&](TObject*) { ++parAttr; };
        c.change(*this);
        T->Reformat(1);
        // The handlers hold references to counters that end with this round of the loop, so they
        // must be gone before the next one starts.
        T->OnCharAttrChanged = nullptr;
        T->OnParAttrChanged = nullptr;
        EXPECT_FALSE(T->LimitBackupPending);
        if (c.restored) {
            EXPECT_EQ(Texts(), std::vector<std::string>{"ab"});
            // After the restore the cursor has to point into the paragraphs of the text as it is
            // now, not into the ones thrown away.
            EXPECT_EQ(T->CursorPar, T->FirstPar);
            EXPECT_EQ(T->CursorLine, T->FirstPar->FirstLine);
            EXPECT_EQ(T->CursorPos, 1);
            EXPECT_EQ(T->CurrentAttr.Size, 14);
            EXPECT_EQ(T->TextHeight, 16);   // laid out again
            EXPECT_GE(charAttr, 2);          // the marked re-wrap's report, then the restore's
            EXPECT_GE(parAttr, 2);
        } else {
            EXPECT_EQ(Texts(), c.changed);
            EXPECT_EQ(T->CurrentAttr.Size, 20);
        }
    }
}

TEST_F(TextHeightLimit, TheMarkIsUsedOnceAndSwitchingOffFreesTheBackup) {
    Build({"ab"});
    T->ScreenHeight = 1;   // any text is too high
    EXPECT_EQ(T->LimitBackup(), nullptr);
    T->SetLimitTextHeight(true);
    ASSERT_NE(T->LimitBackup(), nullptr);
    EXPECT_TRUE(T->LimitTextHeight);
    T->TakeLimitBackup();
    EXPECT_TRUE(T->LimitBackupPending);
    // The first check takes the text back and uses up the mark; the second answers false although
    // the text is still too high for the view.
    EXPECT_TRUE(T->CheckTextHeightLimit());
    EXPECT_FALSE(T->CheckTextHeightLimit());
    T->TakeLimitBackup();
    T->SetLimitTextHeight(true);   // switching clears the mark and keeps the copy
    EXPECT_FALSE(T->LimitBackupPending);
    EXPECT_NE(T->LimitBackup(), nullptr);
    T->SetLimitTextHeight(false);
    EXPECT_EQ(T->LimitBackup(), nullptr);
    EXPECT_FALSE(T->LimitTextHeight);
    // With the limit off this call leaves no mark behind, so the check has nothing to restore.
    T->TakeLimitBackup();   // nothing to copy into
    EXPECT_FALSE(T->CheckTextHeightLimit());
}

}  // namespace
