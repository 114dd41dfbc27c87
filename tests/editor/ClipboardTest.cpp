// The edit control and the clipboard: what a copy offers, cut with and without the change
// frame's consent, pastes of RTF, plain text and pictures at the cursor and in table cells,
// refused and broken clipboard data, and copying between two edit controls.
#include <memory>
#include <string>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Picture.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtClipboard.h"
#include "platform/testing/FakeClipboard.h"
#include "platform/testing/FakeServices.h"

using namespace edtest;

namespace {

// Needs its length given wherever it is used, as in std::string(kZeros, 4): taken as a plain C
// string it ends at the first zero and is empty.
constexpr const char* kZeros = "\0\0\0\0";

class ClipboardTest : public EditorTest {
protected:
    // A test fills Content to stage a paste. After a copy it reads Content for what was offered
    // and SetCount for whether anything was offered.
    wptest::TFakeClipboard Clip;
    // Counts the OnChange notices since SetUp. Loading a text gives one too, so tests either count
    // from 1 or note the value before the command.
    int Changes = 0;

    void SetUp() override {
        EditorTest::SetUp();
        E().OnChange = [this](TObject*) { ++Changes; };
    }

    // The first run of bold text in the body, as text.
    std::string BoldText() {
        // Bold characters are gathered over all lines of all paragraphs and joined without a
        // separator, so two bold stretches read as one string. A line without Attrs adds nothing.
        std::string s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i)
                    if (l->Attrs && (l->Attrs[i].Style & afsBold)) s += static_cast<char>(l->Text[i]);
        return s;
    }

    // A table of one row of two cells, the cursor in the first.
    void LoadTable() {
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\pard after\\par}");
        // The paragraphs are then the cell "A", the cell "B" and "after". The cursor is three
        // fields that must agree: the line belongs to the paragraph, and position 1 is behind the
        // "A".
        T().CursorPar = T().FirstPar;
        T().CursorLine = T().FirstPar->FirstLine;
        T().CursorPos = 1;
        // A failure here returns from this helper alone; the calling test still goes on.
        ASSERT_TRUE(T().CursorPar->Flags & parTableCell);
    }

    std::string CellText(PTParagraph p) {
        // Lines are joined without a separator, so a cell's text compares the same whether or not
        // it wraps.
        std::string s;
        for (PTLine l = p->FirstLine; l; l = l->Next) s.append(l->Str());
        return s;
    }
};

TEST_F(ClipboardTest, CopyOffersRtfAndPlainTextOfTheSelectionEachWithFourZeros) {
    Show();
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}hello {\\b bold} world\\par}");
    // A save format other than the two the copy writes, so that the last check can tell whether
    // the copy left the setting as it was.
    E().SetTextSaveFormat("HTML");
    // Start and length: "hello " takes positions 0 to 5, so 6 and 4 cover the bold word.
    T().SetSelection(6, 4);   // "bold"
    E().CopyToClipboard();
    ASSERT_EQ(Clip.SetCount, 1);
    ASSERT_TRUE(Clip.Content.Rtf && Clip.Content.Text);
    const std::string& rtf = *Clip.Content.Rtf;
    // rfind from position 0 can match at the very start alone, which makes this a test for the
    // prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(rtf.find("bold"), std::string::npos);
    EXPECT_EQ(rtf.find("hello"), std::string::npos);
    EXPECT_EQ(rtf.substr(rtf.size() - 4), std::string(kZeros, 4));
    const std::string& text = *Clip.Content.Text;
    EXPECT_EQ(text.substr(0, 4), "bold");
    EXPECT_EQ(text.substr(text.size() - 4), std::string(kZeros, 4));
    // Nothing but zeros may follow the four letters; a line end or more text behind "bold" would
    // be found here.
    EXPECT_EQ(text.find_first_not_of('\0', 4), std::string::npos);
    EXPECT_FALSE(Clip.Content.Picture);
    EXPECT_EQ(E().TextSaveFormat(), "HTML");
}

TEST_F(ClipboardTest, CopyWithoutSelectionOrRefusedLeavesTheClipboardAlone) {
    Show();
    Load("hello world");
    E().CopyToClipboard();
    EXPECT_EQ(Clip.SetCount, 0);
    T().SetSelection(0, 5);
    bool asked = false;
    E().OnBeforeCopyEvent = [&](TObject*, bool& allowed) {
        asked = true;
        allowed = false;
    };
    E().CopyToClipboard();
    EXPECT_TRUE(asked);
    // The count is still 0 although there is a selection now, so it was the handler's answer that
    // stopped the copy.
    EXPECT_EQ(Clip.SetCount, 0);
    // A refused copy also refuses the cut: nothing is deleted.
    E().CutToClipboard();
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(ClipboardTest, CutDeletesOnlyWhenTheChangeFrameAllowsAndAlwaysReportsAChange) {
    Show();
    Load("hello world");
    E().CutToClipboard();   // no selection: nothing at all
    EXPECT_EQ(Clip.SetCount, 0);
    EXPECT_EQ(Changes, 1);  // the load's

    T().SetSelection(0, 6);
    E().SetReadOnly(true);
    // On a read-only text the copy half of the cut still happens and the change is still reported,
    // taking the count from 1 to 2, but the text stays whole.
    E().CutToClipboard();
    EXPECT_EQ(Clip.SetCount, 1);
    EXPECT_EQ(Text(), "hello world");
    EXPECT_EQ(Changes, 2);

    E().SetReadOnly(false);
    // The selection is not set again: it outlived the refused cut, and its six characters "hello "
    // go now.
    E().CutToClipboard();
    EXPECT_EQ(Text(), "world");
    ASSERT_TRUE(Clip.Content.Text);
    EXPECT_EQ(Clip.Content.Text->substr(0, 6), "hello ");
    EXPECT_EQ(Changes, 3);
}

TEST_F(ClipboardTest, PasteTakesRtfBeforeTextAndIsOneUndoStepNamedPaste) {
    Show();
    Load("ab");
    E().SetCPAbsolute(1);
    // Carries the same four closing zeros as a copy made by the editor. The plain text beside it
    // differs, so "aplainb" would show that the wrong format was taken.
    Clip.Content.Rtf = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b XY}}") + std::string(kZeros, 4);
    Clip.Content.Text = "plain";
    const int before = Changes;
    E().PasteFromClipboard();
    EXPECT_EQ(Text(), "aXYb");
    EXPECT_EQ(BoldText(), "XY");
    EXPECT_EQ(Changes, before + 1);
    // What a paste sets for its duration has to be at rest again afterwards: no undo kind for
    // inserts, no update lock, no paste handler.
    EXPECT_EQ(T().InsertUndoKind, 0);
    EXPECT_FALSE(T().UpdateLock);
    EXPECT_FALSE(T().OnBeforePasteEvent);
    ASSERT_NE(T().UndoStack, nullptr);
    EXPECT_EQ(T().UndoStack->Kind, wpuPaste);
    EXPECT_EQ(UndoKindName(wpuPaste), "Paste");
    // A single undo brings back "ab", so both pasted characters and their bold style belong to one
    // step.
    E().Undo();
    EXPECT_EQ(Text(), "ab");
}

TEST_F(ClipboardTest, PastedTextEndsAtItsFirstZeroAndReplacesTheSelection) {
    Show();
    Load("one two");
    T().SetSelection(4, 3);
    // The length 10 counts five digits, the zero and "junk". Without it the string would end at
    // the zero and the test would prove nothing.
    Clip.Content.Text = std::string("12345\0junk", 10);
    E().PasteFromClipboard();
    EXPECT_EQ(Text(), "one 12345");
}

TEST_F(ClipboardTest, InACellRtfIsIgnoredAndAtMost255CharactersWithoutTrailingBlanks) {
    Show(400, 200);
    LoadTable();
    Clip.Content.Rtf = std::string("{\\rtf1 RTF}") + std::string(kZeros, 4);
    // The blank between the letters stays, while the two blanks and the line end behind "y" go:
    // "A" becomes "Ax y".
    Clip.Content.Text = "x y  \r\n";
    E().PasteFromClipboard();
    EXPECT_EQ(CellText(T().FirstPar), "Ax y");

    std::string longText;
    for (int i = 0; i < 300; ++i) longText += static_cast<char>('a' + i % 26);
    // The cut to 255 comes before the trimming. Positions 250 to 254 are blank, so 250 letters
    // remain. Trimming the 300 characters first would find a letter at the end and leave the five
    // blanks in.
    longText.replace(250, 5, "     ");   // blanks up to the 255th character are trailing then
    Clip.Content.Rtf.reset();
    Clip.Content.Text = longText;
    T().CursorPar = T().FirstPar->Next;
    T().CursorLine = T().CursorPar->FirstLine;
    // In front of the "B", which therefore ends up behind the pasted letters.
    T().CursorPos = 0;
    E().PasteFromClipboard();
    EXPECT_EQ(CellText(T().FirstPar->Next), longText.substr(0, 250) + "B");
}

TEST_F(ClipboardTest, OnlyAPictureOnTheClipboardBecomesAPictureObjectAtTheCursor) {
    Show();
    Load("ab");
    E().SetCPAbsolute(1);
    auto bmp = std::make_shared<TBitmap>(10, 6);
    // One red pixel marks the bitmap, so the check at the end compares content as well as size.
    bmp->ScanLine(0)[0] = pixelRGB(255, 0, 0);
    Clip.Content.Picture = bmp;
    E().PasteFromClipboard();
    PTLine l = T().FirstPar->FirstLine;
    // "a", one character standing for the object, and "b".
    ASSERT_EQ(l->Length, 3);
    EXPECT_EQ(l->Text[1], WPObjectChar);
    PTTextObj rec = T().FirstTextObj;
    ASSERT_NE(rec, nullptr);
    auto* image = dynamic_cast<TWPOImageObject*>(rec->Obj);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->GetPicture() && image->GetPicture()->HoldsBitmap());
    EXPECT_EQ(image->GetPicture()->Bitmap().Width(), 10);
    EXPECT_EQ(image->GetPicture()->Bitmap().ScanLine(0)[0], pixelRGB(255, 0, 0));
}

TEST_F(ClipboardTest, APasteThatFindsNothingChangesNothingButRepaintsAndReportsAChange) {
    Show();
    Load("ab");
    int repaints = 0;
    E().OnRepainted = [&](const QRect&) { ++repaints; };
    const int before = Changes;
    E().PasteFromClipboard();
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Changes, before + 1);
    EXPECT_GT(repaints, 0);
    // A paste that found nothing leaves no step behind that an undo would have to take back.
    EXPECT_EQ(T().UndoStack, nullptr);
}

TEST_F(ClipboardTest, AReadOnlyEditorPastesNothingAndFiresNothing) {
    Show();
    Load("ab");
    E().SetReadOnly(true);
    Clip.Content.Text = "zz";
    const int before = Changes;
    E().PasteFromClipboard();
    EXPECT_EQ(Text(), "ab");
    // Differs from a cut on a read-only text, which does report a change.
    EXPECT_EQ(Changes, before);
}

// Data from other programs: a reader that raises, truncated RTF and a huge text keep the
// editor usable, the text sound and the paste undoable.
TEST_F(ClipboardTest, BrokenClipboardDataLeavesTheEditorSoundAndUndoable) {
    Show();
    Load("ab");
    // An empty handler that serves as a mark: after the failed paste it must still be set.
    T().OnSetGaugeValue = [](TObject*, int) {};
    // The reader's name is shared by all editors. It is put back right after the expected
    // exception, because the pastes below need the real reader.
    const std::string savedReader = WPFormatClasses.RTFReader;
    WPFormatClasses.RTFReader = "TNoSuchReader";
    Clip.Content.Rtf = "{\\rtf1 x}";
    E().SetCPAbsolute(1);
    EXPECT_THROW(E().PasteFromClipboard(), EClassNotFound);
    WPFormatClasses.RTFReader = savedReader;
    // The exception leaves the paste halfway, so the lock, the undo kind and the handler must be
    // reset on that path as well.
    EXPECT_FALSE(T().UpdateLock);
    EXPECT_EQ(T().InsertUndoKind, 0);
    EXPECT_FALSE(T().OnBeforePasteEvent);
    ASSERT_TRUE(T().OnSetGaugeValue);
    EXPECT_EQ(Text(), "ab");

    // Truncated RTF: what could be read is pasted, and one undo takes it back.
    Clip.Content.Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b half";
    E().PasteFromClipboard();
    // The text lands between "a" and "b", so the failed paste has not moved the cursor from
    // position 1.
    EXPECT_EQ(Text(), "ahalfb");
    E().Undo();
    EXPECT_EQ(Text(), "ab");

    // A huge plain text.
    Clip.Content.Rtf.reset();
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "line of pasted text\r\n";
    Clip.Content.Text = big;
    E().PasteFromClipboard();
    int count = 0;
    for (PTParagraph p = T().FirstPar; p; p = p->Next) ++count;
    // Each of the 3000 line ends splits a paragraph, and the one that was there makes 3001.
    EXPECT_EQ(count, 3001);
    E().Undo();
    EXPECT_EQ(Text(), "ab");
}

TEST_F(ClipboardTest, CopyAndPasteBetweenTwoEditorsKeepsRunsParagraphsAndPictures) {
    Show();
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}one {\\b two}\\par three\\par}");
    TBitmap bmp(8, 4);
    bmp.ScanLine(1)[2] = pixelRGB(0, 0, 255);
    E().SetCPAbsolute(4);   // before "two"
    E().ObjectEnv().InsertGraphic(&bmp);
    E().SelectAll();
    E().CopyToClipboard();

    TComponentPtr<TWPCustomRtfEdit> other(TComponent::Create<TWPCustomRtfEdit>(nullptr));
    other->resize(240, 120);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    other->PasteFromClipboard();
    TWPRTFTextInput& o = *other->RtfText();
    ASSERT_NE(o.FirstPar, nullptr);
    ASSERT_NE(o.FirstPar->Next, nullptr);
    // The first paragraph's characters and styles over its lines.
    std::string text;
    // Built in step with the text, one mark for each character, so equal positions in the two
    // strings belong together.
    std::string bold;
    for (PTLine l = o.FirstPar->FirstLine; l; l = l->Next)
        for (int i = 0; i < l->Length; ++i) {
            text += static_cast<char>(l->Text[i]);
            bold += (l->Attrs[i].Style & afsBold) ? 'b' : '-';
        }
    // The picture is the character 1 at position 4, between the blank and "two". It is not bold,
    // which gives five dashes and then three b.
    EXPECT_EQ(text, std::string("one \x01two"));
    EXPECT_EQ(bold, "-----bbb");
    EXPECT_EQ(o.FirstPar->Next->FirstLine->Str(), "three");
    PTTextObj rec = o.FirstTextObj;
    ASSERT_NE(rec, nullptr);
    auto* image = dynamic_cast<TWPOImageObject*>(rec->Obj);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->GetPicture() && image->GetPicture()->HoldsBitmap());
    const TBitmap& copy = image->GetPicture()->Bitmap();
    EXPECT_EQ(copy.Width(), 8);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_EQ(const_cast<TBitmap&>(copy).ScanLine(1)[2], pixelRGB(0, 0, 255));
}

TEST_F(ClipboardTest, TheEditStateReportsClipboardText) {
    Show();
    Load("ab");
    // Starts as true, so the first check can pass only if the handler was called and reported no
    // text.
    bool lastClip = true;
    E().EditStateEvent = [&](TObject*, bool, bool clip) { lastClip = clip; };
    E().UpdateEditState();
    EXPECT_FALSE(lastClip);
    Clip.Content.Text = "x";
    E().UpdateEditState();
    EXPECT_TRUE(lastClip);
}

TEST_F(ClipboardTest, ASelectedPictureIsAlsoCopiedAsAnImage) {
    Show();
    Load("ab");
    E().SetCPAbsolute(1);
    TBitmap bmp(5, 3);
    bmp.ScanLine(2)[4] = pixelRGB(1, 2, 3);
    E().ObjectEnv().InsertGraphic(&bmp);
    Image();
    T().SelectObjectById(T().FirstTextObj->Number);
    E().CopyToClipboard();
    auto* copy = dynamic_cast<const TBitmap*>(Clip.Content.Picture.get());
    // The cast gives null both when no picture was offered and when it is not a bitmap.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 5);
    EXPECT_EQ(const_cast<TBitmap*>(copy)->ScanLine(2)[4], pixelRGB(1, 2, 3));
    ASSERT_TRUE(Clip.Content.Rtf);   // the picture's place in the text goes as RTF too
}

// The same trip through the system clipboard: the zeros the writers append are left out for
// other programs, and what comes back reads the same.
TEST_F(EditorTest, CopyAndPasteThroughTheQtClipboardKeepRunsAndParagraphs) {
    TQtClipboard qt;
    // SetClipboard returns the clipboard it replaces. That one is put back at the end, before the
    // local qt is destroyed.
    TClipboard* previous = SetClipboard(&qt);
    Show();
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}one {\\b two}\\par three\\par}");
    E().SelectAll();
    E().CopyToClipboard();
    EXPECT_TRUE(qt.HasTextOrRtf());
    const std::optional<std::string> rtf = qt.GetRtf();
    ASSERT_TRUE(rtf);
    // The editor's RTF ends with four zeros; here the last character must be a real one.
    EXPECT_NE(rtf->back(), '\0');
    TComponentPtr<TWPCustomRtfEdit> other(TComponent::Create<TWPCustomRtfEdit>(nullptr));
    other->resize(240, 120);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    other->PasteFromClipboard();
    TWPRTFTextInput& o = *other->RtfText();
    ASSERT_TRUE(o.FirstPar && o.FirstPar->Next);
    EXPECT_EQ(o.FirstPar->FirstLine->Str(), "one two");
    // In "one two" position 4 is the "t" and position 3 the blank before it, so the bold style
    // must begin exactly between them.
    EXPECT_TRUE(o.FirstPar->FirstLine->Attrs[4].Style & afsBold);
    EXPECT_FALSE(o.FirstPar->FirstLine->Attrs[3].Style & afsBold);
    EXPECT_EQ(o.FirstPar->Next->FirstLine->Str(), "three");
    SetClipboard(previous);
}

}  // namespace
