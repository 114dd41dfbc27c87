// Embedded objects: the base every object in the text derives from, the object stream in
// which an object travels through RTF and through copies, and the registries that create
// objects by class name or by file extension.
//
// Object stream (little-endian):
//   u16 0x0E11 | u16 n = length of the class name + 1 (at most 99) | class name, 0 |
//   the published properties as a root-component "TPF0" block |
//   4 bytes data type (up to 3 characters, zero-filled; all zero when the data is kept
//   outside the stream) | the data as WriteData wrote it, up to the end of the stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/WPRtfRecords.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Classes.h"
#include "platform/core/Controls.h"
#include "platform/core/Graphics.h"
#include "platform/core/Types.h"

class TCanvas;
class TGraphic;
class TPropertyTable;
class TPicture;
class TStream;
class TWPRTFText;

enum TWPObjectWriteRTFMode : std::uint8_t { wobOnlyStandard, wobOnlyRTF, wobBoth };

// Why the load-stream event is asked for an object's data.
using TWPOCurrState = std::uint8_t;
constexpr TWPOCurrState wpoStreamRead = 0;   // a stream without data was read
constexpr TWPOCurrState wpoInit = 1;         // the edit control initialises the object
constexpr TWPOCurrState wpoBeforePaint = 2;
constexpr TWPOCurrState wpoClick = 3;
constexpr TWPOCurrState wpoDblClick = 4;

// The handler loads the data named sname into the object and sets Done (DataLoaded).
using TWPTextObjectLoadStreamEvent =
    std::function<void(TObject* Sender, const std::string& sname, TWPOCurrState State, bool& Done)>;
// The RTF writer's hexadecimal data writer: answers 0, or 5 when the write came short.
using TWPWriteHexDataEvent = std::function<int(const void* Data, std::int64_t Count)>;

constexpr std::uint16_t WPObjectStreamMagic = 0x0E11;
constexpr std::size_t WPObjectClassNameMax = 98;

// ---------------------------------------------------------------- TWPObjectBase

class TWPObjectBase : public TComponent {
public:
    explicit TWPObjectBase(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TWPObjectBase"; }

    // Repaints the object's controls through the text; never re-entered.
    virtual void Changed();
    // Fills the object's area with the text's background (colour or picture).
    virtual void PaintBackground();
    virtual std::int32_t GetNaturalWidthTW();
    virtual std::int32_t GetNaturalHeightTW();
    virtual std::string GetTextA() { return {}; }
    virtual std::string GetTextB() { return {}; }
    virtual void PaintSelectionFrame() {}
    // Draws the object into CanvasRect on Canvas.
    virtual void Paint() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void SetSelected(bool Value);
    virtual void ShowControl() { Paint(); }
    virtual void HideControl() {}

    // Ask the text for the object's window and canvas rectangles; false without a text.
    bool HasScreenRect();
    bool HasObjectRect();

    TWPRTFText* Text = nullptr;        // the text the object lives in
    bool PropertiesChecked = false;    // offered to OnTextObjectCheckProperties
    PTTextObj TextObj = nullptr;       // record of the current paint, store or click
    TRect ScreenRect;                  // window pixels, in the editor window
    TRect CanvasRect;                  // layout pixels, on Canvas
    TCanvas* Canvas = nullptr;         // set by the painter
    bool Opaque = false;               // the last Paint covered all of CanvasRect
    std::string FileName;
    std::int32_t ObjTag = 0;
    std::string ObjName;
    bool DataWritten = false;          // the data went out in the current save of the document
    std::int32_t WidthTW = 1440;
    std::int32_t HeightTW = 720;
    bool NeverShared = false;          // never shared by name; its data is always stored

private:
    bool FInChanged = false;
};

// ---------------------------------------------------------------- TWPObject

class TWPObject : public TWPObjectBase {
public:
    explicit TWPObject(TComponent* AOwner = nullptr);
    ~TWPObject() override;
    std::string ClassName() const override { return "TWPObject"; }
    // WidthTW, HeightTW, ObjName, ObjTag, WriteRTFMode, StreamName, Extra after those of
    // TComponent; the component name travels in the block's header.
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();

    // ------------------------------------------------------------ virtual operations
    virtual void DeactivateNow() { Deactivate(); }
    virtual void ChangedNotify();
    virtual void IgnoreReadError(bool& Handled) { Handled = true; }
    virtual void BeforeLoad() {}
    virtual void BeforeSave() {}
    virtual void AfterSave() {}
    // A copy made through the object stream; null when the class is not registered.
    virtual TWPObject* Clone();
    // Moves the window control to another parent window; answers the control.
    virtual TControl* SetParentWindow(TControl* Window);
    virtual void WriteRTF(TStream& Stream) { (void)Stream; }
    virtual void WriteHTML(TStream& Stream, const std::string& ImagePath) { (void)Stream; (void)ImagePath; }
    virtual bool ReadHTMLParam() { return false; }
    virtual void ReadRTF(TStream* Stream) { (void)Stream; }
    virtual bool ReadHTMLValue() { return false; }
    virtual bool ReadHTMLTag(const std::string& Tag, TObject* Reader) { (void)Tag; (void)Reader; return false; }
    virtual void ReadHTMLChar(unsigned char c) { (void)c; }
    virtual bool ReadHTMLInnerTag(const std::string& Tag, TObject* Reader) { (void)Tag; (void)Reader; return false; }
    virtual void SetControl(TControl* Control) { (void)Control; }
    virtual TControl* GetControl() { return nullptr; }
    virtual void ClearPainted() { FPainted = false; }
    virtual void WriteProperties(TStream& Stream);
    virtual bool ReadProperties(TStream& Stream);
    virtual void ReadData(TStream& Stream) { (void)Stream; }
    virtual void WriteData(TStream& Stream) { (void)Stream; }
    virtual std::uint16_t GetCursorKind() { return 1; }
    virtual std::string GetFileFilter() { return {}; }
    virtual std::string GetDataType() { return "???"; }
    virtual void SaveToFile(const std::string& AFileName);
    virtual void LoadFromFile(const std::string& AFileName);
    // An object given neither width nor height (a page's picture without WIDTH and HEIGHT)
    // takes its natural size once its data is in, and so does its text record.
    void TakeNaturalSizeIfUnsized();
    virtual void DblClick();
    virtual void Click();
    void PaintSelectionFrame() override;

    // ------------------------------------------------------------ stream
    void SaveToStream(TStream& Stream);
    void LoadFromStream(TStream* Stream);
    // Empty unless the stream starts with the magic and a name length below 100.
    static std::string ReadClassName(TStream& Stream);
    static void WriteClassName(std::string_view Name, TStream& Stream);
    // Creates an object of the class the stream names and reads only its properties;
    // null for an unknown class or any failure.
    static TWPObject* CreateFromStream(TComponent* AOwner, TStream& Stream, std::int32_t& objTag,
                                       std::string& objName, std::int32_t& widthTW, std::int32_t& heightTW);

    // ------------------------------------------------------------ the rest
    void RefreshControl();
    void SetScreenRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void ActivateIfPlaced();
    // The painter's entry: Canvas, the rectangles and TextObj are set.
    void Draw();
    void AfterStreamLoad() {}

protected:
    // Frees the window control unless a parent window was given to it.
    void shutdown() override;

public:

    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont& Font() { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    std::uint16_t Cursor() const { return FCursor; }
    void SetCursor(std::uint16_t Value) { FCursor = Value; }
    TWPObjectWriteRTFMode WriteRTFMode = wobOnlyStandard;
    bool Painted() const { return FPainted; }
    bool PaintedOnce() const { return FPaintedOnce; }
    const std::string& DataType() const { return FDataType; }
    void SetDataType(std::string_view Value) { FDataType = std::string(Value.substr(0, 3)); }

    std::string StreamName;            // the data is kept outside the stream under this name
    std::string Extra;
    bool Active = false;               // in-place editing
    TControl* ParentWindow = nullptr;  // parent of the window control, when one was given
    bool Selectable = true;            // the editor's mouse code may select the object
    bool DataKeptOut = false;          // set by the RTF writer around one SaveToStream
    bool DataLoaded = false;
    bool LoadGuard = false;            // OnLoadStream is running
    std::string Hint;

    // Installed by the edit control for objects with window controls.
    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnChange;             // change notification while Active
    TWPTextObjectLoadStreamEvent OnLoadStream;
    // Set by the RTF writer around WriteRTF, and by readers around the reads they drive.
    TWPWriteHexDataEvent WriteHexData;
    TObject* ReaderWriter = nullptr;

protected:
    // Asks OnLoadStream for the data unless it is loaded or a load is already running.
    void RequestData(TWPOCurrState State);
    // Canvas font from Font at the layout's resolution, then Paint.
    void SetupFontAndPaint();
    bool FPainted = false;

private:
    bool FParentFont = false;
    bool FParentColor = false;
    std::uint16_t FCursor = 0;
    bool FInPaint = false;
    TFont FFont;
    TColor FColor = clWindow;
    bool FPaintedOnce = false;
    std::string FDataType;
};

// ---------------------------------------------------------------- TWPObjectField

// A text field (page number, date, ...) painted by the text as the field's text.
class TWPObjectField : public TWPObject {
public:
    explicit TWPObjectField(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TWPObjectField"; }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // adds FieldName, FieldMask

    void GetText(std::string& s);
    std::int32_t GetNaturalWidthTW() override;
    std::int32_t GetNaturalHeightTW() override;

    std::string FieldName;
    std::string FieldMask;
    std::int32_t ParNumber = 0;        // paragraph painted in, set by the painter
    std::int32_t FieldWidth = -1;      // from the last bounds request
    std::int32_t FieldHeight = -1;
    std::int32_t FieldBase = -1;

protected:
    std::string GetFieldText();

private:
    void RequestBounds();
};

// How TIME and DATE fields get their text: the current time (date when true) in the
// platform's short format. Tests install a fixed clock.
using TWPFieldClock = std::function<std::string(bool Date)>;
void SetFieldClock(TWPFieldClock Clock);
std::string FormatFieldTime(bool Date);

// ---------------------------------------------------------------- TWPOImageObject

// Base of the picture objects.
class TWPOImageObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    std::string ClassName() const override { return "TWPOImageObject"; }

    virtual TPicture* GetPicture() { return nullptr; }
    virtual void SetPicture(TGraphic* Graphic) { (void)Graphic; }
    std::int32_t GetNaturalWidthTW() override;
    std::int32_t GetNaturalHeightTW() override;
};

// ---------------------------------------------------------------- registries

// The object registry holds embedded-object classes only, by class name without regard to
// ASCII case; a name read from a file can create nothing else.
TClassRegistry<TWPObject>& ObjectClasses();
template <class T>
void RegisterObjectClass(std::string_view className) {
    ObjectClasses().RegisterClass<T>(className);
}
// Frees an object the way components are freed; nothing for null.
void FreeObject(TWPObject* obj);
// Registers TWPObject and TWPObjectField.
void WPRegisterObjectClasses();

// Extension registry: ".EXT" (leading dot added when missing) -> class name; a later
// registration of an extension wins.
void RegisterObjectExt(std::string_view ext, std::string_view className);
// The class for exactly this extension, ignoring ASCII case; empty when none.
std::string FindObjectClassByExt(std::string_view ext);
// Raises EClassNotFound for a name that is not an object class.
TWPObject* CreateObjectByClassName(TComponent* AOwner, std::string_view className);
// An object of the class registered for ext, at its natural size; null when none.
TWPObject* CreateObjectForExt(TComponent* AOwner, std::string_view ext);

// HTML attribute values: an optional leading double quote is skipped.
std::string AttrValueString(std::string_view p);   // then blanks; up to the next quote
std::int32_t AttrValueInt(std::string_view p);     // leading digits; 0 without; saturates
