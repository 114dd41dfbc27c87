// Undo through the layout layer: whatever a group inserts, deletes or restores, the layout
// that follows must be the one a full reformat gives.
#include <random>

#include "LayoutFixture.h"
#include "engine/WPUndo.h"

namespace {

class UndoLayout : public LayoutFixture {
protected:
    // The paragraph's number is compared along with its lines, so a layout with the right
    // positions but the wrong paragraphs does not pass as equal.
    struct Placed {
        std::uint32_t Number;
        std::vector<std::pair<std::int32_t, std::uint16_t>> Lines;   // Y, page
        bool operator==(const Placed&) const = default;
    };

    std::vector<Placed> Layout() {
        std::vector<Placed> v;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) {
            Placed pl{p->Number, {}};
            for (PTLine l = p->FirstLine; l; l = l->Next) pl.Lines.emplace_back(l->Y, l->PageNumber);
            v.push_back(pl);
        }
        return v;
    }

    void SetCursor(PTParagraph p) {
        T->CursorPar = p;
        T->CursorLine = p->FirstLine;
        T->CursorPos = 0;
    }
};

TEST_F(UndoLayout, LayoutAfterEditsAndUndoEqualsAFullReformat) {
    T->EditOptions = wpActivateUndo;
    T->Header.SetPageHeight(4 * 1440);   // a few paragraphs a page
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) texts.push_back("para " + std::to_string(i) + " with some words");
    Build(texts);
    // A fixed seed repeats the same edits on every run, so the step named in a failure can be
    // reached again.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    int count = 30;
    for (int step = 0; step < 250; ++step) {
        // About one step in three opens a new group, so a single Undo may take back several edits
        // of different kinds.
        if (pick(3) == 0) T->NewUndoGroup();
        PTParagraph p = ParAt(pick(count));
        SetCursor(p);
        switch (pick(5)) {
            case 0:   // Enter in the middle of the first line
                // The paragraph is saved before the split, while its text is still whole; the
                // insertion is recorded once the split has been made.
                T->SaveUndo(p, undoParAndText, wpuInput);
                T->SplitParagraph(p, p->FirstLine, p->FirstLine->Length / 2);
                T->SaveUndo(p, undoInserted, wpuInput);
                ++count;
                break;
            case 1:   // joining with the next paragraph
                if (!p->Next) break;
                T->SaveUndo(p->Next, undoDeleted, wpuDelete);
                T->SaveUndo(p, undoParAndText, wpuDelete);
                // Length is one past the last character, so this removes the paragraph end and
                // joins the next paragraph on. Both paragraphs are saved before that.
                T->DeleteCharAt(p, TWPRTFText::LastLine(p), TWPRTFText::LastLine(p)->Length);
                --count;
                break;
            case 2:   // a run of text
                T->SaveUndo(p, undoText, wpuPaste);
                T->InsertTextInParagraph(p, 3, "inserted words", Plain());
                break;
            case 3: {   // Enter at the very start: a new first paragraph
                T->SaveUndo(T->FirstPar, undoInserted, wpuInput);
                // With no paragraph to insert after, the new one is linked in front of the old
                // first paragraph by hand, in both directions, before FirstPar moves to it.
                PTParagraph created = nullptr;
                T->InsertParagraphAfter(created, 4);
                created->Next = T->FirstPar;
                T->FirstPar->Prev = created;
                T->FirstPar = created;
                T->MarkForReformat(created);
                ++count;
                break;
            }
            case 4:
                T->Undo();
                // An undone group may have added and removed several paragraphs, so the count that
                // bounds ParAt is taken afresh from the chain.
                count = 0;
                for (PTParagraph q = T->FirstPar; q; q = q->Next) ++count;
                break;
        }
        T->Reformat(1);
        // The positions must be copied before ReformatAll, which lays out the same paragraphs
        // again.
        const auto incremental = Layout();
        T->ReformatAll();
        ASSERT_EQ(incremental, Layout()) << "step " << step;
    }
    while (T->UndoStack) T->Undo();
    std::vector<std::string> back;
    for (PTParagraph q = T->FirstPar; q; q = q->Next) {
        std::string s;
        for (PTLine l = q->FirstLine; l; l = l->Next) s.append(l->Str());
        back.push_back(s);
    }
    EXPECT_EQ(back, texts);
}

}  // namespace
