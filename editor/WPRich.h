// The rich-text editor that applications place on their forms: the edit control with links
// to a horizontal and a vertical ruler and two external scroll bars, an own text finder for
// the shared find and replace dialogs, and the file, find, replace and print commands
// (editor/WPRichFile.cpp). UpdateEnvironment keeps the tools in step with the text.
//
// Tool links never dangle: each link is a guarded pointer that the tool's destruction
// clears, the tool's free notification clears it as well, and the editor's destruction
// detaches every tool that still points here (and only those).
//
// Make it with TComponent::Create<TWPRichText>(owner, parentWidget).
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/WPRulerType.h"
#include "editor/WPScrollBar.h"
#include "editor/WPSetMode.h"
#include "editor/WPToolCommands.h"
#include "editor/WPToolCtrl.h"
#include "editor/WpWinCtr.h"
#include "engine/WPFinder.h"
#include "platform/core/Dialogs.h"


// The finder of the find and replace dialogs: it also tells where the last replacement of a
// replace-all lies, so that the cursor can go there.
class TWPDialogFinder : public TWPTextFinder {
public:
    std::string ClassName() const override { return "TWPDialogFinder"; }
    void FindForward(const std::string& text) override;
    void ReplaceAll(const std::string& search, const std::string& replacement) override;
    // It compares characters as the base finder does, so the base finder's scans serve it.
    bool OwnComparison() const override { return false; }
    // The last text ReplaceAll wrote: its absolute position and length (Valid false: none).
    bool LastValid = false;
    int LastPos = 0, LastLen = 0;

private:
    void TakePending();
    bool FPendingValid = false;
    int FPendingPos = 0;
    int FPendingCount = 0;
    int FReplacementLen = 0;
};

// IOResult values the component adds to the engine's.
constexpr std::uint8_t wpioOK = 0;
constexpr std::uint8_t wpioCancelled = 1;
constexpr std::uint8_t wpioRefused = 4;
constexpr std::uint8_t wpioFailed = 5;

class TWPCustomRichText;
using TWPNotifyAttrEvent = std::function<void(TObject* Sender, TWPSetModeControl& Attribute)>;

class TWPCustomRichText : public TWPCustomRtfEdit, public TWPRulerEditor, public TWPToolCommandHost {
public:
    explicit TWPCustomRichText(TComponent* AOwner = nullptr, QWidget* parent = nullptr);
    ~TWPCustomRichText() override;
    std::string ClassName() const override { return "TWPCustomRichText"; }

    // ================================================================ owned parts
    // The finder of the find and replace dialogs (the edit control has one of its own).
    TWPDialogFinder& RichFinder() const { return *FRichFinder; }

    // The attribute state: the toolbar's icons and lists and the ruler follow it.
    TWPSetModeControl& GetSetModeControl() { return FAttrState; }

    // ================================================================ tool links
    TWPCustomToolCtrl* WPToolBar() const { return FToolBar; }
    void SetWPToolBar(TWPCustomToolCtrl* t);
    TWPBasicRulerType* WPRuler() const { return FRuler.data(); }
    void SetWPRuler(TWPBasicRulerType* r);
    TWPBasicRulerType* WPVertRuler() const { return FVertRuler.data(); }
    void SetWPVertRuler(TWPBasicRulerType* r);
    TWPScrollBar* ExternVerScrollBar() const { return FVerBar.data(); }
    void SetExternVerScrollBar(TWPScrollBar* b);
    TWPScrollBar* ExternHorScrollBar() const { return FHorBar.data(); }
    void SetExternHorScrollBar(TWPScrollBar* b);

    // ================================================================ overrides that keep the tools in step
    void SetWordWrap(bool value) override;
    void SetZooming(std::int32_t value) override;
    void SetResizing(std::int32_t value) override;
    void UpdateTextAreaSize() override;
    void DetachTools() override;
    void UpdateEnvironment() override;
    void UpdateHorzScrollBar() override;
    void UpdateVertScrollBar() override;
    using TWPCustomRtfEdit::ToolActivate;
    // A tool was used: the editor takes the focus; once it has it, Typ := 0 (consumed).
    virtual void ToolActivate(TObject* Sender, TWpSelNr& Typ);
    using TWPCustomRtfEdit::SetTabsFromRuler;
    void SetTabsFromRuler(TWPBasicRulerType* Ruler, bool Remove, TTabSet Tabs) override;
    void LoadFromStream(TStream& Stream, const std::string& format = "") override;
    void SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                       std::int32_t PageWidth, std::int32_t PageHeight) override;
    bool BeforeChange() override;
    void Change() override;

    // The ruler's horizontal offset from the scroll position and both widgets' left edges.
    void UpdateRulerOffset() override;
    // The toolbar protocol (editor/WPToolCommands).
    void DoToolbarIconSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int group, int num,
                                int index) override;
    void DoToolbarSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int num) override;
    void DoEditState(TObject* Sender, bool selectionMarked, bool clipboardNotEmpty) override;
    // Counts the changes told through Change: a hit found before a change is stale.
    std::uint64_t ChangeCount() const { return FChangeCount; }

    // ================================================================ file commands (WPRichFile.cpp)
    // IOResult: 0 success, 1 dialog cancelled, 4 open refused, 5 failure.
    std::uint8_t IOResult() const { return GetIOResult(); }
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    std::string InitialDir;
    // Only when a selection exists: the selection in the save format.
    virtual void SaveSelectionToStream(TStream& Stream);
    // The writer comes from TextSaveFormat and the extension; a writer's exception passes
    // on (the old file stays whole). The name is kept only when the save succeeded.
    virtual void SaveToFile(const std::string& FileName);
    // The reader comes from TextLoadFormat, the extension or the content; raises for a file
    // that cannot be opened or a reader that is not registered. The name is kept only when
    // the load succeeded; Change fires either way.
    virtual void LoadFromFile(const std::string& FileName);
    // An empty text with the control's font, no file name.
    void Clear() override;
    void ExecuteOpenDialog() override;
    // FileName gets the saved name, '' when nothing was saved.
    void ExecuteSaveAsDialog(std::string& FileName);
    void ExecuteSaveAsDialog() override;
    void SaveFile() override;

    // ================================================================ find, replace, print (WPRichFile.cpp)
    void ShowFindDialog() override;
    void ShowReplaceDialog() override;
    // The shared dialogs' handlers; they report errors instead of passing them on.
    void FindDialogFind(TObject* Sender);
    void ReplaceDialogReplace(TObject* Sender);
    // The dialogs' OnClose: ends any pending mouse tracking.
    void PerformLButtonUp(TObject* Sender);
    void ExecutePrintDialog() override;
    void ExecutePrinterSetup() override;
    // Pages From to To (1-based) on the printer; the layout is completed first.
    void PrintPages(std::int32_t From, std::int32_t To);
    void Print() override;

    // ================================================================ events
    // The spell icon's event (the published StartSpellCheck).
    TNotifyEvent OnStartSpellCheck;
    TWPNotifyAttrEvent OnParagraphAttrChange, OnCharacterAttrChange;

    // ================================================================ the toolbar's view of the editor
    TWPCustomRtfEdit& CommandEdit() override { return *this; }
    TWPCustomToolCtrl* CommandToolBar() override { return FToolBar; }
    TWPSetModeControl& CommandAttrState() override { return FAttrState; }
    bool StartSpellCheck() override;
    void ExecuteTableSelect(TObject* Sender) override;
    void RepaintRuler() override;
    bool SetModeLoading() const override;
    bool& HiddenToggle() override { return FHiddenToggle; }
    bool ShownOn(const TWPCustomToolCtrl& bar) const override;
    bool ShownOn(const TWPBasicRulerType& ruler) const override;
    void ParagraphAttrChanged(TWPSetModeControl& a) override;
    void CharacterAttrChanged(TWPSetModeControl& a) override;
    void AttributesApplied() override { Change(); }

    // ================================================================ the ruler's view of the editor
    TWPRTFTextInput* RulerEngine() override { return RtfText(); }
    TTextHeader* RulerHeader() override { return &Header(); }
    void RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) override;
    void RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) override;
    void RulerRepaintText() override;

    // Set while the component is loading its text (UpdateEnvironment waits).
    bool LoadingText() const { return FLoadingText; }

protected:
    void init() override;
    void shutdown() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void moveEvent(QMoveEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    class TToolWatch;
    // A tool is going (told through the watch): every link to it is dropped.
    void ToolRemoved(TComponent* tool);
    void DetachToolBar();
    // The two shared dialogs' handlers go to this editor.
    void BindSharedDialogs(bool find, bool replace);
    // Clears every shared-dialog handler bound to this editor.
    void UnbindSharedDialogs();
    void DetachRuler(QPointer<TWPBasicRulerType>& link);
    void DetachBar(QPointer<TWPScrollBar>& link);
    void LinkTool(TComponent* tool);
    void UnlinkTool(TComponent* tool);
    void RefreshRuler();
    void VerBarScroll(TScrollCode code, int pos);
    void HorBarScroll(TScrollCode code, int pos);
    // The scroll ranges of the edit control's own bars, in screen pixels.
    std::int32_t HorzRange() const;
    std::int32_t VertRange() const;
    // Sets the finder to the active chain with the dialog's options.
    void SetupFinder(const TFindDialog& d, bool withCase);
    // True when the selection is exactly the hit the dialogs found last and nothing
    // changed since; the finder is then seated on it.
    bool SelectionIsLastHit(const TFindDialog& d);
    void SelectHit(int pos, int len, bool down);
    void NoteHit(int pos, int len, const std::string& text);

    std::unique_ptr<TWPDialogFinder> FRichFinder;
    TWPSetModeControl FAttrState;
    // Told when a tool goes; its own links to the tools stay whatever the tools do with
    // theirs (a tool that moves to another editor drops its link to this one).
    TComponentPtr<TToolWatch> FWatch;
    TWPCustomToolCtrl* FToolBar = nullptr;
    bool FHiddenToggle = false;
    QPointer<TWPBasicRulerType> FRuler, FVertRuler;
    QPointer<TWPScrollBar> FVerBar, FHorBar;
    std::string FCurrentFileName;
    bool FOpenGuard = false;
    bool FLoadingText = false;
    bool FRulerRepaint = false;
    std::uint64_t FChangeCount = 0;
    bool FDetached = false;
    std::int32_t FCellX = -1, FCellW = -1;
    // The last hit of the dialogs: absolute position, length, the search text, and the
    // change count and chain version it was found at.
    struct TLastHit {
        bool Valid = false;
        int Pos = 0, Len = 0;
        std::string Text;
        std::uint64_t Changes = 0, Chain = 0;
    } FLastHit;
};

// The component with its properties published; the page authoring application's editor.
class TWPRichText : public TWPCustomRichText {
public:
    using TWPCustomRichText::TWPCustomRichText;
    std::string ClassName() const override { return "TWPRichText"; }
};
