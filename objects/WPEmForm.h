// The form fields: embedded objects that stand for the controls of an HTML form. Each owns
// a standard control (platform/core/StdCtrls); while the text is displayed or printed the
// field paints a picture of it, and when the editor shows the object's control the real
// control is placed over the object. They write and read their own HTML and travel
// through RTF only in the object stream.
//
//   TWPOEdit      INPUT TYPE=text       TEdit
//   TWPOCheckBox  INPUT TYPE=CHECKBOX   TCheckBox
//   TWPOComboBox  SELECT with OPTION    TComboBox (the options are its items)
//   TWPOMemo      TEXTAREA              TMemo (the text is its lines); also the class of .TXT
#pragma once

#include <cstdint>
#include <string>

#include "engine/WPObj.h"
#include "platform/core/StdCtrls.h"

// What the four fields share: the control's life, its events, showing and hiding it.
class TWPOFormField : public TWPObject {
public:
    std::string ClassName() const override { return "TWPOFormField"; }
    // Color and Font after the object's own.
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();

    void ShowControl() override;
    void HideControl() override;
    // Leaving the control ends in-place editing.
    void Deactivate() override;
    void SetControl(TControl* Control) override;
    TControl* GetControl() override { return FControl; }
    TStdControl* Control() const { return FControl; }

    ~TWPOFormField() override;

protected:
    // ObjName is the field's form name, which fields share freely (a group of inputs),
    // not the name of shared data: every field keeps its own data.
    explicit TWPOFormField(TComponent* AOwner) : TWPObject(AOwner) { NeverShared = true; }
    void shutdown() override;
    // Takes the new control: back pointer, hidden, events to the object's handlers.
    void Adopt(TStdControl* control, bool parentToOwner);
    // Gives the control the editor as parent when the object lies in a text.
    void ParentToEditor();
    // Screen pixels to the canvas's units (the text's scaling; unchanged without a text).
    std::int32_t Px(std::int32_t pixels) const;
    // The drop-down list takes no mouse-button handlers from the editor.
    virtual bool ForwardsMouseButtons() const { return true; }
    // Writes all of s; a short write raises EWriteError.
    static void Put(TStream& Stream, const std::string& s);

private:
    void Unhook();
    TStdControl* FControl = nullptr;
};

class TWPOEdit : public TWPOFormField {
public:
    explicit TWPOEdit(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TWPOEdit"; }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // adds Text

    void Paint() override;
    void WriteHTML(TStream& Stream, const std::string& ImagePath) override;
    bool ReadHTMLTag(const std::string& Tag, TObject* Reader) override;
    bool ReadHTMLInnerTag(const std::string& Tag, TObject* Reader) override;
    void ReadData(TStream& Stream) override;
    std::string GetFileFilter() override;
    std::string GetDataType() override { return {}; }

    TEdit* Edit() const { return dynamic_cast<TEdit*>(Control()); }
    std::string GetText() const;
    void SetText(const std::string& Value);
};

class TWPOCheckBox : public TWPOFormField {
public:
    explicit TWPOCheckBox(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TWPOCheckBox"; }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // adds Text, Checked, Alignment

    std::int32_t GetNaturalHeightTW() override;
    void Paint() override;
    void WriteHTML(TStream& Stream, const std::string& ImagePath) override;
    bool ReadHTMLTag(const std::string& Tag, TObject* Reader) override;
    bool ReadHTMLInnerTag(const std::string& Tag, TObject* Reader) override;

    TCheckBox* CheckBox() const { return dynamic_cast<TCheckBox*>(Control()); }
    std::string GetText() const;                       // the caption
    void SetText(const std::string& Value);
    bool Checked() const;
    void SetChecked(bool Value);
    TLeftRight Alignment() const;
    void SetAlignment(TLeftRight Value);
};

class TWPOComboBox : public TWPOFormField {
public:
    explicit TWPOComboBox(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TWPOComboBox"; }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // adds Text

    std::int32_t GetNaturalHeightTW() override;
    void Paint() override;
    void ShowControl() override;
    void WriteHTML(TStream& Stream, const std::string& ImagePath) override;
    bool ReadHTMLTag(const std::string& Tag, TObject* Reader) override;
    void ReadHTMLChar(unsigned char c) override;
    bool ReadHTMLInnerTag(const std::string& Tag, TObject* Reader) override;
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;
    std::string GetFileFilter() override;
    std::string GetDataType() override { return "TXT"; }

    TComboBox* ComboBox() const { return dynamic_cast<TComboBox*>(Control()); }
    TStrings& Items();
    std::string GetText() const;
    void SetText(const std::string& Value);
    // The option that HTML content goes to; -1 before the first OPTION tag.
    std::int32_t OptionIndex() const { return FOptionIndex; }

protected:
    bool ForwardsMouseButtons() const override { return false; }

private:
    void FlushOption();
    std::int32_t FOptionIndex = -1;
    std::string FOption;               // the current option's text as read so far
    bool FOptionDirty = false;
};

class TWPOMemo : public TWPOFormField {
public:
    explicit TWPOMemo(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TWPOMemo"; }

    void Paint() override;
    void ShowControl() override;
    void WriteHTML(TStream& Stream, const std::string& ImagePath) override;
    bool ReadHTMLTag(const std::string& Tag, TObject* Reader) override;
    void ReadHTMLChar(unsigned char c) override;
    bool ReadHTMLInnerTag(const std::string& Tag, TObject* Reader) override;
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;
    std::string GetFileFilter() override;
    std::string GetDataType() override { return "TXT"; }

    TMemo* Memo() const { return dynamic_cast<TMemo*>(Control()); }
    // The lines, with any text-area content read so far.
    TStrings& Lines();
    // The font size that ROWS and COLS count in: sizes below 1 count as 10 points.
    std::int32_t RowColSize();

private:
    // Text-area content collects here and becomes the lines whenever they are asked for,
    // so a page that never closes the text area still gives its text.
    void FlushContent();
    std::string FContent;
    bool FReadingContent = false;
};

// Registers TWPOShape, TWPOEdit, TWPOComboBox, TWPOCheckBox and TWPOMemo, and ".TXT" for
// TWPOMemo.
void RegisterWPEmForm();
