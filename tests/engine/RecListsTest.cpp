/*
 * Checks how the id-keyed record lists and the side tables of a text object hand out ids, link
 * their nodes and find entries again. The list tests fill a list directly, then compare a forward
 * and a backward walk, so a wrong Next or Prev shows up as a wrong id sequence. The side-table
 * tests go through an object from TWPRTFText::Create and read back what it stored. The two kinds
 * differ in order: the lists put a new node first, while the paragraph-property and link chains
 * append it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/WPRecLists.h"
#include "engine/WPRtfTxt.h"

namespace {

template <class R>
std::vector<int> idsForward(const TWPList<R>& l) {
    std::vector<int> ids;
    for (auto* n = l.First; n; n = n->Next) ids.push_back(n->Id);
    return ids;
}

template <class R>
std::vector<int> idsBackward(const TWPList<R>& l) {
    std::vector<int> ids;
    // The backward walk has to start at the tail, so Next is followed to the last node first. An
    // empty list leaves n null and gives no ids.
    auto* n = l.First;
    while (n && n->Next) n = n->Next;
    for (; n; n = n->Prev) ids.push_back(n->Id);
    return ids;
}

TEST(RecordLists, AddGivesTheIdAfterTheGreatestAndPutsTheNodeFirst) {
    TWPRowList l(56);
    TWPRowRec r;
    r.Left = 11;
    EXPECT_EQ(l.Add("", &r), 1);
    l.AddWithId(5, "five", nullptr);
    l.AddWithId(3, "three", &r);
    // The greatest id is 5 although 3 was added last, so the new one is 6; counting on from the
    // newest node would give 4.
    EXPECT_EQ(l.Add("six", nullptr), 6);
    EXPECT_EQ(l.NextId, 6);
    EXPECT_EQ(idsForward(l), (std::vector<int>{6, 3, 5, 1}));
    EXPECT_EQ(idsBackward(l), (std::vector<int>{1, 5, 3, 6}));
    EXPECT_EQ(l.RecordOf(5)->Left, 0) << "no record given: a zeroed one";
    EXPECT_EQ(l.RecordOf(3)->Left, 11);
}

TEST(RecordLists, NamesAreFoundIgnoringCase) {
    TWPNameList l(0);
    l.Add("Name", nullptr);
    l.Add("Other", nullptr);
    EXPECT_EQ(l.First->Rec, nullptr) << "a names-only list keeps no records";
    EXPECT_EQ(l.IdOfName("NAME"), 1);
    EXPECT_EQ(l.IdOfName("none"), 0);
    std::string name = "nAmE";
    int id = 0;
    // A match writes back both results: the stored spelling replaces the caller's, so "nAmE"
    // becomes "Name", and id is set.
    EXPECT_TRUE(l.FindByName(name, nullptr, id));
    EXPECT_EQ(name, "Name");
    EXPECT_EQ(id, 1);
    name = "missing";
    EXPECT_FALSE(l.FindByName(name, nullptr, id));
    EXPECT_EQ(l.GetName(2), "Other");
    // An unknown id gives an empty string, as does an entry whose name is empty, so GetName alone
    // cannot tell whether an id exists.
    EXPECT_EQ(l.GetName(9), "");
    l.SetName(2, "Renamed");
    EXPECT_EQ(l.GetName(2), "Renamed");
}

TEST(RecordLists, GetSetAndDeleteRecords) {
    TWPRowList l(56);
    TWPRowRec r;
    for (int i = 1; i <= 3; ++i) {
        r.Left = i * 10;
        l.Add("row" + std::to_string(i), &r);
    }
    std::string name;
    TWPRowRec out;
    EXPECT_TRUE(l.GetRecord(name, &out, 2));
    EXPECT_EQ(name, "row2");
    EXPECT_EQ(out.Left, 20);
    EXPECT_FALSE(l.GetRecord(name, &out, 7));

    r.Left = 99;
    EXPECT_TRUE(l.SetRecord(nullptr, r, 2));
    EXPECT_EQ(l.RecordOf(2)->Left, 99);
    EXPECT_EQ(l.GetName(2), "row2") << "no name given: the name stays";
    // Unlike null, an empty string counts as a name and replaces "row2".
    EXPECT_TRUE(l.SetRecord("", r, 2));
    EXPECT_EQ(l.GetName(2), "");
    EXPECT_FALSE(l.SetRecord("x", r, 8));

    // The chain is 3, 2, 1, so this takes out a middle node and both neighbours must be relinked;
    // the backward walk checks the Prev side.
    l.Delete(2);
    EXPECT_EQ(idsForward(l), (std::vector<int>{3, 1}));
    EXPECT_EQ(idsBackward(l), (std::vector<int>{1, 3}));
    // Now the head goes: First has to move on to node 1, whose Prev must become null.
    l.Delete(3);
    EXPECT_EQ(idsForward(l), (std::vector<int>{1}));
    EXPECT_EQ(l.First->Prev, nullptr);
    l.Delete(42);
    l.Clear();
    EXPECT_EQ(l.First, nullptr);
    EXPECT_EQ(l.NextId, 0);
}

TEST(RecordLists, AssignCopiesInOrderAndForgetsNextId) {
    TWPRowList src(56), dst(56);
    TWPRowRec r;
    r.Gap = 16;
    src.AddWithId(2, "two", &r);
    src.AddWithId(4, "four", nullptr);
    dst.Add("old", nullptr);
    dst.Assign(src);
    EXPECT_EQ(idsForward(dst), (std::vector<int>{4, 2}));
    EXPECT_EQ(idsBackward(dst), (std::vector<int>{2, 4}));
    EXPECT_EQ(dst.NextId, 0);
    EXPECT_EQ(dst.RecordOf(2)->Gap, 16);
    EXPECT_NE(dst.RecordOf(2), src.RecordOf(2)) << "records are copies";
    // NextId is 0 after Assign, yet the new id is 5: it comes from the greatest copied id, 4, and
    // not from NextId plus one.
    EXPECT_EQ(dst.Add("", nullptr), 5);
}

TEST(RecordLists, AnIdGivenTwiceFindsTheNewestNodeUntilItIsDeleted) {
    TWPRowList l(56), copy(56);
    TWPRowRec r;
    r.Left = 1;
    l.AddWithId(7, "old", &r);
    l.AddWithId(8, "other", nullptr);
    r.Left = 2;
    l.AddWithId(7, "new", &r);
    EXPECT_EQ(l.GetName(7), "new");
    copy.Assign(l);
    EXPECT_EQ(copy.GetName(7), "new") << "the copy finds the first in walk order too";
    // Delete removes one node, the one a lookup finds. The older node with id 7 then answers
    // again, until the second Delete takes it as well.
    l.Delete(7);
    EXPECT_EQ(l.GetName(7), "old");
    EXPECT_EQ(l.RecordOf(7)->Left, 1);
    l.Delete(7);
    EXPECT_EQ(l.RecordOf(7), nullptr);
    EXPECT_EQ(idsForward(l), (std::vector<int>{8}));
    l.Clear();
    EXPECT_EQ(l.RecordOf(8), nullptr);
    // The copy owns its nodes and records, so clearing the source leaves them readable.
    EXPECT_EQ(copy.RecordOf(7)->Left, 2);
    EXPECT_EQ(copy.GetName(8), "other");
}

// A row list of many rows: every lookup and deletion still finds its own row.
TEST(RecordLists, ManyRowsAreFoundByIdAfterDeletions) {
    TWPRowList l(56);
    TWPRowRec r;
    for (int i = 1; i <= 5000; ++i) {
        r.Left = i;
        l.AddWithId(i, "", &r);
    }
    // The even ids go, leaving 2500 odd rows. Left holds the row's own id, so a lookup that lands
    // on another row is noticed.
    for (int i = 2; i <= 5000; i += 2) l.Delete(i);
    for (int i = 1; i <= 5000; ++i) {
        const TWPRowRec* found = l.RecordOf(i);
        if (i % 2) {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(found->Left, i);
        } else {
            EXPECT_EQ(found, nullptr) << i;
        }
    }
}

TEST(RecordLists, StylesAreFoundByTheirNumbers) {
    TWPStyleList l(157);
    TWPStyleRec s;
    s.Name = "Normal";
    s.Numbers[0] = 7;
    s.Numbers[1] = 2;
    s.Numbers[2] = 9;
    s.Attr.Size = 12;
    l.Add(s.Name, &s);
    ASSERT_NE(l.FindRecordByField(2, 1), nullptr);
    EXPECT_EQ(l.FindRecordByField(2, 1)->Attr.Size, 12);
    EXPECT_NE(l.FindRecordByField(7, 0), nullptr);
    EXPECT_NE(l.FindRecordByField(9, 2), nullptr);
    // The second argument picks the slot of Numbers to compare. The value 2 stands in slot 1, so
    // looking for it in slot 0 finds nothing.
    EXPECT_EQ(l.FindRecordByField(2, 0), nullptr);
    EXPECT_EQ(l.FindRecordByField(2, 3), nullptr);
}

TEST(RecordLists, IdsDoNotWrapToNone) {
    std::vector<std::int64_t> ids = {1, 2, 255};
    // Hands the ids one by one to the callback it is given. It captures ids by reference, so the
    // changes to the vector below are seen by the later calls.
    auto each = [&](auto&& f) { for (auto id : ids) f(id); };
    // 255 is taken and is also the limit, so there is no id after the greatest; the smallest gap,
    // 3, is used instead.
    EXPECT_EQ(WPNextFreeId(each, 255), 3);
    ids = {254};
    EXPECT_EQ(WPNextFreeId(each, 255), 255);
    ids.clear();
    for (int i = 1; i <= 255; ++i) ids.push_back(i);
    // With 1 to 255 all taken the result is 0, which callers must treat as "no id".
    EXPECT_EQ(WPNextFreeId(each, 255), 0);
}

TEST(SideTables, RowRecords) {
    auto t = TWPRTFText::Create();
    const int id = t->AddListRecord("", 16, 100, 200);
    EXPECT_EQ(id, t->RowList.NextId);
    const TWPRowRec* r = t->RowList.RecordOf(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Left, 100);
    EXPECT_EQ(r->Right, 200);
    EXPECT_EQ(r->Gap, 16);
    for (std::int32_t v : r->Reserved) EXPECT_EQ(v, 0);
    EXPECT_EQ(t->AddListRecord("", 0, 0, 0), id + 1);

    // The pointer r was fetched before this call and is read after it, so the record must be
    // changed in place. The numbers go to Gap, Left and Right in that order, and the name of 150
    // characters is cut to 100.
    t->SetListRecord(id, std::string(150, 'n'), 5, 6, 7);
    EXPECT_EQ(r->Left, 6);
    EXPECT_EQ(r->Right, 7);
    EXPECT_EQ(r->Gap, 5);
    EXPECT_EQ(t->RowList.GetName(id).size(), 100u);
}

TEST(SideTables, ParPropsRecordsAreNamedShortAndUpperCase) {
    auto t = TWPRTFText::Create();
    TParProps p;
    p.IndentLeft = 360;
    p.Text = "cell";
    const int a = t->AddParProps(p, "heading1");
    EXPECT_EQ(a, 1);
    TParProps q;
    q.IndentLeft = 1;
    // Cut to eight characters and upper-cased, this name is HEADING1, which the first record
    // already has. Its id comes back and q's indent of 1 is not stored.
    EXPECT_EQ(t->AddParProps(q, "HEADING1xyz"), a);
    EXPECT_EQ(t->AddParProps(q, "h2"), 2);

    std::string name = "heading1";
    int id = 0;
    PTParPropsRec r = t->FindParProps(name, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(id, a);
    EXPECT_EQ(name, "HEADING1");
    EXPECT_EQ(r->Props.IndentLeft, 360) << "the first record is not changed";
    EXPECT_EQ(r->Props.Text, "cell");

    // With an empty name the search goes by id, and the stored name is filled in.
    name = "";
    id = 2;
    ASSERT_NE(t->FindParProps(name, id), nullptr);
    EXPECT_EQ(name, "H2");

    name = "unknown";
    id = 0;
    EXPECT_EQ(t->FindParProps(name, id), nullptr);
    EXPECT_EQ(id, 0);
    // A failed search also resets id to 0, so the 9 passed in cannot be mistaken for a hit.
    id = 9;
    EXPECT_EQ(t->FindParProps(name, id), nullptr);
    EXPECT_EQ(id, 0);

    // Records are appended, so a walk meets them in creation order.
    EXPECT_EQ(t->FirstParProps->Id, 1);
    EXPECT_EQ(t->FirstParProps->Next->Prev, t->FirstParProps);
}

TEST(SideTables, ParPropsIdsRunOutCleanly) {
    auto t = TWPRTFText::Create();
    // The names n1 to n255 all differ, so each call makes a new record and uses up one id; the
    // next call gets 0.
    for (int i = 1; i <= 255; ++i) ASSERT_EQ(t->AddParProps(TParProps{}, "n" + std::to_string(i)), i);
    EXPECT_EQ(t->AddParProps(TParProps{}, "more"), 0);
}

TEST(SideTables, LinkRecords) {
    auto t = TWPRTFText::Create();
    PTLinkRec a = t->AddLinkRecord('#', 1, "first");
    PTLinkRec b = t->AddLinkRecord('!', 2, "");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Id, 1);
    EXPECT_EQ(b->Id, 2);
    EXPECT_EQ(a->Mark, '#');
    EXPECT_EQ(a->Text, "first");
    EXPECT_FALSE(a->Verbatim);
    EXPECT_EQ(t->FirstLinkRec, a);
    EXPECT_EQ(a->Next, b);
    EXPECT_EQ(b->Prev, a);
    EXPECT_EQ(t->FindLinkRecord(2), b);
    EXPECT_EQ(t->FindLinkRecord(0), nullptr);
    EXPECT_EQ(t->FindLinkRecord(3), nullptr);
    // Clearing the text also restarts the link ids, so the next record is number 1 again.
    t->Clear();
    EXPECT_EQ(t->FirstLinkRec, nullptr);
    EXPECT_EQ(t->AddLinkRecord('#', 1, "")->Id, 1);
}

// A page with tens of thousands of kept comments: every id once, in list order, each found
// again, and the record after the last id is refused at once instead of after a search of
// every id against every record.
TEST(SideTables, ManyLinkRecordsKeepOrderAndIds) {
    auto t = TWPRTFText::Create();
    std::vector<PTLinkRec> made;
    for (int i = 1; i <= 65535; ++i) {
        PTLinkRec r = t->AddLinkRecord(i % 2 ? '!' : '#', i, "c");
        ASSERT_NE(r, nullptr) << i;
        ASSERT_EQ(r->Id, i);
        made.push_back(r);
    }
    // Refused twice, since a failed call must not change what the next one finds. The count of
    // 65535 below shows that nothing was appended.
    EXPECT_EQ(t->AddLinkRecord('!', 0, "full"), nullptr);
    EXPECT_EQ(t->AddLinkRecord('!', 0, "full"), nullptr);
    int n = 0;
    PTLinkRec prev = nullptr;
    for (PTLinkRec r = t->FirstLinkRec; r; r = r->Next, ++n) {
        // Stops before made is read past its end, should the chain hold an extra node or run in a
        // circle.
        ASSERT_LT(n, 65535);
        ASSERT_EQ(r, made[static_cast<std::size_t>(n)]);
        ASSERT_EQ(r->Prev, prev);
        prev = r;
    }
    EXPECT_EQ(n, 65535);
    for (int id : {1, 2, 1000, 65534, 65535}) EXPECT_EQ(t->FindLinkRecord(static_cast<std::uint16_t>(id)), made[static_cast<std::size_t>(id - 1)]);
    t->FreeLinkRecords();
    // The lookup must forget the freed records together with the chain, or it would return a
    // dangling pointer here.
    EXPECT_EQ(t->FindLinkRecord(1), nullptr);
    PTLinkRec again = t->AddLinkRecord('!', 1, "");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Id, 1);
    EXPECT_EQ(t->FindLinkRecord(1), again);
}

// A list put in place from outside (as a copy of another text would) is indexed again.
TEST(SideTables, LinkRecordsFoundInAListSetFromOutside) {
    auto t = TWPRTFText::Create();
    ASSERT_NE(t->AddLinkRecord('!', 1, "a"), nullptr);
    PTLinkRec own = t->FirstLinkRec;
    auto* x = new TLinkRec;
    x->Id = 7;
    auto* y = new TLinkRec;
    y->Id = 65535;
    x->Next = y;
    y->Prev = x;
    // The text has already handled a list of its own with id 1. Once the head is replaced, 7 must
    // be found and 1 must not.
    t->FirstLinkRec = x;
    EXPECT_EQ(t->FindLinkRecord(7), x);
    EXPECT_EQ(t->FindLinkRecord(1), nullptr);
    // The greatest id is taken: the smallest free one comes next, at the end of the list.
    PTLinkRec r = t->AddLinkRecord('#', 2, "");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Id, 1);
    EXPECT_EQ(y->Next, r);
    EXPECT_EQ(r->Prev, y);
    // Id 1 was just used, so the smallest free one is now 2.
    EXPECT_EQ(t->AddLinkRecord('#', 3, "")->Id, 2);
    EXPECT_EQ(t->FindLinkRecord(2)->Number, 3);
    // Overwriting FirstLinkRec took this record out of the text's chain, so the test has to free
    // it itself.
    delete own;
}

}  // namespace
