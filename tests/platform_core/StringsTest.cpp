/*
 * Checks string lists at two levels: TStrings, whose text, update and search operations are built
 * on a few virtual methods, and TStringList, which adds its own storage, sorting and duplicate
 * handling. TRecordingStrings implements just the virtual part and logs what reaches it, which
 * shows the calls the base class makes and how they are grouped into updates. Streams and files
 * use the same text form, with CR LF after each string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/testing/TestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// A list built only on the virtual operations, as the text view is, recording what reaches it.
class TRecordingStrings : public TStrings {
public:
    std::string Get(int Index) const override { return FItems.at(static_cast<std::size_t>(Index)); }
    int GetCount() const override { return static_cast<int>(FItems.size()); }
    void Insert(int Index, const std::string& S) override {
        Log.push_back("insert " + S);
        FItems.insert(FItems.begin() + Index, S);
    }
    void Delete(int Index) override {
        // Logged before erasing, because Get still needs the item at this index.
        Log.push_back("delete " + Get(Index));
        FItems.erase(FItems.begin() + Index);
    }
    void Clear() override {
        Log.push_back("clear");
        FItems.clear();
    }
    Lines Log;
    Lines FItems;

protected:
    void SetUpdateState(bool Updating) override { Log.push_back(Updating ? "update on" : "update off"); }
};

Lines linesOf(const TStrings& s) {
    Lines out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
    return out;
}

}  // namespace

TEST(Strings, TextSplitsAtCrLfLfOrCrAndJoinsWithCrLf) {
    struct Case { std::string text; Lines lines; };
    // CR LF counts as one line end but LF CR as two, which is why a\n\r gives a and an empty
    // string. The explicit length 6 in the last case keeps the zero byte in the text.
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},                      // a final line end adds no empty string
        {"", {}},
        {"\r\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
        {std::string("x\0y\xA1\tz", 6), {std::string("x\0y\xA1\tz", 6)}},   // bytes untouched
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(linesOf(l), c.lines) << c.text;
    }
    TStringList l;
    l.Add("a");
    l.Add("");
    l.Add("b");
    // Each string gets a line end, the last one too; as a final line end adds no string when
    // splitting, these lines read back unchanged.
    EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n");
}

TEST(Strings, UpdatesNestAndReachTheListOnceAtEachEnd) {
    TRecordingStrings s;
    s.BeginUpdate();
    s.BeginUpdate();
    // Add goes through Insert at the end and returns the new index; the insert reaches the list at
    // once, and the update only brackets the inserts.
    EXPECT_EQ(s.Add("a"), 0);
    EXPECT_EQ(s.Add("b"), 1);
    s.EndUpdate();
    EXPECT_EQ(s.Add("c"), 2);
    s.EndUpdate();
    s.EndUpdate();   // one too many: nothing
    EXPECT_EQ(s.Log, (Lines{"update on", "insert a", "insert b", "insert c", "update off"}));
    EXPECT_EQ(s.UpdateCount(), 0);

    // Whole-list operations bring their own update, inside an outer one none of their own.
    s.Log.clear();
    s.SetText("x\ny");
    EXPECT_EQ(s.Log, (Lines{"update on", "clear", "insert x", "insert y", "update off"}));
    s.Log.clear();
    {
        // The guard holds an update open until its scope ends, so Assign finds one running and
        // logs no pair of its own; update off comes at the closing brace.
        TStringsUpdate outer(s);
        TStringList other;
        other.Add("z");
        s.Assign(&other);
    }
    EXPECT_EQ(s.Log, (Lines{"update on", "clear", "insert z", "update off"}));
    // The base Put replaces through Delete and Insert.
    s.Log.clear();
    s.SetStrings(0, "q");
    EXPECT_EQ(s.Log, (Lines{"delete z", "insert q"}));
}

TEST(Strings, IndexOfFoldsAsciiCaseUnlessCaseSensitive) {
    TRecordingStrings base;
    TStringList unsorted;
    TStringList sorted;
    sorted.SetSorted(true);
    // Without dupAccept the sorted list would drop WORD, which equals word while case is ignored.
    sorted.Duplicates = dupAccept;
    for (TStrings* s : std::vector<TStrings*>{&base, &unsorted, &sorted}) {
        for (const char* w : {"Bookmark", "word", "\xA1\xA2", "WORD"}) s->Add(w);
        const int bookmark = s->IndexOf("Bookmark");
        EXPECT_EQ(s->IndexOf("BOOKMARK"), bookmark);
        EXPECT_EQ(s->Strings(s->IndexOf("word")), s->Strings(s->IndexOf("Word")));
        EXPECT_EQ(s->Strings(s->IndexOf("\xA1\xA2")), "\xA1\xA2");
        EXPECT_EQ(s->IndexOf("Bookmarks"), -1);
        // No new sort is needed: WORD already stands before word, because byte order breaks ties
        // even while case is ignored.
        s->CaseSensitive = true;
        EXPECT_EQ(s->IndexOf("BOOKMARK"), -1);
        EXPECT_EQ(s->Strings(s->IndexOf("WORD")), "WORD");
        EXPECT_EQ(s->Strings(s->IndexOf("word")), "word");
    }
    // Unsorted lists answer the first of equal strings.
    EXPECT_EQ(unsorted.IndexOf("word"), 1);
}

TEST(StringList, SortedListsFoldCaseFirstThenByteOrder) {
    TStringList l;
    l.SetSorted(true);
    l.Duplicates = dupAccept;
    for (const char* w : {"b", "\xA1", "A", "a", "B", "c", "ab", "a"}) l.Add(w);
    // Case is folded first, so ab comes before B; ties fall to byte order, so A comes before a.
    // Bytes compare as unsigned, which puts 0xA1 after the letters.
    EXPECT_EQ(l.Items(), (Lines{"A", "a", "a", "ab", "B", "b", "c", "\xA1"}));

    // Duplicates are equal strings as IndexOf sees them.
    TStringList words;
    words.SetSorted(true);
    EXPECT_EQ(words.Add("Tree"), 0);
    EXPECT_EQ(words.Add("apple"), 0);
    EXPECT_EQ(words.Add("TREE"), 1);         // dupIgnore: the existing one's index
    EXPECT_EQ(words.Count(), 2);
    words.CaseSensitive = true;
    EXPECT_EQ(words.Add("TREE"), 1);         // now a different string, before "Tree"
    EXPECT_EQ(words.Items(), (Lines{"apple", "TREE", "Tree"}));
    words.Duplicates = dupError;
    EXPECT_THROW(words.Add("Tree"), EStringListError);
    EXPECT_EQ(words.Count(), 3);

    int at = -1;
    EXPECT_FALSE(words.Find("b", at));
    // Find reports the insertion point through at: after apple, before TREE.
    EXPECT_EQ(at, 1);                        // where "b" would go
    // Placing a string by index could break the order, so a sorted list refuses it; deleting
    // cannot.
    EXPECT_THROW(words.Insert(0, "x"), EStringListError);
    EXPECT_THROW(words.SetStrings(0, "x"), EStringListError);
    words.Delete(0);
    EXPECT_EQ(words.Items(), (Lines{"TREE", "Tree"}));

    // Switching sorting on sorts what is there.
    TStringList later;
    later.SetText("pear\nApple\nfig");
    later.SetSorted(true);
    EXPECT_EQ(later.Items(), (Lines{"Apple", "fig", "pear"}));
}

TEST(StringList, BadIndexesAndForeignSourcesRaise) {
    TStringList l;
    l.Add("a");
    EXPECT_THROW(l.Get(1), EStringListError);
    EXPECT_THROW(l.Get(-1), EStringListError);
    EXPECT_THROW(l.Delete(1), EStringListError);
    EXPECT_THROW(l.Insert(2, "x"), EStringListError);
    l.Insert(1, "b");                        // at the end is fine
    EXPECT_EQ(l.Items(), (Lines{"a", "b"}));
    // Clearing the target before copying would empty the source as well, so assigning a list to
    // itself needs care.
    l.Assign(&l);                            // itself: unchanged
    EXPECT_EQ(l.Count(), 2);
    TComponentPtr<TComponent> c(TComponent::Create<TComponent>(nullptr));
    EXPECT_THROW(l.Assign(c.get()), EConvertError);
    EXPECT_EQ(l.Count(), 2);
}

TEST(Strings, StreamsAndFiles) {
    TStringList l;
    l.SetText("one\ntwo");
    TMemoryStream m;
    m.WriteString("skipped|");
    l.SaveToStream(m);
    EXPECT_EQ(m.AsString(), "skipped|one\r\ntwo\r\n");
    m.SetPosition(8);
    TStringList back;
    back.LoadFromStream(m);                  // from the stream's position
    EXPECT_EQ(linesOf(back), (Lines{"one", "two"}));

    TLimitedStream small(5);
    EXPECT_THROW(l.SaveToStream(small), EWriteError);

    wptest::TempDir dir;
    const std::string file = dir.file("words.txt");
    EXPECT_THROW(back.LoadFromFile(file), EFOpenError);
    wptest::writeFile(file, "old\r\n");
    l.SaveToFile(file);
    EXPECT_EQ(wptest::readFile(file), "one\r\ntwo\r\n");
    back.LoadFromFile(file);
    EXPECT_EQ(linesOf(back), (Lines{"one", "two"}));

    // A list whose saving fails midway leaves the file as it was.
    class TFailing : public TStringList {
    public:
        // SaveToFile writes through this virtual method, so the override stops it after some bytes
        // are out. The old contents survive only if the file is replaced after a complete write.
        void SaveToStream(TStream& Stream) override {
            Stream.WriteString("partial");
            throw EWriteError("disk full");
        }
    } failing;
    EXPECT_THROW(failing.SaveToFile(file), EWriteError);
    EXPECT_EQ(wptest::readFile(file), "one\r\ntwo\r\n");
}
