// A text saved while a selection is shown on screen is saved as without it: the painter's
// selection mark on the selected characters is no attribute of the text.
#include <QApplication>

#include "tests/editor/RichTextFixture.h"

namespace {

class SavedWithSelectionTest : public rttest::RichTextTest {
protected:
    std::string Saved(const char* format) {
        TMemoryStream s;
        E().SetTextSaveFormat(format);
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }
};

TEST_F(SavedWithSelectionTest, TheSavedRunsDoNotSplitAtTheSelection) {
    Show(400, 160);
    Edit->SetTextFromBuffer(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain words \\b here\\b0\\par second line\\par}");
    Edit->SetCPAbsolute(0);
    Edit->repaint();
    QApplication::processEvents();
    const std::string html = Saved("HTML"), rtf = Saved("RTF");
    ASSERT_NE(html.find("plain words "), std::string::npos) << html;
    // Within a run, across a style change, and into the next paragraph.
    const struct {
        int From, Keys;
    } selections[] = {{2, 5}, {8, 6}, {14, 10}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.From);
        T().SetSelection(0, 0);
        Edit->SetCPAbsolute(s.From);
        for (int i = 0; i < s.Keys; ++i) QTest::keyClick(Edit.get(), Qt::Key_Right, Qt::ShiftModifier);
        Edit->repaint();
        QApplication::processEvents();
        ASSERT_EQ(Selected().size(), std::size_t(s.Keys));
        EXPECT_EQ(Saved("HTML"), html);
        EXPECT_EQ(Saved("RTF"), rtf);
    }
}

}  // namespace
