// The form fields: their HTML both ways, their data and object streams, their pictures,
// their controls and their registration.
#include <gtest/gtest.h>

#include "engine/WPMessages.h"
#include "formats/WPRegister.h"
#include "objects/WPEmForm.h"
#include "platform/core/Screen.h"
#include "ObjectTestSupport.h"

using namespace objtest;

namespace {

// Registration comes before each test because creating objects by name or extension relies on the
// registered classes; it is repeated for every test, so it has to stand being run again.
class FormFields : public testing::Test {
protected:
    void SetUp() override { WPRegisterAllClasses(); }
};

// The text of the recorded text runs, with the top-left corner each was written at (the
// recording device's ascent is 13).
struct Run {
    std::string Text;
    TPoint TopLeft;
    TRect Clip;
    bool Opaque;
};

std::vector<Run> runs(const TRecordingDevice& device) {
    std::vector<Run> out;
    for (const TDrawCall& c : device.CallsOf(TDrawKind::Text)) {
        out.push_back({c.Text, Point(c.Origin.X, c.Origin.Y - 13), c.ClipRect, c.Opaque});
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- HTML out

TEST_F(FormFields, WriteTheirHtmlForms) {
    TWPOCheckBox box;
    box.ObjName = "a";
    box.SetText("x");
    box.SetChecked(true);
    // The checked state has no place in this tag; it travels in the object stream instead.
    EXPECT_EQ(written(box), "<INPUT NAME=\"a\" TYPE=CHECKBOX TEXT=\"x\"></INPUT>");

    TWPOEdit edit;
    edit.ObjName = "a";
    edit.SetText("x");
    EXPECT_EQ(written(edit), "<INPUT NAME=\"a\" TYPE=text TEXT=\"x\"></INPUT>");

    TWPOComboBox combo;
    combo.ObjName = "n";
    combo.Items().Add("a");
    combo.Items().Add("b");
    EXPECT_EQ(written(combo), "<SELECT NAME=\"n\" TYPE=text><OPTION>a\r\n<OPTION>b\r\n</SELECT>");

    TWPOMemo memo;
    memo.ObjName = "m";
    memo.Font().SetSize(10);
    memo.HeightTW = 1400;
    memo.WidthTW = 1400;
    memo.Lines().Add("l1");
    memo.Lines().Add("l2");
    // A row counts as font size * 28 twips and a column as size * 7: 1400 / 280 = 5 rows and 1400
    // / 70 = 20 columns.
    EXPECT_EQ(written(memo), "<TEXTAREA NAME=\"m\" ROWS=5 COLS=20>l1\r\nl2\r\n</TEXTAREA>");
}

TEST_F(FormFields, EscapeMarkupInValuesAndContent) {
    TWPOEdit edit;
    edit.ObjName = "n\"x";
    edit.SetText("say \"<hi>\" & go");
    // A quote inside NAME or TEXT would end the value early, so it becomes an entity along with
    // angle brackets and ampersands.
    EXPECT_EQ(written(edit), "<INPUT NAME=\"n&quot;x\" TYPE=text TEXT=\"say &quot;&lt;hi&gt;&quot; &amp; go\"></INPUT>");

    TWPOComboBox combo;
    combo.Items().Add("a<b");
    combo.Items().Add("x&y");
    EXPECT_EQ(written(combo), "<SELECT NAME=\"\" TYPE=text><OPTION>a&lt;b\r\n<OPTION>x&amp;y\r\n</SELECT>");

    TWPOMemo memo;
    memo.Font().SetSize(10);
    memo.Lines().Add("if a<b &\tc>d");
    memo.Lines().Add("\xE1");   // a code-page letter goes out as its Unicode reference
    const std::string html = written(memo);
    // The memo's size was not set, so the row and column counts are left out of the check, which
    // starts at the bracket closing the start tag. The reference 3649 is 0x0E41, what byte 0xE1
    // stands for in the Thai code page.
    EXPECT_NE(html.find(">if a&lt;b &amp;\tc&gt;d\r\n&#3649;\r\n</TEXTAREA>"), std::string::npos) << html;
}

TEST_F(FormFields, MemoAtFontSizeZeroCountsRowsAndColumnsAtTenPoints) {
    TWPOMemo memo;
    memo.Font().SetHeight(0);
    ASSERT_EQ(memo.Font().Size(), 0);
    memo.HeightTW = 1400;
    memo.WidthTW = 1400;
    // A font size of zero would make the row and column units zero too, and the division by them
    // fail; ten points stand in, so 1400 gives the same 5 and 20.
    EXPECT_EQ(written(memo), "<TEXTAREA NAME=\"\" ROWS=5 COLS=20></TEXTAREA>");
    AttributeReader reader;
    reader.Attributes = {{"ROWS", "3"}, {"COLS", "4"}};
    EXPECT_TRUE(memo.ReadHTMLTag("textarea", &reader));
    // Reading uses the same ten points: 3 rows are 840 twips and 4 columns 280.
    EXPECT_EQ(memo.HeightTW, 3 * 10 * 28);
    EXPECT_EQ(memo.WidthTW, 4 * 10 * 7);
}

// ---------------------------------------------------------------- HTML in

TEST_F(FormFields, InputsReadTheirAttributesAndTakeNoContent) {
    AttributeReader reader;
    reader.Attributes = {{"NAME", "a"}, {"TEXT", "x"}};
    TWPOEdit edit;
    edit.SetText("old");
    // False tells the caller that no content belongs to the element, so an input gets neither
    // characters nor inner tags; select and textarea answer true.
    EXPECT_FALSE(edit.ReadHTMLTag("input", &reader));
    EXPECT_EQ(edit.ObjName, "a");
    EXPECT_EQ(edit.GetText(), "x");
    EXPECT_EQ(edit.HeightTW, 300);
    EXPECT_EQ(edit.WidthTW, 1440);

    TWPOCheckBox box;
    EXPECT_FALSE(box.ReadHTMLTag("INPUT", &reader));
    EXPECT_EQ(box.ObjName, "a");
    EXPECT_EQ(box.GetText(), "x");
    EXPECT_EQ(box.HeightTW, 300);

    // NAME alone empties the text; another tag is not theirs.
    reader.Attributes = {{"name", "b"}};
    edit.SetText("old");
    EXPECT_FALSE(edit.ReadHTMLTag("input", &reader));
    EXPECT_EQ(edit.GetText(), "");
    TWPOEdit other;
    EXPECT_FALSE(other.ReadHTMLTag("select", &reader));
    EXPECT_EQ(other.ObjName, "");
    // 720 is the height the object started with, so the foreign tag left the size alone as well as
    // the name.
    EXPECT_EQ(other.HeightTW, 720);
    // Without a reader nothing is read, and nothing breaks.
    EXPECT_FALSE(other.ReadHTMLTag("input", nullptr));
    // The size is set by the tag's name alone, so it becomes 300 even though no attributes can be
    // read.
    EXPECT_EQ(other.HeightTW, 300);
}

TEST_F(FormFields, ValuesComeBackAsTheyWereWritten) {
    // The reader hands over attribute values without their quotes and with entities decoded.
    for (const std::string& text : {std::string("say \"hi\""), std::string("  lead and trail  "), std::string("a<b&c>d"),
                                    std::string("..\\dir/name:x")}) {
        AttributeReader reader;
        reader.Attributes = {{"NAME", text}, {"TEXT", text}};
        TWPOEdit edit;
        edit.ReadHTMLTag("input", &reader);
        // The blanks at both ends and the path characters must come through untouched, so neither
        // trimming nor file name handling may creep into the read.
        EXPECT_EQ(edit.ObjName, text);
        EXPECT_EQ(edit.GetText(), text);
    }
}

TEST_F(FormFields, SelectCollectsOptionsUntilItsEndTag) {
    AttributeReader reader;
    reader.Attributes = {{"NAME", "n"}};
    TWPOComboBox combo;
    combo.Items().Add("stale");
    ASSERT_TRUE(combo.ReadHTMLTag("select", &reader));
    // A new select replaces the old list: the stale item goes when the tag is read, before an
    // option has arrived.
    EXPECT_EQ(combo.Items().Count(), 0);
    EXPECT_EQ(combo.OptionIndex(), -1);
    EXPECT_EQ(combo.HeightTW, 300);
    combo.ReadHTMLChar('z');   // before the first option: nowhere to go
    EXPECT_TRUE(combo.ReadHTMLInnerTag("option", &reader));
    for (const char c : std::string("a<b")) combo.ReadHTMLChar(static_cast<unsigned char>(c));
    EXPECT_TRUE(combo.ReadHTMLInnerTag("/option", &reader));
    EXPECT_TRUE(combo.ReadHTMLInnerTag("OPTION", &reader));
    combo.ReadHTMLChar('b');
    // A tag the select does not know is passed over and the answer stays true; the collecting ends
    // with the false for its own end tag.
    EXPECT_TRUE(combo.ReadHTMLInnerTag("b", &reader));
    EXPECT_FALSE(combo.ReadHTMLInnerTag("/select", &reader));
    ASSERT_EQ(combo.Items().Count(), 2);
    EXPECT_EQ(combo.Items().Strings(0), "a<b");
    EXPECT_EQ(combo.Items().Strings(1), "b");
}

TEST_F(FormFields, TextAreaKeepsBlanksWhileItReadsAndBreaksLinesAtCR) {
    AttributeReader reader;
    reader.Attributes = {{"NAME", "m"}, {"ROWS", "5"}, {"COLS", "20"}};
    TWPOMemo memo;
    memo.Font().SetSize(10);
    memo.Lines().Add("stale");
    ASSERT_TRUE(memo.ReadHTMLTag("textarea", &reader));
    EXPECT_EQ(memo.ObjName, "m");
    EXPECT_EQ(memo.HeightTW, 1400);
    EXPECT_EQ(memo.WidthTW, 1400);
    // The flag lives in the reader and outlasts the element, so the memo has to clear it at its
    // end tag or the text after it would be read with blanks kept.
    EXPECT_TRUE(reader.PreserveBlanks);
    for (const char c : std::string(" l1 \r\r\tl2")) memo.ReadHTMLChar(static_cast<unsigned char>(c));
    EXPECT_TRUE(memo.ReadHTMLInnerTag("b", &reader));
    EXPECT_FALSE(memo.ReadHTMLInnerTag("/TEXTAREA", &reader));
    EXPECT_FALSE(reader.PreserveBlanks);
    ASSERT_EQ(memo.Lines().Count(), 3);
    // The first CR ends " l1 ", the second makes an empty line, and the tab opens the third; the b
    // tag afterwards adds nothing.
    EXPECT_EQ(memo.Lines().Strings(0), " l1 ");
    EXPECT_EQ(memo.Lines().Strings(1), "");
    EXPECT_EQ(memo.Lines().Strings(2), "\tl2");
}

TEST_F(FormFields, AnUnclosedTextAreaStillGivesItsText) {
    AttributeReader reader;
    TWPOMemo memo;
    ASSERT_TRUE(memo.ReadHTMLTag("textarea", &reader));
    for (const char c : std::string("one\rtwo")) memo.ReadHTMLChar(static_cast<unsigned char>(c));
    // No end tag has arrived, so the lines must be current after each character rather than stored
    // at the close.
    ASSERT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Lines().Strings(1), "two");
    memo.ReadHTMLChar('!');
    EXPECT_EQ(memo.Lines().Strings(1), "two!");
}

TEST_F(FormFields, BadSizesGiveSoundObjects) {
    // Each case starts with size 10, so a row is 280 twips and a column 70. Text without digits
    // counts as 0, and a product too large for 32 bits stops at INT32_MAX instead of wrapping.
    const struct {
        const char* Rows;
        const char* Cols;
        std::int32_t Height;
        std::int32_t Width;
    } cases[] = {
        {"0", "0", 0, 0},
        {"", "x", 0, 0},
        {"99999999999", "99999999999", INT32_MAX, INT32_MAX},
        {"-5", "7", 0, 7 * 10 * 7},   // no sign: digits only
    };
    for (const auto& c : cases) {
        AttributeReader reader;
        reader.Attributes = {{"ROWS", c.Rows}, {"COLS", c.Cols}};
        TWPOMemo memo;
        memo.Font().SetSize(10);
        memo.ReadHTMLTag("textarea", &reader);
        EXPECT_EQ(memo.HeightTW, c.Height) << c.Rows;
        EXPECT_EQ(memo.WidthTW, c.Width) << c.Cols;
        // Writing back divides by the size, never by zero.
        EXPECT_NE(written(memo).find("<TEXTAREA"), std::string::npos);
    }
}

// ---------------------------------------------------------------- data and streams

TEST_F(FormFields, DataTypesFiltersAndTextLines) {
    TWPOEdit edit;
    TWPOCheckBox box;
    TWPOComboBox combo;
    TWPOMemo memo;
    EXPECT_EQ(edit.GetDataType(), "");
    EXPECT_EQ(box.GetDataType(), "???");
    EXPECT_EQ(combo.GetDataType(), "TXT");
    EXPECT_EQ(memo.GetDataType(), "TXT");
    EXPECT_EQ(edit.GetFileFilter(), "Textfiles (*.TXT)|*.TXT");
    // The expected text is loaded by its number from the same string table, so the test holds
    // whatever its wording.
    EXPECT_EQ(combo.GetFileFilter(), WPLoadStr(56020));
    EXPECT_EQ(memo.GetFileFilter(), WPLoadStr(56020));
    EXPECT_EQ(box.GetFileFilter(), "");

    combo.Items().Add("a");
    combo.Items().Add("b");
    EXPECT_EQ(data(combo), "a\r\nb\r\n");
    TWPOComboBox back;
    TMemoryStream s(std::string("a\r\nb\r\n"));
    back.ReadData(s);
    ASSERT_EQ(back.Items().Count(), 2);
    EXPECT_EQ(back.Items().Strings(1), "b");

    TMemoryStream lines(std::string("x\ry\nz"));
    memo.ReadData(lines);
    EXPECT_EQ(memo.Lines().Count(), 3);
    // A lone CR and a lone LF each break a line on the way in; on the way out every line ends in
    // CR LF, the last included.
    EXPECT_EQ(data(memo), "x\r\ny\r\nz\r\n");

    TMemoryStream bytes(std::string("abc\0def", 7));
    edit.ReadData(bytes);
    EXPECT_EQ(edit.GetText(), "abc");
    // An edit gives no data of its own although it has text; its text goes through the object
    // stream, as the next test shows.
    EXPECT_EQ(data(edit), "");
}

TEST_F(FormFields, TravelThroughTheObjectStream) {
    TWPOEdit edit;
    edit.SetText("typed");
    edit.ObjName = "e";
    edit.Font().SetName("Arial");
    edit.Font().SetSize(12);
    edit.Font().SetStyle(fsBold);
    edit.SetColor(clYellow);
    auto e = cloned(edit);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetText(), "typed");
    EXPECT_EQ(e->ObjName, "e");
    EXPECT_EQ(e->Font().Name(), "Arial");
    EXPECT_EQ(e->Font().Size(), 12);
    EXPECT_EQ(e->Font().Style(), fsBold);
    EXPECT_EQ(e->Color(), clYellow);

    TWPOCheckBox box;
    box.SetText("cap");
    box.SetChecked(true);
    auto b = cloned(box);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetText(), "cap");
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(b->Alignment(), taLeftJustify);
    box.SetAlignment(taRightJustify);
    EXPECT_EQ(cloned(box)->Alignment(), taRightJustify);

    TWPOComboBox combo;
    combo.SetText("two");
    combo.Items().Add("one");
    combo.Items().Add("two");
    auto c = cloned(combo);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetText(), "two");
    ASSERT_EQ(c->Items().Count(), 2);
    EXPECT_EQ(c->Items().Strings(0), "one");
    // The length is given because of the NUL: 4 bytes for the type name and its end, 5 for each of
    // the two items with CR LF, 14 together.
    EXPECT_NE(saved(combo).find(std::string("TXT\0one\r\ntwo\r\n", 14)), std::string::npos);

    TWPOMemo memo;
    memo.Lines().SetText("l1\r\nl2");
    auto m = cloned(memo);
    ASSERT_TRUE(m);
    // The text was set without a closing line break and comes back with one, since Text ends each
    // line, the last too, with CR LF.
    EXPECT_EQ(m->Lines().Text(), "l1\r\nl2\r\n");
}

TEST_F(FormFields, RegisteredByNameAndTheMemoForTextFiles) {
    for (const char* name : {"TWPOCombobox", "twpocombobox", "TWPOComboBox"}) {
        TWPObject* obj = CreateObjectByClassName(nullptr, name);
        EXPECT_NE(dynamic_cast<TWPOComboBox*>(obj), nullptr) << name;
        FreeObject(obj);
    }
    for (const char* name : {"TWPOShape", "TWPOEdit", "TWPOCheckBox", "TWPOMemo"}) {
        TWPObject* obj = CreateObjectByClassName(nullptr, name);
        EXPECT_EQ(obj->ClassName(), name);
        FreeObject(obj);
    }
    EXPECT_EQ(FindObjectClassByExt(".TXT"), "TWPOMemo");
    EXPECT_EQ(FindObjectClassByExt("txt"), "TWPOMemo");
    TWPObject* memo = CreateObjectForExt(nullptr, ".txt");
    ASSERT_NE(dynamic_cast<TWPOMemo*>(memo), nullptr);
    // An object made for a file starts at its natural size rather than at a fixed default.
    EXPECT_EQ(memo->WidthTW, memo->GetNaturalWidthTW());
    EXPECT_EQ(memo->HeightTW, memo->GetNaturalHeightTW());
    FreeObject(memo);
}

TEST_F(FormFields, CheckBoxAndListAreAsHighAsTheirControls) {
    TWPOCheckBox box;
    TWPOComboBox combo;
    box.Control()->SetBounds(0, 0, 80, 24);
    combo.Control()->SetBounds(0, 0, 80, 24);
    // 24 pixels at 96 per inch are 24 * 1440 / 96 = 360 twips; at 120 per inch the same control is
    // 288.
    EXPECT_EQ(box.GetNaturalHeightTW(), 360);
    EXPECT_EQ(combo.GetNaturalHeightTW(), 360);
    Screen().PixelsPerInch = 120;
    EXPECT_EQ(box.GetNaturalHeightTW(), 288);
    Screen().PixelsPerInch = 0;   // a broken screen record still gives a number
    EXPECT_EQ(box.GetNaturalHeightTW(), 360);
    // The screen record is shared by the whole program, so 96 is put back for the tests that
    // follow.
    Screen().PixelsPerInch = 96;
    TWPOEdit edit;
    EXPECT_EQ(edit.GetNaturalHeightTW(), 721);
}

// ---------------------------------------------------------------- pictures

TEST_F(FormFields, CheckBoxPicturePutsTheBoxByItsAlignment) {
    // The alignment names the caption's side. Left puts the box at the right edge, from 100 - 18 =
    // 82 to 100 - 4 = 96; right puts it at 1 to 15 with the caption behind it at 16.
    const struct {
        TLeftRight Alignment;
        bool Checked;
        std::int32_t CaptionX;
        TRect Box;
    } cases[] = {
        {taLeftJustify, true, 1, Rect(82, 1, 96, 15)},
        {taLeftJustify, false, 1, Rect(82, 1, 96, 15)},
        {taRightJustify, true, 16, Rect(1, 1, 15, 15)},
    };
    for (const auto& c : cases) {
        PaintBench bench;
        TWPOCheckBox box;
        box.SetText("cap");
        box.SetAlignment(c.Alignment);
        box.SetChecked(c.Checked);
        box.SetColor(clAqua);
        // Shown on purpose, so that the check after painting proves that Paint hides the control.
        box.Control()->Show();
        bench.Attach(box, Rect(0, 0, 100, 20));
        box.Paint();
        EXPECT_FALSE(box.Control()->Visible());
        const auto text = runs(bench.Device);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].Text, "cap");
        EXPECT_EQ(text[0].TopLeft, Point(c.CaptionX, 1));
        EXPECT_EQ(text[0].Clip, Rect(0, 0, 100, 20));
        const auto boxes = bench.Device.CallsOf(TDrawKind::Rectangle);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Rect, c.Box);
        EXPECT_EQ(boxes[0].State.Pen.Color, clBlack);
        EXPECT_EQ(boxes[0].State.Pen.Width, 1);
        // The mark is the fill itself: a checked box is solid black, an unchecked one leaves the
        // background.
        EXPECT_EQ(boxes[0].State.Brush.Style, c.Checked ? bsSolid : bsClear);
        EXPECT_EQ(boxes[0].State.Brush.Color, clBlack);
    }
}

// Offsets are screen pixels: in a layout in twips they are scaled, so the picture looks
// the same in both resolution modes.
TEST_F(FormFields, PictureOffsetsScaleWithATwipsLayout) {
    PlacingText text;
    text.LayoutInTwips = true;
    PaintBench bench;
    TWPOCheckBox box;
    box.Text = &text;
    box.SetText("cap");
    bench.Attach(box, Rect(0, 0, 1500, 300));
    box.Paint();
    const auto boxes = bench.Device.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    // A pixel is 15 twips here, so this is the left-aligned box of a 100 by 20 pixel area: 1500 -
    // 270 = 1230 to 1500 - 60 = 1440 across, and 15 to 225 down.
    EXPECT_EQ(boxes[0].Rect, Rect(1500 - 18 * 15, 15, 1500 - 4 * 15, 15 * 15));
    EXPECT_EQ(boxes[0].State.Pen.Width, 15);
    EXPECT_EQ(runs(bench.Device).at(0).TopLeft, Point(15, 15));
}

TEST_F(FormFields, EditAndListPictureTheirTextOnTheirColour) {
    PaintBench bench;
    TWPOEdit edit;
    edit.SetText("hello");
    edit.SetColor(clAqua);
    bench.Attach(edit, Rect(10, 20, 110, 40));
    edit.Paint();
    auto text = runs(bench.Device);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].TopLeft, Point(11, 21));
    EXPECT_EQ(text[0].Clip, Rect(10, 20, 110, 40));
    EXPECT_TRUE(text[0].Opaque);
    // The text painter's alignment is given back.
    EXPECT_EQ(bench.Canvas.GetTextAlign(), static_cast<std::uint32_t>(TA_LEFT | TA_TOP | TA_NOUPDATECP));
    // An alignment unlike the default tells giving back the caller's setting from simply resetting
    // it.
    bench.Canvas.SetTextAlign(TA_BASELINE | TA_UPDATECP);
    TWPOComboBox combo;
    combo.SetText("pick");
    bench.Attach(combo, Rect(0, 0, 50, 20));
    combo.Paint();
    EXPECT_EQ(bench.Canvas.GetTextAlign(), static_cast<std::uint32_t>(TA_BASELINE | TA_UPDATECP));
    text = runs(bench.Device);
    // The device was not cleared, so the edit's run is still the first and the list's the second.
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[1].Text, "pick");
    EXPECT_EQ(text[1].TopLeft, Point(1, 1));
}

TEST_F(FormFields, MemoPictureWritesOnlyWholeLines) {
    PaintBench bench;
    TWPOMemo memo;
    memo.Lines().SetText("one\rtwo\rthree\rfour");
    bench.Attach(memo, Rect(0, 0, 100, 50));
    memo.Paint();
    const auto frames = bench.Device.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Rect, Rect(0, 0, 100, 50));
    const auto text = runs(bench.Device);
    // Lines are 16 high: three take 48 of the 50, and the fourth would end at 64, so it is left
    // out rather than cut.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0].TopLeft, Point(0, 0));
    EXPECT_EQ(text[1].TopLeft, Point(0, 16));
    EXPECT_EQ(text[2].Text, "three");
    EXPECT_EQ(text[2].TopLeft, Point(0, 32));
    EXPECT_FALSE(text[2].Opaque);
    // A rectangle lower than a line writes none.
    bench.Device.Clear();
    bench.Attach(memo, Rect(0, 0, 100, 15));
    memo.Paint();
    EXPECT_TRUE(runs(bench.Device).empty());
}

// ---------------------------------------------------------------- controls

TEST_F(FormFields, ShowControlPlacesTheControlInTheEditor) {
    EditorWindow editor;
    PlacingText text(&editor);
    TWPOEdit edit;
    edit.Text = &text;
    edit.SetColor(clAqua);
    edit.Font().SetName("Arial");
    int clicks = 0;
    edit.OnClick = [&](TObject*) { ++clicks; };
    TStdControl* control = edit.Control();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->Visible());
    // The object owns its control from the start, but the control has no place in a window until
    // ShowControl gives it a parent.
    EXPECT_EQ(control->Owner(), &edit);

    edit.ShowControl();
    EXPECT_EQ(control->Parent(), &editor);
    EXPECT_TRUE(control->Visible());
    EXPECT_EQ(control->BoundsRect(), text.Screen);
    EXPECT_EQ(control->Color(), clAqua);
    EXPECT_EQ(control->Font().Name(), "Arial");
    control->DoClick();
    control->DoDblClick();
    EXPECT_EQ(clicks, 2);

    // Already in place: only repainted.
    const int repaints = control->RepaintRequests();
    edit.ShowControl();
    EXPECT_GT(control->RepaintRequests(), repaints);
    EXPECT_EQ(control->BoundsRect(), text.Screen);

    edit.HideControl();
    EXPECT_FALSE(control->Visible());
    // Shown again first, so that hiding it afterwards is the work of ShowControl finding no place
    // and not left over from HideControl.
    edit.ShowControl();
    text.Placed = false;
    edit.ShowControl();
    EXPECT_FALSE(control->Visible());
}

TEST_F(FormFields, ControlEventsReachTheObject) {
    EditorWindow editor;
    PlacingText text(&editor);
    TWPOMemo memo;
    memo.Text = &text;
    memo.Lines().Add("x");
    EXPECT_EQ(text.Repaints.size(), 1u);   // a change while inactive repaints
    // The flag is set by hand, as no focus change takes place here; DoExit clears it further down.
    memo.Active = true;
    int changes = 0;
    memo.OnChange = [&](TObject*) { ++changes; };
    memo.Memo()->UserSetText("typed\nmore");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(memo.Lines().Count(), 2);
    memo.Control()->DoExit();
    EXPECT_FALSE(memo.Active);

    TWPOCheckBox box;
    box.Active = true;
    box.OnChange = [&](TObject*) { ++changes; };
    box.CheckBox()->UserSetChecked(true);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(changes, 2);
}

TEST_F(FormFields, ListAndCheckBoxLieInAWindowOwner) {
    EditorWindow window;
    auto* combo = TComponent::Create<TWPOComboBox>(&window);
    auto* box = TComponent::Create<TWPOCheckBox>(&window);
    auto* edit = TComponent::Create<TWPOEdit>(&window);
    // A window as owner becomes the parent of the list and the check box at once, while an edit
    // waits for ShowControl.
    EXPECT_EQ(combo->Control()->Parent(), &window);
    EXPECT_EQ(box->Control()->Parent(), &window);
    EXPECT_EQ(edit->Control()->Parent(), nullptr);
    TComponent::Free(combo);
    TComponent::Free(box);
    TComponent::Free(edit);
}
