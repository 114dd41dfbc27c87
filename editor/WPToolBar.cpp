/*
 * Builds the formatting bar from a table of icons, three boxes and three colour buttons, and
 * carries values both ways between it and an editor. A change of icons, lists, font names or sizes
 * runs Rebuild, which lays the whole bar out again and refills the lookups. A user's action goes
 * through Entry to IconClicked or ListChosen; values to display come in through SelectIcon,
 * DeselectIcon and ShowListValue. The font, size and alignment shown last are remembered, so that
 * ShowAgain can put them back over an entry that was not applied.
 */
#include "editor/WPToolBar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "engine/WPMessages.h"
#include "platform/core/Graphics.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtText.h"

// ================================================================ icons

const std::vector<TWPToolIcon>& WPToolIcons() {
    // Within a group the icons appear in the order of this table, not of their numbers: the
    // alignment icons run 1, 4, 2, 3. The number is also a bit position in a 32-bit set, so it has
    // to stay below 32 and be unique in its group. The last field marks the icons that stay down
    // or up; the others only fire.
    static const std::vector<TWPToolIcon> icons = {
        {wpgFile, 1, "WPI_EXIT", "application-exit", "Exit", false},
        {wpgFile, 2, "WPI_New", "document-new", "New", false},
        {wpgFile, 3, "WPI_OPEN", "document-open", "Open", false},
        {wpgFile, 4, "WPI_SAVE", "document-save", "Save", false},
        {wpgFile, 5, "WPI_CLOSE", "window-close", "Close", false},
        {wpgView, 1, "WPI_PRINT", "document-print", "Print", false},
        {wpgView, 2, "WPI_PRINTSETUP", "document-page-setup", "Printer setup", false},
        {wpgView, 3, "WPI_FITWIDTH", nullptr, "Fit width", false},
        {wpgView, 4, "WPI_FITHEIGHT", nullptr, "Fit height", false},
        {wpgView, 5, "WPI_ZOOMIN", "zoom-in", "Zoom in", false},
        {wpgView, 6, "WPI_ZOOMOUT", "zoom-out", "Zoom out", false},
        {wpgView, 7, "WPI_NEXTPAGE", nullptr, "Next page", false},
        {wpgView, 8, "WPI_PRIORPAGE", nullptr, "Prior page", false},
        {wpgEdit, 1, "WPI_COPY", "edit-copy", "Copy", false},
        {wpgEdit, 2, "WPI_CUT", "edit-cut", "Cut", false},
        {wpgEdit, 3, "WPI_PASTE", "edit-paste", "Paste", false},
        {wpgEdit, 4, "WPI_SelAll", "edit-select-all", "Select all", true},
        {wpgEdit, 5, "WPI_HideSel", nullptr, "Hide selection", true},
        {wpgEdit, 6, "WPI_FIND", "edit-find", "Find", false},
        {wpgEdit, 7, "WPI_REPLACE", "edit-find-replace", "Replace", false},
        {wpgEdit, 8, "WPI_SPELL", "tools-check-spelling", "Spelling", false},
        {wpgStyles, 1, "WPI_NORMAL", nullptr, "Normal", true},
        {wpgStyles, 2, "WPI_BOLD", "format-text-bold", "Bold", true},
        {wpgStyles, 3, "WPI_ITALIC", "format-text-italic", "Italic", true},
        {wpgStyles, 4, "WPI_UNDER", "format-text-underline", "Underline", true},
        {wpgStyles, 5, "WPI_HYPERLINK", "insert-link", "Hyperlink", true},
        {wpgStyles, 6, "WPI_STRIKEOUT", "format-text-strikethrough", "Strike out", true},
        {wpgStyles, 7, "WPI_SUPER", nullptr, "Superscript", true},
        {wpgStyles, 8, "WPI_SUB", nullptr, "Subscript", true},
        {wpgStyles, 9, "WPI_HIDDEN", nullptr, "Hidden text", true},
        {wpgStyles, 19, "WPI_RTFCODE", nullptr, "RTF code", true},
        {wpgAlign, 1, "WPI_LEFT", "format-justify-left", "Left", true},
        {wpgAlign, 4, "WPI_CENTER", "format-justify-center", "Centered", true},
        {wpgAlign, 2, "WPI_RIGHT", "format-justify-right", "Right", true},
        {wpgAlign, 3, "WPI_JUSTIFIED", "format-justify-fill", "Justified", true},
        {wpgNumbering, 1, "WPI_BULLETS", nullptr, "Bullets", true},
        {wpgNumbering, 2, "WPI_NUMBERS", nullptr, "Numbers", true},
        {wpgTable, 1, "WPI_CREATETABLE", nullptr, "New table", false},
        {wpgTable, 7, "WPI_SELROW", nullptr, "Select row", false},
        {wpgTable, 8, "WPI_INSROW", nullptr, "Insert row", false},
        {wpgTable, 9, "WPI_DELROW", nullptr, "Delete row", false},
        {wpgTable, 10, "WPI_SELCOL", nullptr, "Select column", false},
        {wpgDatabase, 7, "WPI_TOSTART", "go-first", "First record", false},
        {wpgDatabase, 2, "WPI_PREV", "go-previous", "Prior record", false},
        {wpgDatabase, 1, "WPI_NEXT", "go-next", "Next record", false},
        {wpgDatabase, 8, "WPI_TOEND", "go-last", "Last record", false},
        {wpgDatabase, 3, "WPI_ADD", "list-add", "Add record", false},
        {wpgDatabase, 4, "WPI_DEL", "list-remove", "Delete record", false},
        {wpgDatabase, 5, "WPI_EDIT", nullptr, "Edit record", false},
        {wpgDatabase, 6, "WPI_CANCEL", nullptr, "Cancel", false},
        {wpgDatabase, 9, "WPI_POST", nullptr, "Post", false},
    };
    return icons;
}

// The two files hold the picture at 16 and at 32 pixels, and Qt picks by the size it needs. A name
// with neither file gives a null icon, not an error.
QIcon WPOwnToolIcon(const std::string& resource) {
    const QString base = QStringLiteral(":/wp/toolbar/") + QString::fromStdString(resource);
    QIcon icon;
    if (QFile::exists(base + ".png")) icon.addFile(base + ".png", QSize(16, 16));
    if (QFile::exists(base + "@2x.png")) icon.addFile(base + "@2x.png", QSize(32, 32));
    return icon;
}

QIcon WPToolIconOf(const TWPToolIcon& icon) {
    // The desktop's icon theme comes first. The bar's own picture serves the entries with a null
    // theme name and the themes that lack the name.
    if (icon.ThemeName && QIcon::hasThemeIcon(QString::fromLatin1(icon.ThemeName)))
        return QIcon::fromTheme(QString::fromLatin1(icon.ThemeName));
    return WPOwnToolIcon(icon.Resource);
}

namespace {

QColor QtColorOf(TColor c) {
    const TColor v = ColorToRGB(c);
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128 and blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QPixmap Swatch(const QColor& c, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // For size 16 the fill takes the inner 14 by 14 pixels. The frame below is given as 15,
    // because drawRect with a one-pixel pen covers one pixel more than the width it is told.
    p.fillRect(1, 1, size - 2, size - 2, c);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRect(0, 0, size - 1, size - 1);
    return pm;
}

// Qt event entries: nothing may escape into the dispatch.
template <class F>
void Entry(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ShowApplicationException(e);
    } catch (...) {
        ShowApplicationException();
    }
}

// Return in an editable box activates only an item the list holds; a size or a font name
// typed that is not in the list (13 points, a font not installed) is chosen here. The box's
// own handler runs first, so a value it found is not chosen twice; and one Return reaches
// the line edit twice (the box hands the key it ignored back to it), so only text typed
// since the last choice is chosen.
template <class F>
void ChooseTypedValue(QComboBox* box, F choose) {
    QLineEdit* line = box->lineEdit();
    QObject::connect(line, &QLineEdit::returnPressed, box, [box, line, choose] {
        if (!line->isModified()) return;
        // Clearing the mark before the choice stops the second signal of the same Return at the
        // test above. After 13 has been chosen, another Return with nothing typed does nothing.
        line->setModified(false);
        // The match ignores case, so "arial" typed for a listed "Arial" is left to the box's own
        // activated signal.
        if (box->findText(box->currentText(), Qt::MatchFixedString) >= 0) return;
        Entry(choose);
    });
}

const std::vector<int> DefaultSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

// ================================================================ TWPToolBar

TWPToolBar::TWPToolBar(TComponent* AOwner, QWidget* parent)
    : QToolBar(parent), TWPCustomToolCtrl(this, AOwner), FFontSizes(DefaultSizes) {
    setObjectName(QStringLiteral("WPToolBar"));
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::NoFocus);
    // Every icon of the table starts switched on. The numbering group, with icons 1 and 2, gets
    // the set 2 + 4 = 6. Rebuild reads these sets, so they have to be filled before it runs.
    for (const TWPToolIcon& i : WPToolIcons()) FIconSets[i.Group] |= std::uint32_t{1} << i.Num;
    Rebuild();
}

TWPToolBar::~TWPToolBar() = default;

// Bit n stands for icon n, so 0x12 shows icons 1 and 4 of the group. Zero takes the group and its
// separator off the bar, and bits without an entry in the table have no effect.
void TWPToolBar::SetIcons(int group, std::uint32_t numbers) {
    FIconSets[group] = numbers;
    Rebuild();
}

std::uint32_t TWPToolBar::Icons(int group) const {
    const auto it = FIconSets.find(group);
    return it == FIconSets.end() ? 0 : it->second;
}

void TWPToolBar::SetLists(TWPToolLists lists) {
    FLists = lists;
    Rebuild();
}

// The names are code-page bytes. With an empty list the font box offers the families Qt finds on
// the system instead.
void TWPToolBar::SetFontNames(const std::vector<std::string>& names) {
    FFontNames = names;
    Rebuild();
}

// Sizes outside 1 to 255 are dropped: {0, 12, 300} leaves 12. Order and repeats stay as given, and
// a box left without items can still be typed in.
void TWPToolBar::SetFontSizes(const std::vector<int>& sizes) {
    FFontSizes.clear();
    for (int s : sizes)
        if (s >= 1 && s <= 255) FFontSizes.push_back(s);
    Rebuild();
}

// Null when the icon is not on the bar. Ask again after a Rebuild, which fills the lookup with new
// actions.
QAction* TWPToolBar::IconAction(int group, int num) const {
    const auto it = FActions.find(Key(group, num));
    return it == FActions.end() ? nullptr : it->second;
}

QToolButton* TWPToolBar::IconButton(int group, int num) const {
    QAction* a = IconAction(group, num);
    return a ? qobject_cast<QToolButton*>(widgetForAction(a)) : nullptr;
}

QToolButton* TWPToolBar::ColorButton(int kind) const {
    const auto it = FColorButtons.find(kind);
    return it == FColorButtons.end() ? nullptr : it->second;
}

// -1 means that no colour has been shown yet, and PaintColorButton then draws an empty band.
int TWPToolBar::ColorShown(int kind) const {
    const auto it = FColorShown.find(kind);
    return it == FColorShown.end() ? -1 : it->second;
}

// Order on the bar: file, print and view, edit, lists, styles, alignment, numbering,
// tables, database; a separator between groups.
void TWPToolBar::Rebuild() {
    // The lookups are emptied together with the bar, as they point to controls that leave it.
    // FColorShown stays, so a new colour button is painted with its last index at once; new boxes
    // start blank and new icons up until the next value is shown.
    clear();
    FActions.clear();
    FColorButtons.clear();
    FColorPainted.clear();
    FColorGlyphs.clear();
    FFontName = FFontSize = FAlignment = nullptr;
    delete FAlignGroup;
    FAlignGroup = new QActionGroup(this);
    FAlignGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);

    // -1 means nothing has been placed yet. The separator is added only when a control of another
    // group is about to follow, so an empty group leaves no double line: Save and Bold alone get
    // one line between them. The font boxes and the colour buttons pass -2 and -3 to count as
    // groups of their own.
    int lastGroup = -1;
    auto separate = [&](int group) {
        if (lastGroup != -1 && group != lastGroup) addSeparator();
        lastGroup = group;
    };
    auto addIcons = [&](int group) {
        for (const TWPToolIcon& i : WPToolIcons()) {
            if (i.Group != group || !(Icons(group) & (std::uint32_t{1} << i.Num))) continue;
            separate(group);
            QAction* a = addAction(WPToolIconOf(i), QString::fromLatin1(i.Hint));
            a->setObjectName(QString::fromLatin1(i.Resource));
            a->setCheckable(i.State);
            if (group == wpgAlign) FAlignGroup->addAction(a);
            const int g = i.Group, n = i.Num;
            const bool state = i.State;
            // Qt reports false for an icon that is not checkable, so plain icons send true
            // instead. A state icon sends its new state: true when Bold goes down, false when it
            // comes up. An alignment icon clicked while down stays down and sends true again.
            connect(a, &QAction::triggered, this, [this, g, n, state](bool checked) {
                Entry([&] { IconClicked(state ? checked : true, g, n); });
            });
            FActions[Key(g, n)] = a;
        }
    };
    addIcons(wpgFile);
    addIcons(wpgView);
    addIcons(wpgEdit);
    if (FLists & (wplFontName | wplFontSize)) {
        separate(-2);
        if (FLists & wplFontName) AddList(wpsFontName);
        if (FLists & wplFontSize) AddList(wpsFontSize);
    }
    if (FLists & (wplTextColor | wplBackColor | wplParColor)) {
        separate(-3);
        if (FLists & wplTextColor) MakeColorButton(wpsTextColor, "WPI_TEXTCOLOR", "Text colour");
        if (FLists & wplBackColor) MakeColorButton(wpsBackColor, "WPI_BKCOLOR", "Background colour");
        if (FLists & wplParColor) MakeColorButton(wpsParColor, "WPI_PARCOLOR", "Paragraph colour");
    }
    addIcons(wpgStyles);
    addIcons(wpgAlign);
    // This box asks for no separator, so it stands directly behind whatever was placed last.
    if (FLists & wplAlignment) AddList(wpsAlignment);
    addIcons(wpgNumbering);
    addIcons(wpgTable);
    addIcons(wpgDatabase);
}

// Any kind other than font name and font size makes the alignment box. NoInsert keeps typed text
// from becoming an item of the two editable boxes; only ShowListValue adds to the font list later.
void TWPToolBar::AddList(int kind) {
    auto* box = new QComboBox(this);
    box->setFocusPolicy(Qt::ClickFocus);
    if (kind == wpsFontName) {
        box->setObjectName(QStringLiteral("FontName"));
        box->setToolTip(QStringLiteral("Font"));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(14);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QStringList names;
        if (FFontNames.empty()) {
            names = QFontDatabase::families();
        } else {
            for (const std::string& n : FFontNames) names << cpToQString(n);
        }
        box->addItems(names);
        box->setCurrentIndex(-1);
        // One function serves both ways of choosing: activated for an item of the list,
        // ChooseTypedValue for other text. A name that is empty after trimming is not sent, and
        // the name shown last comes back.
        auto choose = [this, box] {
            const QString name = box->currentText().trimmed();
            if (!name.isEmpty()) ChooseInBox(box, wpsFontName, qStringToCp(name), 0);
            else ShowAgain(wpsFontName);
        };
        connect(box, &QComboBox::activated, this, [choose](int) { Entry(choose); });
        ChooseTypedValue(box, choose);
        FFontName = box;
    } else if (kind == wpsFontSize) {
        box->setObjectName(QStringLiteral("FontSize"));
        box->setToolTip(QStringLiteral("Size"));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // Whole points are stored; a typed fraction ("10.5") is taken rounded, not with its
        // point dropped.
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\s*\\d{0,3}([.,]\\d{0,2})?\\s*")), box));
        box->setMinimumContentsLength(3);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        for (int s : FFontSizes) box->addItem(QString::number(s));
        box->setCurrentIndex(-1);
        // A comma counts as the decimal point: "10,5" gives 11 and "10.4" gives 10. "300", "0.4"
        // and an empty box give no size from 1 to 255 and bring the last one back. The text goes
        // out as typed, beside the rounded number.
        auto choose = [this, box] {
            bool ok = false;
            const QString text = box->currentText().trimmed();
            const double typed = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            const long size = ok ? std::lround(typed) : 0;
            if (size >= 1 && size <= 255) ChooseInBox(box, wpsFontSize, qStringToCp(text), int(size));
            else ShowAgain(wpsFontSize);
        };
        connect(box, &QComboBox::activated, this, [choose](int) { Entry(choose); });
        ChooseTypedValue(box, choose);
        FFontSize = box;
    } else {
        box->setObjectName(QStringLiteral("Alignment"));
        box->setToolTip(QStringLiteral("Alignment"));
        // In TParAlign order, so the index is the value the list sends.
        for (int v = paralLeft; v <= paralBlock; ++v)
            box->addItem(cpToQString(WPLoadStr(ParAlignMessage(static_cast<std::uint8_t>(v)))));
        box->setCurrentIndex(-1);
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            Entry([&] {
                if (index >= 0) ChooseInBox(box, wpsAlignment, qStringToCp(box->itemText(index)), index);
            });
        });
        FAlignment = box;
    }
    addWidget(box);
}

// A choice made in a box hands the keys back to the text, so that typing goes on there and
// not into the box. The choice may free the box, this bar or the editor.
void TWPToolBar::ChooseInBox(QComboBox* box, TWpSelNr kind, const std::string& str, int num) {
    // Focus and editor are read before the choice, since ListChosen may move the one and free the
    // other. In an editable box the focus can sit in the line edit, so both are asked.
    const bool focused = box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus());
    const QPointer<QComboBox> boxAlive(box);
    const QPointer<QWidget> editor(UpdateObject());
    ListChosen(kind, str, num);
    // The box is a child of the bar, so a bar freed by the choice has taken the box with it. No
    // member may be touched after that.
    if (!boxAlive) return;
    // An applied choice has been shown by the editor already; a refused one (a read-only
    // text) must not stay in the box as if it had been applied.
    ShowAgain(kind);
    if (focused && editor && editor->isVisible() && editor->isEnabled()) editor->setFocus(Qt::OtherFocusReason);
}

// Puts a box back to the value the editor showed last: 300 typed over a shown 12 turns into 12
// again. If nothing has been shown yet, the box keeps its text.
void TWPToolBar::ShowAgain(int kind) {
    if (kind == wpsFontName && FFontShown) ShowListValue(kind, *FFontShown, 0);
    else if (kind == wpsFontSize && FSizeShown) ShowListValue(kind, "", *FSizeShown);
    else if (kind == wpsAlignment && FAlignShown) ShowListValue(kind, "", *FAlignShown);
}

QToolButton* TWPToolBar::MakeColorButton(int kind, const char* resource, const char* hint) {
    auto* button = new QToolButton(this);
    // The object name is also the picture's name, by which PaintColorButton loads the glyph, so it
    // has to be set before that call. Likewise the menu has to exist before FillColorMenu.
    button->setObjectName(QString::fromLatin1(resource));
    button->setToolTip(QString::fromLatin1(hint));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMenu(new QMenu(button));
    FColorButtons[kind] = button;
    FillColorMenu(button, kind);
    PaintColorButton(button, kind);
    addWidget(button);
    return button;
}

// Sixteen entries: the document's colours, or numbered blanks while no document is attached.
void TWPToolBar::FillColorMenu(QToolButton* button, int kind) {
    QMenu* menu = button->menu();
    // The old entries go with their connections, so the menu can be refilled for each new table.
    // An entry sends its colour index as the number, with an empty text.
    menu->clear();
    for (int i = 0; i < WPColorCount; ++i) {
        QAction* a = menu->addAction(QString::number(i));
        if (FColors) a->setIcon(QIcon(Swatch(QtColorOf((*FColors)[std::size_t(i)]), 16)));
        a->setEnabled(FColors != nullptr);
        connect(a, &QAction::triggered, this, [this, kind, i] { Entry([&] { ListChosen(TWpSelNr(kind), "", i); }); });
    }
}

// The glyph with the shown colour in the band under it.
void TWPToolBar::PaintColorButton(QToolButton* button, int kind) {
    const int index = ColorShown(kind);
    const bool coloured = FColors && index >= 0 && index < WPColorCount;
    // The button is compared by colour, not by index: another table with a different colour at the
    // same index repaints it, while the same colour shown again ends here. The 64-bit type leaves
    // -1 free to mean no colour.
    const std::int64_t shown = coloured ? std::int64_t(ColorToRGB((*FColors)[std::size_t(index)])) : -1;
    const auto painted = FColorPainted.find(kind);
    if (painted != FColorPainted.end() && painted->second == shown && !button->icon().isNull()) return;
    FColorPainted[kind] = shown;
    // The glyph is loaded once for each build of the bar and reused by later paintings.
    auto glyph = FColorGlyphs.find(kind);
    if (glyph == FColorGlyphs.end())
        glyph = FColorGlyphs.emplace(kind, WPOwnToolIcon(button->objectName().toStdString())).first;
    QIcon icon;
    // The icon gets a 16 and a 32 pixel picture from the same coordinates times the scale: the
    // band is 14 by 4 at (1, 12) in the first and 28 by 8 at (2, 24) in the second. Without a
    // colour only its grey outline is drawn.
    for (int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        glyph->second.paint(&p, QRect(0, 0, 16 * scale, 16 * scale));
        if (coloured) {
            p.fillRect(QRect(1 * scale, 12 * scale, 14 * scale, 4 * scale), QtColorOf((*FColors)[std::size_t(index)]));
        } else {
            p.setPen(QColor(0x90, 0x90, 0x90));
            p.drawRect(QRect(1 * scale, 12 * scale, 14 * scale - 1, 4 * scale - 1));
        }
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    button->setIcon(icon);
}

void TWPToolBar::SetColorTable(const TWPColorTable* table) {
    // Only the pointer is kept, so the table has to live until another one, or null, is set here.
    // The swatches are drawn now, so colours changed inside the table reach the menus only with
    // another call. Null disables the entries and empties the bands.
    FColors = table;
    for (auto& [kind, button] : FColorButtons) {
        FillColorMenu(button, kind);
        PaintColorButton(button, kind);
    }
}

// setChecked never emits triggered, so these reach no event. (Blocking the action's signals
// would also hide the change from the exclusive alignment group.)
void TWPToolBar::SelectIcon(int, int group, int num) {
    // Icons that are not on the bar and plain ones are passed over. When an alignment icon goes
    // down, its exclusive group lifts the one that was down.
    if (QAction* a = IconAction(group, num); a && a->isCheckable()) a->setChecked(true);
}

// The exclusive alignment group keeps one icon down against the user, not against the
// program, so an alignment outside the four lets all of them up.
void TWPToolBar::DeselectIcon(int, int group, int num) {
    if (QAction* a = IconAction(group, num); a && a->isCheckable()) a->setChecked(false);
}

void TWPToolBar::EnableIcon(int, int group, int num, bool enabled) {
    // Plain icons are covered too, unlike in SelectIcon.
    if (QAction* a = IconAction(group, num)) a->setEnabled(enabled);
}

void TWPToolBar::ShowListValue(int kind, const std::string& text, int value) {
    switch (kind) {
        case wpsFontName:
            // Remembered even while the bar has no font box. When ShowAgain calls, text is this
            // very string, and assigning it to itself leaves it whole.
            FFontShown = text;
            if (FFontName) {
                const QSignalBlocker block(FFontName);
                const QString name = cpToQString(text);
                if (name.isEmpty()) {
                    FFontName->setCurrentIndex(-1);
                    FFontName->setEditText(QString());
                    break;
                }
                int i = FFontName->findText(name, Qt::MatchFixedString);
                // A font the list lacks is added at its end, so that a document's font can be
                // shown even if it is not installed. It stays there until the next Rebuild.
                if (i < 0) {
                    FFontName->addItem(name);
                    i = FFontName->count() - 1;
                }
                FFontName->setCurrentIndex(i);
            }
            break;
        case wpsFontSize:
            FSizeShown = value;
            if (FFontSize) {
                const QSignalBlocker block(FFontSize);
                const int i = FFontSize->findText(QString::number(value));
                // A size outside the list, such as 13 with the default sizes, has index -1 and
                // appears only as text. The text is set second because setting the index rewrites
                // it.
                FFontSize->setCurrentIndex(i);
                FFontSize->setEditText(QString::number(value));
            }
            break;
        case wpsTextColor:
        case wpsBackColor:
        case wpsParColor:
            // Unlike the values of the boxes, a colour index is remembered only while its button
            // is on the bar.
            if (QToolButton* b = ColorButton(kind)) {
                FColorShown[kind] = value;
                PaintColorButton(b, kind);
            }
            break;
        case wpsAlignment:
            FAlignShown = value;
            if (FAlignment) {
                const QSignalBlocker block(FAlignment);
                // A value outside the list blanks the box, but FAlignShown keeps it, so ShowAgain
                // blanks the box again.
                FAlignment->setCurrentIndex(value >= paralLeft && value <= paralBlock ? value : -1);
            }
            break;
        default:
            break;
    }
}

// Lets all state icons up; boxes and colour buttons keep what they show.
void TWPToolBar::SetDefaultSelection() {
    for (auto& [key, a] : FActions)
        if (a->isCheckable()) a->setChecked(false);
}

void TWPToolBar::EnabledChanged() {
    // Qt hands the bar's enabled state down to its child widgets, but an action has a state of its
    // own and is set here. This replaces what EnableIcon did for single icons, so such calls have
    // to come after it.
    for (auto& [key, a] : FActions) a->setEnabled(isEnabled());
}
