// The page program's editor after edits made through the window: what it shows is what the
// same editor shows once the edited document is read back into it afresh, at the same scroll
// position, zoom and selection.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtWindowSurface.h"
#include "tests/editor/ImageDifference.h"

namespace {

using wptest::Compare;
using wptest::Difference;

// Runs a list of editing steps, each in a newly made main window loaded with the same long text. A
// step acts through keys, buttons or window methods, after which the painted surface is copied as
// the first image. The same editor then saves its document as RTF, loads that back, returns to its
// former place and paints again for the second image. A differing pixel therefore means that the
// edit left the layout or the painting in another state than a fresh load does. Both images come
// from one surface, so the first must be copied before the reload.
class RepaintWindowTest : public wptest::TMainWindowFixture {
protected:
    TWPRichText& E() { return *Frm->ORVRichText; }
    TWPRTFTextInput& T() { return *Frm->ORVRichText->RtfText(); }

    // Handles queued events first, so that the paint they ask for is included. The result refers
    // to the editor's live surface and changes with the next paint; copy it to keep it.
    const QImage& Painted() {
        QApplication::processEvents();
        E().PaintPending();
        return E().Surface().Image();
    }
    // The save format belongs to the editor, so it is put back afterwards. Passing the stream's
    // size keeps any zero bytes in the string.
    std::string Rtf() {
        TMemoryStream s;
        const std::string format = E().TextSaveFormat();
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        E().SetTextSaveFormat(format);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }
    // The editor with its document read back from its own RTF, showing the same place.
    QImage Reloaded() {
        const std::string rtf = Rtf();
        // Read before the load below replaces the document these positions belong to.
        const int start = E().GetSelStart(), length = E().GetSelLength(), cp = E().GetCPAbsolute();
        const int vert = T().VertScroll, horz = T().HorzScroll;
        E().SetTextFromBuffer(rtf);
        if (length > 0)
            T().SetSelection(start, length);
        else
            E().SetCPAbsolute(cp);
        // Set after the caret or selection, so that any scrolling done in placing it is
        // overridden.
        T().VertScroll = vert;
        T().HorzScroll = horz;
        E().Invalidate();
        return Painted().copy();
    }
    void Key(Qt::Key k, int n = 1, Qt::KeyboardModifiers m = {}) {
        for (int i = 0; i < n; ++i) QTest::keyClick(Frm->ORVRichText, k, m);
    }
    void Words(const std::string& s) { QTest::keyClicks(Frm->ORVRichText, QString::fromStdString(s)); }
};

TEST_F(RepaintWindowTest, EditsInTheWindowShowWhatTheDocumentReadAgainShows) {
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const std::string bmp = app.file("pic.bmp");
    wptest::writeBmp(bmp, 60, 90);
    // The lambdas capture by reference and look up Frm when they run, so each acts on the window
    // made for its own step.
    const std::vector<Step> steps = {
        {"typing", [&] { Words("more words typed at the start of the page "); }},
        {"enter and backspace", [&] {
             // Thirty characters in is just after "enough" in the first paragraph: the first
             // Return splits it, the second adds an empty paragraph and Backspace takes that away.
             Key(Qt::Key_Right, 30);
             Key(Qt::Key_Return);
             Key(Qt::Key_Return);
             Key(Qt::Key_Backspace);
         }},
        {"lines deleted", [&] {
             Key(Qt::Key_Down, 2);
             Key(Qt::Key_Down, 4, Qt::ShiftModifier);
             Key(Qt::Key_Delete);
         }},
        {"larger text", [&] {
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             for (int i = 0; i < 6; ++i) Frm->IncFSize->click();
         }},
        {"smaller text", [&] {
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             for (int i = 0; i < 4; ++i) Frm->DecFSize->click();
         }},
        {"picture", [&] {
             Key(Qt::Key_Right, 12);
             // A failed ASSERT leaves only this lambda; the comparison after it still runs.
             ASSERT_TRUE(Frm->InsertPictureFile(bmp));
         }},
        {"picture deleted", [&] {
             Key(Qt::Key_Right, 12);
             ASSERT_TRUE(Frm->InsertPictureFile(bmp));
             // Lets the picture reach the screen before it is deleted, so its removal has
             // something to clean up.
             QApplication::processEvents();
             Key(Qt::Key_Backspace);
         }},
        {"undo", [&] {
             Key(Qt::Key_Down, 2);
             Key(Qt::Key_Down, 4, Qt::ShiftModifier);
             Key(Qt::Key_Delete);
             QApplication::processEvents();
             Key(Qt::Key_Z, 1, Qt::ControlModifier);
         }},
        {"zoomed in after typing", [&] {
             Words("abc ");
             QApplication::processEvents();
             Frm->ZoomIn();
         }},
        {"zoomed out then typing", [&] {
             Frm->ZoomOut();
             QApplication::processEvents();
             Key(Qt::Key_Down, 5);
             Words("typed after the zoom ");
         }},
        {"at the end", [&] {
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             QApplication::processEvents();
             Key(Qt::Key_Return, 3);
             Words("the last words");
             QApplication::processEvents();
             // Forty goes past the 14 letters and 3 Returns just typed, through "the end" and the
             // break before it, and 15 characters into the last long paragraph.
             Key(Qt::Key_Backspace, 40);
         }},
        {"narrower window", [&] {
             Words("abc ");
             QApplication::processEvents();
             Frm->resize(Frm->width() - 250, Frm->height());
             QApplication::processEvents();
             Words("def ");
         }},
    };
    std::string page;
    for (int i = 0; i < 12; ++i)
        page += "paragraph " + std::to_string(i) + " holds words enough to fill more than one line of the window "
                "when the lines wrap at its width, as they do on a page\r";
    page += "the end";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Destroys the old window before the next is built; assignment alone would have both alive
        // for a moment.
        Frm.reset();
        Frm = std::make_unique<TMainORVFrm>(App);
        ShowWithTheEditorFocused();
        E().SetTextFromBuffer(page);
        E().SetCPAbsolute(0);
        // Paints the untouched page first, so the step has to update an existing picture.
        Painted();
        s.act();
        const QImage edited = Painted().copy();
        const QImage again = Reloaded();
        const Difference d = Compare(edited, again);
        EXPECT_EQ(d.count, 0) << d.count << " px in " << d.box.x() << "," << d.box.y() << " " << d.box.width() << "x"
                              << d.box.height();
        // The first step's image is saved even when it matches, the others only on a difference.
        if (d.count || &s == &steps.front()) {
            std::string file = s.name;
            for (char& c : file)
                if (c == ' ') c = '-';
            CreateDir(WP_SCREENSHOT_DIR);
            edited.save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/repaint-window-" + file + ".png"));
            // Nothing has painted since the reload, so the surface still holds the second image.
            if (d.count) E().Surface().Image().save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/repaint-window-" + file + "-reloaded.png"));
        }
    }
}

}  // namespace
