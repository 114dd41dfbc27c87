// The objects through the RTF writer: their object streams go out in the private
// destination and come back into objects of their class unchanged.
#include <gtest/gtest.h>

#include "formats/WPRegister.h"
#include "objects/WPEmForm.h"
#include "objects/WPEmShape.h"
#include "objects/WPOleObj.h"
#include "ObjectTestSupport.h"
#include "tests/formats/RTFTestDocs.h"
#include "tests/formats/RtfReaderSupport.h"

using namespace objtest;
using namespace rtfdocs;

namespace {

// The object streams of every private object destination of an RTF text, decoded.
std::vector<std::string> objectStreams(const std::string& rtf) {
    std::vector<std::string> out;
    const std::string open = "{\\*\\razevaz{";
    // Resuming one character past the last hit collects the groups in document order, and the
    // tests index the result by that order.
    for (std::size_t at = rtf.find(open); at != std::string::npos; at = rtf.find(open, at + 1)) {
        const std::size_t begin = at + open.size();
        const std::size_t end = rtf.find('}', begin);
        std::string bytes;
        // Two hex digits make one byte, and line breaks may stand between the pairs. At a break,
        // --i followed by the loop's += 2 moves on by one character: a break at index 10 sets i to
        // 9, and the next pair starts at 11.
        for (std::size_t i = begin; i + 1 < end; i += 2) {
            if (rtf[i] == '\r' || rtf[i] == '\n') {
                --i;
                continue;
            }
            bytes += static_cast<char>(TWPCustomTextReader::HexToByte(static_cast<unsigned char>(rtf[i]),
                                                                      static_cast<unsigned char>(rtf[i + 1])));
        }
        out.push_back(bytes);
    }
    return out;
}

// The stream decides which class is made, and the new object is then filled from the same stream
// object. The result is null when no object could be made; otherwise the caller owns it and frees
// it with FreeObject. The tag, name and size handed back are ignored here.
TWPObject* loaded(const std::string& stream) {
    TMemoryStream s(stream);
    std::int32_t tag = 0, w = 0, h = 0;
    std::string name;
    TWPObject* obj = TWPObject::CreateFromStream(nullptr, s, tag, name, w, h);
    if (obj) obj->LoadFromStream(&s);
    return obj;
}

}  // namespace

TEST(ObjectsInRtf, TravelInTheirObjectStreams) {
    WPRegisterAllClasses();
    auto doc = makeDoc({P({{"\x01", afsIsObject, 0, 0, 0, 1}, {"\x01", afsIsObject, 0, 0, 0, 2}, {"\x01", afsIsObject, 0, 0, 0, 3}})});
    auto* ole = new TWPOOLEBox;
    // The explicit length keeps the zero bytes inside the literal: 4 signature bytes, 4 for the
    // aspect, 4 for the size and 3 of storage make 15.
    const std::string container = std::string("BDOC\x04\0\0\0\x03\0\0\0\xD0\xCF\x11", 15);
    TMemoryStream in(container);
    ole->ReadData(in);
    ole->SetOleClassName("Sheet.1");
    doc->AddTextObj(ole);
    auto* memo = new TWPOMemo;
    // Braces and backslashes are RTF syntax, so they would break the group if they went out as
    // plain text. The single \r separates two lines, and reading the text back gives \r\n after
    // each of them.
    memo->Lines().SetText("a{b}\\c\rsecond");
    doc->AddTextObj(memo);
    auto* shape = new TWPOShape;
    shape->SetShape(stCircle);
    doc->AddTextObj(shape);

    const std::vector<std::string> streams = objectStreams(rtfOf(*doc));
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_NE(streams[0].find(std::string("OOO\0", 4) + container), std::string::npos);

    std::unique_ptr<TWPObject, void (*)(TWPObject*)> a(loaded(streams[0]), FreeObject);
    auto* oleBack = dynamic_cast<TWPOOLEBox*>(a.get());
    ASSERT_NE(oleBack, nullptr);
    EXPECT_EQ(data(*oleBack), container);
    EXPECT_EQ(oleBack->OleClassName(), "Sheet.1");
    std::unique_ptr<TWPObject, void (*)(TWPObject*)> b(loaded(streams[1]), FreeObject);
    auto* memoBack = dynamic_cast<TWPOMemo*>(b.get());
    ASSERT_NE(memoBack, nullptr);
    EXPECT_EQ(memoBack->Lines().Text(), "a{b}\\c\r\nsecond\r\n");
    std::unique_ptr<TWPObject, void (*)(TWPObject*)> c(loaded(streams[2]), FreeObject);
    auto* shapeBack = dynamic_cast<TWPOShape*>(c.get());
    ASSERT_NE(shapeBack, nullptr);
    EXPECT_EQ(shapeBack->Shape(), stCircle);
}

// Fields of one form share names; the second memo named like the first keeps its lines.
TEST(ObjectsInRtf, FieldsOfTheSameNameEachKeepTheirData) {
    WPRegisterAllClasses();
    auto doc = makeDoc({P({{"\x01", afsIsObject, 0, 0, 0, 1}, {"\x01", afsIsObject, 0, 0, 0, 2}})});
    for (const char* line : {"first", "second"}) {
        auto* memo = new TWPOMemo;
        memo->ObjName = "comments";
        memo->Lines().Add(line);
        doc->AddTextObj(memo);
    }
    const std::vector<std::string> streams = objectStreams(rtfOf(*doc));
    ASSERT_EQ(streams.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<TWPObject, void (*)(TWPObject*)> back(loaded(streams[static_cast<std::size_t>(i)]), FreeObject);
        auto* memo = dynamic_cast<TWPOMemo*>(back.get());
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->ObjName, "comments");
        EXPECT_EQ(memo->Lines().Text(), i == 0 ? "first\r\n" : "second\r\n");
    }
}

namespace {

std::vector<TWPObject*> objectsOf(TWPRTFText& t) {
    // The pointers still belong to the text, so they are valid only while it lives.
    std::vector<TWPObject*> out;
    for (PTTextObj o = t.FirstTextObj; o; o = o->Next) out.push_back(o->Obj);
    return out;
}

std::unique_ptr<TWPRTFText> mixedDoc() {
    // The numbers 1 to 4 follow the order of the AddTextObj calls below. Three of the object
    // characters stand side by side, so neighbours with no text between them are covered too.
    auto doc = makeDoc({P({{"a"}, {"\x01", afsIsObject, 0, 0, 0, 1}, {"b"}, {"\x01", afsIsObject, 0, 0, 0, 2},
                           {"\x01", afsIsObject, 0, 0, 0, 3}, {"\x01", afsIsObject, 0, 0, 0, 4}, {"c"}})});
    auto* ole = new TWPOOLEBox;
    TMemoryStream in(std::string("BDOC\x01\0\0\0\x04\0\0\0\xD0\xCF\x11\xE0", 16));
    ole->ReadData(in);
    doc->AddTextObj(ole);
    auto* combo = new TWPOComboBox;
    combo->ObjName = "pick";
    combo->Items().SetText("red\rgreen");
    combo->SetText("green");
    doc->AddTextObj(combo);
    auto* box = new TWPOCheckBox;
    box->ObjName = "pick";   // the same form name
    box->SetChecked(true);
    box->SetText("yes");
    doc->AddTextObj(box);
    auto* shape = new TWPOShape;
    shape->SetShape(stEllipse);
    shape->Pen().SetWidth(2);
    doc->AddTextObj(shape);
    return doc;
}

}  // namespace

TEST(ObjectsInRtf, ComeBackThroughTheReader) {
    auto doc = mixedDoc();
    rtftest::Loaded back(rtfOf(*doc));
    ASSERT_EQ(back.result(), 0);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
    // would be the single character 0x1B, not an object character and a "b".
    EXPECT_EQ(back.texts(), std::vector<std::string>({"a\x01" "b\x01\x01\x01" "c"}));
    const std::vector<TWPObject*> objs = objectsOf(*back.t);
    ASSERT_EQ(objs.size(), 4u);
    auto* ole = dynamic_cast<TWPOOLEBox*>(objs[0]);
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(data(*ole), std::string("BDOC\x01\0\0\0\x04\0\0\0\xD0\xCF\x11\xE0", 16));
    auto* combo = dynamic_cast<TWPOComboBox*>(objs[1]);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Items().Text(), "red\r\ngreen\r\n");
    EXPECT_EQ(combo->GetText(), "green");
    auto* box = dynamic_cast<TWPOCheckBox*>(objs[2]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ObjName, "pick");
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->GetText(), "yes");
    auto* shape = dynamic_cast<TWPOShape*>(objs[3]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), stEllipse);
    EXPECT_EQ(shape->Pen().Width(), 2);
}

// An OLE storage size past the end of its stream: that object is left out, nothing is
// allocated for it, and the rest of the document reads.
TEST(ObjectsInRtf, AnOleStreamWithABadSizeIsLeftOut) {
    auto doc = mixedDoc();
    std::string rtf = rtfOf(*doc);
    const std::size_t at = rtf.find("42444f43");   // "BDOC"
    ASSERT_NE(at, std::string::npos);
    // Eight digits of signature and eight of aspect put the size field 16 digits after the match.
    // The check makes sure that a line break has not shifted it before the digits are overwritten.
    ASSERT_EQ(rtf.substr(at + 16, 8), "04000000");
    // The sizes are stored low byte first: 5 is one more than the 4 bytes present, then come the
    // largest positive 32-bit number and one that is -1 when read as signed. Each has eight
    // digits, so the rest of the text keeps its place.
    for (const char* size : {"05000000", "ffffff7f", "ffffffff"}) {
        std::string damaged = rtf;
        damaged.replace(at + 16, 8, size);
        rtftest::Loaded back(damaged);
        EXPECT_EQ(back.result(), 0) << size;
        const std::vector<TWPObject*> objs = objectsOf(*back.t);
        ASSERT_EQ(objs.size(), 3u) << size;
        // With the OLE object gone, the combo box moves up to the front of the list.
        EXPECT_NE(dynamic_cast<TWPOComboBox*>(objs[0]), nullptr);
        // The object's character disappears with it, so "a" and "b" become neighbours.
        EXPECT_EQ(back.texts().at(0).substr(0, 2), "ab") << size;
    }
}
