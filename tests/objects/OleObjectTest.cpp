// The OLE object without an OLE container: its stream kept byte for byte, sizes checked
// against the stream, its placeholder picture and its deactivation.
#include <gtest/gtest.h>

#include "formats/WPRegister.h"
#include "objects/WPOleObj.h"
#include "platform/core/SysUtils.h"
#include "ObjectTestSupport.h"

using namespace objtest;

namespace {

std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string container(std::uint32_t aspect, std::uint32_t n, const std::string& storage) {
    return "BDOC" + le32(aspect) + le32(n) + storage;
}

class OleObject : public testing::Test {
protected:
    void SetUp() override { WPRegisterAllClasses(); }
};

}  // namespace

TEST_F(OleObject, KeepsItsContainerStreamByteForByte) {
    const std::string bytes = container(1, 5, std::string("\xD0\xCF\x11\xE0\x00", 5));
    ASSERT_EQ(bytes.size(), 17u);
    TWPOOLEBox ole;
    TMemoryStream in(bytes);
    ole.ReadData(in);
    EXPECT_EQ(ole.DrawAspect(), 1u);
    EXPECT_EQ(ole.Storage().size(), 5u);
    EXPECT_EQ(data(ole), bytes);
    EXPECT_EQ(ole.GetDataType(), "OOO");

    // An aspect of another kind and an empty storage come back as well.
    const std::string other = container(4, 0, "");
    TMemoryStream in2(other);
    ole.ReadData(in2);
    EXPECT_EQ(ole.Storage().size(), 0u);
    EXPECT_EQ(data(ole), other);

    // Never loaded: the content aspect and no storage.
    TWPOOLEBox fresh;
    EXPECT_EQ(data(fresh), container(1, 0, ""));
}

TEST_F(OleObject, RefusesWrongSignaturesAndSizesTheStreamCannotHold) {
    const std::string storage = "12345";
    const std::string cases[] = {
        "XDOC" + le32(1) + le32(5) + storage,      // signature
        container(1, 6, storage),                   // one byte more than there is
        container(1, 0xFFFFFFFFu, storage),         // negative
        container(1, 0x7FFFFFFFu, storage),         // huge: nothing may be allocated for it
        std::string("BDOC\1\0\0", 7),               // header cut short
    };
    for (const std::string& bytes : cases) {
        TWPOOLEBox ole;
        TMemoryStream in(container(2, 3, "abc"));
        ole.ReadData(in);
        TMemoryStream bad(bytes);
        EXPECT_THROW(ole.ReadData(bad), EReadError);
        // A refused stream leaves what the object held.
        EXPECT_EQ(data(ole), container(2, 3, "abc"));
    }
}

TEST_F(OleObject, TravelsInTheObjectStreamAndARefusedOneIsNoCopy) {
    TWPOOLEBox ole;
    ole.SetOleClassName("Paint.Picture");
    TMemoryStream in(container(1, 3, "xyz"));
    ole.ReadData(in);
    const std::string stream = saved(ole);
    EXPECT_NE(stream.find(std::string("OOO\0BDOC", 8)), std::string::npos);
    auto copy = cloned(ole);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->OleClassName(), "Paint.Picture");
    EXPECT_EQ(data(*copy), container(1, 3, "xyz"));

    // The same stream with a storage size past its end fails to load.
    std::string damaged = stream;
    const std::size_t at = damaged.find("BDOC") + 8;
    damaged.replace(at, 4, le32(4));
    TWPOOLEBox target;
    TMemoryStream s(damaged);
    EXPECT_THROW(target.LoadFromStream(&s), EReadError);
}

TEST_F(OleObject, PaintsAFramedPlaceholderWithItsClassName) {
    PaintBench bench;
    TWPOOLEBox ole;
    ole.SetColor(clAqua);
    ole.SetOleClassName("Word.Document");
    bench.Attach(ole, Rect(0, 0, 120, 40));
    ole.Paint();
    const auto frames = bench.Device.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Rect, Rect(0, 0, 120, 40));
    EXPECT_EQ(frames[0].State.Brush.Color, clAqua);
    EXPECT_EQ(frames[0].State.Brush.Style, bsSolid);
    EXPECT_EQ(frames[0].State.Pen.Color, clBlack);
    EXPECT_EQ(bench.Device.AllText(), "Word.Document");
    const auto text = bench.Device.CallsOf(TDrawKind::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_TRUE(text[0].Clipped);
    EXPECT_EQ(text[0].ClipRect, Rect(0, 0, 120, 40));
    EXPECT_TRUE(ole.Opaque);
}

TEST_F(OleObject, CannotBeActivatedAndDeactivatingRepaintsTheEditor) {
    EditorWindow editor;
    PlacingText text(&editor);
    TWPOOLEBox ole;
    ole.Text = &text;
    ole.DblClick();
    EXPECT_FALSE(ole.Active);
    ole.Active = true;
    ole.Deactivate();
    EXPECT_FALSE(ole.Active);
    EXPECT_FALSE(ole.Painted());
    EXPECT_EQ(editor.Repaints, 1);
    EXPECT_EQ(ole.GetControl(), nullptr);
}
