// The form fields inside a page the HTML writer writes: their tags stand in the text where
// their characters are, and a short write inside one ends the save with result 5.
#include <gtest/gtest.h>

#include "formats/WPRegister.h"
#include "objects/WPEmForm.h"
#include "objects/WPEmShape.h"
#include "ObjectTestSupport.h"
#include "tests/formats/HTMLTestPages.h"
#include "tests/formats/RTFTestDocs.h"

using rtfdocs::P;

namespace {

std::unique_ptr<TWPRTFText> formDoc() {
    auto doc = rtfdocs::makeDoc({P({{"Name: "}, {"\x01", afsIsObject, 0, 0, 0, 1}, {" "}, {"\x01", afsIsObject, 0, 0, 0, 2},
                                    {"\x01", afsIsObject, 0, 0, 0, 3}})});
    auto* edit = new TWPOEdit;
    edit->ObjName = "who";
    edit->SetText("A & B");
    doc->AddTextObj(edit);
    auto* memo = new TWPOMemo;
    memo->ObjName = "note";
    memo->Font().SetSize(10);
    memo->HeightTW = 560;
    memo->WidthTW = 700;
    memo->Lines().Add("<hi>");
    doc->AddTextObj(memo);
    doc->AddTextObj(new TWPOShape);   // no HTML form
    return doc;
}

}  // namespace

TEST(FieldsInPages, StandWhereTheirCharactersAre) {
    WPRegisterAllClasses();
    auto doc = formDoc();
    const std::string page = htmlpages::pageOf(*doc);
    EXPECT_NE(page.find("Name: <INPUT NAME=\"who\" TYPE=text TEXT=\"A &amp; B\"></INPUT> "
                        "<TEXTAREA NAME=\"note\" ROWS=2 COLS=10>&lt;hi&gt;\r\n</TEXTAREA>"),
              std::string::npos)
        << page;
}

TEST(FieldsInPages, AShortWriteInsideAFieldFailsTheSave) {
    WPRegisterAllClasses();
    auto doc = formDoc();
    const std::string page = htmlpages::pageOf(*doc);
    const std::size_t field = page.find("<TEXTAREA");
    ASSERT_NE(field, std::string::npos);
    for (const std::size_t limit : {page.find("<INPUT") + 3, field + 5}) {
        TLimitedStream out(static_cast<std::int64_t>(limit));
        EXPECT_EQ(htmlpages::writePage(*doc, out), 5) << limit;
    }
}
