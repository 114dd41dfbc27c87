// How the edit control wires embedded objects: data loaded from the document's directory
// before the working one, pictures asked of the application, the properties check last, the
// objects' own mouse events passed on with their object, and handlers' exceptions swallowed;
// and the selection scrolling on while the mouse rests outside the window.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "objects/WPEmObj.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Files.h"
#include "platform/core/JPEG.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/FakeServices.h"

using namespace edtest;

namespace {

using ObjectEventsTest = EditorTest;

// Returns a fresh directory on each call, so equal file names in two of them never collide.
// mkdtemp overwrites the X's in place and needs a writable array. The check is EXPECT because
// ASSERT cannot be used in a function that returns a value, hence the fallback for a null result.
std::string MakeDir(const std::string& name) {
    char tmpl[] = "/tmp/wp-objev-XXXXXX";
    const char* d = mkdtemp(tmpl);
    EXPECT_NE(d, nullptr);
    const std::string dir = joinPath(d ? d : "/tmp", name);
    CreateDir(dir);
    return dir;
}

void WriteBitmap(const std::string& path, int w, int h) {
    TBitmap b(w, h);
    b.SaveToFile(path);
}

// Zero covers both a missing picture and a picture without a graphic, so callers can compare
// widths without checking pointers first.
int PictureWidth(TWPOImage& obj) {
    TPicture* p = obj.GetPicture();
    return p && p->Graphic() ? p->Width() : 0;
}

// A relative name belongs to the document's directory first; the working directory's file
// of the same name is taken only when the document's has none.
TEST_F(ObjectEventsTest, DataOfARelativeNameComesFromTheDocumentsDirectoryFirst) {
    // Each file has its own width, so the width that was loaded tells which file was read: 3 from
    // the document's directory, 5 or 7 from the working one.
    const std::string doc = MakeDir("doc"), cwd = MakeDir("cwd");
    WriteBitmap(joinPath(doc, "pic.bmp"), 3, 2);
    WriteBitmap(joinPath(cwd, "pic.bmp"), 5, 2);
    WriteBitmap(joinPath(cwd, "only.bmp"), 7, 2);
    char saved[PATH_MAX];
    // The working directory belongs to the whole process, so it is put back at the end. The loop
    // uses only EXPECT, and a failed case therefore does not return before that.
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    T().HTMLFilePath = doc;
    struct Case {
        std::string name;
        int width;
    };
    // "pic.bmp" exists in both directories and must give 3. The full path into the working
    // directory must give 5, although the document's directory has a file of that name.
    const Case cases[] = {{"pic.bmp", 3}, {"only.bmp", 7}, {joinPath(cwd, "pic.bmp"), 5}, {"none.bmp", 0}};
    for (const Case& c : cases) {
        TWPOImage obj;
        obj.StreamName = c.name;
        // Starts true so that the check after the call proves the call cleared it.
        bool again = true;
        E().InitializeTextObject(&obj, again);
        EXPECT_FALSE(again);
        EXPECT_EQ(PictureWidth(obj), c.width) << c.name;
        // Holds for "none.bmp" too, whose width is 0, so the flag alone does not show that a
        // picture is there.
        EXPECT_TRUE(obj.DataLoaded) << c.name;
    }
    ASSERT_EQ(chdir(saved), 0);
}

TEST_F(ObjectEventsTest, PicturesAreAskedOfTheApplicationAndOnlyBitmapsTaken) {
    std::vector<std::string> log;
    E().OnTextObjectCheckProperties = [&](TWPObject*, bool& again) {
        log.push_back("check");
        again = false;
    };
    E().OnTextObjectLoadStreamEvent = [&](TObject*, const std::string& name, TWPOCurrState state, bool& done) {
        log.push_back("load " + name + " " + std::to_string(state));
        done = true;
    };
    // For any other name g is left as it came, which stands for an application that has no picture
    // to give.
    E().OnHTMLBitmapRequest = [&](TObject* s, const std::string& src, TGraphic*& g) {
        EXPECT_EQ(s, Edit.get());
        log.push_back("ask " + src);
        if (src == "b.bmp") g = new TBitmap(4, 4);
        if (src == "j.jpg") g = new TJPEGImage;
    };
    {
        TWPOImage obj;
        obj.StreamName = "b.bmp";
        obj.WidthTW = obj.HeightTW = 0;   // as read from a page without WIDTH and HEIGHT
        bool again = false;
        E().InitializeTextObject(&obj, again);
        EXPECT_EQ(PictureWidth(obj), 4);
        // The zero size is replaced by the picture's own, turned from pixels into twips: at 96
        // pixels per inch, 4 pixels give 4 * 1440 / 96 = 60.
        EXPECT_EQ(obj.WidthTW, MulDiv(4, 1440, Screen().PixelsPerInch));
        EXPECT_TRUE(obj.DataLoaded);
        EXPECT_TRUE(obj.OnMouseDown && obj.OnClick && obj.OnLoadStream);
    }
    // No "load" entry: once the application has supplied a bitmap, the load-stream handler is not
    // asked.
    EXPECT_EQ(log, (std::vector<std::string>{"ask b.bmp", "check"}));
    log.clear();
    {
        // Nothing returned: the load-stream handler is asked instead.
        TWPOImage obj;
        obj.StreamName = "x.bmp";
        bool again = false;
        E().InitializeTextObject(&obj, again);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"ask x.bmp", "load x.bmp 1", "check"}));
    log.clear();
    TWPOImage obj;
    obj.StreamName = "j.jpg";
    bool again = false;
    // The object is declared outside the try so that its state can still be examined after the
    // exception.
    try {
        E().InitializeTextObject(&obj, again);
        ADD_FAILURE() << "a JPEG was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Please use only bitmaps");
    }
    EXPECT_FALSE(obj.DataLoaded);
}

TEST_F(ObjectEventsTest, AnObjectsOwnMouseEventsReachTheControlsEventsWithTheObject) {
    Show(300, 120);
    Load("ab");
    E().SetCPAbsolute(1);
    TBitmap bmp(40, 20);
    E().ObjectEnv().InsertGraphic(&bmp);   // inserting wires the object
    Image();
    PTTextObj rec = T().FirstTextObj;
    ASSERT_TRUE(rec && rec->Obj);
    TWPObject* obj = rec->Obj;
    ASSERT_TRUE(obj->OnMouseDown);
    std::vector<std::string> log;
    E().OnTextObjectMouseDown = [&](TObject* s, PTTextObj r, TWPObject* o, TMouseButton b, TShiftState, int x,
                                    int y) {
        EXPECT_EQ(s, Edit.get());
        EXPECT_EQ(r, rec);
        EXPECT_EQ(o, obj);
        log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
        // Thrown after the entry is logged, so the log shows that the handler ran. An exception
        // that got out would end the test at the direct call below, before the click.
        throw std::runtime_error("handler failed");   // swallowed
    };
    E().OnTextObjectClick = [&](TObject*, PTTextObj, TWPObject*, bool& ignore) {
        EXPECT_TRUE(ignore);
        log.push_back("click");
    };
    // The values must arrive unchanged: mbRight is logged as 1 and the point as 3,4, giving "down
    // 1 3,4".
    obj->OnMouseDown(obj, mbRight, 0, 3, 4);
    obj->OnClick(obj);
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 3,4", "click"}));
}

// A selection that the mouse drags out of the window goes on scrolling while the mouse
// rests there, and stops with the release.
TEST_F(ObjectEventsTest, ASelectionDraggedBelowTheWindowGoesOnScrolling) {
    wptest::TManualTimerService timers;
    Show(240, 120);
    std::string lines;
    // A hundred lines are far taller than the 120 pixel window, which leaves room to scroll.
    for (int i = 0; i < 100; ++i) lines += "line\r\n";
    Load(lines);
    Image();
    const PTLine first = T().FirstPar->FirstLine;
    E().MouseDown(mbLeft, ssLeft, 2, first->Y + 2);
    E().MouseMove(ssLeft, 10, E().ClientHeight() + 10);
    // Read after the move, so scrolling done by the move itself does not count and only the timer
    // can raise the value further.
    const int v1 = T().VertScroll;
    ASSERT_EQ(timers.Running(), 1);
    timers.Advance(1000);
    EXPECT_GT(T().VertScroll, v1);
    E().MouseUp(mbLeft, 0, 10, E().ClientHeight() + 10);
    EXPECT_EQ(timers.Running(), 0);
    const int v2 = T().VertScroll;
    timers.Advance(1000);
    EXPECT_EQ(T().VertScroll, v2);
    // A line has four letters, so more than 10 selected characters means the selection grew over
    // several lines.
    EXPECT_GT(E().GetSelLength(), 10);
}

// Drops from other programs: RTF before plain text, picture files as pictures; a read-only
// editor refuses them; each is one undo step and a change.
TEST_F(ObjectEventsTest, DropsFromOtherProgramsInsertRtfTextAndPictureFiles) {
    Show(400, 120);
    Load("ab");
    Image();
    int changes = 0;
    E().OnChange = [&](TObject*) { ++changes; };
    const PTLine l = T().FirstPar->FirstLine;
    // The left edge of the second character at half the line's height. It still lies just after
    // the "a" when later drops have changed what follows.
    const QPointF between(T().CharX(T().FirstPar, l, 1), l->Y + l->Height / 2);
    // Sends the three events in the order Qt delivers them during a drag. The result is true only
    // if the editor accepted every one.
    auto drop = [&](QMimeData& m) {
        QDragEnterEvent enter(between.toPoint(), Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit.get(), &enter);
        QDragMoveEvent move(between.toPoint(), Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit.get(), &move);
        QDropEvent d(between, Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit.get(), &d);
        return enter.isAccepted() && move.isAccepted() && d.isAccepted();
    };
    {
        QMimeData m;
        m.setData("text/rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b R}}");
        m.setText("plain");
        EXPECT_TRUE(drop(m));
        EXPECT_EQ(Text(), "aRb");
        EXPECT_EQ(changes, 1);
        ASSERT_NE(T().UndoStack, nullptr);
        EXPECT_EQ(T().UndoStack->Kind, wpuDragDrop);
        // One undo takes the whole drop back, and the next drop starts from "ab" again.
        E().Undo();
        EXPECT_EQ(Text(), "ab");
    }
    {
        QMimeData m;
        m.setText(QString::fromUtf8("\u0E01x"));
        EXPECT_TRUE(drop(m));
        // The Thai letter U+0E01 is held as the single byte A1, its code in the Thai 8-bit code
        // page. The "x" after it also ends the hex escape in the literal.
        EXPECT_EQ(Text(), "a\xA1xb");
    }
    {
        const std::string dir = MakeDir("drop");
        const std::string file = joinPath(dir, "p.bmp");
        WriteBitmap(file, 6, 3);
        QMimeData m;
        m.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        EXPECT_TRUE(drop(m));
        PTTextObj rec = T().FirstTextObj;
        ASSERT_NE(rec, nullptr);
        auto* image = dynamic_cast<TWPOImageObject*>(rec->Obj);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetPicture()->Width(), 6);
    }
    // The earlier text and picture drops were not undone, so the comparison needs the text as it
    // stands now, not "ab".
    const std::string before = Text();
    E().SetReadOnly(true);
    QMimeData m;
    m.setText("no");
    EXPECT_FALSE(drop(m));
    EXPECT_EQ(Text(), before);
}

}  // namespace
