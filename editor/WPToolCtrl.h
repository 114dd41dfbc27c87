// The tool-control interface: what an editor tells an attached toolbar (icons down, up or
// disabled, values in its lists, the document's colour table) and the way a toolbar hands a
// click or a list choice to its event and then to the editor.
//
// Command codes are (group, number) pairs; groups are multiples of 256. The kind of an
// event (TWpSelNr) is 6 for an icon down after a click, 7 for one up, and the list's kind
// for a list choice; a handler that sets it to 0 consumes the event.
//
// The tool control and the editor never keep a pointer to each other past a free: the
// tool control asks to be told when its editor goes, and the editor's side does the same.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/WpWinCtr.h"
#include "engine/WPDefs.h"
#include "platform/qt/QtStdCtrls.h"

// Command groups.
constexpr int wpgStyles = 256;
constexpr int wpgAlign = 512;
constexpr int wpgEdit = 768;
constexpr int wpgFile = 1024;
constexpr int wpgView = 1280;
constexpr int wpgDatabase = 1536;
constexpr int wpgTable = 2048;
constexpr int wpgNumbering = 2304;

// Event kinds.
constexpr TWpSelNr wpsIconDown = 6;
constexpr TWpSelNr wpsIconUp = 7;
constexpr TWpSelNr wpsFontName = 1;
constexpr TWpSelNr wpsFontSize = 2;
constexpr TWpSelNr wpsTextColor = 3;
constexpr TWpSelNr wpsBackColor = 4;
constexpr TWpSelNr wpsParColor = 10;
constexpr TWpSelNr wpsAlignment = 11;

// The document's colour table as the lists show it (core TColor values, 0x00BBGGRR).
using TWPColorTable = std::array<TColor, WPColorCount>;

using TNotifyRTFEditChangedEvent = std::function<void(TObject* Sender, TWPCustomRtfEditClass* NewRTFEdit)>;
using TWPIconSelectEvent =
    std::function<void(TObject* Sender, TWpSelNr& Typ, const std::string& str, int group, int num, int index)>;
using TWPSelectEvent = std::function<void(TObject* Sender, TWpSelNr& Typ, const std::string& str, int num)>;

class TWPCustomToolCtrl : public TQtWindowControl {
public:
    // widget: the control's own widget (nil for a tool control without one).
    TWPCustomToolCtrl(QWidget* widget, TComponent* AOwner);
    ~TWPCustomToolCtrl() override;
    std::string ClassName() const override { return "TWPCustomToolCtrl"; }

    // Attaches to an editor; nil detaches. Fires RTFEditChanged.
    virtual void SetUpdateObject(TWPCustomRtfEditClass* editor);
    // The colour lists show these colours; nil detaches (the table belongs to a document).
    virtual void SetColorTable(const TWPColorTable* table) = 0;
    virtual void SelectIcon(int index, int group, int num) = 0;
    virtual void EnabledChanged() {}
    virtual void SetDefaultSelection() {}
    virtual void DeselectIcon(int index, int group, int num) = 0;
    virtual void EnableIcon(int index, int group, int num, bool enabled) = 0;
    // kind 1 shows text (a font name, code-page bytes); kinds 2, 3, 4, 10 and 11 show value.
    virtual void ShowListValue(int kind, const std::string& text, int value) = 0;
    virtual void Notify(int code, std::intptr_t wparam, std::intptr_t lparam) = 0;

    TWPCustomRtfEditClass* UpdateObject() const { return FEditor; }

    TNotifyRTFEditChangedEvent RTFEditChanged;
    TWPIconSelectEvent OnIconSelection;
    TWPSelectEvent OnSelection;

    // A click on an icon that leaves it down (or up): OnIconSelection, then the editor
    // unless the handler consumed the event. Either may free the editor or this control.
    void IconClicked(bool downAfter, int group, int num, const std::string& str = "");
    // A value chosen in the list of that kind: OnSelection, then the editor.
    void ListChosen(TWpSelNr kind, const std::string& str, int num);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Detach();
    TWPCustomRtfEditClass* FEditor = nullptr;
    // Cleared by the destructor: a click whose handler freed this control stops there.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
