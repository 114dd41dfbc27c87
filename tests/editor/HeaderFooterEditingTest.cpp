// Editing the header and the footer in the edit control, and what leaving them keeps.
#include <QTest>
#include <array>
#include <functional>
#include <ostream>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPObjEnv.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeClipboard.h"

using edtest::EditorTest;

namespace {

class HeaderFooterEditing : public EditorTest {
protected:
    void Keys(const char* s) { QTest::keyClicks(Edit.get(), s); }

    // The text of a part (0 body, 1 header, 2 footer), read without staying there.
    std::string PartText(std::uint8_t part) {
        const std::uint8_t was = T().TextPart;
        E().SetWorkOnText(part);
        std::string s = Text();
        E().SetWorkOnText(was);
        return s;
    }
};

// What the attribute of a character shows of its font.
struct Seen {
    int font, size;
    bool bold, italic;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& v) {
    return o << "f" << v.font << " " << v.size << "pt" << (v.bold ? " bold" : "") << (v.italic ? " italic" : "");
}

}  // namespace

// A view that limits the text's height refuses the line that no longer fits; the header or
// footer being edited stays the part that keys go to, and the body and its cursor stay.
TEST_F(HeaderFooterEditing, ARefusedLineInTheHeaderOrFooterLeavesItBeingEdited) {
    Show(240, 60);
    for (std::uint8_t part : {1, 2}) {
        SCOPED_TRACE(int(part));
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one two}");
        E().SetLimitTextHeight(true);
        E().SetCPAbsolute(3);
        int switches = 0;
        E().OnWorkOnTextChanged = [&](TObject*) { ++switches; };
        E().SetWorkOnText(part);
        Keys("H");
        int fitted = 0;
        for (; fitted < 8; ++fitted) {
            const std::string before = Text();
            QTest::keyClick(Edit.get(), Qt::Key_Return);
            if (Text() == before || T().TextPart != part) break;
        }
        ASSERT_LT(fitted, 8) << "the view never filled";
        EXPECT_EQ(T().TextPart, part);
        EXPECT_EQ(switches, 1);
        const std::string kept = "H" + std::string(static_cast<std::size_t>(fitted), '|');
        EXPECT_EQ(Text(), kept);
        EXPECT_EQ(T().CursorPar->Next, nullptr);   // at the end of what was kept
        Keys("Z");
        EXPECT_EQ(Text(), kept + "Z");
        E().SetWorkOnText(0);
        EXPECT_EQ(Text(), "one two");
        EXPECT_EQ(E().GetCPAbsolute(), 3);
        EXPECT_EQ(PartText(part), kept + "Z");
        E().OnWorkOnTextChanged = nullptr;
        E().SetLimitTextHeight(false);
    }
}

// Typing after a switch takes the attribute of the text at the cursor of the part entered,
// not the one of the part left.
TEST_F(HeaderFooterEditing, TypingAfterASwitchTakesTheAttributeOfThePartEntered) {
    Show(300, 150);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
         "{\\header\\pard\\plain\\f1\\fs16\\b HEAD}{\\footer\\pard\\plain\\f1\\fs18\\i FOOT}"
         "\\pard\\plain\\f0\\fs40 body text}");
    const auto seen = [](const TAttr& a) {
        return Seen{a.FontIndex, a.Size, (a.Style & afsBold) != 0, (a.Style & afsItalic) != 0};
    };
    // The attribute of the character typed at the cursor.
    const auto typed = [&](char c) {
        const std::string s(1, c);
        Keys(s.c_str());
        return seen(T().CursorLine->Attrs[T().CursorPos - 1]);
    };
    const Seen body{0, 20, false, false}, head{1, 8, true, false}, foot{1, 9, false, true};
    E().SetCPAbsolute(4);
    E().SetWorkOnText(1);
    EXPECT_EQ(typed('X'), head);
    E().SetWorkOnText(0);
    EXPECT_EQ(typed('Y'), body);
    E().SetWorkOnText(2);
    EXPECT_EQ(typed('Z'), foot);
    E().SetWorkOnText(1);   // straight from the footer
    EXPECT_EQ(seen(T().CurrentAttr), head);
    E().SetWorkOnText(0);
    EXPECT_EQ(Text(), "bodyY text");
    EXPECT_EQ(PartText(1), "XHEAD");
    EXPECT_EQ(PartText(2), "ZFOOT");
}

// Cells marked in the body are no longer marked once the header is edited: paragraph
// commands in the header change its paragraph, and a later marking in the body empties only
// the cells it marks.
TEST_F(HeaderFooterEditing, CellsMarkedBeforeTheHeaderIsEditedAreMarkedNoMore) {
    Show(500, 200);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header\\pard HEAD}"
         "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl A\\cell B\\cell C\\cell\\row\\pard after}");
    Image();
    PTParagraph a = T().FirstPar, b = a->Next, c = b->Next;
    const auto drag = [&](PTParagraph from, PTParagraph to) {
        QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, CharPoint(from, 0));
        QTest::mouseMove(Edit.get(), CharPoint(to, 1));
        QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, CharPoint(to, 1));
    };
    drag(a, b);
    ASSERT_EQ(T().MarkedCount, 2);
    E().SetWorkOnText(1);
    EXPECT_EQ(T().MarkedCount, 0);
    T().SetAlignment(paralCenter);
    EXPECT_EQ(T().FirstPar->Align, paralCenter);
    Keys("X");
    E().SetWorkOnText(0);
    for (PTParagraph p : {a, b, c}) EXPECT_FALSE(p->Flags & parMarkedCell) << p->FirstLine->Str();
    Image();
    drag(b, c);
    EXPECT_EQ(T().MarkedCount, 2);
    QTest::keyClick(Edit.get(), Qt::Key_Delete);
    EXPECT_EQ(Text(), "A|||after");
    EXPECT_EQ(PartText(1), "XHEAD");
}

// A picture selected in the body is not selected once the header is edited: the first key
// there neither deletes it nor copies it.
TEST_F(HeaderFooterEditing, APictureSelectedInTheBodyStaysOutOfTheHeadersKeys) {
    wptest::TFakeClipboard clip;
    Show(300, 150);
    E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one\\par two}");
    E().SetCPAbsolute(2);
    TBitmap bmp(30, 20);
    E().ObjectEnv().InsertGraphic(&bmp);
    // Read back from a save, so that no undo step holds the picture.
    TMemoryStream saved;
    E().SetTextSaveFormat("RTF");
    E().SaveToStream(saved);
    const std::string rtf(reinterpret_cast<const char*>(saved.Memory()), static_cast<std::size_t>(saved.Size()));
    for (Qt::Key key : {Qt::Key_C, Qt::Key_Delete}) {
        SCOPED_TRACE(key == Qt::Key_C ? "copy" : "delete");
        // A control of its own: the first click on the picture selects it.
        Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
        Show(300, 150);
        E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
        Load(rtf);
        Image();
        PTTextObj rec = T().FirstTextObj;
        ASSERT_NE(rec, nullptr);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, QPoint(rec->X + rec->WidthPx / 2, rec->Y + rec->HeightPx / 2));
        ASSERT_NE(T().SelectedObject, nullptr);
        E().SetWorkOnText(1);
        EXPECT_EQ(T().SelectedObject, nullptr);
        EXPECT_EQ(T().SelectedObjectNr, 0);
        clip.Content = {};
        QTest::keyClick(Edit.get(), key, key == Qt::Key_C ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(clip.Content.Picture, nullptr);
        E().SetWorkOnText(0);
        Image();
        ASSERT_NE(T().FirstTextObj, nullptr);
        EXPECT_EQ(T().FirstTextObj->Obj, rec->Obj);
        EXPECT_EQ(Text(), "on\x01" "e|two");
    }
}

// A zoom or a window width changed while the header is edited lays the body out again too:
// back in the body, its lines are those the change gives when made in the body, and its
// cursor is where it was.
TEST_F(HeaderFooterEditing, ZoomAndWidthChangedInTheHeaderLayTheBodyOutAgain) {
    Show(300, 200);
    E().SetWordWrap(true);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header\\pard Head}\\pard\\f0\\fs20 "
         "The body paragraph is long enough to wrap over several lines of this narrow view.\\par second}");
    Image();
    // Length, top and height of every line of the active chain.
    const auto lines = [&] {
        std::vector<std::array<int, 3>> v;
        for (PTParagraph p = T().FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next) v.push_back({l->Length, l->Y, l->Height});
        return v;
    };
    const auto width = [&](int w) {
        E().resize(w, 200);
        QApplication::processEvents();
    };
    const struct {
        const char* name;
        std::function<void()> change, back;
    } cases[] = {
        {"zoom", [&] { E().SetZooming(200); }, [&] { E().SetZooming(100); }},
        {"width", [&] { width(200); }, [&] { width(300); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = lines();
        c.change();
        Image();
        const auto expected = lines();
        ASSERT_NE(expected, before);
        c.back();
        Image();
        ASSERT_EQ(lines(), before);
        E().SetCPAbsolute(60);   // on a line the change breaks differently
        E().SetWorkOnText(1);
        c.change();
        Keys("H");   // a reformat in the header after the change
        QTest::keyClick(Edit.get(), Qt::Key_Backspace);
        E().SetWorkOnText(0);
        Image();
        EXPECT_EQ(lines(), expected);
        EXPECT_EQ(E().GetCPAbsolute(), 60);
        Keys("X");
        EXPECT_EQ(Text()[60], 'X') << Text();
        QTest::keyClick(Edit.get(), Qt::Key_Backspace);
        c.back();
        Image();
    }
}

// An empty body goes on with its own attribute after the header was edited, as it does when
// typed into straight away.
TEST_F(HeaderFooterEditing, AnEmptyBodyKeepsItsOwnAttributeAfterTheHeader) {
    Show(300, 150);
    const char* doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                      "{\\header\\pard\\plain\\f1\\fs16\\b HEAD}\\pard\\plain\\f0\\fs20 }";
    const auto first = [&] {
        const TAttr& a = T().FirstPar->FirstLine->Attrs[0];
        return Seen{a.FontIndex, a.Size, (a.Style & afsBold) != 0, (a.Style & afsItalic) != 0};
    };
    for (bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "emptied by a key" : "as read");
        const auto empty = [&] {
            Load(doc);
            if (emptied) {
                Keys("a");
                QTest::keyClick(Edit.get(), Qt::Key_Backspace);
            }
            ASSERT_EQ(Text(), "");
        };
        empty();
        Keys("Y");
        const Seen straight = first();
        EXPECT_NE(straight, (Seen{1, 8, true, false}));
        empty();
        E().SetWorkOnText(1);
        QTest::keyClick(Edit.get(), Qt::Key_End);
        Keys("X");
        E().SetWorkOnText(0);
        Keys("Y");
        EXPECT_EQ(first(), straight);
        EXPECT_EQ(PartText(1), "HEADX");
    }
}
