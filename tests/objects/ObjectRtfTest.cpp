// The objects through the RTF writer: their object streams go out in the private
// destination and come back into objects of their class unchanged.
#include <gtest/gtest.h>

#include "formats/WPRegister.h"
#include "objects/WPEmForm.h"
#include "objects/WPEmShape.h"
#include "objects/WPOleObj.h"
#include "ObjectTestSupport.h"
#include "tests/formats/RTFTestDocs.h"

using namespace objtest;
using namespace rtfdocs;

namespace {

// The object streams of every private object destination of an RTF text, decoded.
std::vector<std::string> objectStreams(const std::string& rtf) {
    std::vector<std::string> out;
    const std::string open = "{\\*\\razevaz{";
    for (std::size_t at = rtf.find(open); at != std::string::npos; at = rtf.find(open, at + 1)) {
        const std::size_t begin = at + open.size();
        const std::size_t end = rtf.find('}', begin);
        std::string bytes;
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
    const std::string container = std::string("BDOC\x04\0\0\0\x03\0\0\0\xD0\xCF\x11", 15);
    TMemoryStream in(container);
    ole->ReadData(in);
    ole->SetOleClassName("Sheet.1");
    doc->AddTextObj(ole);
    auto* memo = new TWPOMemo;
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
