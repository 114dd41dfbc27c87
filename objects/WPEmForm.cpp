// The form fields: their controls, pictures, HTML, data and published properties.
#include "objects/WPEmForm.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/WPMessages.h"
#include "engine/WPRWBase.h"
#include "engine/WPRtfTxt.h"
#include "formats/WPWrtHT.h"
#include "objects/WPEmShape.h"
#include "platform/core/Canvas.h"
#include "platform/core/Filer.h"
#include "platform/core/Screen.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

constexpr int MsgTextFilter = 56020;

// A null pointer and a reader of another class both give null, so callers need only one test.
TWPCustomTextReader* readerOf(TObject* Reader) { return dynamic_cast<TWPCustomTextReader*>(Reader); }

// Without a text reader the attribute counts as missing, the same answer as for a tag that lacks
// it. Callers then leave the matching value of the field as it was.
std::optional<std::string> attribute(TObject* Reader, std::string_view name) {
    TWPCustomTextReader* reader = readerOf(Reader);
    if (!reader) return std::nullopt;
    return reader->GetAttribute(name);
}

// An attribute's text. The reader keeps no quotes in values and decodes entities, so a
// quote inside the value is the text's own: it is kept, as are leading blanks, so that
// what WPHTMLAttrValue wrote comes back unchanged. A value a reader left quoted is
// unquoted.
std::string attributeText(const std::string& value) {
    // The text ends at the first NUL, or at the string's full size if it holds none.
    std::string_view v(value.data(), strnlen(value.data(), value.size()));
    // The size test keeps a lone quote from counting as both the opening and the closing one. A
    // value of five characters, "abc" with its quotes, gives substr(1, 3), which is abc.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

// NAME and TEXT of a field's opening tag: a new name starts the field empty, so a TEXT
// attribute alone fills it. Fields read from a tag stand one line high.
template <class Field>
void readNameAndText(Field& f, TObject* Reader) {
    if (auto v = attribute(Reader, "NAME")) {
        f.ObjName = attributeText(*v);
        f.SetText(std::string());
    }
    // This has to follow the NAME branch, which clears the text; the other way round a tag with
    // both attributes would end up empty.
    if (auto v = attribute(Reader, "TEXT")) f.SetText(attributeText(*v));
    // In twips, 1440 to the inch: 300 is 20 pixels at 96 pixels per inch.
    f.HeightTW = 300;
}

// Element content: entities for markup characters, references for code-page bytes. A tab
// in a text area's line is kept as it stands; the reader passes it on there.
std::string contentText(std::string_view s, bool keepTabs) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        // Through unsigned char, bytes from 128 up reach WPHTMLAppendChar as 128 to 255 and not as
        // negative values where char is signed.
        const auto c = static_cast<unsigned char>(ch);
        if (keepTabs && c == '\t') out += '\t';
        else WPHTMLAppendChar(out, c);
    }
    return out;
}

// Gives null when there is no text or when the text's owner is not a control. Callers then leave
// the field's control with the parent it has.
TControl* editorOf(TWPRTFText* text) { return text ? dynamic_cast<TControl*>(text->Owner) : nullptr; }

// The control's pixel height in twips: 24 pixels at 96 per inch give 24 * 1440 / 96 = 360. A
// screen that reports no resolution counts as 96, which also keeps the divisor from being zero.
// Without a control the height is 0.
std::int32_t controlHeightTW(const TStdControl* control) {
    if (!control) return 0;
    const std::int32_t ppi = Screen().PixelsPerInch > 0 ? Screen().PixelsPerInch : 96;
    return MulDiv(control->BoundsRect().Height(), 1440, ppi);
}

// Sets the canvas to left-top text alignment without position update for the lifetime of
// the guard, as the text painter expects baseline alignment back.
class TopLeftText {
public:
    // SetTextAlign hands back the previous setting, so a single call both sets the new alignment
    // and saves the old one for the destructor.
    explicit TopLeftText(TCanvas& canvas) : FCanvas(canvas), FOld(canvas.SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP)) {}
    ~TopLeftText() { FCanvas.SetTextAlign(FOld); }
    // A copy would restore the alignment a second time, possibly after other code had changed it,
    // so the guard cannot be copied.
    TopLeftText(const TopLeftText&) = delete;
    TopLeftText& operator=(const TopLeftText&) = delete;

private:
    TCanvas& FCanvas;
    std::uint32_t FOld;
};

// Reads the stream's bytes up to a NUL byte or its end.
std::string readUpToNul(TStream& Stream) {
    std::string s;
    char buf[4096];
    // Reads blocks until Read returns nothing. When a NUL turns up, the rest of its block has
    // already been taken from the stream, so the stream's position afterwards is the end of that
    // block and not the byte after the NUL.
    for (std::int64_t n; (n = Stream.Read(buf, sizeof buf)) > 0;) {
        const void* nul = std::memchr(buf, 0, static_cast<std::size_t>(n));
        if (nul) {
            s.append(buf, static_cast<std::size_t>(static_cast<const char*>(nul) - buf));
            break;
        }
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

// Stands in for the list of a missing control. It is one list shared by all callers and emptied on
// each call, so whatever is put in it is gone at the next call, and a reference to it should not
// be kept.
TStringList& noItems() {
    static TStringList empty;
    empty.Clear();
    return empty;
}

}  // namespace

// ---------------------------------------------------------------- TWPOFormField

void TWPOFormField::Adopt(TStdControl* control, bool parentToOwner) {
    // FControl is a plain pointer. The constructors create the control with the field as its owner
    // component, so nothing in this class deletes it.
    FControl = control;
    control->Hide();
    // The owner is a window that can hold the control.
    if (parentToOwner) {
        // An owner that is no control leaves the control without a parent here; ShowControl or
        // ParentToEditor can give it the editor later.
        if (auto* window = dynamic_cast<TControl*>(Owner())) control->SetParent(window);
    }
    // Both handlers hold this object's bare address, so they must be cleared by Unhook before the
    // object goes away.
    control->OnExit = [this](TObject*) { DeactivateNow(); };
    control->OnChange = [this](TObject*) { ChangedNotify(); };
}

TWPOFormField::~TWPOFormField() { Unhook(); }

// The handlers are cleared before the base class shuts down, so an event of the control during
// that step does not reach this object. The destructor calls Unhook again, which then just sets
// the same handlers to null once more.
void TWPOFormField::shutdown() {
    Unhook();
    TWPObject::shutdown();
}

// The control may outlive the object (a parent window took it, or it goes with the
// object's owned components after this destructor): it must not call back.
void TWPOFormField::Unhook() {
    if (!FControl) return;
    FControl->OnExit = nullptr;
    FControl->OnChange = nullptr;
    FControl->OnUserChange = nullptr;
    FControl->OnClick = nullptr;
    FControl->OnDblClick = nullptr;
    FControl->OnMouseDown = nullptr;
    FControl->OnMouseMove = nullptr;
    FControl->OnMouseUp = nullptr;
}

// Null or a control that is no TStdControl leaves the field without a control. The derived classes
// cast the pointer again, so a control of the wrong kind reads as empty text and ignores changes.
void TWPOFormField::SetControl(TControl* Control) { FControl = dynamic_cast<TStdControl*>(Control); }

void TWPOFormField::ParentToEditor() {
    TControl* editor = editorOf(Text);
    if (editor && FControl && FControl->Parent() != editor) FControl->SetParent(editor);
}

std::int32_t TWPOFormField::Px(std::int32_t pixels) const { return Text ? Text->ScaleToLayout(pixels) : pixels; }

void TWPOFormField::Put(TStream& Stream, const std::string& s) {
    Stream.WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

void TWPOFormField::ShowControl() {
    TStdControl* control = FControl;
    if (!control) return;
    // With no place on the screen, the control is hidden and keeps the handlers, font and colour
    // it had.
    if (!HasScreenRect()) {
        control->Hide();
        return;
    }
    if (ForwardsMouseButtons()) {
        control->OnMouseDown = OnMouseDown;
        control->OnMouseMove = OnMouseMove;
        control->OnMouseUp = OnMouseUp;
    }
    control->OnClick = OnClick;
    // A double click runs the click handler too, as there is no separate handler for it here.
    control->OnDblClick = OnClick;
    control->SetFont(Font());
    control->SetColor(Color());
    if (TControl* editor = editorOf(Text); editor && control->Parent() != editor) control->SetParent(editor);
    control->Show();
    // A control that already has the right bounds is just asked to repaint; otherwise it is moved
    // and sized to the screen rectangle.
    if (control->BoundsRect() == ScreenRect) control->Invalidate();
    else control->SetBounds(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
    RefreshControl();
}

void TWPOFormField::Deactivate() { Active = false; }

void TWPOFormField::HideControl() {
    if (FControl) FControl->Hide();
}

const TPropertyTable& TWPOFormField::ClassProperties() {
    // The table is built on the first call and kept for the rest of the run. It links to the base
    // class's table, so the inherited properties are found through it without being repeated. The
    // tables of the derived fields are chained in the same way.
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPObject::ClassProperties());
        auto field = t.Publish<TWPOFormField>();
        field.Color("Color", [](const TWPOFormField& o) { return o.Color(); }, [](TWPOFormField& o, TColor v) { o.SetColor(v); },
                    clWindow);
        // Font is published as a nested object whose members are set one at a time. Style has four
        // names, hence the mask with 0xF: a value of 0x13 is stored as 0x3.
        field.Nested<TFont>("Font", [](TWPOFormField& o) -> TFont& { return o.Font(); })
            .Integer("Charset", [](const TFont& f) { return static_cast<std::int32_t>(f.Charset()); },
                     [](TFont& f, std::int32_t v) { f.SetCharset(static_cast<std::uint8_t>(v)); })
            .Color("Color", [](const TFont& f) { return f.Color(); }, [](TFont& f, TColor v) { f.SetColor(v); })
            .Integer("Height", [](const TFont& f) { return f.Height(); }, [](TFont& f, std::int32_t v) { f.SetHeight(v); })
            .String("Name", [](const TFont& f) { return f.Name(); }, [](TFont& f, const std::string& v) { f.SetName(v); })
            .Set("Style", MakeIdentList({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}),
                 [](const TFont& f) { return static_cast<std::uint32_t>(f.Style()); },
                 [](TFont& f, std::uint32_t v) { f.SetStyle(static_cast<std::int32_t>(v & 0xF)); }, 0u);
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- TWPOEdit

TWPOEdit::TWPOEdit(TComponent* AOwner) : TWPOFormField(AOwner) { Adopt(TComponent::Create<TEdit>(this), false); }

std::string TWPOEdit::GetText() const {
    const TEdit* edit = Edit();
    return edit ? edit->Text() : std::string();
}

void TWPOEdit::SetText(const std::string& Value) {
    if (TEdit* edit = Edit()) edit->SetText(Value);
}

void TWPOEdit::Paint() {
    // The real control is hidden even when there is no canvas, so that it does not cover the
    // painted picture.
    if (Control()) Control()->Hide();
    if (!Canvas) return;
    TopLeftText align(*Canvas);
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(Color());
    Canvas->TextRect(CanvasRect, CanvasRect.Left + Px(1), CanvasRect.Top + Px(1), GetText());
}

void TWPOEdit::WriteHTML(TStream& Stream, const std::string&) {
    // The quotes round each value are written here, while WPHTMLAttrValue encodes what goes
    // between them. The tag carries the name and the text, the two attributes that readNameAndText
    // looks for.
    Put(Stream, "<INPUT NAME=\"" + WPHTMLAttrValue(ObjName) + "\" TYPE=text TEXT=\"" + WPHTMLAttrValue(GetText()) + "\">");
    WriteData(Stream);
    Put(Stream, "</INPUT>");
}

// The field takes no content: answering false keeps the rest of the page in the document
// when the INPUT tag is not followed by an end tag, as ordinary pages write it.
bool TWPOEdit::ReadHTMLTag(const std::string& Tag, TObject* Reader) {
    if (!SameText(Tag, "INPUT")) return false;
    readNameAndText(*this, Reader);
    return false;
}

bool TWPOEdit::ReadHTMLInnerTag(const std::string& Tag, TObject*) { return !SameText(Tag, "/INPUT"); }

// The bytes before the first NUL replace the whole text; an empty stream empties the field.
void TWPOEdit::ReadData(TStream& Stream) { SetText(readUpToNul(Stream)); }

std::string TWPOEdit::GetFileFilter() { return WPLoadStr(MsgTextFilter); }

const TPropertyTable& TWPOEdit::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPOFormField::ClassProperties());
        t.Publish<TWPOEdit>().String("Text", [](const TWPOEdit& o) { return o.GetText(); },
                                     [](TWPOEdit& o, const std::string& v) { o.SetText(v); }, std::string());
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- TWPOCheckBox

TWPOCheckBox::TWPOCheckBox(TComponent* AOwner) : TWPOFormField(AOwner) {
    auto* box = TComponent::Create<TCheckBox>(this);
    // The same value is given as the default of Alignment in ClassProperties, and the two should
    // be changed together.
    box->SetAlignment(taLeftJustify);
    Adopt(box, true);
}

std::string TWPOCheckBox::GetText() const {
    const TCheckBox* box = CheckBox();
    return box ? box->Caption() : std::string();
}

void TWPOCheckBox::SetText(const std::string& Value) {
    if (TCheckBox* box = CheckBox()) box->SetCaption(Value);
}

bool TWPOCheckBox::Checked() const {
    const TCheckBox* box = CheckBox();
    return box && box->Checked();
}

void TWPOCheckBox::SetChecked(bool Value) {
    if (TCheckBox* box = CheckBox()) box->SetChecked(Value);
}

TLeftRight TWPOCheckBox::Alignment() const {
    const TCheckBox* box = CheckBox();
    return box ? box->Alignment() : taLeftJustify;
}

void TWPOCheckBox::SetAlignment(TLeftRight Value) {
    if (TCheckBox* box = CheckBox()) box->SetAlignment(Value);
}

// The height comes from the control's current bounds, so it is 0 if the field has no control.
std::int32_t TWPOCheckBox::GetNaturalHeightTW() { return controlHeightTW(Control()); }

void TWPOCheckBox::Paint() {
    if (Control()) Control()->Hide();
    if (!Canvas) return;
    TCanvas& canvas = *Canvas;
    const TRect r = CanvasRect;
    // The alignment places the caption, and the box stands on the other side: taRightJustify puts
    // the box at the left edge.
    const bool boxLeft = Alignment() == taRightJustify;
    {
        // The guard's block ends before the box is drawn, so the old text alignment is back as
        // soon as the caption is written.
        TopLeftText align(canvas);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.TextRect(r, boxLeft ? r.Left + Px(16) : r.Left + Px(1), r.Top + Px(1), GetText());
    }
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(Px(1));
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetColor(clBlack);
    // A checked box is a filled black square and an unchecked one an outline with the background
    // showing through.
    canvas.Brush().SetStyle(Checked() ? bsSolid : bsClear);
    // At one unit per pixel and a rectangle from 0 to 100, a left box spans 1 to 15 and the
    // caption starts at 16. A right box starts at 100 - 18 = 82 and ends at 96.
    const std::int32_t x = boxLeft ? r.Left + Px(1) : r.Right - Px(18);
    const std::int32_t y = r.Top + Px(1);
    canvas.Rectangle(x, y, x + Px(14), y + Px(14));
}

void TWPOCheckBox::WriteHTML(TStream& Stream, const std::string&) {
    Put(Stream, "<INPUT NAME=\"" + WPHTMLAttrValue(ObjName) + "\" TYPE=CHECKBOX TEXT=\"" + WPHTMLAttrValue(GetText()) +
                    "\"></INPUT>");
    WriteData(Stream);
}

// No content, as for the edit.
bool TWPOCheckBox::ReadHTMLTag(const std::string& Tag, TObject* Reader) {
    if (!SameText(Tag, "INPUT")) return false;
    readNameAndText(*this, Reader);
    return false;
}

bool TWPOCheckBox::ReadHTMLInnerTag(const std::string& Tag, TObject*) { return !SameText(Tag, "/INPUT"); }

const TPropertyTable& TWPOCheckBox::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPOFormField::ClassProperties());
        t.Publish<TWPOCheckBox>()
            .String("Text", [](const TWPOCheckBox& o) { return o.GetText(); },
                    [](TWPOCheckBox& o, const std::string& v) { o.SetText(v); }, std::string())
            .Boolean("Checked", [](const TWPOCheckBox& o) { return o.Checked(); }, [](TWPOCheckBox& o, bool v) { o.SetChecked(v); },
                     false)
            .Enumeration("Alignment", MakeIdentList({"taLeftJustify", "taRightJustify"}),
                         [](const TWPOCheckBox& o) { return static_cast<int>(o.Alignment()); },
                         [](TWPOCheckBox& o, int v) { o.SetAlignment(v == taLeftJustify ? taLeftJustify : taRightJustify); },
                         taLeftJustify);
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- TWPOComboBox

TWPOComboBox::TWPOComboBox(TComponent* AOwner) : TWPOFormField(AOwner) { Adopt(TComponent::Create<TComboBox>(this), true); }

// Puts the collected text into the current option's item. FOption keeps the option's whole text,
// so a later flush replaces the item and does not append: after "ab" is flushed and "c" arrives,
// the item becomes "abc". The index is checked against the count because the list can be changed
// from outside between two flushes.
void TWPOComboBox::FlushOption() {
    if (!FOptionDirty) return;
    FOptionDirty = false;
    TComboBox* box = ComboBox();
    if (box && FOptionIndex >= 0 && FOptionIndex < box->Items().Count()) box->Items().Put(FOptionIndex, FOption);
}

TStrings& TWPOComboBox::Items() {
    FlushOption();
    TComboBox* box = ComboBox();
    return box ? box->Items() : noItems();
}

std::string TWPOComboBox::GetText() const {
    const TComboBox* box = ComboBox();
    return box ? box->Text() : std::string();
}

void TWPOComboBox::SetText(const std::string& Value) {
    if (TComboBox* box = ComboBox()) box->SetText(Value);
}

std::int32_t TWPOComboBox::GetNaturalHeightTW() { return controlHeightTW(Control()); }

void TWPOComboBox::ShowControl() {
    // The drop-down list belongs to the control itself, so pending option text has to be in it
    // before the control is shown.
    FlushOption();
    TWPOFormField::ShowControl();
}

void TWPOComboBox::Paint() {
    if (Control()) Control()->Hide();
    if (!Canvas) return;
    TopLeftText align(*Canvas);
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(Color());
    Canvas->TextRect(CanvasRect, CanvasRect.Left + Px(1), CanvasRect.Top + Px(1), GetText());
}

void TWPOComboBox::WriteHTML(TStream& Stream, const std::string&) {
    std::string s = "<SELECT NAME=\"" + WPHTMLAttrValue(ObjName) + "\" TYPE=text>";
    // Going through Items() brings in an option whose text is still pending.
    TStrings& items = Items();
    // Each option is ended by a line break and has no end tag. Tabs get no special treatment here,
    // unlike in the memo's lines.
    for (int i = 0; i < items.Count(); ++i) s += "<OPTION>" + contentText(items.Strings(i), false) + "\r\n";
    s += "</SELECT>";
    Put(Stream, s);
}

bool TWPOComboBox::ReadHTMLTag(const std::string& Tag, TObject* Reader) {
    if (!SameText(Tag, "SELECT")) return false;
    readNameAndText(*this, Reader);
    // The pending option is dropped before Items() is called, because Items() flushes and would
    // otherwise write old text into the list about to be cleared.
    FOption.clear();
    FOptionDirty = false;
    FOptionIndex = -1;
    Items().Clear();
    return true;
}

// Characters collect in the current option's text and reach the items when they are next
// asked for, so a long option costs one copy, not one per character.
void TWPOComboBox::ReadHTMLChar(unsigned char c) {
    // Characters between SELECT and the first OPTION, such as line breaks, belong to no item and
    // are dropped.
    if (FOptionIndex < 0) return;
    FOption += static_cast<char>(c);
    FOptionDirty = true;
}

bool TWPOComboBox::ReadHTMLInnerTag(const std::string& Tag, TObject*) {
    if (SameText(Tag, "OPTION")) {
        // The previous option must be flushed while FOption and FOptionIndex still describe it.
        // Only then is the text emptied and a new, empty item added whose index takes over.
        FlushOption();
        FOption.clear();
        FOptionIndex = Items().Add(std::string());
        return true;
    }
    // Other tags inside the list are passed over, and true keeps the content coming to this field.
    if (!SameText(Tag, "/SELECT")) return true;
    FlushOption();
    // With the index back at -1, ReadHTMLChar ignores whatever might still arrive after the end
    // tag.
    FOptionIndex = -1;
    return false;
}

void TWPOComboBox::ReadData(TStream& Stream) {
    // Text left from HTML reading is discarded first, so that it is not flushed into the items
    // loaded from the stream.
    FOptionDirty = false;
    FOptionIndex = -1;
    ParentToEditor();
    Items().LoadFromStream(Stream);
}

void TWPOComboBox::WriteData(TStream& Stream) {
    ParentToEditor();
    Items().SaveToStream(Stream);
}

std::string TWPOComboBox::GetFileFilter() { return WPLoadStr(MsgTextFilter); }

const TPropertyTable& TWPOComboBox::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPOFormField::ClassProperties());
        t.Publish<TWPOComboBox>().String("Text", [](const TWPOComboBox& o) { return o.GetText(); },
                                         [](TWPOComboBox& o, const std::string& v) { o.SetText(v); }, std::string());
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- TWPOMemo

TWPOMemo::TWPOMemo(TComponent* AOwner) : TWPOFormField(AOwner) { Adopt(TComponent::Create<TMemo>(this), false); }

// Replaces all the lines with the content collected so far, so it can run any number of times
// during reading without doubling text. Outside a text area it does nothing and the lines stay as
// they are.
void TWPOMemo::FlushContent() {
    if (!FReadingContent) return;
    if (TMemo* memo = Memo()) memo->Lines().SetText(FContent);
}

TStrings& TWPOMemo::Lines() {
    FlushContent();
    TMemo* memo = Memo();
    return memo ? memo->Lines() : noItems();
}

// The result is at least 1, so WriteHTML can divide by it. A size of 0 or below, as a font may
// report, counts as 10.
std::int32_t TWPOMemo::RowColSize() {
    const std::int32_t size = Font().Size();
    return size < 1 ? 10 : size;
}

void TWPOMemo::ShowControl() {
    FlushContent();
    TWPOFormField::ShowControl();
}

void TWPOMemo::Paint() {
    if (Control()) Control()->Hide();
    if (!Canvas) return;
    TCanvas& canvas = *Canvas;
    const TRect r = CanvasRect;
    TStrings& lines = Lines();
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(Px(1));
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.Rectangle(r);
    // Each line is written with the whole rectangle as its bounds. With a solid brush it would
    // paint over the frame and the lines above it, so the background is filled once and the brush
    // is then cleared.
    canvas.Brush().SetStyle(bsClear);
    TopLeftText align(canvas);
    // At least 1, so that the loop moves down even if the canvas reports no text height.
    const std::int32_t lineHeight = std::max(1, canvas.TextHeight("A"));
    // Only whole lines: a line is written while its bottom stays inside the rectangle.
    std::int64_t y = r.Top;
    for (int i = 0; i < lines.Count() && y + lineHeight <= r.Bottom; ++i, y += lineHeight) {
        canvas.TextRect(r, r.Left, static_cast<std::int32_t>(y), lines.Strings(i));
    }
}

void TWPOMemo::WriteHTML(TStream& Stream, const std::string&) {
    const std::int32_t size = RowColSize();
    // Rows and columns are rounded down. At size 10 a row is 280 twips and a column 70, so a
    // height of 3000 gives ROWS=10 and a width of 2100 gives COLS=30. Reading ROWS=10 back gives
    // 2800, so a height that is no multiple of 280 shrinks.
    std::string s = "<TEXTAREA NAME=\"" + WPHTMLAttrValue(ObjName) + "\" ROWS=" + IntToStr(HeightTW / (static_cast<std::int64_t>(size) * 28)) +
                    " COLS=" + IntToStr(WidthTW / (static_cast<std::int64_t>(size) * 7)) + ">";
    TStrings& lines = Lines();
    for (int i = 0; i < lines.Count(); ++i) s += contentText(lines.Strings(i), true) + "\r\n";
    s += "</TEXTAREA>";
    Put(Stream, s);
}

bool TWPOMemo::ReadHTMLTag(const std::string& Tag, TObject* Reader) {
    if (!SameText(Tag, "TEXTAREA")) return false;
    // Held in 64 bits so that the products below are formed in that width and then limited to the
    // 32-bit range. ROWS=5 at size 10 gives 5 * 10 * 28 = 1400 twips.
    const std::int64_t size = RowColSize();
    if (auto v = attribute(Reader, "NAME")) ObjName = attributeText(*v);
    if (auto v = attribute(Reader, "ROWS")) HeightTW = saturate<std::int32_t>(AttrValueInt(*v) * size * 28);
    if (auto v = attribute(Reader, "COLS")) WidthTW = saturate<std::int32_t>(AttrValueInt(*v) * size * 7);
    FContent.clear();
    // The flag stays off while the lines are cleared, so FlushContent does nothing during that
    // step. It goes on once both the content and the lines are empty.
    FReadingContent = false;
    if (TMemo* memo = Memo()) memo->Lines().Clear();
    FReadingContent = true;
    // Blanks in a text area are part of its text. The setting belongs to the reader and affects
    // what follows, so the end tag turns it off again.
    if (TWPCustomTextReader* reader = readerOf(Reader)) reader->PreserveBlanks = true;
    return true;
}

void TWPOMemo::ReadHTMLChar(unsigned char c) {
    if (FReadingContent) FContent += static_cast<char>(c);
}

bool TWPOMemo::ReadHTMLInnerTag(const std::string& Tag, TObject* Reader) {
    if (!SameText(Tag, "/TEXTAREA")) return true;
    // The last flush must come before the flag is cleared, since FlushContent does nothing without
    // it and the text read since the previous flush would be lost.
    FlushContent();
    FReadingContent = false;
    FContent.clear();
    if (TWPCustomTextReader* reader = readerOf(Reader)) reader->PreserveBlanks = false;
    return false;
}

void TWPOMemo::ReadData(TStream& Stream) {
    // Collecting ends before Lines() is used; with the flag still on, each later call of Lines()
    // would replace the loaded text with the old content.
    FReadingContent = false;
    FContent.clear();
    ParentToEditor();
    Lines().LoadFromStream(Stream);
}

// Lines() flushes first, so content still being read is saved as well.
void TWPOMemo::WriteData(TStream& Stream) { Lines().SaveToStream(Stream); }

std::string TWPOMemo::GetFileFilter() { return WPLoadStr(MsgTextFilter); }

// ---------------------------------------------------------------- registration

void RegisterWPEmForm() {
    // Each name is the same text that the class's ClassName() returns, and the two must stay
    // equal.
    RegisterObjectClass<TWPOShape>("TWPOShape");
    RegisterObjectClass<TWPOEdit>("TWPOEdit");
    RegisterObjectClass<TWPOComboBox>("TWPOComboBox");
    RegisterObjectClass<TWPOCheckBox>("TWPOCheckBox");
    RegisterObjectClass<TWPOMemo>("TWPOMemo");
    // The extension is tied to its class by name, so this string has to match the one registered
    // for TWPOMemo above.
    RegisterObjectExt(".TXT", "TWPOMemo");
}
