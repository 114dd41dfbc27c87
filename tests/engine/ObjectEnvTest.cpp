// The object environment: inserting graphics at the cursor, the handle hit test, the
// enumeration of distinct objects and the resize frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "engine/WPMessages.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "formats/WPRegister.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace {

class ObjectEnvTest : public ViewFixture {
protected:
    std::unique_ptr<TWPObjectEnv> Env;
    void SetUp() override {
        // Has to come first: the lines below already use T, and Env is built on it.
        ViewFixture::SetUp();
        WPRegisterAllClasses();
        // Fixes one pixel at 15 twips. The expected sizes in the insertion tests depend on it and
        // would otherwise vary with the display.
        Screen().PixelsPerInch = 96;
        T->CurrentAttr = Plain();
        Env = std::make_unique<TWPObjectEnv>(T.get(), nullptr);
    }

    // A record for a new object with the rectangle a paint would have given it.
    PTTextObj AddRect(int x, int y, int w, int h, std::uint8_t anchor) {
        // Nothing in the tests deletes this object; it is reached through its record from here on.
        // The position is filled in by hand because no paint has run, and anchor 0 stands for an
        // object in the line.
        auto* obj = new TWPObject();
        PTTextObj r = T->AddTextObj(obj);
        r->X = x;
        r->Y = y;
        r->WidthPx = w;
        r->HeightPx = h;
        r->Anchor = anchor;
        return r;
    }

    // Returns the message of the exception, or an empty string when the insertion went through, so
    // both outcomes can be compared in one expression.
    std::string ErrorOf(TPersistent* g) {
        try {
            Env->InsertGraphic(g);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }
};

TEST_F(ObjectEnvTest, HandleHitsAndCursorsWithAllOptions) {
    Build({"x"});
    T->EditOptions |= wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio;
    PTTextObj r = AddRect(0, 0, 100, 50, 2);
    struct Case {
        int x, y;
        std::uint8_t hit;
        TCursor cursor;
    };
    // The points lie 2 pixels from an edge, well inside a 5 pixel handle. A hit joins a horizontal
    // and a vertical part, and opposite corners share one diagonal cursor. The point 2, 10 is on
    // the left edge but between the corner and the middle handle, so the object is found without a
    // handle.
    const std::vector<Case> cases = {
        {2, 2, wphLeft | wphTop, crSizeNWSE},      {50, 2, wphHorzMiddle | wphTop, crSizeNS},
        {98, 25, wphRight | wphVertMiddle, crSizeWE}, {2, 48, wphLeft | wphBottom, crSizeNESW},
        {98, 48, wphRight | wphBottom, crSizeNWSE},   {98, 2, wphRight | wphTop, crSizeNESW},
        {2, 10, 0, 0},                                {50, 25, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(Env->ObjectAtXY(c.x, c.y), r);
        EXPECT_EQ(Env->HandleHit, c.hit);
        // The cursor has a meaning only together with a hit; a miss leaves a value in it too, as
        // the next test shows.
        if (c.hit) {
            EXPECT_EQ(Env->HandleCursor, c.cursor);
        }
    }
    EXPECT_EQ(r->Obj->TextObj, r);
    // Points 0 to 99 belong to an object that is 100 pixels wide.
    EXPECT_EQ(Env->ObjectAtXY(100, 10), nullptr);   // the right edge is outside
}

TEST_F(ObjectEnvTest, HandlesFollowTheDrawnOptions) {
    Build({"x"});
    AddRect(0, 0, 100, 50, 2);
    Env->ObjectAtXY(2, 2);
    EXPECT_EQ(Env->HandleHit, 0);   // found, without handles
    T->EditOptions |= wpObjectResizingWidth;
    struct Case {
        int x, y;
        std::uint8_t hit;
    };
    // Only the width handles exist now: the left middle answers, while 50, 2 would be the top
    // middle handle and belongs to the height option.
    for (const Case& c : std::vector<Case>{{2, 25, wphLeft | wphVertMiddle}, {50, 2, 0}, {50, 25, 0}}) {
        ASSERT_NE(Env->ObjectAtXY(c.x, c.y), nullptr);
        EXPECT_EQ(Env->HandleHit, c.hit) << c.x << "," << c.y;
    }
    // After the misses the cursor is neither kept from the left handle, which would give crSizeWE,
    // nor cleared. Callers have to look at HandleHit before they use it.
    EXPECT_EQ(Env->HandleCursor, crSizeNESW);
    Env->ObjectAtXY(2, 25);
    EXPECT_EQ(Env->HandleCursor, crSizeWE);
    // An assignment, not an added flag, so the width handles are gone.
    T->EditOptions = wpObjectResizingHeight;
    Env->ObjectAtXY(50, 2);
    EXPECT_EQ(Env->HandleHit, wphHorzMiddle | wphTop);   // the drawn top middle handle
}

TEST_F(ObjectEnvTest, StaleInlineRectanglesAndOverlappingObjects) {
    Build({"abc"});
    PTTextObj inl = AddRect(0, 0, 20, 10, 0);   // its character is not in the line
    EXPECT_EQ(Env->ObjectAtXY(5, 5), nullptr);
    PTTextObj a = AddRect(0, 0, 50, 50, 2);
    AddRect(10, 10, 50, 50, 2);
    // The point 20, 20 lies in both floating objects; the record added first wins.
    EXPECT_EQ(Env->ObjectAtXY(20, 20), a);
    // With its character in the line the in-line object is found first.
    PTLine l = T->FirstPar->FirstLine;
    // These three values tie a character to its record: the object character, the style flag, and
    // the record number in Tag. Without them the rectangle of an in-line object counts as stale
    // and is skipped.
    l->Text[0] = WPObjectChar;
    l->Attrs[0].Style |= afsIsObject;
    l->Attrs[0].Tag = inl->Number;
    // The floating object a covers this point as well, so the result depends on the in-line search
    // coming first.
    EXPECT_EQ(Env->ObjectAtXY(5, 5), inl);
}

TEST_F(ObjectEnvTest, GetObjectByIndexCountsSharedObjectsOnce) {
    Build({"x"});
    PTTextObj a = AddRect(0, 0, 1, 1, 2);
    // A second record for the same object, which must not take an index of its own.
    PTTextObj shared = T->AddTextObj(a->Obj);
    (void)shared;
    PTTextObj b = AddRect(0, 0, 1, 1, 2);
    // A record without an object is passed over as well, so index 2 is already past the end.
    T->AddTextObj(nullptr);
    EXPECT_EQ(Env->GetObjectByIndex(0), a->Obj);
    EXPECT_EQ(Env->GetObjectByIndex(1), b->Obj);
    EXPECT_EQ(Env->GetObjectByIndex(2), nullptr);
    EXPECT_EQ(Env->GetObjectByIndex(-1), nullptr);
    // The whole list in one go gives the same objects in the same order.
    EXPECT_EQ(Env->Objects(), (std::vector<TWPObject*>{a->Obj, b->Obj}));
}

TEST_F(ObjectEnvTest, BitmapsAreInsertedAtTheirSizeInTwips) {
    Build({""});
    TBitmap bmp;
    bmp.SetSize(96, 48);
    Env->InsertGraphic(&bmp);
    PTTextObj rec = T->FirstTextObj;
    ASSERT_NE(rec, nullptr);
    // 96 pixels at 15 twips give 1440, 48 give 720.
    EXPECT_EQ(rec->WidthTW, 1440);
    EXPECT_EQ(rec->HeightTW, 720);
    EXPECT_EQ(rec->Number, 1);
    PTLine l = T->FirstPar->FirstLine;
    ASSERT_EQ(l->Length, 1);
    EXPECT_EQ(l->Text[0], WPObjectChar);
    EXPECT_EQ(l->Attrs[0].Tag, rec->Number);
    // The typing attribute must be free of the object again, or the next typed character would
    // carry its number and flag.
    EXPECT_EQ(T->CurrentAttr.Tag, 0);
    EXPECT_EQ(T->CurrentAttr.Style & afsIsObject, 0u);
    EXPECT_FALSE(T->InsertingObject);
    TBitmap empty;
    Env->InsertGraphic(&empty);
    ASSERT_NE(rec->Next, nullptr);
    // A bitmap of 0 by 0 has no size to convert, so the object becomes one inch square, 1440 by
    // 1440.
    EXPECT_EQ(rec->Next->WidthTW, 1440);
    EXPECT_EQ(rec->Next->HeightTW, 1440);
    EXPECT_EQ(rec->Next->Number, 2);
}

TEST_F(ObjectEnvTest, ForeignGraphicsAndPicturesOfOtherKinds) {
    Build({""});
    TStringList notAGraphic;
    EXPECT_EQ(ErrorOf(&notAGraphic), WPLoadStr(56021));
    EXPECT_EQ(ErrorOf(nullptr), WPLoadStr(56021));
    TPicture empty;
    // An empty picture is of an accepted kind, so there is no error, but nothing is inserted
    // either.
    EXPECT_EQ(ErrorOf(&empty), "");
    EXPECT_EQ(T->FirstTextObj, nullptr);
    std::uint16_t nr = 0;
    // One level below InsertGraphic the two cases part: null quietly gives null, while an object
    // of a foreign class throws. Neither may leave a record behind.
    EXPECT_EQ(T->InsertObjectAtCursor(nr, nullptr, 0, 0), nullptr);
    EXPECT_THROW(T->InsertObjectAtCursor(nr, &notAGraphic, 0, 0), Exception);
    EXPECT_EQ(T->FirstTextObj, nullptr);
}

TEST_F(ObjectEnvTest, AnObjectFoundByNameTakesTheNewImageAndIsInsertedAgain) {
    Build({""});
    TBitmap a;
    a.SetSize(10, 10);
    Env->InsertObject(&a, "Logo", "", 7);
    TBitmap b;
    b.SetSize(20, 30);
    // The name is already in use, so the existing object takes this image and gets a second record
    // instead of a second object being made.
    Env->InsertObject(&b, "Logo", "", 7);
    ASSERT_NE(T->FirstTextObj, nullptr);
    ASSERT_NE(T->FirstTextObj->Next, nullptr);
    EXPECT_EQ(T->FirstTextObj->Obj, T->FirstTextObj->Next->Obj);
    EXPECT_EQ(Env->GetObjectByIndex(1), nullptr);
    auto* image = dynamic_cast<TWPOImageObject*>(T->FirstTextObj->Obj);
    ASSERT_NE(image, nullptr);
    // The first record now shows the new picture too, because both records share the object.
    EXPECT_EQ(image->GetPicture()->Width(), 20);
    EXPECT_EQ(T->FirstTextObj->Tag, 7);
    // The found object handed in itself is not freed (it is inserted once more).
    Env->InsertObject(T->FirstTextObj->Obj, "Logo", "", 7);
    EXPECT_EQ(T->FirstTextObj->Next->Next->Obj, T->FirstTextObj->Obj);
}

TEST_F(ObjectEnvTest, TheTypingAttributeGivesAFieldItsSizeAtTheLayoutResolution) {
    Build({""});
    T->CurrentAttr.Width = 48;
    T->CurrentAttr.Height = 16;
    auto* field = new TWPObjectField();
    Env->InsertGraphic(field);
    // 48 pixels from the typing attribute become 48 * 15 = 720 twips, and 16 become 240.
    EXPECT_EQ(field->WidthTW, 720);
    EXPECT_EQ(field->HeightTW, 240);
}

TEST_F(ObjectEnvTest, ResizeFrameReportsTheSumOfItsMoves) {
    Build({"x"});
    std::vector<std::vector<int>> moved;
    Env->OnObjectMoved = [&](PTTextObj, int dx, int dy, int dw, int dh) { moved.push_back({dx, dy, dw, dh}); };
    PTTextObj r = AddRect(0, 0, 10, 10, 2);
    // No frame has been started, so this move has to be ignored.
    Env->MoveResizeFrame(3, 4, 0, 0);
    EXPECT_FALSE(Env->FrameActive());
    Env->StartResizeFrame(TRect{10, 10, 110, 60}, r);
    Env->EndResizeFrame();
    // A frame that ends without having moved reports nothing.
    EXPECT_TRUE(moved.empty());
    Env->StartResizeFrame(TRect{10, 10, 110, 60}, r);
    Env->MoveResizeFrame(3, 4, 0, 0);
    Env->MoveResizeFrame(3, 4, 0, 0);
    // Moves add up on the frame: 10 + 3 + 3 = 16 on the left and 60 + 4 + 4 = 68 at the bottom.
    // The callback then gets one sum, 6 and 8, instead of two steps.
    EXPECT_EQ(Env->Frame().Left, 16);
    EXPECT_EQ(Env->Frame().Bottom, 68);
    Env->EndResizeFrame();
    EXPECT_EQ(moved, (std::vector<std::vector<int>>{{6, 8, 0, 0}}));
    EXPECT_EQ(Env->FrameRecord(), nullptr);
}

TEST_F(ObjectEnvTest, TheFrameInvertsItsHandlesAndLeavesTheCanvasAsItWas) {
    Build({"x"});
    T->EditOptions |= wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio;
    PTTextObj r = AddRect(0, 0, 10, 10, 2);
    // With frames hidden a resize frame can still be started and ended, but it draws nothing.
    T->ViewOptions |= wpHideObjectFrame;
    Dev.Clear();
    Env->StartResizeFrame(TRect{10, 10, 110, 60}, r);
    EXPECT_TRUE(Dev.CallsOf(TDrawKind::InvertRect).empty());
    EXPECT_TRUE(Dev.CallsOf(TDrawKind::Rectangle).empty());
    Env->EndResizeFrame();
    T->ViewOptions &= ~wpHideObjectFrame;
    // A colour other than the one the frame needs, so that a missing restore would show up below.
    Cv->Pen().SetColor(clRed);
    Env->StartResizeFrame(TRect{10, 10, 110, 60}, r);
    const auto inv = Dev.CallsOf(TDrawKind::InvertRect);
    ASSERT_EQ(inv.size(), 8u);
    std::vector<std::pair<int, int>> starts;
    for (const auto& c : inv) starts.emplace_back(c.Rect.Left, c.Rect.Top);
    // The inner rectangle is 11, 11, 109, 59. The right handles start at 109 - 5 = 104, the bottom
    // ones at 59 - 5 = 54, and the middle ones at 60 - 2 = 58 across and 35 - 2 = 33 down.
    for (auto p : {std::pair{58, 11}, std::pair{58, 54}, std::pair{11, 33}, std::pair{104, 33}, std::pair{11, 11}})
        EXPECT_NE(std::find(starts.begin(), starts.end(), p), starts.end()) << p.first << "," << p.second;
    ASSERT_EQ(Dev.CallsOf(TDrawKind::Rectangle).size(), 1u);
    EXPECT_EQ(Cv->Pen().Mode(), pmCopy);
    EXPECT_EQ(Cv->Pen().Color(), clRed);
    EXPECT_EQ(Cv->Pen().Style(), psSolid);
}

}  // namespace
