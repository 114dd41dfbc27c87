// The toolbar protocol on its own: a recording tool control, a recording ruler, and an edit
// control that plays the rich-text component's part (attribute state, tool links, the
// file and print commands recorded) over a real engine.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "editor/WPRuler.h"
#include "editor/WPToolCommands.h"
#include "editor/WPToolCtrl.h"
#include "platform/core/SysUtils.h"

namespace tooltest {

// Lists every call the editor makes, in order, and the state of each icon.
class RecordingToolCtrl : public TWPCustomToolCtrl {
public:
    explicit RecordingToolCtrl(TComponent* AOwner = nullptr) : TWPCustomToolCtrl(nullptr, AOwner) {}
    std::string ClassName() const override { return "RecordingToolCtrl"; }

    // Tests compare entries as exact strings, so a change to spacing, order or number format in
    // the overrides below breaks them.
    std::vector<std::string> Log;
    // Keyed by group and number; the index is ignored. The state outlives a cleared log.
    std::map<std::pair<int, int>, bool> Down;
    std::map<std::pair<int, int>, bool> Enabled;
    // Borrowed from the editor, which sends null when it detaches.
    const TWPColorTable* Colors = nullptr;

    void SetUpdateObject(TWPCustomRtfEditClass* editor) override {
        // Logged before the base call, which still runs so that UpdateObject() answers the new
        // editor.
        Log.push_back(editor ? "Attach" : "Detach");
        TWPCustomToolCtrl::SetUpdateObject(editor);
    }
    // Keeps the pointer and does not call the base class.
    void SetColorTable(const TWPColorTable* table) override {
        Log.push_back(table ? "Colors" : "NoColors");
        Colors = table;
    }
    void SelectIcon(int index, int group, int num) override {
        Log.push_back("Select(" + IntToStr(index) + "," + IntToStr(group) + "," + IntToStr(num) + ")");
        // The alignment icons are one exclusive group, as on the real toolbar.
        if (group == wpgAlign)
            for (int n = 1; n <= 4; ++n) Down[{group, n}] = false;
        Down[{group, num}] = true;
    }
    void DeselectIcon(int index, int group, int num) override {
        Log.push_back("Deselect(" + IntToStr(index) + "," + IntToStr(group) + "," + IntToStr(num) + ")");
        Down[{group, num}] = false;
    }
    void EnableIcon(int index, int group, int num, bool enabled) override {
        Log.push_back("Enable(" + IntToStr(index) + "," + IntToStr(group) + "," + IntToStr(num) + "," +
                      (enabled ? "1" : "0") + ")");
        Enabled[{group, num}] = enabled;
    }
    void ShowListValue(int kind, const std::string& text, int value) override {
        // The text goes in unquoted, so an empty one leaves two commas together, as in
        // "List(11,,0)".
        Log.push_back("List(" + IntToStr(kind) + "," + text + "," + IntToStr(value) + ")");
    }
    // Notifications leave no entry, so they cannot upset tests that compare the whole log.
    void Notify(int, std::intptr_t, std::intptr_t) override {}

    bool IsDown(int group, int num) const {
        // Uses find because operator[] would insert and cannot be used in a const method. An icon
        // that was never touched counts as up.
        const auto it = Down.find({group, num});
        return it != Down.end() && it->second;
    }
    // The entries that start with prefix.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of an entry. The prefix
        // "List(1," therefore skips "List(11,,0)", and an empty prefix returns the whole log.
        for (const std::string& s : Log)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
};

// A ruler that records SetIndents and counts invalidations.
class RecordingRuler : public TWPCustomRuler {
public:
    RecordingRuler(TComponent* AOwner, QWidget* parent) : TWPCustomRuler(AOwner, parent) {}
    std::string ClassName() const override { return "RecordingRuler"; }
    void Paint(TCanvas&) override {}
    void SetIndents(std::int32_t First, std::int32_t Left, std::int32_t Right, std::int32_t RowId) override {
        // One entry per call, for example "0,200,0,1" for first 0, left 200, right 0 and row 1.
        // The base class is not called.
        Indents.push_back(IntToStr(First) + "," + IntToStr(Left) + "," + IntToStr(Right) + "," + IntToStr(RowId));
    }
    void Invalidate() override {
        // Counts the request and then passes it on, so the ruler still behaves as usual.
        ++Invalidations;
        TWPCustomRuler::Invalidate();
    }
    std::vector<std::string> Indents;
    int Invalidations = 0;
};

// The rich-text component's part of the protocol over a real edit control.
class ToolEdit : public TWPCustomRtfEdit, public TWPToolCommandHost {
public:
    explicit ToolEdit(TComponent* AOwner = nullptr, QWidget* parent = nullptr) : TWPCustomRtfEdit(AOwner, parent) {}
    // Detaches again for safety of the link; after shutdown has done so, Bar is null and this call
    // changes nothing.
    ~ToolEdit() override { DetachToolBar(); }
    std::string ClassName() const override { return "ToolEdit"; }

    // Its ToolBar must change together with Bar, as the attach, detach and notification code does;
    // its engine and component are filled in by init.
    TWPSetModeControl State;
    // Not owned. The toolbar may be freed first, in which case Notification clears this.
    TWPCustomToolCtrl* Bar = nullptr;
    // Lent out by reference through HiddenToggle, so commands change it directly.
    bool Hidden = false;
    bool Loading = false;
    bool ColumnChanged = false;
    bool SpellAssigned = false;
    // "Open", "SaveAs", "Save", "Clear", "Print", "PrinterSetup", "Find", "Replace", "Spell",
    // "TableSelect", "ParEvent", "CharEvent", "Change".
    std::vector<std::string> Commands;
    // Runs after "Save" is recorded, so a test can set an I/O result or throw from inside the
    // save.
    std::function<void()> OnSaveFile;

    // Passing null merely drops this editor's two links; telling the old toolbar is the job of
    // DetachToolBar.
    void AttachToolBar(TWPCustomToolCtrl* t) {
        Bar = t;
        State.ToolBar = t;
        if (t) {
            // Asks to be told when the toolbar is freed. Without it Bar and State.ToolBar would
            // dangle.
            FreeNotification(t);
            t->SetUpdateObject(this);
        }
    }
    void DetachToolBar() {
        // The toolbar is told only if it still names this editor. It may have been attached to
        // another one since, and clearing it then would break that editor's link.
        if (Bar && Bar->UpdateObject() == this) {
            Bar->SetUpdateObject(nullptr);
            Bar->SetColorTable(nullptr);
        }
        Bar = nullptr;
        State.ToolBar = nullptr;
    }
    void UpdateEnvironment() override {
        // Does nothing without a toolbar, so it may be called after the toolbar was freed.
        if (!Bar) return;
        // The toolbar learns its editor and colour table before the character and paragraph values
        // are sent, and a test checks that order.
        Bar->SetUpdateObject(this);
        Bar->SetColorTable(&Header().Colors);
        State.UpdateCharacter();
        State.UpdateParagraph();
    }

    void DoToolbarIconSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int group, int num,
                                int index) override {
        // The editor passes itself as the command host. Typ goes on by reference, so the change
        // made by the command reaches the caller.
        ToolbarIconSelection(*this, Sender, Typ, str, group, num, index);
    }
    void DoToolbarSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int num) override {
        ToolbarSelection(*this, Sender, Typ, str, num);
    }
    void DoEditState(TObject* Sender, bool sel, bool clip) override {
        TWPCustomRtfEdit::DoEditState(Sender, sel, clip);
        ToolbarEditState(*this, sel, clip);
    }
    void Change() override {
        Commands.push_back("Change");
        TWPCustomRtfEdit::Change();
    }

    // ---- TWPSetModeOwner
    bool SetModeLoading() const override { return Loading; }
    bool& HiddenToggle() override { return Hidden; }
    // Reading it also resets it, so one change is reported once.
    bool TakeColumnChanged() override { return std::exchange(ColumnChanged, false); }
    void ParagraphAttrChanged(TWPSetModeControl&) override { Commands.push_back("ParEvent"); }
    void CharacterAttrChanged(TWPSetModeControl&) override { Commands.push_back("CharEvent"); }
    // ---- TWPToolCommandHost
    TWPCustomRtfEdit& CommandEdit() override { return *this; }
    TWPCustomToolCtrl* CommandToolBar() override { return Bar; }
    TWPSetModeControl& CommandAttrState() override { return State; }
    void ExecuteOpenDialog() override { Commands.push_back("Open"); }
    void ExecuteSaveAsDialog() override { Commands.push_back("SaveAs"); }
    void SaveFile() override {
        // Recorded before the hook, so "Save" is in the list even when the hook throws.
        Commands.push_back("Save");
        if (OnSaveFile) OnSaveFile();
    }
    void Clear() override { Commands.push_back("Clear"); }
    void Print() override { Commands.push_back("Print"); }
    void ExecutePrinterSetup() override { Commands.push_back("PrinterSetup"); }
    void ShowFindDialog() override { Commands.push_back("Find"); }
    void ShowReplaceDialog() override { Commands.push_back("Replace"); }
    // The answer tells the caller whether a spell check was there to start; without one nothing is
    // recorded.
    bool StartSpellCheck() override {
        if (SpellAssigned) Commands.push_back("Spell");
        return SpellAssigned;
    }
    void ExecuteTableSelect(TObject*) override { Commands.push_back("TableSelect"); }

protected:
    // Before the free notifications go out: the toolbar still shows this editor here.
    void shutdown() override {
        // Must precede the base shutdown, while the toolbar can still be asked which editor it
        // names.
        DetachToolBar();
        TWPCustomRtfEdit::shutdown();
    }
    void init() override {
        TWPCustomRtfEdit::init();
        // Read after the base init has run, so the attribute state works on this control's own
        // engine.
        State.Engine = RtfText();
        State.Component = this;
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TWPCustomRtfEdit::Notification(AComponent, Operation);
        // Compares the address and makes no call on the toolbar, which is already being removed;
        // that is why DetachToolBar is not used here.
        if (Operation == opRemove && AComponent && AComponent == Bar) {
            Bar = nullptr;
            State.ToolBar = nullptr;
        }
    }
};

// A shown ToolEdit holding "{\rtf1 ...}" with a recording toolbar attached.
class ToolTest : public ::testing::Test {
protected:
    TComponentPtr<ToolEdit> Edit;
    TComponentPtr<RecordingToolCtrl> Bar;

    // The window is shown and exposed before the text is loaded, and the toolbar is attached last,
    // so loading leaves nothing in its log. The text is "one two" and "three" at 10 points.
    void SetUp() override {
        edtest::InitEditorOnce();
        Edit.reset(TComponent::Create<ToolEdit>(nullptr));
        Bar.reset(TComponent::Create<RecordingToolCtrl>(nullptr));
        Edit->resize(400, 200);
        Edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Edit.get()));
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 one two\\par three}");
        // Attaching itself writes an "Attach" entry, one reason tests clear the logs before they
        // compare them.
        Edit->AttachToolBar(Bar.get());
    }
    void TearDown() override {
        // The editor goes first, while the toolbar it detaches from still exists. Resetting a
        // pointer that a test already emptied does nothing.
        Edit.reset();
        Bar.reset();
    }
    void Load(const std::string& rtf) {
        Edit->SetTextFromBuffer(rtf);
        // Done as part of each load, before a test reads lines or attributes.
        Edit->PaintPending();
    }

    // These three dereference Edit unchecked, so they cannot be used once a test has freed the
    // editor.
    ToolEdit& E() { return *Edit; }
    TWPRTFTextInput& T() { return *Edit->RtfText(); }
    TWPSetModeControl& S() { return Edit->State; }

    void Cursor(int par, int pos) {
        // The empty selection comes first; the cursor fields are written afterwards and replace
        // whatever it left there. The paragraph must exist, and pos counts within its first line.
        T().SetSelection(0, 0);
        T().CursorPar = T().ParagraphAt(par);
        T().CursorLine = T().CursorPar->FirstLine;
        T().CursorPos = pos;
    }
    // Selects length characters from absolute position start.
    void Select(int start, int length) { T().SetSelection(start, length); }
    // The attribute of character pos of paragraph par's first line.
    const TAttr& AttrAt(int par, int pos) { return T().ParagraphAt(par)->FirstLine->Attrs[std::size_t(pos)]; }
    // The paragraph text of the active chain, paragraphs joined with '|'.
    std::string Text() {
        std::string s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            // The separator goes before each paragraph but the first, so a trailing '|' means an
            // empty last paragraph. Lines within a paragraph are joined without a mark, and
            // wrapping does not show.
            if (p != T().FirstPar) s += '|';
            for (PTLine l = p->FirstLine; l; l = l->Next) s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
        }
        return s;
    }
    // A click on (group, num) that leaves the icon down (or up), as a toolbar makes it.
    void Click(int group, int num, bool down = true) { Bar->IconClicked(down, group, num); }
    // Goes through the toolbar, so its OnSelection handler sees the choice first.
    void Choose(TWpSelNr kind, const std::string& str, int num) { Bar->ListChosen(kind, str, num); }
    void ClearLogs() {
        // Empties the two lists but keeps the icons' recorded down and enabled states. Both the
        // toolbar and the editor must still exist.
        Bar->Log.clear();
        Edit->Commands.clear();
    }
};

}  // namespace tooltest
