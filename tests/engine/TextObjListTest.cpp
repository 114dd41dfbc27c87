// The text-object list: numbering, lookup, release of shared objects, purge, anchors,
// sizes and the one-time property check.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "ModelTestSupport.h"

namespace {

// Counts its own destruction, so a test sees exactly when the list frees it.
class CountingObject : public TWPObject {
public:
    // ObjName belongs to the base class, so it is set in the body and not in the initializer list.
    // With the default null counter the object's release goes uncounted.
    explicit CountingObject(int* freed = nullptr, std::string name = {}) : FFreed(freed) { ObjName = std::move(name); }
    ~CountingObject() override {
        if (FFreed) ++*FFreed;
    }

private:
    int* FFreed;
};

std::vector<std::uint16_t> numbers(const TWPRTFText& t) {
    std::vector<std::uint16_t> n;
    for (PTTextObj r = t.FirstTextObj; r; r = r->Next) n.push_back(r->Number);
    return n;
}

// Puts an object character for `number` as the only text of the active chain's first line.
void placeCharacter(TWPRTFText& t, std::uint16_t number) {
    // The object flag and the record number in Tag go into the current attribute before the text
    // is set. The saved attribute comes back afterwards, so text set later in the test is not
    // marked as an object.
    TAttr saved = t.CurrentAttr;
    t.CurrentAttr.Style |= afsIsObject;
    t.CurrentAttr.Tag = number;
    setLineText(t, t.FirstPar->FirstLine, "\x01");
    t.CurrentAttr = saved;
}

}  // namespace

TEST(TextObjList, NumbersAreOneAboveTheLargestAndNeverZero) {
    struct Case {
        const char* what;
        int adds;                              // records added first
        std::vector<std::uint16_t> deletes;    // then deleted
        std::vector<std::uint16_t> expected;   // numbers after one more add
    };
    // In the middle case records 1, 2 and 3 lose 2; the largest left is 3, so the new record gets
    // 4 and the gap stays open. In the highest case 1 and 2 are left, so 3 is handed out again.
    const Case cases[] = {
        {"first record", 0, {}, {1}},
        {"only record deleted", 1, {1}, {1}},
        {"lower record deleted", 2, {1}, {2, 3}},
        {"highest record deleted", 3, {3}, {1, 2, 3}},
        {"middle record deleted", 3, {2}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = TWPRTFText::Create();
        for (int i = 0; i < c.adds; ++i) t->AddTextObj(new CountingObject);
        for (std::uint16_t n : c.deletes) EXPECT_TRUE(t->DeleteTextObj(n));
        PTTextObj rec = t->AddTextObj(new CountingObject);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(numbers(*t), c.expected);
        EXPECT_EQ(t->FindTextObj(rec->Number), rec);
    }
}

TEST(TextObjList, NumbersDoNotWrapPastTheTop) {
    auto t = TWPRTFText::Create();
    // Raising the number by hand puts the list at the 16-bit limit at once. 65535 + 1 does not
    // fit, so the next two records take the free numbers 1 and 2 and still stand behind 65535 in
    // the list.
    t->AddTextObj(nullptr)->Number = 65535;
    t->AddTextObj(nullptr);   // would be 0 if the number wrapped
    PTTextObj third = t->AddTextObj(nullptr);
    EXPECT_EQ(numbers(*t), (std::vector<std::uint16_t>{65535, 1, 2}));
    EXPECT_EQ(t->FindTextObj(2), third);

    // With every number taken nothing is added.
    auto full = TWPRTFText::Create();
    PTTextObj last = nullptr;
    for (std::uint32_t n = 0xFFFF; n >= 1; --n) {   // linked by hand: adding each would be quadratic
        // Value-initialised, so Next and Obj start out null: the chain ends after the last record
        // linked, and there is no object to free.
        auto* r = new TTextObj{};
        r->Number = static_cast<std::uint16_t>(n);
        r->Prev = last;
        (last ? last->Next : full->FirstTextObj) = r;
        last = r;
    }
    EXPECT_EQ(full->AddTextObj(nullptr), nullptr);
    // This opens a single gap. The largest number is still 65535, so the next add cannot go one
    // higher and has to find 40000.
    EXPECT_TRUE(full->DeleteTextObj(40000));
    PTTextObj again = full->AddTextObj(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Number, 40000);
}

TEST(TextObjList, LookupsAnswerNullForWhatIsNotThere) {
    auto t = TWPRTFText::Create();
    EXPECT_EQ(t->FindTextObj(0), nullptr);
    t->AddTextObj(new CountingObject(nullptr, "Pic"));
    t->AddTextObj(new CountingObject);   // unnamed
    EXPECT_EQ(t->FindTextObj(0), nullptr);
    EXPECT_EQ(t->FindTextObj(3), nullptr);
    EXPECT_FALSE(t->DeleteTextObj(3));
    EXPECT_FALSE(t->DeleteTextObj(0));

    // The object was named "Pic"; the upper and lower case spellings both find it, so the
    // comparison ignores case. It covers the whole name, which is why "Pict" below finds nothing.
    EXPECT_EQ(t->FindTextObjByName("PIC"), t->FindTextObj(1));
    EXPECT_EQ(t->FindObjectByName("pic"), t->FindTextObj(1)->Obj);
    EXPECT_EQ(t->FindTextObjByName("Pict"), nullptr);
    // An empty name must not match the unnamed object.
    EXPECT_EQ(t->FindTextObjByName(""), nullptr);
    EXPECT_EQ(t->FindObjectByName(""), nullptr);
}

TEST(TextObjList, ASharedObjectIsFreedWithItsLastRecord) {
    int freed = 0;
    auto t = TWPRTFText::Create();
    auto* obj = new CountingObject(&freed);
    PTTextObj a = t->AddTextObj(obj);
    PTTextObj b = t->AddTextObj(obj);
    // The object's own link points at one of its two records. Deleting that record must clear the
    // link although the object lives on through b, or it would point at freed memory.
    obj->TextObj = a;
    EXPECT_TRUE(t->DeleteTextObj(a->Number));
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(obj->TextObj, nullptr);   // no link to the freed record
    EXPECT_EQ(b->Obj, obj);
    t->ReleaseObject(obj);              // b is its only record now
    EXPECT_EQ(freed, 1);
    // The record outlives its object: ReleaseObject leaves b in the list with a null Obj, and b
    // can still be deleted by its number.
    EXPECT_EQ(b->Obj, nullptr);
    EXPECT_TRUE(t->DeleteTextObj(b->Number));
    EXPECT_EQ(t->FirstTextObj, nullptr);
    t->ReleaseObject(nullptr);
    EXPECT_EQ(freed, 1);
}

TEST(TextObjList, DestroyFreesEveryObjectOnce) {
    int freed = 0;
    {
        auto t = TWPRTFText::Create();
        auto* shared = new CountingObject(&freed);
        t->AddTextObj(shared)->Anchor = 1;
        t->AddTextObj(shared);
        t->AddTextObj(new CountingObject(&freed))->Anchor = 2;
        t->AddTextObj(nullptr);
    }
    // Three records carry an object, but there are only two objects. Freeing once per record would
    // destroy the shared one twice.
    EXPECT_EQ(freed, 2);
}

TEST(TextObjList, PurgeFreesInlineRecordsWhoseCharacterIsGone) {
    int freed = 0;
    auto t = TWPRTFText::Create();
    PTTextObj kept = t->AddTextObj(new CountingObject(&freed));
    t->AddTextObj(new CountingObject(&freed));                  // no character anywhere
    t->AddTextObj(new CountingObject(&freed))->Anchor = 1;      // positioned
    t->AddTextObj(new CountingObject(&freed))->Anchor = 2;
    placeCharacter(*t, kept->Number);
    // Clearing the marks first means that the InText found true on the kept record below was set
    // by the purge, when it met the character.
    t->ClearInTextMarks();
    t->PurgeUnusedTextObjs();
    EXPECT_EQ(freed, 1);
    // The records that stay keep their numbers: 2 is gone and 3 does not move up, since the
    // characters in the text refer to records by number.
    EXPECT_EQ(numbers(*t), (std::vector<std::uint16_t>{1, 3, 4}));
    EXPECT_TRUE(kept->InText);

    // Clear empties the chains: the in-line object goes, the positioned ones stay.
    t->Clear();
    // The count is made up of record 2's object, freed by the purge, and now the object of record
    // 1, whose character went with the text.
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(numbers(*t), (std::vector<std::uint16_t>{3, 4}));
}

TEST(TextObjList, PurgeKeepsObjectsOfChainsThatAreNotActive) {
    struct Case {
        const char* what;
        std::uint8_t charPart;     // chain holding the character
        std::uint8_t activePart;   // chain active during the purge
    };
    const Case cases[] = {
        {"body object while the header is edited", 0, 1},
        {"body object while the footer is edited", 0, 2},
        {"header object while the body is edited", 1, 0},
        {"footer object while the header is edited", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int freed = 0;
        auto t = TWPRTFText::Create();
        PTTextObj rec = t->AddTextObj(new CountingObject(&freed));
        // placeCharacter writes into the active chain, so the part has to be chosen before the
        // character is placed, and changed again before the purge.
        t->SetTextPart(c.charPart);
        placeCharacter(*t, rec->Number);
        t->SetTextPart(c.activePart);
        ASSERT_EQ(t->TextPart, c.activePart);
        t->ClearInTextMarks();
        t->PurgeUnusedTextObjs();
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(t->FindTextObj(rec->Number), rec);
    }
}

TEST(TextObjList, CalcTextObjSizeTakesTheObjectsSizeOr32Twips) {
    struct Case {
        const char* what;
        bool withObject;
        std::int32_t recW, recH;
        std::int32_t w, h, wPx, hPx;
    };
    // At 96 pixels an inch one pixel is 1440 / 96 = 15 twips: 2880 twips give 192 pixels, 720 give
    // 48, and 32 give 2.13, stored as 2.
    const Case cases[] = {
        {"no object, no size", false, 0, 0, 32, 32, 2, 2},
        {"object's own size", true, 0, 0, 1440, 720, 96, 48},
        {"record width kept, height from the object", true, 2880, 0, 2880, 720, 192, 48},
        {"record size kept without object", false, 720, 15, 720, 15, 48, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = TWPRTFText::Create();
        t->Header.XRes = 96;
        t->Header.YRes = 96;
        PTTextObj rec = t->AddTextObj(c.withObject ? new CountingObject : nullptr);
        // Zero stands for a size not set. Width and height are filled in separately, so a record
        // may keep its own width and take the object's height.
        rec->WidthTW = c.recW;
        rec->HeightTW = c.recH;
        t->CalcTextObjSize(rec);
        EXPECT_EQ(rec->WidthTW, c.w);
        EXPECT_EQ(rec->HeightTW, c.h);
        EXPECT_EQ(rec->WidthPx, c.wPx);
        EXPECT_EQ(rec->HeightPx, c.hPx);
    }
}

TEST(TextObjList, AnchorsFollowInsertedAndRemovedParagraphs) {
    // Records: anchor mode and anchor paragraph.
    const std::vector<std::pair<std::uint8_t, std::int32_t>> records = {
        {1, 2}, {1, 3}, {1, 5}, {1, 9}, {0, 5}, {2, 5}};
    struct Case {
        const char* what;
        std::function<void(TWPRTFText&)> change;
        std::vector<std::int32_t> expected;
    };
    // Only anchor mode 1 follows the paragraphs; the last two records, in modes 0 and 2, stay at
    // 5. Removing 3 to 5 moves the anchors at 3 and 5 to paragraph 2, the one before the gap, and
    // 9 to 9 - 3 = 6. Removing 0 to 2 leaves no paragraph before the gap, so the anchor at 2 stops
    // at 0 instead of going negative.
    const Case cases[] = {
        {"paragraph inserted at 3", [](TWPRTFText& t) { t.ShiftTextObjAnchors(3, true); }, {2, 4, 6, 10, 5, 5}},
        {"paragraph removed at 3", [](TWPRTFText& t) { t.ShiftTextObjAnchors(3, false); }, {2, 2, 4, 8, 5, 5}},
        {"paragraphs 3 to 5 removed", [](TWPRTFText& t) { t.RemoveTextObjAnchors(3, 3); }, {2, 2, 2, 6, 5, 5}},
        {"paragraphs 0 to 2 removed", [](TWPRTFText& t) { t.RemoveTextObjAnchors(0, 3); }, {0, 0, 2, 6, 5, 5}},
        {"nothing removed", [](TWPRTFText& t) { t.RemoveTextObjAnchors(3, 0); }, {2, 3, 5, 9, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = TWPRTFText::Create();
        for (auto [anchor, par] : records) {
            PTTextObj r = t->AddTextObj(nullptr);
            r->Anchor = anchor;
            r->AnchorPar = par;
        }
        c.change(*t);
        std::vector<std::int32_t> got;
        for (PTTextObj r = t->FirstTextObj; r; r = r->Next) got.push_back(r->AnchorPar);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TextObjList, CheckObjectPropertiesOffersEachObjectUntilItIsDone) {
    auto t = TWPRTFText::Create();
    auto* a = new CountingObject;
    auto* b = new CountingObject;
    PTTextObj ra = t->AddTextObj(a);
    PTTextObj rb = t->AddTextObj(b);
    t->AddTextObj(a);                     // a second record of a: a is offered once
    t->AddTextObj(nullptr);
    PTTextObj outside = t->AddTextObj(nullptr);
    a->TextObj = outside;                 // the link in place before the check

    std::vector<std::pair<TWPObject*, PTTextObj>> calls;
    t->OnTextObjectCheckProperties = [&](TWPObject* sender, bool& callAgain) {
        // Notes the link as it stands during the call: the check points the object at its first
        // record for the handler and puts the former link back afterwards.
        calls.emplace_back(sender, sender->TextObj);
        // b keeps asking, so its PropertiesChecked stays false and the second check offers it
        // again, while a is done after one call.
        callAgain = sender == b;
    };
    t->CheckObjectProperties();
    EXPECT_EQ(calls, (std::vector<std::pair<TWPObject*, PTTextObj>>{{a, ra}, {b, rb}}));
    EXPECT_EQ(a->TextObj, outside);
    EXPECT_EQ(b->TextObj, nullptr);
    EXPECT_TRUE(a->PropertiesChecked);
    EXPECT_FALSE(b->PropertiesChecked);

    calls.clear();
    t->CheckObjectProperties();           // after the next read only b asked again
    EXPECT_EQ(calls, (std::vector<std::pair<TWPObject*, PTTextObj>>{{b, rb}}));

    // Without a handler every object counts as checked, so a later handler is not asked.
    t->OnTextObjectCheckProperties = nullptr;
    t->CheckObjectProperties();
    EXPECT_TRUE(b->PropertiesChecked);
    calls.clear();
    t->OnTextObjectCheckProperties = [&](TWPObject* sender, bool&) { calls.emplace_back(sender, nullptr); };
    t->CheckObjectProperties();
    EXPECT_TRUE(calls.empty());
}
