// The toolbar: a Qt toolbar with a button for every command code of the tool-control
// interface (checkable for the state icons), the font name and size boxes, the text,
// background and paragraph colour buttons and the alignment list.
//
// Icons come from the desktop's icon theme under their standard names where one exists,
// else from the program's own set (resources/toolbar, WPI_<name>.png and @2x), so no
// button is ever without a glyph.
//
// Only user actions reach the events (QAction::triggered and QComboBox::activated); what
// the editor sets (SelectIcon, DeselectIcon, EnableIcon, ShowListValue) never fires them.
// Click and list handlers are Qt event entries: they report exceptions through the
// application's message box.
#pragma once

#include <QIcon>
#include <QToolBar>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/WPToolCtrl.h"

class QAction;
class QActionGroup;
class QComboBox;
class QToolButton;

// The lists a toolbar shows.
using TWPToolLists = std::uint8_t;
constexpr TWPToolLists wplFontName = 0x01;
constexpr TWPToolLists wplFontSize = 0x02;
constexpr TWPToolLists wplTextColor = 0x04;
constexpr TWPToolLists wplBackColor = 0x08;
constexpr TWPToolLists wplParColor = 0x10;
constexpr TWPToolLists wplAlignment = 0x20;
constexpr TWPToolLists wplAll = 0x3F;

// One icon of the protocol.
struct TWPToolIcon {
    int Group;
    int Num;
    const char* Resource;   // "WPI_BOLD": the program's own glyph
    const char* ThemeName;  // the standard icon name, or nullptr
    const char* Hint;
    bool State;             // stays down until the editor lets it up
};
// Every icon, in the order the toolbar places them.
const std::vector<TWPToolIcon>& WPToolIcons();
// The icon of a resource name: the theme's standard icon when the theme has it, else the
// program's own. Null for a name that has neither.
QIcon WPToolIconOf(const TWPToolIcon& icon);
QIcon WPOwnToolIcon(const std::string& resource);

class TWPToolBar : public QToolBar, public TWPCustomToolCtrl {
public:
    TWPToolBar(TComponent* AOwner, QWidget* parent = nullptr);
    ~TWPToolBar() override;
    std::string ClassName() const override { return "TWPToolBar"; }

    void SetColorTable(const TWPColorTable* table) override;
    void SelectIcon(int index, int group, int num) override;
    void DeselectIcon(int index, int group, int num) override;
    void EnableIcon(int index, int group, int num, bool enabled) override;
    void ShowListValue(int kind, const std::string& text, int value) override;
    void SetDefaultSelection() override;
    void EnabledChanged() override;
    // The toolbar answers no notification codes of its own.
    void Notify(int, std::intptr_t, std::intptr_t) override {}

    // Which icons of a group are shown: bit n for number n. Every icon by default.
    void SetIcons(int group, std::uint32_t numbers);
    std::uint32_t Icons(int group) const;
    void SetLists(TWPToolLists lists);
    TWPToolLists Lists() const { return FLists; }
    // The font names the name box offers (code-page bytes); empty: the installed families.
    void SetFontNames(const std::vector<std::string>& names);
    // The sizes the size box offers (points, 1 to 255).
    void SetFontSizes(const std::vector<int>& sizes);

    // The widgets, for tests and for an application that adds to them; null when not shown.
    QAction* IconAction(int group, int num) const;
    QToolButton* IconButton(int group, int num) const;
    QComboBox* FontNameBox() const { return FFontName; }
    QComboBox* FontSizeBox() const { return FFontSize; }
    QComboBox* AlignmentBox() const { return FAlignment; }
    // kind 3, 4 or 10.
    QToolButton* ColorButton(int kind) const;
    // The colour index a colour button shows (-1 none).
    int ColorShown(int kind) const;
    const TWPColorTable* ColorTable() const { return FColors; }

private:
    void Rebuild();
    void AddList(int kind);
    void ChooseInBox(QComboBox* box, TWpSelNr kind, const std::string& str, int num);
    void ShowAgain(int kind);
    QToolButton* MakeColorButton(int kind, const char* resource, const char* hint);
    void FillColorMenu(QToolButton* button, int kind);
    void PaintColorButton(QToolButton* button, int kind);
    static int Key(int group, int num) { return group * 256 + num; }

    // The values the editor last showed in the boxes (unset: none yet): a box goes back to
    // them when what was typed or chosen there did not reach the text.
    std::optional<std::string> FFontShown;
    std::optional<int> FSizeShown, FAlignShown;
    std::map<int, std::uint32_t> FIconSets;
    TWPToolLists FLists = wplAll;
    std::vector<std::string> FFontNames;
    std::vector<int> FFontSizes;
    std::map<int, QAction*> FActions;
    QActionGroup* FAlignGroup = nullptr;
    QComboBox* FFontName = nullptr;
    QComboBox* FFontSize = nullptr;
    QComboBox* FAlignment = nullptr;
    std::map<int, QToolButton*> FColorButtons;
    std::map<int, int> FColorShown;
    // What each colour button was last painted with (-1: no colour) and its glyph, loaded
    // once: the attribute state repaints the buttons at every cursor move, and a new glyph
    // icon each time leaves new entries in Qt's pixmap cache.
    std::map<int, std::int64_t> FColorPainted;
    std::map<int, QIcon> FColorGlyphs;
    const TWPColorTable* FColors = nullptr;
};
