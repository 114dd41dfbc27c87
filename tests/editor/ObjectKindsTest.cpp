// Shapes and OLE objects in a document: saved as RTF and read back with their properties and
// data, copied within the document as objects of their own, and a file whose OLE data is
// damaged still loads with its text.
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmShape.h"
#include "objects/WPOleObj.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeClipboard.h"

using namespace edtest;

namespace {

class ObjectKindsTest : public EditorTest {
protected:
    wptest::TFakeClipboard Clip;

    std::string SaveRtf() {
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }

    // "ab" with an ellipse and an OLE object holding "storage!" between the letters.
    void MakeDocument() {
        Load("ab");
        E().SetCPAbsolute(1);
        auto* shape = TComponent::Create<TWPOShape>(Edit.get());
        shape->SetShape(stEllipse);
        shape->Brush().SetColor(clRed);
        shape->Pen().SetWidth(3);
        shape->WidthTW = 900;
        shape->HeightTW = 600;
        E().ObjectEnv().InsertObject(shape, "", "", 0);
        auto* ole = TComponent::Create<TWPOOLEBox>(Edit.get());
        ole->SetOleClassName("Paint.Picture");
        const std::string data = std::string("BDOC") + std::string("\x01\0\0\0", 4) + std::string("\x08\0\0\0", 4) + "storage!";
        TMemoryStream in(data);
        ole->ReadData(in);
        ole->WidthTW = 1200;
        ole->HeightTW = 800;
        E().ObjectEnv().InsertObject(ole, "", "", 0);
        Image();
    }

    // The objects of the body in text order, described.
    std::vector<std::string> Objects() {
        return DescribeObjects([](PTTextObj r, TWPObject* o) -> std::string {
            const std::string size = r ? " " + std::to_string(r->WidthTW) + "x" + std::to_string(r->HeightTW) : "";
            if (auto* s = dynamic_cast<TWPOShape*>(o))
                return "shape " + std::to_string(int(s->Shape())) + " " + std::to_string(s->Brush().Color()) + " " +
                       std::to_string(s->Pen().Width()) + size;
            if (auto* b = dynamic_cast<TWPOOLEBox*>(o))
                return "ole " + b->OleClassName() + " " + std::string(b->Storage().begin(), b->Storage().end()) + size;
            return o ? "other " + o->ClassName() : "nothing";
        });
    }
};

TEST_F(ObjectKindsTest, ShapesAndOleObjectsSurviveRtfAndPastes) {
    Show(400, 160);
    MakeDocument();
    const std::vector<std::string> made = Objects();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0], "shape " + std::to_string(int(stEllipse)) + " " + std::to_string(clRed) + " 3 900x600");
    EXPECT_EQ(made[1], "ole Paint.Picture storage! 1200x800");
    for (int trip = 0; trip < 2; ++trip) {
        const std::string rtf = SaveRtf();
        Load(rtf);
        Image();
        EXPECT_EQ(Objects(), made) << trip << "\n" << rtf;
    }
    E().SelectAll();
    E().CopyToClipboard();
    QTest::keyClick(Edit.get(), Qt::Key_End, Qt::ControlModifier);
    E().PasteFromClipboard();
    Image();
    std::vector<std::string> twice = made;
    twice.insert(twice.end(), made.begin(), made.end());
    EXPECT_EQ(Objects(), twice);
    std::vector<TWPObject*> distinct;
    for (PTTextObj r = T().FirstTextObj; r; r = r->Next)
        if (r->Obj) distinct.push_back(r->Obj);
    ASSERT_EQ(distinct.size(), 4u);
    for (std::size_t i = 0; i < distinct.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(distinct[i], distinct[j]);
}

// The OLE data cut short in the file: the text and the other object still load.
TEST_F(ObjectKindsTest, AFileWithDamagedOleDataStillLoads) {
    Show(400, 160);
    MakeDocument();
    std::string rtf = SaveRtf();
    // "BDOC" in hex, then the aspect and the storage size: claim far more storage than follows.
    const std::string sig = "42444f4301000000";
    const std::size_t at = rtf.find(sig);
    ASSERT_NE(at, std::string::npos) << rtf;
    rtf.replace(at + sig.size(), 8, "ffff0000");
    Load(rtf);
    Image();
    EXPECT_EQ(Text().substr(0, 1), "a");
    EXPECT_EQ(Text().back(), 'b');
    const std::vector<std::string> objs = Objects();
    ASSERT_FALSE(objs.empty());
    EXPECT_EQ(objs[0], "shape " + std::to_string(int(stEllipse)) + " " + std::to_string(clRed) + " 3 900x600");
    // Saving what was read raises nothing.
    EXPECT_NO_THROW(SaveRtf());
}

}  // namespace
