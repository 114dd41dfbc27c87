// Pictures in the text as a person edits them: selected and deleted with Delete and
// Backspace, taken back with undo, copied and pasted within the document, saved and read
// back. After every step each object character of the text has its live object, no record
// stays selected once its object is gone, and sizes survive the trips.
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "objects/WPEmObj.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeClipboard.h"
#include "platform/testing/FakeServices.h"

using namespace edtest;

namespace {

class ObjectEditingTest : public EditorTest {
protected:
    wptest::TFakeClipboard Clip;
    // Clicks are far apart in time, so that none is taken as the second click of an edit.
    wptest::TManualClock Clock;

    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(Edit.get(), k, m);
        QApplication::processEvents();
    }

    // A w x h picture with one marked pixel at the cursor position pos.
    PTTextObj InsertPicture(int pos, int w = 40, int h = 20) {
        E().SetCPAbsolute(pos);
        TBitmap bmp(w, h);
        bmp.ScanLine(h / 2)[w / 2] = pixelRGB(10, 200, 30);
        E().ObjectEnv().InsertGraphic(&bmp);
        Image();
        PTTextObj newest = nullptr;
        for (PTTextObj r = T().FirstTextObj; r; r = r->Next) newest = r;
        return newest;
    }

    // The object characters of the body in text order, each as the record it names.
    std::vector<PTTextObj> ObjectsInText() {
        std::vector<PTTextObj> out;
        for (PTParagraph p = T().FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i)
                    if (l->Text[i] == WPObjectChar && l->Attrs && (l->Attrs[i].Style & afsIsObject))
                        out.push_back(T().FindTextObj(static_cast<std::uint16_t>(l->Attrs[i].Tag)));
        return out;
    }

    // Every object character names a record with a live object, no two share a record, and
    // a selected record is one of them.
    void ExpectSound(const std::string& where) {
        const std::vector<PTTextObj> in = ObjectsInText();
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_NE(in[i], nullptr) << where << " object " << i;
            EXPECT_NE(in[i]->Obj, nullptr) << where << " object " << i;
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(in[i], in[j]) << where;
        }
        for (PTTextObj r = T().FirstTextObj; r; r = r->Next) {
            if (!r->Selected) continue;
            bool shown = r->Anchor != 0;
            for (PTTextObj q : in) shown = shown || q == r;
            EXPECT_TRUE(shown) << where << ": record " << r->Number << " is selected but not in the text";
        }
        if (T().SelectedObject) {
            bool found = false;
            for (PTTextObj q : in) found = found || q->Obj == T().SelectedObject;
            EXPECT_TRUE(found) << where << ": the selected object is not in the text";
        }
    }

    // Selects the record's object with a click on it, as a person does.
    void ClickObject(std::uint16_t number) {
        Image();
        PTTextObj r = T().FindTextObj(number);
        ASSERT_NE(r, nullptr);
        Clock.Advance(2000);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, QPoint(r->X + r->WidthPx / 2, r->Y + r->HeightPx / 2));
        QApplication::processEvents();
        Image();
        ASSERT_TRUE(r->Selected) << "record " << number;
    }

    std::string SaveRtf() {
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }
};

// Delete with the picture selected takes it out; undo brings it back whole, once for the
// deletion only, and it can go again. The picture is at the start, inside and at the end.
TEST_F(ObjectEditingTest, ASelectedPictureGoesWithDeleteAndComesBackWithUndo) {
    Show(400, 160);
    struct Case {
        int pos;
        const char* with;
    };
    const Case cases[] = {{0, "\x01" "ab cd"}, {2, "ab\x01 cd"}, {5, "ab cd\x01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        Load("ab cd");
        E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
        PTTextObj rec = InsertPicture(c.pos);
        ASSERT_NE(rec, nullptr);
        const std::int32_t w = rec->WidthTW, h = rec->HeightTW;
        ASSERT_EQ(Text(), c.with);
        ClickObject(rec->Number);
        Key(Qt::Key_Delete);
        Image();
        ExpectSound("after delete");
        EXPECT_EQ(ObjectsInText().size(), 0u);
        EXPECT_EQ(Text(), "ab cd");
        EXPECT_EQ(T().SelectedObject, nullptr);
        E().Undo();
        Image();
        ExpectSound("after undo");
        const std::vector<PTTextObj> back = ObjectsInText();
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0]->WidthTW, w);
        EXPECT_EQ(back[0]->HeightTW, h);
        EXPECT_EQ(Text(), c.with);
        ClickObject(back[0]->Number);
        Key(Qt::Key_Delete);
        Image();
        ExpectSound("second delete");
        EXPECT_EQ(Text(), "ab cd");
    }
}

// Inserting a picture is an undo step of its own: undo takes the picture out and leaves what
// was typed before it.
TEST_F(ObjectEditingTest, UndoTakesBackTheInsertedPictureAlone) {
    Show(400, 160);
    Load("ab");
    E().SetCPAbsolute(2);
    QTest::keyClicks(Edit.get(), "xy");
    ASSERT_EQ(Text(), "abxy");
    InsertPicture(4);
    ASSERT_EQ(Text(), "abxy\x01");
    E().Undo();
    Image();
    ExpectSound("undo");
    EXPECT_EQ(Text(), "abxy");
    E().Undo();
    EXPECT_EQ(Text(), "ab");
}

// A picture at the end of the text and several in one line: the keys take out one at a
// time, the right one.
TEST_F(ObjectEditingTest, PicturesInOneLineAndAtTheEndGoOneAtATime) {
    Show(400, 160);
    Load("xy");
    E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
    InsertPicture(2, 30, 20);   // at the end
    InsertPicture(1, 32, 20);
    InsertPicture(1, 34, 20);
    ASSERT_EQ(Text(), "x\x01\x01y\x01");
    std::vector<PTTextObj> in = ObjectsInText();
    ASSERT_EQ(in.size(), 3u);
    const std::uint16_t last = in[2]->Number, middle = in[1]->Number;
    ClickObject(last);
    Key(Qt::Key_Delete);
    Image();
    ExpectSound("end");
    in = ObjectsInText();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(Text(), "x\x01\x01y");
    ClickObject(middle);
    Key(Qt::Key_Delete);
    Image();
    ExpectSound("middle");
    in = ObjectsInText();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_NE(in[0]->Number, middle);
    EXPECT_EQ(Text(), "x\x01y");
    // Backspace after the last one takes it as a character.
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Left);
    Key(Qt::Key_Backspace);
    Image();
    ExpectSound("backspace");
    EXPECT_EQ(Text(), "xy");
    E().Undo();
    Image();
    ExpectSound("undo");
    EXPECT_EQ(Text(), "x\x01y");
}

// Copy and paste of text holding a picture within the document gives a second object of
// the same size and pixels; deleting one leaves the other whole.
TEST_F(ObjectEditingTest, APastedPictureIsACopyOfItsOwn) {
    Show(400, 160);
    Load("ab");
    InsertPicture(1, 30, 16);
    E().SelectAll();
    E().CopyToClipboard();
    Key(Qt::Key_End, Qt::ControlModifier);
    E().PasteFromClipboard();
    Image();
    ExpectSound("paste");
    std::vector<PTTextObj> in = ObjectsInText();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_NE(in[0]->Obj, in[1]->Obj);
    EXPECT_EQ(in[0]->WidthTW, in[1]->WidthTW);
    EXPECT_EQ(in[0]->HeightTW, in[1]->HeightTW);
    auto* copy = dynamic_cast<TWPOImage*>(in[1]->Obj);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->GetPicture()->HoldsBitmap());
    EXPECT_EQ(copy->GetPicture()->Bitmap().ScanLine(8)[15], pixelRGB(10, 200, 30));
    E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
    ClickObject(in[0]->Number);
    Key(Qt::Key_Delete);
    Image();
    ExpectSound("delete first");
    in = ObjectsInText();
    ASSERT_EQ(in.size(), 1u);
    ASSERT_NE(dynamic_cast<TWPOImage*>(in[0]->Obj), nullptr);
    EXPECT_EQ(dynamic_cast<TWPOImage*>(in[0]->Obj)->GetPicture()->Bitmap().ScanLine(8)[15], pixelRGB(10, 200, 30));
    E().Undo();
    Image();
    ExpectSound("undo");
    EXPECT_EQ(ObjectsInText().size(), 2u);
}

// A picture whose character went with Backspace while it was selected is no longer the
// selected object: Delete then has nothing to take, and undo brings the picture back.
TEST_F(ObjectEditingTest, APictureBackspacedWhileSelectedComesBackWithUndo) {
    Show(400, 160);
    Load("ab");
    E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
    PTTextObj rec = InsertPicture(1);
    ASSERT_NE(rec, nullptr);
    const std::uint16_t number = rec->Number;
    ClickObject(number);
    Key(Qt::Key_Right);
    Key(Qt::Key_Backspace);
    Image();
    EXPECT_EQ(Text(), "ab");
    ExpectSound("backspace");
    Key(Qt::Key_Delete);
    Image();
    ExpectSound("delete");
    E().Undo();
    Image();
    ExpectSound("undo");
    const std::vector<PTTextObj> in = ObjectsInText();
    ASSERT_EQ(in.size(), 1u);
    ASSERT_NE(in[0], nullptr);
    EXPECT_NE(dynamic_cast<TWPOImage*>(in[0]->Obj), nullptr);
}

// Saving as RTF and reading back, again and again, keeps each picture's size and pixels.
TEST_F(ObjectEditingTest, RtfRoundTripsKeepSizesAndPixels) {
    Show(400, 160);
    Load("ab");
    PTTextObj rec = InsertPicture(1, 33, 17);
    // An odd size in twips as a resize leaves it.
    rec->WidthTW = 1001;
    rec->HeightTW = 517;
    rec->Obj->WidthTW = 1001;
    rec->Obj->HeightTW = 517;
    for (int trip = 0; trip < 3; ++trip) {
        const std::string rtf = SaveRtf();
        Load(rtf);
        Image();
        ExpectSound("trip " + std::to_string(trip));
        const std::vector<PTTextObj> in = ObjectsInText();
        ASSERT_EQ(in.size(), 1u) << trip;
        EXPECT_EQ(in[0]->WidthTW, 1001) << trip;
        EXPECT_EQ(in[0]->HeightTW, 517) << trip;
        auto* image = dynamic_cast<TWPOImage*>(in[0]->Obj);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->GetPicture()->HoldsBitmap()) << trip;
        TBitmap& b = image->GetPicture()->Bitmap();
        EXPECT_EQ(b.Width(), 33);
        EXPECT_EQ(b.Height(), 17);
        EXPECT_EQ(b.ScanLine(8)[16], pixelRGB(10, 200, 30)) << trip;
    }
}

// Forty pictures in one paragraph and one far wider than the window: the line wraps, each
// picture stays in the text once, and a deletion of them all comes back with undo.
TEST_F(ObjectEditingTest, ManyPicturesAndOneWiderThanTheWindowWrapAndComeBack) {
    Show(240, 120);
    Load("ab cd");
    for (int i = 0; i < 40; ++i) InsertPicture(2, 50, 20);
    InsertPicture(3, 3000, 30);
    int lines = 0;
    for (PTLine l = T().FirstPar->FirstLine; l; l = l->Next) ++lines;
    EXPECT_GT(lines, 5);
    ExpectSound("wrapped");
    ASSERT_EQ(ObjectsInText().size(), 41u);
    E().SelectAll();
    Key(Qt::Key_Delete);
    Image();
    ExpectSound("deleted");
    EXPECT_TRUE(ObjectsInText().empty());
    E().Undo();
    Image();
    ExpectSound("undo");
    EXPECT_EQ(ObjectsInText().size(), 41u);
}

}  // namespace

// A selected picture inside a selection that is cut or cleared goes with it and is selected
// no more; undo brings it back, and it can be selected and deleted again.
TEST_F(ObjectEditingTest, APictureCutWithTheTextAroundItIsSelectedNoMore) {
    Show(400, 160);
    struct Case {
        const char* how;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"Ctrl+X", [&] { Key(Qt::Key_X, Qt::ControlModifier); }},
        {"clear", [&] { E().ClearSelection(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Load("ab cd");
        E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
        PTTextObj rec = InsertPicture(2);
        ASSERT_NE(rec, nullptr);
        ClickObject(rec->Number);
        T().SetSelection(1, 3);
        c.remove();
        Image();
        ExpectSound("after the removal");
        EXPECT_EQ(Text(), "acd");
        EXPECT_EQ(T().SelectedObject, nullptr);
        EXPECT_EQ(T().SelectedObjectNr, 0);
        E().Undo();
        Image();
        ExpectSound("after undo");
        ASSERT_EQ(Text(), "ab\x01 cd");
        const std::vector<PTTextObj> back = ObjectsInText();
        ASSERT_EQ(back.size(), 1u);
        ASSERT_NE(back[0]->Obj, nullptr);
        ClickObject(back[0]->Number);
        Key(Qt::Key_Delete);
        Image();
        ExpectSound("delete after undo");
        EXPECT_EQ(Text(), "ab cd");
    }
}

// A selected picture in table cells that are marked whole and then cut, cleared or deleted
// goes with their text and is selected no more; undo brings it back, and it can go again.
TEST_F(ObjectEditingTest, APictureInMarkedCellsThatAreEmptiedIsSelectedNoMore) {
    Show(400, 160);
    struct Case {
        const char* how;
        bool column;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"column, Ctrl+X", true, [&] { Key(Qt::Key_X, Qt::ControlModifier); }},
        {"column, Delete", true, [&] { Key(Qt::Key_Delete); }},
        {"row, clear", false, [&] { E().ClearSelection(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Load("{\\rtf1\\ansi\\trowd\\cellx1500\\cellx3000\\intbl ab\\cell cd\\cell\\row\\pard after}");
        E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
        PTTextObj rec = InsertPicture(1);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(Text(), "a\x01" "b|cd|after");
        ClickObject(rec->Number);
        if (c.column) T().SelectTableColumn(T().FirstPar);
        else T().SelectTableRows(T().FirstPar, 1);
        T().NewUndoGroup();
        c.remove();
        Image();
        ExpectSound("after the removal");
        EXPECT_EQ(Text().find('\x01'), std::string::npos) << Text();
        EXPECT_EQ(T().SelectedObject, nullptr);
        EXPECT_EQ(T().SelectedObjectNr, 0);
        E().Undo();
        Image();
        ExpectSound("after undo");
        ASSERT_EQ(Text(), "a\x01" "b|cd|after");
        const std::vector<PTTextObj> back = ObjectsInText();
        ASSERT_EQ(back.size(), 1u);
        ClickObject(back[0]->Number);
        Key(Qt::Key_Delete);
        Image();
        ExpectSound("delete after undo");
        EXPECT_EQ(Text(), "ab|cd|after");
    }
}

// Undo of the insertion while the new picture is selected takes the selection with it.
TEST_F(ObjectEditingTest, UndoOfASelectedPicturesInsertionLeavesNothingSelected) {
    Show(400, 160);
    Load("ab");
    PTTextObj rec = InsertPicture(1);
    ASSERT_NE(rec, nullptr);
    ClickObject(rec->Number);
    E().Undo();
    Image();
    ExpectSound("after undo");
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(T().SelectedObject, nullptr);
    EXPECT_EQ(T().SelectedObjectNr, 0);
}
