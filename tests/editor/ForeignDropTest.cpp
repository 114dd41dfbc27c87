// Drops from other programs: files of every kind and odd names, several at once, text and
// RTF at the point of the drop, and data that does not hold what its type says.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPUndo.h"
#include "objects/WPEmObj.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/FakeServices.h"

using namespace edtest;

namespace {

class ForeignDropTest : public EditorTest {
protected:
    std::string Dir() {
        if (FDir.empty()) {
            char tmpl[] = "/tmp/wp-fdrop-XXXXXX";
            const char* d = mkdtemp(tmpl);
            EXPECT_NE(d, nullptr);
            FDir = d ? d : "/tmp";
        }
        return FDir;
    }
    std::string Bitmap(const std::string& name, int w, int h) {
        const std::string path = joinPath(Dir(), name);
        TBitmap b(w, h);
        b.SaveToFile(path);
        return path;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = joinPath(Dir(), name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static QUrl Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

    // Enter, move and drop at p; whether all three were accepted.
    bool Drop(QMimeData& m, QPoint p) {
        QDragEnterEvent enter(p, Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit.get(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit.get(), &move);
        QDropEvent d(QPointF(p), Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit.get(), &d);
        return enter.isAccepted() && move.isAccepted() && d.isAccepted();
    }
    std::vector<int> PictureWidths() {
        return [&] {
            std::vector<int> w;
            for (const std::string& s : DescribeObjects([](PTTextObj, TWPObject* o) {
                     auto* img = dynamic_cast<TWPOImage*>(o);
                     return std::to_string(img && img->GetPicture() && img->GetPicture()->Graphic() ? img->GetPicture()->Width() : -1);
                 }))
                w.push_back(std::stoi(s));
            return w;
        }();
    }
    std::string FDir;
};

const char* const TableDoc =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\pard after\\par}";

int CellCount(PTParagraph first) {
    int n = 0;
    for (PTParagraph q = first; q; q = q->Next) n += (q->Flags & parTableCell) ? 1 : 0;
    return n;
}

// Text and RTF go where they are let go; a selection elsewhere keeps its text.
TEST_F(ForeignDropTest, ADropGoesWhereItIsLetGoAndLeavesTheSelectionsText) {
    Show(300, 200);
    struct TCase {
        const char* rtf;
        const char* text;
    };
    for (const TCase& c : {TCase{nullptr, "X"}, TCase{"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}X}", "plain"}}) {
        SCOPED_TRACE(c.text);
        Load("line0\r\nline1\r\nline2\r\n");
        Image();
        T().SetSelection(0, 3);
        QMimeData m;
        if (c.rtf) m.setData("text/rtf", c.rtf);
        m.setText(c.text);
        EXPECT_TRUE(Drop(m, CharPoint(T().FirstPar->Next->Next, 2)));
        EXPECT_EQ(Text(), "line0|line1|liXne2|");
        E().Undo();
        EXPECT_EQ(Text(), "line0|line1|line2|");
    }
}

// On a table cell the dropped text is typed into the cell, as a paste there is; RTF alone,
// which a cell does not take, is refused.
TEST_F(ForeignDropTest, TextDroppedOnATableCellGoesIntoTheCell) {
    Show(400, 160);
    struct TCase {
        const char* rtf;
        const char* text;
        bool accepted;
        const char* result;
    };
    const TCase cases[] = {
        {nullptr, "one", true, "Aone|B|after|"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}one\\par two\\par}", "one", true, "Aone|B|after|"},
        {nullptr, "one\ntwo  \n", true, "Aone\ntwo|B|after|"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}one\\par two\\par}", nullptr, false, "A|B|after|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.result);
        Load(TableDoc);
        Image();
        QMimeData m;
        if (c.rtf) m.setData("text/rtf", c.rtf);
        if (c.text) m.setText(c.text);
        EXPECT_EQ(Drop(m, CharPoint(T().FirstPar, 1)), c.accepted);
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(CellCount(T().FirstPar), 2);
        E().Undo();
        EXPECT_EQ(Text(), "A|B|after|");
    }
    // Editing only in cells: a drop outside them is refused, one on a cell taken.
    E().SetEditOptions(E().EditOptions() | wpNoEditOutsideTable);
    QMimeData m;
    m.setText("X");
    EXPECT_FALSE(Drop(m, CharPoint(T().FirstPar->Next->Next, 2)));
    EXPECT_EQ(Text(), "A|B|after|");
    EXPECT_TRUE(Drop(m, CharPoint(T().FirstPar->Next, 1)));
    EXPECT_EQ(Text(), "A|BX|after|");
}

// Picture files under names with blanks, quotes, URL signs and non-ASCII letters all arrive,
// in order; a broken one among them is reported once and keeps none of the others out.
TEST_F(ForeignDropTest, SeveralPictureFilesWithOddNamesAndABrokenOneAmongThem) {
    wptest::TScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    Show(400, 160);
    Load("ab");
    Image();
    QMimeData m;
    m.setUrls({Url(Bitmap("my pic 'q\" \xC3\xBC #%41.bmp", 4, 2)), Url(File("bad.bmp", "BMnotapicture")),
               Url(Bitmap("\xE0\xB8\x81 two.BMP", 5, 2)), Url(Bitmap("three.bmp", 6, 2))});
    EXPECT_TRUE(Drop(m, CharPoint(T().FirstPar, 1)));
    EXPECT_EQ(PictureWidths(), (std::vector<int>{4, 5, 6}));
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Type, mtError);
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(Text().front(), 'a');
    EXPECT_EQ(Text().back(), 'b');
}

// Text dragged from another editor goes where it is let go, also into a table cell (as
// text there), and the target's selection keeps its text.
TEST_F(ForeignDropTest, TextFromAnotherEditorGoesWhereItIsLetGo) {
    Show(400, 200);
    TComponentPtr<TWPCustomRtfEdit> other(TComponent::Create<TWPCustomRtfEdit>(nullptr));
    struct TCase {
        const char* doc;
        int par, pos;
        const char* result;
    };
    const TCase cases[] = {
        {"line0\r\nline1\r\nline2\r\n", 2, 2, "line0|line1|liXne2|"},
        {TableDoc, 0, 1, "AX|B|after|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.result);
        other->SetTextFromBuffer("XY");
        other->RtfText()->SetSelection(0, 1);
        Load(c.doc);
        Image();
        const std::string before = Text();
        T().SetSelection(0, 1);
        PTParagraph par = T().FirstPar;
        for (int i = 0; i < c.par; ++i) par = par->Next;
        const QPoint p = CharPoint(par, c.pos);
        TObject* source = other.get();
        bool accepted = false;
        E().InternalDragOver(Edit.get(), source, p.x(), p.y(), dsDragMove, accepted);
        EXPECT_TRUE(accepted);
        E().InternalDragDrop(Edit.get(), source, p.x(), p.y());
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(CellCount(T().FirstPar), c.doc == TableDoc ? 2 : 0);
        E().Undo();
        EXPECT_EQ(Text(), before);
    }
    EXPECT_EQ(other->RtfText()->FirstPar->FirstLine->Length, 2);
}

}  // namespace
