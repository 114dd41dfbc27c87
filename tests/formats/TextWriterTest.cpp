/*
 * Saves small documents through the plain text writer and checks the bytes that come out and the
 * order in which the writer calls its hooks. The save helper sets the document and first
 * paragraph, then runs header, text and footer, stopping at the first non-zero result.
 * RecordingWriter logs the walk, and Fixture reaches single character attributes so a test can
 * mark objects, footnotes and insert points. Other tests limit the walk to a selection, cut the
 * stream short, or call the number and hex helpers directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/WPRegister.h"
#include "engine/WPRtfTxt.h"
#include "formats/Wpwrite2.h"
#include "tests/engine/ModelTestSupport.h"

namespace {

using namespace std::string_literals;

// Runs the frame's three steps the way a save does and answers the first failure.
std::uint8_t save(TWPTextWriter& w, TWPRTFText& doc, TStream& out, PTParagraph first) {
    w.Document = &doc;
    w.FirstPar = first;
    std::uint8_t r = w.WriteHeader(&out);
    if (!r) r = w.WriteText(&out);
    if (!r) r = w.WriteFooter(&out);
    return r;
}

std::string written(const Doc& d, bool noNul = false, TStoreOptions options = 0) {
    auto doc = TWPRTFText::Create<>();
    setDoc(*doc, d);
    doc->Header.StoreOptions = options;
    TWPTextWriter w;
    w.NoNUL = noNul;
    TMemoryStream out;
    EXPECT_EQ(save(w, *doc, out, doc->FirstPar), 0);
    return out.AsString();
}

TEST(TextWriter, ParagraphsLinesAndTheClosingNul) {
    const struct {
        Doc in;
        bool noNul;
        TStoreOptions options;
        // A paragraph break stands between paragraphs, so a last empty one leaves the text ending
        // in CR LF. Lines of one paragraph run together unless soHardLineBreaks is set: "ab", "cd"
        // gives "abcd" without it and "ab", CR LF, "cd" with it.
        std::string out;
    } cases[] = {
        {{{"a"}, {"b"}}, false, 0, "a\r\nb\0"s},
        {{{"a"}, {"b"}}, true, 0, "a\r\nb"},
        {{{"a"}, {"b"}}, false, soNoNULLChar, "a\r\nb\0"s},   // the frame reads that option
        {{{""}}, false, 0, "\0"s},
        {{{"ab", "cd"}, {""}}, true, 0, "abcd\r\n"},
        {{{"ab", "cd"}, {""}}, true, soHardLineBreaks, "ab\r\ncd\r\n"},
        {{{"a\tb\x01\xA1"}}, true, 0, "a\tb\x01\xA1"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.in, c.noNul, c.options), c.out) << testing::PrintToString(c.in);
}

// Records every hook of the walk.
class RecordingWriter : public TWPTextWriter {
public:
    // Attributes, characters and paragraph ends go on to the base class, so the output stays real;
    // objects, footnotes and paragraph starts are logged and answered here without writing.
    std::vector<std::string> calls;
    std::uint8_t objectResult = 0;
    std::uint8_t WriteCharAttr() override {
        calls.push_back("attr");
        return TWPTextWriter::WriteCharAttr();
    }
    std::uint8_t WriteChars(std::int32_t count) override {
        // TextPtr stands at the start of the run, which may end inside a line, so the count
        // decides how much is copied: "ab" out of "abcde".
        calls.push_back("chars:" + std::string(reinterpret_cast<const char*>(TextPtr), static_cast<std::size_t>(count)));
        return TWPTextWriter::WriteChars(count);
    }
    std::uint8_t WriteObject(std::int32_t n) override {
        calls.push_back("object:" + std::to_string(n));
        return objectResult;
    }
    std::uint8_t WriteFootnote(std::int32_t n) override {
        calls.push_back("footnote:" + std::to_string(n));
        return 0;
    }
    std::uint8_t WriteParStart() override {
        calls.push_back("start");
        return 0;
    }
    std::uint8_t WriteParEnd() override {
        calls.push_back("end");
        return TWPTextWriter::WriteParEnd();
    }
};

struct Fixture {
    std::unique_ptr<TWPRTFText> doc = TWPRTFText::Create<>();
    TMemoryStream out;
    explicit Fixture(const Doc& d) { setDoc(*doc, d); }
    TAttr& attr(int par, int line, int i) { return lineAt(parAt(doc->FirstPar, par), line)->Attrs[i]; }
};

TEST(TextWriter, RunsObjectsAndFootnotes) {
    // "abcde\x01fg": a b share an attribute, c differs in style, d in width only, e is a
    // footnote, then an object, then an insert point, then g.
    Fixture f({{"abcde\x01" "fg"}});
    f.attr(0, 0, 2).Style = afsBold;
    f.attr(0, 0, 3).Width = 99;
    f.attr(0, 0, 4).Style = afsIsFootnote;
    f.attr(0, 0, 4).Tag = 7;
    f.attr(0, 0, 5).Style = afsIsObject;
    f.attr(0, 0, 5).Tag = 3;
    f.attr(0, 0, 6).Style = afsIsInsertpoint;
    RecordingWriter w;
    EXPECT_EQ(save(w, *f.doc, f.out, f.doc->FirstPar), 0);
    // The footnote's character is not written, while the object's placeholder follows its hook
    // without a new attribute call. The last paragraph logs no "end", being outside a table cell.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"start", "attr", "chars:ab", "attr", "chars:c", "attr", "chars:d",
                                                "attr", "footnote:7", "attr", "object:3", "chars:\x01", "attr",
                                                "chars:f", "attr", "chars:g"}));
    // The literal is split because f is a hex digit and would be taken into the \x01 escape.
    EXPECT_EQ(f.out.AsString(), "abcd\x01" "fg\0"s);
}

TEST(TextWriter, SelectionsEndWithoutAParagraphEndUnlessInACell) {
    for (const bool cell : {false, true}) {
        Fixture f({{"xab"}, {"cd"}, {"efg"}});
        PTParagraph last = parAt(f.doc->FirstPar, 2);
        if (cell) last->Flags |= parTableCell;
        TWPTextWriter w;
        w.FirstLine = f.doc->FirstPar->FirstLine;
        w.FirstChar = 1;
        w.LastPar = last;
        w.LastLine = last->FirstLine;
        w.LastChar = 2;
        w.NoNUL = true;
        EXPECT_EQ(save(w, *f.doc, f.out, f.doc->FirstPar), 0);
        // FirstChar 1 skips the x and LastChar 2 is exclusive, so "efg" gives "ef".
        EXPECT_EQ(f.out.AsString(), cell ? "ab\r\ncd\r\nef\r\n" : "ab\r\ncd\r\nef");
    }
    // A whole chain ending in a table cell ends with the cell's paragraph end.
    Fixture f({{"a"}, {"b"}});
    parAt(f.doc->FirstPar, 1)->Flags |= parTableCell;
    TWPTextWriter w;
    w.NoNUL = true;
    save(w, *f.doc, f.out, f.doc->FirstPar);
    EXPECT_EQ(f.out.AsString(), "a\r\nb\r\n");
}

TEST(TextWriter, TheFirstFailingHookStopsTheWalk) {
    // A short write in the first paragraph is not lost behind later successes.
    for (const std::int64_t limit : {0, 1, 3, 4}) {
        Fixture f({{"ab"}, {"cd"}, {"ef"}});
        TLimitedStream out(limit);
        TWPTextWriter w;
        EXPECT_EQ(save(w, *f.doc, out, f.doc->FirstPar), 5) << limit;
        // The full output begins "ab", CR LF, "cd": limit 1 cuts the first text, 3 falls between
        // CR and LF, and 4 lets the first paragraph through whole so the second one fails. The
        // bytes that fitted stay written.
        EXPECT_EQ(out.Size(), limit);
    }
    // An object that fails to write stops the walk before its character.
    Fixture f({{"a\x01" "b"}, {"c"}});
    f.attr(0, 0, 1).Style = afsIsObject;
    RecordingWriter w;
    w.objectResult = 5;
    EXPECT_EQ(save(w, *f.doc, f.out, f.doc->FirstPar), 5);
    EXPECT_EQ(f.out.AsString(), "a");
    // Nothing to write.
    TWPTextWriter empty;
    EXPECT_EQ(empty.WriteText(&f.out), 6);
}

TEST(TextWriter, PositionedObjectsOfAParagraph) {
    Fixture f({{"a"}});
    const struct {
        std::uint8_t anchor;
        std::int32_t par;
    } recs[] = {{1, 4}, {0, 4}, {2, 4}, {1, 5}, {1, 4}};
    for (const auto& r : recs) {
        auto* o = new TTextObj;
        o->Anchor = r.anchor;
        o->AnchorPar = r.par;
        // The loop variable is a reference, so its distance from recs gives the position, and
        // numbers run from 1 to 5. A copy would have an unrelated address.
        o->Number = static_cast<std::uint16_t>(&r - recs + 1);
        o->Prev = nullptr;
        o->Next = nullptr;
        if (!f.doc->FirstTextObj) f.doc->FirstTextObj = o;
        else {
            PTTextObj t = f.doc->FirstTextObj;
            while (t->Next) t = t->Next;
            t->Next = o;
            o->Prev = t;
        }
    }
    RecordingWriter w;
    w.Document = f.doc.get();
    EXPECT_EQ(w.WriteParObjects(4), 0);
    // Record 2 has anchor 0 and record 4 belongs to paragraph 5, so both are passed over; the rest
    // come in list order.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"object:1", "object:3", "object:5"}));
}

TEST(TextWriter, NumbersAndHexadecimalData) {
    TWPTextWriter w;
    const struct {
        std::uint32_t v;
        const char* out;
    } ints[] = {{0, "0"}, {7, "7"}, {12240, "12240"}, {1000000, "1000000"}, {4294967295u, "4294967295"}};
    for (const auto& c : ints) {
        std::string s = "x";
        w.PutInteger(s, c.v);
        // The leading x shows that the digits are appended to the string rather than replacing it.
        EXPECT_EQ(s, "x"s + c.out);
    }
    std::string h;
    w.PutHexByte(h, 0x0A);
    w.PutHexByte(h, 0xF1);
    EXPECT_EQ(h, "0af1");

    TMemoryStream out;
    // WriteHexData takes no stream; it writes to the one given to WriteHeader, which must
    // therefore come first.
    w.WriteHeader(&out);
    const unsigned char data[] = {0x1F, 0xA0, 0x00, 0xFF};
    EXPECT_EQ(w.WriteHexData(data, 2), 0);
    EXPECT_EQ(w.WriteHexData(data, 0), 0);
    EXPECT_EQ(w.WriteHexData(data + 2, 2), 0);
    EXPECT_EQ(out.AsString(), "1fa000ff");
    TLimitedStream shortOut(3);
    w.WriteHeader(&shortOut);
    // Two bytes need four digits and the stream takes three.
    EXPECT_EQ(w.WriteHexData(data, 2), 5);
}

TEST(TextWriter, RegisteredByNameWithoutRegardToCase) {
    WPRegisterAllClasses();
    auto w = CreateTextWriter("TWPTEXTWRITER");
    EXPECT_NE(dynamic_cast<TWPTextWriter*>(w.get()), nullptr);
    EXPECT_EQ(CreateTextWriter("TWPTextReader"), nullptr) << "a reader's name is no writer";
}

}  // namespace
