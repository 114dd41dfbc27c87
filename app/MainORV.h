// The program's main window: the page editor with its rulers, menus, toolbar and status
// bar, and the document commands (new, open, save, save as, close, templates, preview),
// picture insertion, the page's background colour and sound, and the word-list menu.
// Every prompt goes through the dialogs service, so each command runs under scripted
// answers in tests.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/WordList.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Types.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TWPAltStatusBar;
class TWPRichText;
class TWPToolBar;
class TWPParagraphPropDlg;
class TWPPagePropDlg;
class TWPRtfEditTools;
class TWPRuler;
class TWPVertRuler;
class TviewerFrm;
class TORVImgDlg;
class TaboutBox;
class TtemplateDlg;

class TMainORVFrm : public QMainWindow {
public:
    // appPath: the program directory with its trailing "/" (tests pass a temporary copy).
    explicit TMainORVFrm(const std::string& appPath, QWidget* parent = nullptr);
    ~TMainORVFrm() override;

    // A later start of the program asked for this window: shown, raised and activated; a
    // minimised window comes back as it was, a maximised or full-screen one keeps its size.
    void BringToFront();
    // The forms made after this one; each may stay null (the command then does nothing).
    void SetForms(TviewerFrm* viewer, TORVImgDlg* imgDlg, TaboutBox* about, TtemplateDlg* templates);

    // ---- components
    TWPRichText* ORVRichText = nullptr;
    TWPRuler* RichRuler = nullptr;
    TWPVertRuler* RichVertRuler = nullptr;
    TWPAltStatusBar* statusbar = nullptr;
    TWPToolBar* ORVToolBar = nullptr;
    QToolBar* WPToolLang = nullptr;
    TWPParagraphPropDlg* WPParagraphPropDlg = nullptr;
    TWPPagePropDlg* WPPagePropDlg = nullptr;
    QToolButton *IncFSize = nullptr, *DecFSize = nullptr, *undoBtn = nullptr, *previewBtn = nullptr;
    QToolButton *addImg = nullptr, *addORVImg = nullptr, *BGColor = nullptr;
    QToolButton *soundOnBtn = nullptr, *soundOffBtn = nullptr;
    // The start screen: a panel over the page; a click on its picture hides it.
    QFrame* ORVTitle = nullptr;
    QLabel* Image1 = nullptr;
    QMenu* WordPopup = nullptr;
    QMenu *SelectWord = nullptr, *DeleteWord = nullptr;
    TOpenDialog* OpenImageDlg = nullptr;
    TOpenDialog* OpenFileDlg = nullptr;
    TSaveDialog* FileSaveDlg = nullptr;
    TOpenDialog* OpenSoundDlg = nullptr;
    TColorDialog* ColorDlg = nullptr;
    // The menu command of this caption ("&File/New"), for tests and the shortcut table.
    QAction* MenuAction(const std::string& path) const;

    // ---- state
    bool Saved() const { return FSaved; }
    const std::string& AppPath() const { return FAppPath; }
    const std::string& soundname() const { return FSoundName; }
    // The file the document was last loaded from or saved to; "" for a new document.
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    // Where bare picture names of the document are found: the directory of the page that
    // was opened (or of the template); "" for a new document.
    const std::string& BaseDirectory() const { return FBaseDir; }
    TWordList& Words() { return FWords; }
    std::string StatusText(const std::string& item) const;
    void SetStatus(const std::string& item, const std::string& text);

    // ---- commands
    bool ConfirmSave();
    // Asks the save question when the document is modified; false when the user said Yes
    // and the save did not complete, so the caller stops.
    bool SaveQuestion();
    void NewClick();
    void OpenMnuClick();
    void saveMnuClick() { ORVSaveFile(); }
    void closeMnuClick();
    void exitMnuClick() { close(); }
    bool ORVSaveFile();
    bool SaveAsMnuClick();
    bool ORVOpenFile();
    void previewBtnClick();
    void TemplateMnuClick();
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void BGColorClick();
    void addImgClick();
    void addORVImgClick();
    void SoundMnuClick();
    void soundOnBtnClick();
    void soundOffBtnClick();
    void AboutClick();
    // Typ 6, group 1024, numbers 1 to 5 are the window's; Typ becomes 0 for those it ran.
    void ORVToolBarIconSelection(TObject* Sender, std::uint8_t& Typ, const std::string& str, int group, int num,
                                 int index);
    std::function<void(int index, int group, int num)> OnDeselectIcon;
    // After the window accepted its closing.
    std::function<void()> OnClosed;
    // Inserts the picture file at the cursor; false (with the file's error shown) when it
    // cannot be decoded.
    bool InsertPictureFile(const std::string& file);
    // The data of a picture of the document: at load time (the stored name, found beside
    // the page) and on a double click while it is missing (a file the user picks).
    void ORVRichTextTextObjectLoadStreamEvent(TObject* Sender, const std::string& sname, std::uint8_t State,
                                              bool& Done);

    // ---- word list menu
    void WordPopupPopup();
    void SaveWordClick();
    void DeleteallwordsClick();

    // Copies the pictures and the sound beside a page about to be saved into pageDir;
    // bare picture names are found in oldDir.
    void CopyAllImagesAndChangeProperties(const std::string& pageDir);
    void CopyAllImagesAndChangePropertiesSaveAs(const std::string& oldDir, const std::string& newDir);
    // Gives each picture that has no file (one read from rich text) a file beside the page
    // about to be saved as `page`: a bitmap as a bitmap file, a metafile in its own form,
    // named after the page and numbered past every file there. Answers the files written.
    std::vector<std::string> WritePicturesWithoutFiles(const std::string& page);

    void Image1Click();
    void ORVTitleEnter();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildMenus();
    void BuildToolBar();
    void BuildTitle();
    void MarkModified();
    // The cursor's line and column in the status bar.
    void ShowCursorPlace();
    // Whether the editor runs a long operation (a replace-all) that lets the event loop run.
    bool TextBusy() const;
    void ClearDocument();
    bool SaveDocumentAs(const std::string& target, const std::string& oldDir);
    bool LoadDocument(const std::string& file);
    void SaveComponent(const std::string& file);
    void RestoreSound(const std::string& page);
    void SetSoundButtons(bool on, bool off);
    void ShowFileError(const std::string& file, const std::string& why);
    // The picture file for a stored name: beside the page, else the stored full path; "".
    std::string FindPictureFile(const std::string& sname, const std::string& storedFile) const;

    std::string FAppPath;
    std::string FCurrentFileName;
    std::string FBaseDir;
    std::string FSoundName;
    bool FSaved = true;
    bool FSoundOnDown = false, FSoundOffDown = true;
    bool FClosing = false;
    TWordList FWords;
    TComponentPtr<TComponent> FOwner;
    std::unique_ptr<TWPRtfEditTools> FTools;
    TviewerFrm* FViewer = nullptr;
    TORVImgDlg* FImgDlg = nullptr;
    TaboutBox* FAbout = nullptr;
    TtemplateDlg* FTemplates = nullptr;
};

// The window's texts, as the user sees them.
extern const char* const SaveQuestionText;
