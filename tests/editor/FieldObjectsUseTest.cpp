// Form fields as a person meets them in the editor: a page's fields show as real controls
// that take typing and clicks, the values typed are what is saved, the controls follow the
// view and leave with their fields, and fields pasted from another document live in this
// one. Pasted text of any kind is laid out and shown at once; a positioned object outlives
// its paragraph.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmForm.h"
#include "objects/WPEmShape.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtStdCtrls.h"
#include "platform/testing/FakeClipboard.h"

using namespace edtest;

namespace {

class FieldObjectsUseTest : public EditorTest {
protected:
    wptest::TFakeClipboard Clip;

    std::string Save(const std::string& format) {
        TMemoryStream s;
        E().SetTextSaveFormat(format);
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }

    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        DescribeObjects([&](PTTextObj, TWPObject* o) {
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
            return std::string();
        });
        return out;
    }

    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(Edit.get(), k, m);
        QApplication::processEvents();
    }

    // Pixels darker than mid grey in r of what the editor shows, its child widgets included.
    int DarkPixels(const QRect& r) {
        const QImage shot = Edit->grab().toImage();
        int n = 0;
        for (int y = r.top(); y <= r.bottom() && y < shot.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) ++n;
        return n;
    }
};

const char* const kPage =
    "<html><body><p>name <input name=\"who\" type=text text=\"WWWW\"> ok "
    "<input name=\"agree\" type=checkbox text=\"yes\"> end</p></body></html>";

// The field shows its value where it stands; typing and a click change what is saved.
TEST_F(FieldObjectsUseTest, APagesFieldsShowAndTakeWhatIsTypedAndClicked) {
    Show(500, 200);
    int changes = 0;
    E().OnChange = [&](TObject*) { ++changes; };
    Load(kPage);
    Image();
    changes = 0;
    auto edits = All<TWPOEdit>();
    auto boxes = All<TWPOCheckBox>();
    ASSERT_EQ(edits.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    PTTextObj rec = edits[0]->TextObj;
    ASSERT_NE(rec, nullptr);
    const QRect place(rec->X, rec->Y, rec->WidthPx, rec->HeightPx);
    EXPECT_GT(DarkPixels(place), 20) << "the field's value is not seen";
    auto* line = qobject_cast<QLineEdit*>(QtControlWidget(*edits[0]->Control()));
    auto* check = qobject_cast<QCheckBox*>(QtControlWidget(*boxes[0]->Control()));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(line->parentWidget(), Edit.get());
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->geometry(), place);

    // Showing the fields changes nothing; typing into one changes the document.
    Edit->grab();
    E().Invalidate();
    Image();
    EXPECT_EQ(changes, 0);
    QTest::mouseClick(line, Qt::LeftButton);
    line->selectAll();
    QTest::keyClicks(line, "Jane");
    EXPECT_GT(changes, 0);
    changes = 0;
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(check->width() - 8, check->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(edits[0]->GetText(), "Jane");
    EXPECT_TRUE(boxes[0]->Checked());
    EXPECT_GT(changes, 0) << "the click changed nothing";

    // RTF keeps both; a page keeps the text (it writes no check mark).
    const std::string rtf = Save("RTF");
    const std::string html = Save("HTML");
    Load(rtf);
    Image();
    edits = All<TWPOEdit>();
    boxes = All<TWPOCheckBox>();
    ASSERT_EQ(edits.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(edits[0]->GetText(), "Jane");
    EXPECT_TRUE(boxes[0]->Checked());
    Load(html);
    Image();
    edits = All<TWPOEdit>();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]->GetText(), "Jane") << html;
}

// Scrolled out of the view, deleted, taken back with undo, replaced by another document
// while it has the focus: the control is where its field is, or hidden.
TEST_F(FieldObjectsUseTest, AFieldsControlFollowsTheViewAndLeavesWithTheField) {
    Show(500, 200);
    std::string page = "<html><body><p>a<input name=\"who\" type=text text=\"v\">b</p>";
    for (int i = 0; i < 60; ++i) page += "<p>line " + std::to_string(i) + "</p>";
    page += "</body></html>";
    Load(page);
    Image();
    auto edits = All<TWPOEdit>();
    ASSERT_EQ(edits.size(), 1u);
    QWidget* line = QtControlWidget(*edits[0]->Control());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    for (int i = 0; i < 3; ++i) {
        E().WMVScroll(3, 0);   // a page down with the bar
        Image();
        EXPECT_TRUE(!line->isVisible() || line->geometry().bottom() < 0) << i << " " << line->geometry().y();
    }
    Key(Qt::Key_Home, Qt::ControlModifier);
    Image();
    EXPECT_TRUE(line->isVisible());
    const int top = line->geometry().top();
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    Image();
    ASSERT_GT(T().VertScroll, 0);
    EXPECT_TRUE(!line->isVisible() || line->geometry().top() == top - T().VertScroll) << line->geometry().y();
    Key(Qt::Key_Home, Qt::ControlModifier);
    Image();

    E().SetCPAbsolute(2);
    Key(Qt::Key_Backspace);
    Image();
    EXPECT_EQ(Text().substr(0, 2), "ab");
    EXPECT_FALSE(line->isVisible()) << "a deleted field's control stays over the text";
    E().Undo();
    Image();
    EXPECT_EQ(Text().substr(0, 3), "a\x01" "b");
    edits = All<TWPOEdit>();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]->GetText(), "v");
    line = QtControlWidget(*edits[0]->Control());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());

    QTest::mouseClick(line, Qt::LeftButton);
    QApplication::processEvents();
    Load("plain");
    Image();
    Edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Text(), "plain");
    EXPECT_TRUE(All<TWPOEdit>().empty());
}

// A paste is laid out and shown at once: the pasted words join the cursor's line, and
// pasted fields get their controls in this editor, also once the source editor is gone.
TEST_F(FieldObjectsUseTest, PastedTextAndFieldsShowAtOnce) {
    struct Case {
        const char* source;
        const char* text;
        int fields;
    };
    const Case cases[] = {
        {"hello world", "xhello world", 0},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 hello world}", "xhello world", 0},
        {kPage, "xname \x01 ok \x01 end", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        {
            TComponentPtr<TWPCustomRtfEdit> source(TComponent::Create<TWPCustomRtfEdit>(nullptr));
            source->resize(500, 200);
            source->HandleNeeded();
            source->SetTextFromBuffer(c.source);
            source->SelectAll();
            source->CopyToClipboard();
        }
        Show(500, 200);
        Load("x");
        Image();
        E().SetCPAbsolute(1);
        Key(Qt::Key_V, Qt::ControlModifier);
        Image();
        const std::string text = Text();
        EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
        PTLine first = T().FirstPar->FirstLine;
        EXPECT_EQ(first->Length, static_cast<int>(std::string(c.text).size())) << "the paste was not wrapped";
        const int lineWidth = T().CharX(T().FirstPar, first, first->Length) - T().CharX(T().FirstPar, first, 0);
        EXPECT_GT(lineWidth, 60);
        EXPECT_GT(DarkPixels(QRect(T().CharX(T().FirstPar, first, 2), first->Y, lineWidth / 2, first->Height)), 20);
        int fields = 0;
        for (PTTextObj r = T().FirstTextObj; r; r = r->Next) {
            auto* f = dynamic_cast<TWPOFormField*>(r->Obj);
            if (!f) continue;
            ++fields;
            QWidget* w = QtControlWidget(*f->Control());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->parentWidget(), Edit.get());
            EXPECT_TRUE(w->isVisible());
        }
        EXPECT_EQ(fields, c.fields);
    }
}

// A positioned object whose paragraph went (the text from there on deleted) still stands in
// the view, and it is saved with a paragraph that is still there, not dropped.
TEST_F(FieldObjectsUseTest, APositionedObjectOutlivesItsParagraph) {
    Show(500, 200);
    for (const char* anchor : {"\\ppar", "\\ppag"}) {
        SCOPED_TRACE(anchor);
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one\\par two\\par three}");
        Image();
        E().SetCPAbsolute(10);   // in "three"
        auto* shape = TComponent::Create<TWPOShape>(Edit.get());
        shape->SetShape(stEllipse);
        shape->WidthTW = 600;
        shape->HeightTW = 400;
        E().ObjectEnv().InsertObject(shape, "", "", 0);
        std::string rtf = Save("RTF");
        const std::string inLine = "{\\*\\razevaz{";
        const std::size_t at = rtf.find(inLine);
        ASSERT_NE(at, std::string::npos) << rtf;
        rtf.replace(at, inLine.size(), std::string("{\\*\\razevaz") + anchor + "\\relx300\\rely150{");
        Load(rtf);
        Image();
        auto count = [&] {
            int n = 0;
            for (PTTextObj r = T().FirstTextObj; r; r = r->Next) n += dynamic_cast<TWPOShape*>(r->Obj) && r->Anchor ? 1 : 0;
            return n;
        };
        ASSERT_EQ(count(), 1) << rtf;
        E().SetCPAbsolute(7);   // the end of "two"
        Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        Key(Qt::Key_Delete);
        Image();
        ASSERT_EQ(Text(), "one|two");
        ASSERT_EQ(count(), 1);
        const std::string saved = Save("RTF");
        EXPECT_NE(saved.find(std::string("razevaz") + anchor), std::string::npos) << saved;
        Load(saved);
        Image();
        EXPECT_EQ(count(), 1) << saved;
    }
}

// Lines typed into a text area and an option picked from a list are what the page and the
// RTF file keep.
TEST_F(FieldObjectsUseTest, TypedLinesAndAPickedOptionAreSaved) {
    Show(500, 240);
    Load("<html><body><p>a<textarea name=\"note\" rows=3 cols=20>old</textarea>b"
         "<select name=\"pick\"><option>red<option>green</select>c</p></body></html>");
    Image();
    auto memos = All<TWPOMemo>();
    auto lists = All<TWPOComboBox>();
    ASSERT_EQ(memos.size(), 1u);
    ASSERT_EQ(lists.size(), 1u);
    auto* area = qobject_cast<QPlainTextEdit*>(QtControlWidget(*memos[0]->Control()));
    auto* combo = qobject_cast<QComboBox*>(QtControlWidget(*lists[0]->Control()));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(area->isVisible());
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(area->toPlainText(), "old");
    QTest::mouseClick(area->viewport(), Qt::LeftButton);
    area->selectAll();
    QTest::keyClicks(area, "one");
    QTest::keyClick(area, Qt::Key_Return);
    QTest::keyClicks(area, "two <b>");
    combo->setCurrentIndex(1);   // as a pick from the list does
    QApplication::processEvents();
    EXPECT_EQ(memos[0]->Lines().Text(), "one\r\ntwo <b>\r\n");
    EXPECT_EQ(lists[0]->GetText(), "green");
    const std::string html = Save("HTML");
    EXPECT_NE(html.find("one\r\ntwo &lt;b&gt;\r\n</TEXTAREA>"), std::string::npos) << html;
    const std::string rtf = Save("RTF");
    for (const std::string* data : {&html, &rtf}) {
        Load(*data);
        Image();
        memos = All<TWPOMemo>();
        ASSERT_EQ(memos.size(), 1u) << *data;
        EXPECT_EQ(memos[0]->Lines().Text(), "one\r\ntwo <b>\r\n") << *data;
    }
    lists = All<TWPOComboBox>();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->GetText(), "green");
}

}  // namespace
