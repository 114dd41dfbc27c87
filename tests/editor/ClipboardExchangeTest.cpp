// Text that travels through the system clipboard and by dragging within the editor, where a
// table is part of what travels: each clipboard format offered on its own, and selections
// that reach from a paragraph into a table, moved and copied by dragging.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <string>

#include "EditorFixture.h"
#include "engine/WPUndo.h"
#include "platform/qt/QtClipboard.h"

using namespace edtest;

namespace {

// "before", a table of two rows of two cells, "after" and the closing empty paragraph.
constexpr const char* kTableDoc =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}before\\par\\trowd\\cellx2000\\cellx4000\\intbl A1\\cell B1\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000\\intbl A2\\cell B2\\cell\\row\\pard after\\par}";

class ClipboardExchangeTest : public EditorTest {
protected:
    TQtClipboard Qt;
    TClipboard* Previous = nullptr;

    void SetUp() override {
        EditorTest::SetUp();
        Previous = SetClipboard(&Qt);
    }
    void TearDown() override { SetClipboard(Previous); }

    PTParagraph Par(int n) {
        PTParagraph p = T().FirstPar;
        while (n-- > 0 && p) p = p->Next;
        return p;
    }

    // Paragraph texts joined with '|', each cell marked with a '*'.
    std::string Cells() {
        std::string s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            if (p != T().FirstPar) s += '|';
            if (p->Flags & parTableCell) s += '*';
            for (PTLine l = p->FirstLine; l; l = l->Next) s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
        }
        return s;
    }

    // Offers only the one format on the system clipboard.
    void Offer(const QString& format, const QByteArray& data) {
        auto* m = new QMimeData;
        m->setData(format, data);
        QGuiApplication::clipboard()->setMimeData(m);
    }

    // Drags the selection from `from` to `to` with the control's mouse entries.
    void Drag(QPoint from, QPoint to, TShiftState shift) {
        E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
        ASSERT_TRUE(E().DragPending);
        E().MouseMove(ssLeft | shift, from.x() + 4, from.y() + 3);
        E().MouseMove(ssLeft | shift, to.x(), to.y());
        E().MouseUp(mbLeft, shift, to.x(), to.y());
    }
};

// A deletion that reaches into a table empties the cells it covers and keeps them, so the
// text gets shorter by less than the selection's length; the moved text still lands where
// it was dropped, as a copy there does.
TEST_F(ClipboardExchangeTest, TextDraggedFromAParagraphIntoATableLandsWhereItIsDropped) {
    Show(400, 300);
    struct Case {
        TShiftState shift;
        const char* result;
    };
    const Case cases[] = {
        {ssCtrl, "before|*A1|*B1|*A2|*B2|afore|*A1|*B|ter|"},
        {0, "bef|*|*1|*A2|*B2|afore|*A1|*B|ter|"},
    };
    for (const Case& c : cases) {
        Load(kTableDoc);
        Image();
        const std::string before = Cells();
        ASSERT_EQ(before, "before|*A1|*B1|*A2|*B2|after|");
        T().SetSelection(3, 8);   // "ore", the first cell and the "B" of the second
        Drag(CharPoint(Par(0), 4), CharPoint(Par(5), 2), c.shift);
        EXPECT_EQ(Cells(), c.result) << (c.shift ? "copy" : "move");
        ASSERT_NE(T().UndoStack, nullptr);
        EXPECT_EQ(T().UndoStack->Kind, wpuDragDrop);
        E().Undo();
        EXPECT_EQ(Cells(), before);
    }
}

// Each undo takes back the paste alone or the typing alone, whichever came last, with the
// keys a person uses and either format alone on the clipboard.
TEST_F(ClipboardExchangeTest, APasteIsAnUndoStepOfItsOwnBetweenTypedText) {
    Show();
    struct Case {
        const char* format;
        QByteArray data;
        const char* pasted;   // what the paste adds
    };
    const Case cases[] = {
        {"text/plain", "CLIP", "CLIP"},
        {"text/rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b RTF}}", "RTF"},
    };
    const std::pair<Qt::Key, Qt::KeyboardModifier> pasteKeys[] = {{Qt::Key_V, Qt::ControlModifier},
                                                                  {Qt::Key_Insert, Qt::ShiftModifier}};
    for (const Case& c : cases)
        for (const auto& [key, modifier] : pasteKeys) {
            SCOPED_TRACE(std::string(c.format) + (key == Qt::Key_V ? " Ctrl+V" : " Shift+Insert"));
            Load("xy");
            E().SetCPAbsolute(2);
            Offer(c.format, c.data);
            QTest::keyClicks(Edit.get(), "ab");
            QTest::keyClick(Edit.get(), key, modifier);
            QTest::keyClicks(Edit.get(), "cd");
            const std::string p = c.pasted;
            ASSERT_EQ(Text(), "xyab" + p + "cd");
            E().Undo();
            EXPECT_EQ(Text(), "xyab" + p);
            E().Undo();
            EXPECT_EQ(Text(), "xyab");
            E().Undo();
            EXPECT_EQ(Text(), "xy");
        }
}

// Text pasted or dropped into a cell is typed, but its Backspace and Delete codes (terminal
// output holds them) are characters of the pasted text, never keys: they take nothing away,
// neither pasted characters nor the cell's own. Its lines stay lines in the cell whether
// they end with CR LF, CR or, as text of this platform's programs does, a lone LF.
TEST_F(ClipboardExchangeTest, PastedTextKeepsItsCharactersAndLinesInACell) {
    Show(400, 300);
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"xy\bzw", "before|*Axyzw1|*B1|*A2|*B2|after|"},
        {"xy\x7Fzw", "before|*Axyzw1|*B1|*A2|*B2|after|"},
        {"x\b\b\by\x7F\x7F", "before|*Axy1|*B1|*A2|*B2|after|"},
        {"x\ny\r\nz\rw", "before|*Ax\ny\nz\nw1|*B1|*A2|*B2|after|"},
        {"one\n\ntwo\n", "before|*Aone\n\ntwo1|*B1|*A2|*B2|after|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        Load(kTableDoc);
        Image();
        PTParagraph cell = Par(1);
        T().CursorPar = cell;
        T().CursorLine = cell->FirstLine;
        T().CursorPos = 1;
        auto* m = new QMimeData;
        m->setText(QString::fromLatin1(c.text));
        QGuiApplication::clipboard()->setMimeData(m);
        E().PasteFromClipboard();
        EXPECT_EQ(Cells(), c.result);
        E().Undo();
        EXPECT_EQ(Cells(), "before|*A1|*B1|*A2|*B2|after|");
    }
}


// Text of which the code page holds nothing (emoji, CJK) pastes as nothing, as a paste that
// finds nothing does: the selection it was pasted over stays, as it does when those
// characters are typed. Text with some characters the code page has replaces the selection
// with them.
TEST_F(ClipboardExchangeTest, TextTheCodePageCannotHoldLeavesTheSelection) {
    Show(400, 300);
    const struct {
        const char* utf8;
        const char* result;
        bool kept;
    } cases[] = {
        {"\xF0\x9F\x98\x80\xE4\xB8\xAD", "before|*A1|*B1|*A2|*B2|after|", true},
        {"x\xF0\x9F\x98\x80\xE0\xB8\x81", "bx\xA1|*A1|*B1|*A2|*B2|after|", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        Load(kTableDoc);
        Image();
        T().SetSelection(1, 5);   // "efore"
        auto* m = new QMimeData;
        m->setText(QString::fromUtf8(c.utf8));
        QGuiApplication::clipboard()->setMimeData(m);
        E().PasteFromClipboard();
        EXPECT_EQ(Cells(), c.result);
        EXPECT_EQ(T().SelStartPar != nullptr && T().SelEndPar != nullptr, c.kept);
        EXPECT_EQ(T().UndoStack == nullptr, c.kept);
    }
}

}  // namespace
