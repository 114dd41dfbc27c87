// The object base: defaults, the class and extension registries, attribute values, text
// fields, natural sizes, drawing with the selection frame, and window controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Picture.h"
#include "platform/testing/RecordingDevice.h"

namespace {

// A text that places every object at a fixed canvas rectangle and records what objects ask.
class PlacingText : public TWPRTFText {
public:
    // Draw asks this first. A false answer leaves CanvasRect untouched and makes Draw return
    // before Paint, which the last part of NoFrameWhenHiddenOrNotSelected relies on.
    bool ObjectRect(TWPObject* obj) override {
        if (!Placed) return false;
        obj->CanvasRect = Place;
        return true;
    }
    bool ObjectScreenRect(TWPObject*) override { return Placed; }
    // Only records the request and leaves rec->Selected alone, so a test that wants a second click
    // to see a selected record must set the flag itself.
    void SelectTextObject(PTTextObj rec) override { Selections.push_back(rec); }
    void PaintObjectControls(TWPObject* obj) override { Repaints.push_back(obj); }
    bool Placed = true;
    TRect Place = Rect(10, 10, 110, 60);
    std::vector<PTTextObj> Selections;
    std::vector<TWPObject*> Repaints;
};

// Records the canvas font it was painted with.
class PaintingObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    // Reads the font at the moment of painting, so PaintFontHeight shows what Draw had set up on
    // the canvas before it called Paint. Without a canvas it stays 0.
    void Paint() override {
        ++Paints;
        PaintFontHeight = Canvas ? Canvas->Font().Height() : 0;
    }
    void Activate() override { ++Activations; }
    // The pointer is kept without ownership, so a test that passes a local control has to clear it
    // before that control goes away.
    void SetControl(TControl* c) override { FControl = c; }
    TControl* GetControl() override { return FControl; }
    int Paints = 0;
    int Activations = 0;
    std::int32_t PaintFontHeight = 0;

private:
    TControl* FControl = nullptr;
};

// An image object that owns its picture by value, so GetPicture is never null. The picture is
// empty until a test gives it a graphic, and that empty state is itself a tested case in
// NaturalSizes.
class ImageObject : public TWPOImageObject {
public:
    using TWPOImageObject::TWPOImageObject;
    TPicture* GetPicture() override { return &Picture; }
    TPicture Picture;
};

}  // namespace

TEST(ObjectBase, CreatedObjectsStartWithTheirDefaults) {
    TWPObject obj;
    TWPObjectField field;
    // 1440 by 720 twips is 1 by 0.5 inch. The natural size checked below, 1001 by 721, is a
    // different pair, so other tests can tell from the numbers whether an object kept its default
    // or took its natural size.
    EXPECT_EQ(obj.WidthTW, 1440);
    EXPECT_EQ(obj.HeightTW, 720);
    EXPECT_TRUE(obj.Selectable);
    // A field differs from the base object in this default: it starts out not selectable.
    EXPECT_FALSE(field.Selectable);
    EXPECT_FALSE(obj.ParentFont());
    EXPECT_FALSE(obj.ParentColor());
    EXPECT_EQ(obj.Cursor(), 0);
    EXPECT_EQ(ColorToRGB(obj.Color()), 0xFFFFFF);
    EXPECT_EQ(obj.GetNaturalWidthTW(), 1001);
    EXPECT_EQ(obj.GetNaturalHeightTW(), 721);
    EXPECT_EQ(obj.GetDataType(), "???");
    EXPECT_EQ(obj.WriteRTFMode, wobOnlyStandard);
    EXPECT_FALSE(obj.DataLoaded);
}

TEST(ObjectBase, ClassesAreFoundByNameIgnoringCase) {
    WPRegisterObjectClasses();
    TComponent owner;
    struct Case {
        const char* name;
        bool field;
    };
    // The mixed spellings show that case is ignored, and the flag tells which class must come out,
    // so a lookup that fell back to the base class would fail for the two field rows.
    for (const Case& c : {Case{"TWPObject", false}, Case{"twpobjectfield", true}, Case{"TWPOBJECTFIELD", true}}) {
        SCOPED_TRACE(c.name);
        TWPObject* obj = CreateObjectByClassName(&owner, c.name);
        ASSERT_NE(obj, nullptr);
        // The created object belongs to the component passed in; nothing in the loop deletes it.
        EXPECT_EQ(obj->Owner(), &owner);
        EXPECT_EQ(dynamic_cast<TWPObjectField*>(obj) != nullptr, c.field);
    }
    // A registered name with one letter more, the empty name, and names of classes that are not in
    // the object registry must throw rather than return null or the nearest match.
    for (const char* unknown : {"TWPObjectFieldX", "", "TComponent", "TWPTextReader"}) {
        SCOPED_TRACE(unknown);
        EXPECT_THROW(CreateObjectByClassName(&owner, unknown), EClassNotFound);
    }
}

TEST(ObjectBase, ExtensionsMatchExactlyAndTheLatestRegistrationWins) {
    WPRegisterObjectClasses();
    RegisterObjectExt(".QQA", "TWPObject");
    // ".QQAB" begins with ".QQA", so a lookup that compared only the beginning could return the
    // wrong class for one of them.
    RegisterObjectExt(".QQAB", "TWPObjectField");
    RegisterObjectExt("QQT", "TWPObjectField");    // the dot is added
    // Registration does not check that the class exists. The name is handed back by
    // FindObjectClassByExt, and the failure appears only when an object is to be created.
    RegisterObjectExt(".QQN", "TWPNoSuchClass");
    struct Case {
        const char* ext;
        const char* className;
    };
    // Case and a missing leading dot do not matter, but the length does: "Q" and ".QQ" are too
    // short and ".QQAX" is too long, so they find nothing. An extension without an entry gives an
    // empty name, not an exception.
    const Case cases[] = {
        {"qqa", "TWPObject"},        {".QQA", "TWPObject"},       {".qqab", "TWPObjectField"},
        {"QQT", "TWPObjectField"},   {"Q", ""},                   {".QQ", ""},
        {"", ""},                    {".", ""},                   {".QQAX", ""},
        {".XYZ", ""},                {"QQN", "TWPNoSuchClass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(FindObjectClassByExt(c.ext), c.className);
    }
    // The lower case spelling addresses the same entry as ".QQA", so this replaces TWPObject
    // instead of adding a second extension.
    RegisterObjectExt(".qqa", "TWPObjectField");
    EXPECT_EQ(FindObjectClassByExt(".QQA"), "TWPObjectField");

    // An object for an extension comes at its natural size; none without a usable class.
    RegisterObjectExt(".QQA", "TWPObject");
    TComponentPtr<TWPObject> obj(CreateObjectForExt(nullptr, "qqa"));
    ASSERT_NE(obj, nullptr);
    // 1001 by 721 is the natural size; a freshly constructed object would still have 1440 by 720.
    EXPECT_EQ(obj->WidthTW, 1001);
    EXPECT_EQ(obj->HeightTW, 721);
    // Both failures give null, though for different reasons: ".XYZ" has no entry, while ".QQN" has
    // one whose class cannot be created. CreateObjectByClassName would throw for that second name.
    EXPECT_EQ(CreateObjectForExt(nullptr, ".XYZ"), nullptr);
    EXPECT_EQ(CreateObjectForExt(nullptr, ".QQN"), nullptr);
}

TEST(ObjectBase, AttributeValues) {
    struct Case {
        std::string in;
        std::int32_t number;
        std::string text;
    };
    // An opening quote is skipped and the text runs to the next quote or the end, trimmed of
    // blanks, so "x" after the closing quote is dropped. The number takes the leading digits:
    // "12px" gives 12, while "-5" gives 0 because the sign is no digit. Too many digits stop at
    // 2147483647 instead of wrapping. The explicit length 3 keeps a zero byte and the 8 in the
    // last string, and both functions end at that zero.
    const Case cases[] = {
        {"\"12px", 12, "12px"},
        {"12", 12, "12"},
        {"abc", 0, "abc"},
        {"\" abc\"x", 0, "abc"},
        {"\"\"12", 0, ""},
        {"", 0, ""},
        {"\"  \"", 0, ""},
        {"-5", 0, "-5"},
        {"99999999999999999999", 2147483647, "99999999999999999999"},
        {std::string("7\0" "8", 3), 7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(AttrValueInt(c.in), c.number);
        EXPECT_EQ(AttrValueString(c.in), c.text);
    }
}

TEST(ObjectBase, FieldTexts) {
    auto text = TWPRTFText::Create();
    text->FieldPageNumber = 3;
    text->FieldPageCount = 5;
    // The clock is set for the whole program and not for one text, so it is reset after the loop;
    // otherwise later tests would see these fixed strings. DATE calls it with true, TIME with
    // false.
    SetFieldClock([](bool date) { return std::string(date ? "19/12/26" : "04:30"); });
    struct Case {
        const char* name;
        std::int32_t page;
        const char* shown;
    };
    // The neighbours are computed from the current page, so page 3 gives 4 and 2. On page 1
    // PRIORPAGE shows a single space instead of 0. A name that is not known comes back in angle
    // brackets, the empty name as "<>".
    const Case cases[] = {
        {"PAGE", 3, "3"},        {"NEXTPAGE", 3, "4"}, {"PRIORPAGE", 3, "2"}, {"priorpage", 1, " "},
        {"NUMPAGES", 3, "5"},    {"PARNUM", 3, "1"},   {"TIME", 3, "04:30"},  {"date", 3, "19/12/26"},
        {"FOO", 3, "<FOO>"},     {"", 3, "<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPObjectField f;
        f.Text = text.get();
        f.FieldName = c.name;
        text->FieldPageNumber = c.page;
        std::string s;
        f.GetText(s);
        EXPECT_EQ(s, c.shown);
    }
    SetFieldClock(nullptr);

    // The text's handler comes first; unless it says done the field computes its own.
    TWPObjectField f;
    f.Text = text.get();
    f.FieldName = "PAGE";
    text->FieldPageNumber = 3;
    TObject owner;
    text->Owner = &owner;
    // The handler captures this by reference, so changing it later changes the handler's answer
    // without installing a new one.
    bool done = true;
    text->OnTextFieldGetText = [&](TObject* sender, TWPObject* field, std::string& s, bool& d) {
        // The sender is the text's Owner, not the text itself.
        EXPECT_EQ(sender, &owner);
        EXPECT_EQ(field, &f);
        s = "page three";
        d = done;
    };
    std::string s;
    f.GetText(s);
    EXPECT_EQ(s, "page three");
    done = false;
    // The handler still writes "page three" here, but because it reports not done the field
    // replaces that with its own page number.
    f.GetText(s);
    EXPECT_EQ(s, "3");
}

TEST(ObjectBase, NaturalSizes) {
    auto text = TWPRTFText::Create();
    TWPObjectField f;
    f.Text = text.get();
    // Without a handler the size of a field is unknown, reported as -1 rather than as the 1001 by
    // 721 of the base object.
    EXPECT_EQ(f.GetNaturalWidthTW(), -1);
    EXPECT_EQ(f.GetNaturalHeightTW(), -1);
    text->OnTextFieldGetBounds = [&](TObject*, TWPObject* field, int& w, int& h, int& base) {
        EXPECT_EQ(field, &f);
        // The handler starts from the same -1 that stands for an unknown size.
        EXPECT_EQ(w, -1);
        w = 300;
        h = 200;
        base = 150;
    };
    EXPECT_EQ(f.GetNaturalWidthTW(), 300);
    EXPECT_EQ(f.GetNaturalHeightTW(), 200);
    // The third value has no getter here; asking for the natural size stores it in FieldBase as a
    // side effect.
    EXPECT_EQ(f.FieldBase, 150);

    ImageObject img;
    // An empty picture has no size to convert, so the base object's natural size is used.
    EXPECT_EQ(img.GetNaturalWidthTW(), 1001);
    EXPECT_EQ(img.GetNaturalHeightTW(), 721);
    TBitmap bmp;
    bmp.SetSize(96, 48);
    img.Picture.SetGraphic(&bmp);
    // At 96 pixels per inch one pixel is 15 twips: 96 * 15 = 1440 and 48 * 15 = 720.
    EXPECT_EQ(img.GetNaturalWidthTW(), 1440);
    EXPECT_EQ(img.GetNaturalHeightTW(), 720);
}

TEST(ObjectBase, DrawSetsTheFontAtTheLayoutResolution) {
    struct Case {
        const char* what;
        std::int32_t size;
        bool twips;
        std::int32_t height;
    };
    // The height is minus the point size times the resolution divided by 72. 12 pt gives 12 * 96 /
    // 72 = 16 in pixels and 12 * 1440 / 72 = 240 in twips, and size 0 is taken as 10, so 10 * 96 /
    // 72 = 13.3 becomes 13.
    const Case cases[] = {
        {"12 pt at 96", 12, false, -16},
        {"12 pt in twips", 12, true, -240},
        {"0 pt counts as 10", 0, false, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = TWPRTFText::Create<PlacingText>();
        // Counts for the pixel cases; with LayoutInTwips the expected height follows from 1440
        // units per inch although YRes is still 96.
        text->Header.YRes = 96;
        text->LayoutInTwips = c.twips;
        text->OptionFlags = 0x02;   // rendering a page
        TRecordingDevice device;
        TCanvas canvas(device);
        PaintingObject obj;
        obj.Text = text.get();
        obj.Canvas = &canvas;
        obj.Font().SetSize(c.size);
        obj.Draw();
        EXPECT_EQ(obj.Paints, 1);
        EXPECT_EQ(obj.PaintFontHeight, c.height);
        EXPECT_TRUE(obj.PaintedOnce());
    }
}

TEST(ObjectBase, TheSelectionFrameShowsTheHandlesOfTheResizingOptions) {
    struct Case {
        const char* what;
        TWPEditOptions options;
        bool twips;
        std::size_t handles;
    };
    // Each option brings its own handles and they add up: four corners, two at top and bottom, two
    // at left and right, together eight. With no option the frame is still drawn, but without
    // handles.
    const Case cases[] = {
        {"none", 0, false, 0},
        {"keep ratio: corners", wpObjectResizingKeepRatio, false, 4},
        {"height: top and bottom", wpObjectResizingHeight, false, 2},
        {"width: left and right", wpObjectResizingWidth, false, 2},
        {"all", wpObjectResizingKeepRatio | wpObjectResizingHeight | wpObjectResizingWidth, false, 8},
        {"all in twips", wpObjectResizingKeepRatio | wpObjectResizingHeight | wpObjectResizingWidth, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = TWPRTFText::Create<PlacingText>();
        text->EditOptions = c.options;
        text->LayoutInTwips = c.twips;
        text->Place = c.twips ? Rect(1500, 1500, 3000, 2400) : Rect(10, 10, 110, 60);
        // Handles are 5 pixels wide and the frame line is 1. In twips both grow by 15, to 75 and
        // 15, so that the frame has the same size on screen in either layout.
        const std::int32_t s = c.twips ? 75 : 5, lw = c.twips ? 15 : 1;
        TRecordingDevice device;
        TCanvas canvas(device);
        PaintingObject obj;
        obj.Text = text.get();
        obj.Canvas = &canvas;
        TTextObj rec;
        rec.Selected = true;
        // The selected state is kept in the record and not in the object, so Draw finds it through
        // this link.
        obj.TextObj = &rec;
        obj.Draw();
        EXPECT_EQ(obj.Paints, 1);

        // The handles lie inside the frame line. For the pixel rectangle 10, 10, 110, 60 the inner
        // one is 11, 11, 109, 59, so the top left handle starts at 11, 11 and the bottom right one
        // ends at 109, 59.
        const TRect inner = Rect(text->Place.Left + lw, text->Place.Top + lw, text->Place.Right - lw, text->Place.Bottom - lw);
        const auto squares = device.CallsOf(TDrawKind::InvertRect);
        EXPECT_EQ(squares.size(), c.handles);
        int onCorner = 0, onHorzMiddle = 0, onVertMiddle = 0;
        for (const TDrawCall& q : squares) {
            EXPECT_EQ(q.Rect.Width(), s);
            EXPECT_EQ(q.Rect.Height(), s);
            EXPECT_EQ(IntersectRect(q.Rect, inner), q.Rect);   // inside the frame
            // A square that touches two edges is a corner, one that touches only top or bottom
            // belongs to the height option, and one that touches only left or right to the width
            // option.
            const bool left = q.Rect.Left == inner.Left, right = q.Rect.Right == inner.Right;
            const bool top = q.Rect.Top == inner.Top, bottom = q.Rect.Bottom == inner.Bottom;
            if ((left || right) && (top || bottom)) ++onCorner;
            else if (top || bottom) ++onHorzMiddle;
            else if (left || right) ++onVertMiddle;
        }
        EXPECT_EQ(onCorner, c.options & wpObjectResizingKeepRatio ? 4 : 0);
        EXPECT_EQ(onHorzMiddle, c.options & wpObjectResizingHeight ? 2 : 0);
        EXPECT_EQ(onVertMiddle, c.options & wpObjectResizingWidth ? 2 : 0);
        const auto frames = device.CallsOf(TDrawKind::Rectangle);
        ASSERT_EQ(frames.size(), 1u);
        // The frame follows the outer rectangle, while the handles are measured from the inner
        // one.
        EXPECT_EQ(frames[0].Rect, text->Place);
        EXPECT_EQ(frames[0].State.Pen.Width, lw);
        EXPECT_EQ(frames[0].State.Pen.Color, clBlack);
        // A filled brush would cover what Paint has just drawn.
        EXPECT_EQ(frames[0].State.Brush.Style, bsClear);
    }
}

TEST(ObjectBase, NoFrameWhenHiddenOrNotSelected) {
    struct Case {
        const char* what;
        bool selected;
        std::uint32_t optionFlags;
        TWPViewOptions view;
    };
    // The first two rows keep the record selected, so the missing frame there comes from the view
    // option or the option flag and not from the selection.
    const Case cases[] = {
        {"frames hidden", true, 0, wpHideObjectFrame},
        {"selected frames switched off", true, 0x1000, 0},
        {"not selected", false, 0, 0},
        {"rendering a page", false, 0x02, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = TWPRTFText::Create<PlacingText>();
        text->EditOptions = wpObjectResizingKeepRatio;
        text->OptionFlags = c.optionFlags;
        text->ViewOptions = c.view;
        TRecordingDevice device;
        TCanvas canvas(device);
        PaintingObject obj;
        obj.Text = text.get();
        obj.Canvas = &canvas;
        TTextObj rec;
        rec.Selected = c.selected;
        obj.TextObj = &rec;
        obj.Draw();
        // Leaving out the frame must not leave out the object itself.
        EXPECT_EQ(obj.Paints, 1);
        EXPECT_TRUE(device.CallsOf(TDrawKind::InvertRect).empty());
        EXPECT_TRUE(device.CallsOf(TDrawKind::Rectangle).empty());
    }
    // Not placed by the text: nothing is painted at all.
    auto text = TWPRTFText::Create<PlacingText>();
    text->Placed = false;
    PaintingObject obj;
    obj.Text = text.get();
    obj.Draw();
    EXPECT_EQ(obj.Paints, 0);
}

TEST(ObjectBase, ClicksSelectAndActivate) {
    auto text = TWPRTFText::Create<PlacingText>();
    PaintingObject obj;
    obj.Text = text.get();
    // With its data marked as loaded the object makes no request for late data, so the clicks show
    // selection alone.
    obj.DataLoaded = true;
    TTextObj rec;
    obj.Click();   // no record: nothing
    EXPECT_TRUE(text->Selections.empty());
    obj.TextObj = &rec;
    // The record is not selected yet, so this click asks for it to be selected. The next one finds
    // Selected set and passes nullptr, which deselects.
    obj.Click();
    rec.Selected = true;
    obj.Click();
    EXPECT_EQ(text->Selections, (std::vector<PTTextObj>{&rec, nullptr}));
    // One repaint for each click with a record; the first click, made without one, asked for none.
    EXPECT_EQ(text->Repaints, (std::vector<TWPObject*>{&obj, &obj}));

    // A double click deselects and activates only an object placed in a window.
    obj.DblClick();
    // There is no control yet, so the double click activates nothing.
    EXPECT_EQ(obj.Activations, 0);
    TControl window;
    TControl control;
    obj.SetControl(&control);
    EXPECT_EQ(obj.SetParentWindow(&window), &control);
    EXPECT_EQ(control.Parent(), &window);
    // Giving the control its parent window does not show it.
    EXPECT_FALSE(control.Visible());
    obj.DblClick();
    EXPECT_EQ(obj.Activations, 1);
    EXPECT_TRUE(obj.Active);
    EXPECT_EQ(text->Selections.back(), nullptr);

    // The arguments are left, top, width and height: 5 + 70 = 75 and 6 + 80 = 86. The control is
    // moved along with the stored rectangle.
    obj.SetScreenRect(5, 6, 70, 80);
    EXPECT_EQ(control.BoundsRect(), Rect(5, 6, 75, 86));
    EXPECT_EQ(obj.ScreenRect, Rect(5, 6, 75, 86));
    // Locals are destroyed in reverse order, so the control goes before obj; clearing it here
    // keeps obj from holding a dangling pointer.
    obj.SetControl(nullptr);
}
