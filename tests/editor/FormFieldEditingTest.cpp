// Form fields in a document: their values survive saving as RTF and as HTML and reading
// back, and a copy pasted into the document is a field of its own with the same values.
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmForm.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeClipboard.h"

using namespace edtest;

namespace {

class FormFieldEditingTest : public EditorTest {
protected:
    wptest::TFakeClipboard Clip;

    // "ab" with an edit, a check box and a list between the letters.
    void MakeForm() {
        Load("ab");
        E().SetCPAbsolute(1);
        auto* edit = TComponent::Create<TWPOEdit>(Edit.get());
        edit->ObjName = "who";
        edit->SetText("Jane <Doe> & co");
        E().ObjectEnv().InsertObject(edit, "", "", 0);
        auto* box = TComponent::Create<TWPOCheckBox>(Edit.get());
        box->ObjName = "agree";
        box->SetText("I agree");
        box->SetChecked(true);
        E().ObjectEnv().InsertObject(box, "", "", 0);
        auto* list = TComponent::Create<TWPOComboBox>(Edit.get());
        list->ObjName = "colour";
        list->Items().Add("red");
        list->Items().Add("green");
        list->Items().Add("blue");
        list->SetText("green");
        E().ObjectEnv().InsertObject(list, "", "", 0);
        Image();
    }

    // The fields of the text in order, as "class name value" strings.
    std::vector<std::string> Fields() {
        return DescribeObjects([](PTTextObj, TWPObject* o) -> std::string {
            if (auto* e = dynamic_cast<TWPOEdit*>(o)) return "edit " + e->ObjName + " " + e->GetText();
            if (auto* c = dynamic_cast<TWPOCheckBox*>(o))
                return "check " + c->ObjName + " " + c->GetText() + (c->Checked() ? " on" : " off");
            if (auto* b = dynamic_cast<TWPOComboBox*>(o)) {
                std::string s = "list " + b->ObjName + " " + b->GetText() + " [";
                for (int k = 0; k < b->Items().Count(); ++k) s += (k ? "," : "") + b->Items().Strings(k);
                return s + "]";
            }
            return o ? "other " + o->ClassName() : "nothing";
        });
    }

    std::string Save(const std::string& format) {
        TMemoryStream s;
        E().SetTextSaveFormat(format);
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }

};

const std::vector<std::string> kForm = {"edit who Jane <Doe> & co", "check agree I agree on",
                                        "list colour green [red,green,blue]"};

// RTF carries every value in the object stream; HTML carries names, texts and options (a
// page keeps no check mark and no chosen option).
TEST_F(FormFieldEditingTest, ValuesSurviveSavingAndReadingBack) {
    Show(400, 160);
    struct Case {
        const char* format;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"RTF", kForm},
        {"HTML", {"edit who Jane <Doe> & co", "check agree I agree off", "list colour  [red,green,blue]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        MakeForm();
        ASSERT_EQ(Fields(), kForm);
        for (int trip = 0; trip < 2; ++trip) {
            const std::string data = Save(c.format);
            Load(data);
            Image();
            EXPECT_EQ(Fields(), c.fields) << "trip " << trip << "\n" << data;
            EXPECT_EQ(Text(), "a\x01\x01\x01" "b") << trip;
        }
    }
}

TEST_F(FormFieldEditingTest, APastedFieldIsACopyWithItsValues) {
    Show(400, 160);
    MakeForm();
    E().SelectAll();
    E().CopyToClipboard();
    QTest::keyClick(Edit.get(), Qt::Key_End, Qt::ControlModifier);
    E().PasteFromClipboard();
    Image();
    std::vector<std::string> twice = kForm;
    twice.insert(twice.end(), kForm.begin(), kForm.end());
    ASSERT_EQ(Fields(), twice);
    // Changing the copy leaves the first alone.
    std::vector<TWPOEdit*> edits;
    for (PTTextObj r = T().FirstTextObj; r; r = r->Next)
        if (auto* e = dynamic_cast<TWPOEdit*>(r->Obj)) edits.push_back(e);
    ASSERT_EQ(edits.size(), 2u);
    ASSERT_NE(edits[0], edits[1]);
    edits[1]->SetText("other");
    EXPECT_EQ(edits[0]->GetText(), "Jane <Doe> & co");
}

}  // namespace
