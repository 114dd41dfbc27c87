#include "app/MainORV.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "app/ClipImgFrm.h"
#include "app/ORVPublish.h"
#include "app/Preview.h"
#include "app/TmpltDlg.h"
#include "app/About.h"
#include "editor/WPRuler.h"
#include "editor/WPEditorTools.h"
#include "editor/WPRich.h"
#include "editor/WPSetMode.h"
#include "editor/WPToolBar.h"
#include "editor/WpPagPrp.h"
#include "editor/WpParPrp.h"
#include "editor/WpWinCtr.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/CodePage.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Sound.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/qt/QtText.h"

const char* const SaveQuestionText = "Do you want to save?";

namespace {

constexpr const char* kHint = "Click here! if string longer than statusbar.";
constexpr const char* kUntitled = "Untitle";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A file name (UTF-8, as the file system gives it) in the code page of the window's texts,
// which the status bar and the message boxes show: letters the code page lacks become "?".
std::string ShownName(const std::string& path) {
    std::string out;
    for (const char32_t c : QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toUcs4()) {
        const int b = UnicodeToCodePage(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

// A word of the list as a menu item shows it: its code-page letters, an "&" as itself rather
// than a mnemonic, and a tab as a blank (a tab would start the item's shortcut column).
QString MenuCaption(const std::string& word) {
    QString caption = cpToQString(word);
    caption.replace('&', "&&");
    caption.replace('\t', ' ');
    return caption;
}

// The editor's context menu is the window's word menu, rebuilt each time it opens.
class TPopupFilter : public QObject {
public:
    TPopupFilter(TMainORVFrm* frm, QObject* parent) : QObject(parent), FFrm(frm) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ContextMenu) return false;
        auto* ce = static_cast<QContextMenuEvent*>(e);
        GuardedCall([&] { FFrm->WordPopupPopup(); });
        FFrm->WordPopup->popup(ce->globalPos());
        return true;
    }

private:
    TMainORVFrm* FFrm;
};

}  // namespace

TMainORVFrm::TMainORVFrm(const std::string& appPath, QWidget* parent)
    : QMainWindow(parent), FAppPath(appPath), FOwner(TComponent::Create<TComponent>(nullptr)) {
    if (!FAppPath.empty() && FAppPath.back() != '/') FAppPath += '/';
    setObjectName("MainORVFrm");
    setWindowTitle("The QV word processor");

    OpenImageDlg = TComponent::Create<TOpenDialog>(FOwner.get());
    OpenImageDlg->Title = "Insert Image";
    OpenImageDlg->Filter =
        "All format (*.*)|*.GIF; *.JPG;*.BMP|GIF File (*.GIF)|*.GIF|JPEG File (*.JPG)|*.JPG|Bitmap File (*.BMP)|*.BMP";
    OpenFileDlg = TComponent::Create<TOpenDialog>(FOwner.get());
    OpenFileDlg->Title = "Open File";
    OpenFileDlg->DefaultExt = "htm";
    OpenFileDlg->Filter = "HTML File (*.HTM)|*.HTM|RTF File (*.RTF)|*.RTF|Text File (*.TXT)|*.TXT|ALL File (*.*)|*.*";
    FileSaveDlg = TComponent::Create<TSaveDialog>(FOwner.get());
    FileSaveDlg->Title = "Save File";
    FileSaveDlg->DefaultExt = "htm";
    FileSaveDlg->Filter = "HTML File (*.HTM)|*.HTM|RTF File (*.RTF)|*.RTF|Text File (*.TXT)|*.TXT";
    OpenSoundDlg = TComponent::Create<TOpenDialog>(FOwner.get());
    OpenSoundDlg->Title = "Select Sound";
    OpenSoundDlg->Filter = "Wav File (*.wav)|*.wav|MIDI File (*.mid)|*.mid|All File (*.wav, *.mid)|*.wav; *.mid";
    ColorDlg = TComponent::Create<TColorDialog>(FOwner.get());

    // The editor with its rulers fills the window below the toolbar.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    RichRuler = TComponent::Create<TWPRuler>(nullptr, central);
    RichRuler->setObjectName("RichRuler");
    RichRuler->setFixedHeight(22);
    column->addWidget(RichRuler);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    RichVertRuler = TComponent::Create<TWPVertRuler>(nullptr, central);
    RichVertRuler->setObjectName("RichVertRuler");
    RichVertRuler->setFixedWidth(20);
    row->addWidget(RichVertRuler);
    ORVRichText = TComponent::Create<TWPRichText>(nullptr, central);
    ORVRichText->setObjectName("ORVRichText");
    row->addWidget(ORVRichText, 1);
    column->addLayout(row, 1);
    setCentralWidget(central);

    TTextHeader& h = ORVRichText->Header();
    h.SetPageWidth(12240);
    h.SetPageHeight(15840);
    h.SetLeftMargin(1880);
    h.SetRightMargin(1880);
    h.SetTopMargin(1440);
    h.SetBottomMargin(1440);
    h.DecimalTabChar = '.';
    ORVRichText->SetTextSaveFormat("AUTO");
    ORVRichText->SetTextLoadFormat("AUTO");
    ORVRichText->SetZooming(100);
    ORVRichText->SetColor(0xFFFFFF);
    ORVRichText->SetShowPageBreak(false);
    ORVRichText->SetScrollBars(ssBoth);
    ORVRichText->SetWordWrap(true);
    // The window's own set in place of the control's defaults: one-cell table resizing,
    // object deletion and always-insert on, page keys only scrolling.
    ORVRichText->SetEditOptions(wpTableResizing | wpTableColumnResizing | wpTableOneCellResizing | wpObjectMoving |
                                wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio |
                                wpObjectSelecting | wpObjectDeletion | wpSpreadsheetCursorMovement | wpActivateUndo |
                                wpActivateUndoHotkey | wpAlwaysInsert);
    TFont font = ORVRichText->Font();
    font.SetName("Arial");
    font.SetSize(10);
    ORVRichText->SetFont(font);
    // The editor's settings are in place: it keeps this font for every text it starts anew
    // (New, Close, a file that names no font), whatever font the last file read brought.
    ORVRichText->Loaded();
    ORVRichText->OnChange = [this](TObject*) {
        MarkModified();
        ShowCursorPlace();
    };
    // Over the page the bar's own hint comes back in place of an item's text shown by a click.
    ORVRichText->OnMouseMove = [this](TObject*, TShiftState, std::int32_t, std::int32_t) {
        if (statusbar) statusbar->SetHint(kHint);
    };
    // The pictures of a page being read, and a double click on one still missing.
    ORVRichText->OnTextObjectLoadStreamEvent = [this](TObject* Sender, const std::string& sname,
                                                      TWPOCurrState State, bool& Done) {
        ORVRichTextTextObjectLoadStreamEvent(Sender, sname, State, Done);
    };
    // The caret can keep its pixels while the place changes (typing at the end of a
    // right-aligned line, cells of one row), so either event and every change show both.
    ORVRichText->RtfText()->OnXPosChanged = [this](TObject*) { ShowCursorPlace(); };
    ORVRichText->RtfText()->OnYPosChanged = [this](TObject*) { ShowCursorPlace(); };
    RichRuler->SetUnits(wrCentimeter);
    RichRuler->SetDrawOptions(wrShowNumbers | wrShowLines | wrShow3DLines);
    RichRuler->SetOptions(wrShowTabStops | wpUseIntervalls | wpDrawIndentLine);
    ORVRichText->SetWPRuler(RichRuler);
    RichVertRuler->SetUnits(wrCentimeter);
    RichVertRuler->SetDrawOptions(wrShowNumbers | wrShowLines | wrShow3DLines);
    ORVRichText->SetWPVertRuler(RichVertRuler);
    FTools = std::make_unique<TWPRtfEditTools>(*ORVRichText);
    WPParagraphPropDlg = TComponent::Create<TWPParagraphPropDlg>(FOwner.get());
    WPParagraphPropDlg->Target = FTools.get();
    WPPagePropDlg = TComponent::Create<TWPPagePropDlg>(FOwner.get());
    WPPagePropDlg->Target = FTools.get();

    statusbar = new TWPAltStatusBar({"$250stFileName=", "$250stIndex=", "$100stLine=", "$100stXPos=", "$100stChanged="}, this);
    statusbar->setObjectName("statusbar");
    setStatusBar(statusbar);
    statusbar->OnSelection = [this](TWPAltStatusBar* bar, int index) {
        const char* names[] = {"stFileName", "stIndex", "stLine", "stXPos", "stChanged"};
        if (index >= 0 && index < 5) bar->SetHint(bar->ItemText(names[index]));
    };

    WordPopup = new QMenu(this);
    WordPopup->setObjectName("WordPopup");
    ORVRichText->installEventFilter(new TPopupFilter(this, this));

    BuildMenus();
    BuildToolBar();
    FormCreate();
}

TMainORVFrm::~TMainORVFrm() = default;

void TMainORVFrm::SetForms(TviewerFrm* viewer, TORVImgDlg* imgDlg, TaboutBox* about, TtemplateDlg* templates) {
    FViewer = viewer;
    FImgDlg = imgDlg;
    FAbout = about;
    FTemplates = templates;
}

void TMainORVFrm::BringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainORVFrm::BuildTitle() {
    ORVTitle = new QFrame(this);
    ORVTitle->setObjectName("ORVTitle");
    ORVTitle->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ORVTitle->setFocusPolicy(Qt::StrongFocus);
    ORVTitle->resize(360, 180);
    Image1 = new QLabel("The QV Word", ORVTitle);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setToolTip("Click here to start");
    Image1->setGeometry(ORVTitle->contentsRect());
    Image1->setAutoFillBackground(true);
    QFont f = Image1->font();
    f.setPointSize(24);
    f.setBold(true);
    Image1->setFont(f);
    ORVTitle->installEventFilter(this);
    Image1->installEventFilter(this);
    ORVTitle->raise();
}

bool TMainORVFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) GuardedCall([this] { Image1Click(); });
    else if (watched == ORVTitle && event->type() == QEvent::FocusIn) GuardedCall([this] { ORVTitleEnter(); });
    return QMainWindow::eventFilter(watched, event);
}

void TMainORVFrm::Image1Click() { ORVTitle->hide(); }

void TMainORVFrm::ORVTitleEnter() { PlaySoundSync(joinPath(FAppPath, "ORVtitle.wav")); }

void TMainORVFrm::FormCreate() {
    BuildTitle();
    setGeometry(2, 0, 795, 592);
    // Centred by the screen's size, as the window starts at the screen's corner. On a screen
    // much larger than the window that place lies beyond the window's edge, where the start
    // screen would be cut off or unseen: it is then centred in the window instead.
    QRect title(static_cast<int>(Round(Screen().Width * 0.5 - ORVTitle->width() * 0.5)),
                static_cast<int>(Round(Screen().Height * 0.5 - ORVTitle->height() * 0.5)),
                ORVTitle->width(), ORVTitle->height());
    if (!rect().contains(title))
        title.moveTo(static_cast<int>(Round(width() * 0.5 - title.width() * 0.5)),
                     static_cast<int>(Round(height() * 0.5 - title.height() * 0.5)));
    ORVTitle->move(title.topLeft());
    // A word list that cannot be read is an empty list, so start-up always completes.
    GuardedCall([&] { FWords.LoadAllWords(joinPath(FAppPath, TWordList::FileName)); });
    FSaved = true;
    SetStatus("stChanged", " ");
    SetStatus("stLine", "Line: " + std::to_string(ORVRichText->GetCurrentLine() + 1));
    SetStatus("stXPos", "Col: " + std::to_string(ORVRichText->RtfText()->CursorPos + 1));
    SetStatus("stFileName", kUntitled);
    statusbar->SetHint(kHint);
    SetSoundButtons(false, true);
}

// ---------------------------------------------------------------- menus and toolbar

void TMainORVFrm::BuildMenus() {
    auto add = [this](QMenu* menu, const char* caption, QKeySequence keys, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(menu->title().remove('&') + "/" + QString(caption));
        if (!keys.isEmpty()) a->setShortcut(keys);
        // The window's own shortcuts: the editor never sees these keys a second time.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [run] { GuardedCall(run); });
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "New", QKeySequence("Ctrl+N"), [this] { NewClick(); });
    add(file, "Open...", QKeySequence("Ctrl+O"), [this] { OpenMnuClick(); });
    add(file, "Save...", QKeySequence("Ctrl+S"), [this] { saveMnuClick(); });
    add(file, "Save As...", QKeySequence(QKeySequence::SaveAs), [this] { SaveAsMnuClick(); });
    add(file, "Close", QKeySequence("Ctrl+L"), [this] { closeMnuClick(); });
    add(file, "Template...", QKeySequence("Ctrl+T"), [this] { TemplateMnuClick(); });
    add(file, "Print Setup...", QKeySequence(), [this] { ORVRichText->ExecutePrinterSetup(); });
    add(file, "Print", QKeySequence("Ctrl+P"), [this] { ORVRichText->Print(); });
    add(file, "Exit", QKeySequence("Ctrl+E"), [this] { exitMnuClick(); });
    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, "Undo", QKeySequence("Ctrl+Z"), [this] { ORVRichText->Undo(); });
    add(edit, "Copy", QKeySequence("Ctrl+C"), [this] { ORVRichText->CopyToClipboard(); });
    add(edit, "Cut", QKeySequence("Ctrl+X"), [this] { ORVRichText->CutToClipboard(); });
    add(edit, "Paste", QKeySequence("Ctrl+V"), [this] { ORVRichText->PasteFromClipboard(); });
    add(edit, "Find...", QKeySequence("Ctrl+F"), [this] { ORVRichText->ShowFindDialog(); });
    add(edit, "Replace...", QKeySequence("Ctrl+R"), [this] { ORVRichText->ShowReplaceDialog(); });
    add(edit, "Select All", QKeySequence(), [this] { ORVRichText->SelectAll(); });
    add(edit, "Hide Select", QKeySequence(), [this] { ORVRichText->HideSelection(); });
    QMenu* view = menuBar()->addMenu("&View");
    add(view, "Preview...", QKeySequence("Ctrl+W"), [this] { previewBtnClick(); });
    add(view, "Zoom In", QKeySequence(QKeySequence::ZoomIn), [this] { ZoomIn(); });
    add(view, "Zoom Out", QKeySequence(QKeySequence::ZoomOut), [this] { ZoomOut(); });
    add(view, "Actual Size", QKeySequence("Ctrl+A"), [this] { ActualSize(); });
    QMenu* insert = menuBar()->addMenu("&Insert");
    add(insert, "Image from file...", QKeySequence("Ctrl+I"), [this] { addImgClick(); });
    add(insert, "Image from libraly...", QKeySequence("Ctrl+B"), [this] { addORVImgClick(); });
    add(insert, "Sound...", QKeySequence(), [this] { SoundMnuClick(); });
    add(insert, "Delete Sound", QKeySequence(), [this] { soundOffBtnClick(); });
    add(insert, "Set background color...", QKeySequence("Ctrl+G"), [this] { BGColorClick(); });
    QMenu* format = menuBar()->addMenu("&Format");
    add(format, "Paragraph...", QKeySequence(), [this] { WPParagraphPropDlg->Execute(); });
    add(format, "Page Layout...", QKeySequence(), [this] { WPPagePropDlg->Execute(); });
    QMenu* about = menuBar()->addMenu("About");
    add(about, "About...", QKeySequence(), [this] { AboutClick(); });
}

QAction* TMainORVFrm::MenuAction(const std::string& path) const { return findChild<QAction*>(Q(path)); }

void TMainORVFrm::BuildToolBar() {
    // The editor's toolbar: state, action, edit and table icons, font name, size and colour;
    // no database icons. The window sees its icons first, the editor gets the rest.
    ORVToolBar = TComponent::Create<TWPToolBar>(FOwner.get(), this);
    ORVToolBar->setObjectName("ORVToolBar");
    ORVToolBar->setMovable(false);
    ORVToolBar->SetLists(wplFontName | wplFontSize | wplTextColor);
    std::vector<int> sizes;
    for (int sz : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) sizes.push_back(sz);
    ORVToolBar->SetFontSizes(sizes);
    addToolBar(Qt::TopToolBarArea, ORVToolBar);
    // Both directions: the editor reports its attributes to the bar, the bar its clicks to
    // the editor; the lists show the new document's font at once.
    ORVRichText->SetWPToolBar(ORVToolBar);
    ORVRichText->UpdateEnvironment();
    ORVToolBar->OnIconSelection = [this](TObject* Sender, TWpSelNr& Typ, const std::string& str, int group, int num,
                                         int index) { ORVToolBarIconSelection(Sender, Typ, str, group, num, index); };
    OnDeselectIcon = [this](int index, int group, int num) { ORVToolBar->DeselectIcon(index, group, num); };

    WPToolLang = new QToolBar("WPToolLang", this);
    WPToolLang->setObjectName("WPToolLang");
    WPToolLang->setMovable(false);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, WPToolLang);
    auto button = [this](const char* name, const char* text, const char* hint, std::function<void()> run) {
        auto* b = new QToolButton(WPToolLang);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        WPToolLang->addWidget(b);
        connect(b, &QToolButton::clicked, this, [run] { GuardedCall(run); });
        return b;
    };
    // One point at a time on the selection (or the typing size), through the editor's
    // attribute state so the toolbar's size list follows.
    IncFSize = button("IncFSize", "A+", "Increase Text Size",
                      [this] { ORVRichText->GetSetModeControl().IncFontSize(1); });
    DecFSize = button("DecFSize", "A-", "Decrease Text Size",
                      [this] { ORVRichText->GetSetModeControl().DecFontSize(1); });
    WPToolLang->addSeparator();
    undoBtn = button("undoBtn", "Undo", "Undo", [this] { ORVRichText->Undo(); });
    previewBtn = button("previewBtn", "Preview", "Preview", [this] { previewBtnClick(); });
    WPToolLang->addSeparator();
    addImg = button("addImg", "Image", "Add image", [this] { addImgClick(); });
    addORVImg = button("addORVImg", "Library", "Add image from ORV image", [this] { addORVImgClick(); });
    BGColor = button("BGColor", "Colour", "Background color", [this] { BGColorClick(); });
    soundOnBtn = button("soundOnBtn", "Sound", "Insert sound", [this] { soundOnBtnClick(); });
    soundOffBtn = button("soundOffBtn", "No sound", "Delete sound", [this] { soundOffBtnClick(); });
    soundOnBtn->setCheckable(true);
    soundOffBtn->setCheckable(true);
    // The states before the click toggles them, for a cancelled sound dialog.
    connect(soundOnBtn, &QToolButton::pressed, this, [this] {
        FSoundOnDown = soundOnBtn->isChecked();
        FSoundOffDown = soundOffBtn->isChecked();
    });
}

void TMainORVFrm::SetSoundButtons(bool on, bool off) {
    soundOnBtn->setChecked(on);
    soundOffBtn->setChecked(off);
}

void TMainORVFrm::SetStatus(const std::string& item, const std::string& text) { statusbar->SetItemText(item, text); }
std::string TMainORVFrm::StatusText(const std::string& item) const { return statusbar->ItemText(item); }

// The document commands (New, Open, Close, a template, closing the window) wait for such an
// operation like typing does: the text cannot be cleared then, so a file opened would only
// be refused, a New would forget the document's name, and a closed window would drop the
// changes made so far without the save question (they are marked when the operation ends).
bool TMainORVFrm::TextBusy() const { return ORVRichText->RtfText()->Busy; }

void TMainORVFrm::ShowCursorPlace() {
    if (!statusbar) return;
    SetStatus("stLine", "Line: " + std::to_string(ORVRichText->GetCurrentLine() + 1));
    SetStatus("stXPos", "Col: " + std::to_string(ORVRichText->RtfText()->CursorPos + 1));
}

void TMainORVFrm::MarkModified() {
    FSaved = false;
    SetStatus("stChanged", "Modified");
}

void TMainORVFrm::ShowFileError(const std::string& file, const std::string& why) {
    // The reasons come from the file system and the readers, in UTF-8 as the names do.
    MessageDlg("Cannot use file " + ShownName(file) + (why.empty() ? std::string(".") : ": " + ShownName(why)), mtError,
               mbOK);
}

// ---------------------------------------------------------------- document commands

bool TMainORVFrm::ConfirmSave() { return MessageDlg(SaveQuestionText, mtConfirmation, mbYes | mbNo) == mrYes; }

bool TMainORVFrm::SaveQuestion() {
    if (FSaved) return true;
    if (!ConfirmSave()) return true;
    return ORVSaveFile();
}

void TMainORVFrm::ClearDocument() {
    ORVRichText->Clear();
    FCurrentFileName.clear();
    FBaseDir.clear();
    ORVRichText->SetColor(0xFFFFFF);
    ORVRichText->Invalidate();
}

void TMainORVFrm::NewClick() {
    if (TextBusy() || !SaveQuestion()) return;
    ClearDocument();
    FSaved = true;
    SetStatus("stChanged", " ");
    SetStatus("stFileName", kUntitled);
}

void TMainORVFrm::closeMnuClick() { NewClick(); }

void TMainORVFrm::OpenMnuClick() {
    if (TextBusy() || !SaveQuestion()) return;
    ORVOpenFile();
}

void TMainORVFrm::ORVToolBarIconSelection(TObject*, std::uint8_t& Typ, const std::string&, int group, int num, int) {
    if (Typ != 6 || group != 1024 || num < 1 || num > 5) return;
    if (TextBusy() && num != 4) {
        if (OnDeselectIcon) OnDeselectIcon(0, 1024, num);
        Typ = 0;
        return;
    }
    if (num == 1) {
        // Queued: the toolbar goes on with its own dispatch after this returns.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    switch (num) {
    case 2: NewClick(); break;
    case 3: OpenMnuClick(); break;
    case 4: ORVSaveFile(); break;
    case 5:
        if (SaveQuestion()) {
            ClearDocument();
            FSaved = true;
            SetStatus("stChanged", " ");
            SetStatus("stFileName", kUntitled);
            SetStatus("stIndex", " ");
            SetSoundButtons(false, true);
        }
        break;
    }
    if (OnDeselectIcon) OnDeselectIcon(0, 1024, num);
    Typ = 0;
}

namespace {

template <class F>
void ForEachImage(TWPCustomRtfEdit* edit, F&& f) {
    for (TWPObject* obj : edit->ObjectEnv().Objects())
        if (auto* img = dynamic_cast<TWPOImage*>(obj)) f(img);
}

// A name from the root; any other name of a page is relative to the page's directory.
bool IsRootedName(const std::string& n) { return !n.empty() && (n[0] == '/' || n[0] == '\\'); }

// Whether two files hold the same bytes (a file is the same as itself).
bool SameFileContents(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    try {
        TFileStream fa(a, fmOpenRead), fb(b, fmOpenRead);
        if (fa.Size() != fb.Size()) return false;
        std::vector<char> ba(64 * 1024), bb(64 * 1024);
        for (std::int64_t left = fa.Size(); left > 0;) {
            const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(ba.size()));
            fa.ReadBuffer(ba.data(), n);
            fb.ReadBuffer(bb.data(), n);
            if (!std::equal(ba.begin(), ba.begin() + n, bb.begin())) return false;
            left -= n;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The bare name a picture file takes beside the page in dir: its own name, unless a different
// file of that name is there already (another picture of that name, or one of another page),
// which is never overwritten; then the first free "name1.ext", "name2.ext"... A copy made
// before under such a name is found again, so saving a page again adds no copies. A source
// that is gone keeps its name, as nothing can be compared.
std::string NameBesidePage(const std::string& source, const std::string& dir, const std::string& name) {
    if (!FileExists(source)) return name;
    const std::string ext = ExtractFileExt(name);
    const std::string stem = name.substr(0, name.size() - ext.size());
    for (int n = 0; n < 10000; ++n) {
        const std::string candidate = n == 0 ? name : stem + std::to_string(n) + ext;
        const std::string at = joinPath(dir, candidate);
        if (!FileExists(at) && !DirectoryExists(at)) return candidate;
        if (FileExists(at) && SameFileContents(source, at)) return candidate;
    }
    return name;
}

// Whether the picture holds an image of its own that can be written to a file.
bool HasPixels(TWPOImage* img) {
    if (img->HasKeptData() || !img->GetPicture()) return false;
    const TGraphic* g = img->GetPicture()->Graphic();
    return g && !g->Empty() && (dynamic_cast<const TBitmap*>(g) || dynamic_cast<const TMetafile*>(g));
}

void ReloadFrom(TWPOImage* img, const std::string& path) {
    if (auto bmp = decodePictureFile(path)) img->SetPicture(&*bmp);
}

// A metafile file as a page names it (".wmf" or ".emf"); none for another name or bad data.
std::optional<TMetafile> decodeMetafileFile(const std::string& path) {
    const std::string ext = LowerCase(pictureFileExtension(path));
    if (ext != "wmf" && ext != "emf") return std::nullopt;
    try {
        TMetafile m;
        m.LoadFromFile(path);
        if (!m.Empty()) return m;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

void TMainORVFrm::SaveComponent(const std::string& file) {
    ORVRichText->SetIOResult(0);
    ORVRichText->SaveToFile(file);
    if (ORVRichText->GetIOResult() != 0) throw EInOutError("the text could not be written");
}

bool TMainORVFrm::SaveDocumentAs(const std::string& target, const std::string& oldDir) {
    const std::string ext = getExtension(target);
    const std::string temp = joinPath(FAppPath, "QVTMP.HTM");
    // Copying switches the pictures to names beside the new page; a publish that fails
    // puts the names back, or the next one would look for them where they never went.
    std::vector<std::pair<TWPOImage*, std::string>> names;
    ForEachImage(ORVRichText, [&](TWPOImage* img) { names.emplace_back(img, img->FileName); });
    const std::string soundBefore = FSoundName;
    std::vector<std::string> written;
    try {
        if (ext == "HTM" || ext == "HTML") {
            if (oldDir.empty() || oldDir == getPathname(target))
                CopyAllImagesAndChangeProperties(getPathname(target));
            else
                CopyAllImagesAndChangePropertiesSaveAs(oldDir, getPathname(target));
            written = WritePicturesWithoutFiles(target);
            SaveComponent(temp);
            TPagePostProcessor processor;
            processor.Color = ORVRichText->Color();
            processor.SoundOn = soundOnBtn->isChecked();
            processor.SoundName = FSoundName;
            PublishPage(temp, target, processor);
            DeleteFile(temp);
        } else {
            // Pictures are not copied beside other kinds of file: a name relative to the old
            // directory becomes its full path, so the file still finds them from its new place.
            if (!oldDir.empty() && oldDir != getPathname(target)) {
                ForEachImage(ORVRichText, [&](TWPOImage* img) {
                    if (!img->FileName.empty() && !IsRootedName(img->FileName))
                        img->FileName = joinPath(oldDir, img->FileName);
                });
            }
            SaveComponent(target);
        }
    } catch (const std::exception& e) {
        DeleteFile(temp);
        // The pictures written for this page only go with it; kept, they would push the
        // next try's names along.
        for (const std::string& f : written) DeleteFile(f);
        for (const auto& [img, name] : names) img->FileName = name;
        FSoundName = soundBefore;
        ShowFileError(target, e.what());
        return false;
    }
    FCurrentFileName = target;
    FBaseDir = getPathname(target);
    if (FSoundName != soundBefore) SetStatus("stIndex", "Sound : " + ShownName(FSoundName));
    FSaved = true;
    SetStatus("stChanged", " ");
    SetStatus("stFileName", UpperCase(ShownName(target)));
    return true;
}

bool TMainORVFrm::ORVSaveFile() {
    if (!FCurrentFileName.empty()) return SaveDocumentAs(FCurrentFileName, FBaseDir);
    if (!FileSaveDlg->Execute()) return false;
    const std::string chosen = FileSaveDlg->FileName;
    if (IsInRefusedDirectory(chosen, {FAppPath + "ORVImage", FAppPath + "QVImage", FAppPath + "Cache", FAppPath + "ORVTPlate"})) {
        MessageDlg("Can not save to ORVImage or Cache or ORVTplate directories.", mtInformation, mbOK);
        return false;
    }
    if (FileExists(chosen) &&
        MessageDlg("File " + UpperCase(ShownName(chosen)) + " already exists. Do you want to overwrite?", mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    return SaveDocumentAs(chosen, FBaseDir);
}

bool TMainORVFrm::SaveAsMnuClick() {
    if (!FileSaveDlg->Execute()) return false;
    const std::string chosen = FileSaveDlg->FileName;
    if (IsInRefusedDirectory(chosen, {FAppPath + "QVImage", FAppPath + "Cache"})) {
        MessageDlg("Can not save to ORVImage and Cache directories.", mtInformation, mbOK);
        return false;
    }
    if (FileExists(chosen) &&
        MessageDlg("File " + UpperCase(ShownName(chosen)) + " already exists. Do you want to overwrite?", mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    return SaveDocumentAs(chosen, FBaseDir);
}

bool TMainORVFrm::LoadDocument(const std::string& file) {
    ClearDocument();
    // Set before the load: the pictures of the page are looked up while it is read.
    FBaseDir = getPathname(file);
    // A page opens at its start, as the editor's own Open leaves a file: the load keeps the
    // cursor of the emptied text instead of moving it (and the view) to the end.
    TWPRTFTextInput& t = *ORVRichText->RtfText();
    try {
        ORVRichText->SetIOResult(0);
        t.KeepCursorAfterLoad = true;
        ORVRichText->LoadFromFile(file);
        t.KeepCursorAfterLoad = false;
        if (ORVRichText->GetIOResult() != 0) throw EInOutError("the text could not be read");
    } catch (const std::exception& e) {
        t.KeepCursorAfterLoad = false;
        ClearDocument();
        ShowFileError(file, e.what());
        return false;
    }
    ORVRichText->ReformatAll();
    ORVRichText->SetCPAbsolute(0);
    ORVRichText->Invalidate();
    return true;
}

std::string TMainORVFrm::FindPictureFile(const std::string& sname, const std::string& storedFile) const {
    // Never the current directory: a relative name is found beside the page only.
    if (!sname.empty() && !IsRootedName(sname) && !FBaseDir.empty()) {
        const std::string beside = joinPath(FBaseDir, sname);
        if (FileExists(beside)) return beside;
    }
    if (IsRootedName(storedFile) && FileExists(storedFile)) return storedFile;
    if (IsRootedName(sname) && FileExists(sname)) return sname;
    return "";
}

void TMainORVFrm::ORVRichTextTextObjectLoadStreamEvent(TObject* Sender, const std::string& sname,
                                                        TWPOCurrState State, bool& Done) {
    auto* img = dynamic_cast<TWPOImage*>(Sender);
    if (!img) return;
    if (State == wpoInit) {
        // A picture that cannot be found or decoded stays a placeholder; the rest of the
        // page loads, and a double click can repair it.
        const std::string file = FindPictureFile(sname, img->FileName);
        if (file.empty()) return;
        if (auto bmp = decodePictureFile(file)) img->SetPicture(&*bmp);
        else if (auto metafile = decodeMetafileFile(file)) img->SetPicture(&*metafile);
        else return;
        img->TakeNaturalSizeIfUnsized();
        img->Changed();
        Done = true;
        ORVRichText->Invalidate();
    } else if (State == wpoDblClick) {
        if (!OpenImageDlg->Execute()) return;
        const std::string file = OpenImageDlg->FileName;
        std::string error;
        auto bmp = decodePictureFile(file, &error);
        if (!bmp) {
            ShowFileError(file, error);
            return;
        }
        img->SetPicture(&*bmp);
        img->FileName = file;
        img->StreamName = getFilename(file);
        img->TakeNaturalSizeIfUnsized();
        img->Changed();
        Done = true;
        ORVRichText->Invalidate();
        MarkModified();
    }
}

void TMainORVFrm::RestoreSound(const std::string& page) {
    if (auto name = RestoreORVSound(page)) {
        FSoundName = joinPath(getPathname(page), *name);
        SetStatus("stIndex", "Sound : " + ShownName(FSoundName));
        SetSoundButtons(true, false);
    } else {
        SetStatus("stIndex", "No Sound");
        SetSoundButtons(false, true);
    }
}

bool TMainORVFrm::ORVOpenFile() {
    if (!OpenFileDlg->Execute()) return false;
    const std::string file = OpenFileDlg->FileName;
    const bool loaded = LoadDocument(file);
    FSaved = true;
    SetStatus("stChanged", " ");
    if (!loaded) {
        SetStatus("stFileName", kUntitled);
        return false;
    }
    FCurrentFileName = file;
    SetStatus("stFileName", UpperCase(ShownName(file)));
    ORVRichText->SetColor(RestoreBGColor(file));
    RestoreSound(file);
    return true;
}

void TMainORVFrm::TemplateMnuClick() {
    if (!FTemplates || TextBusy() || !SaveQuestion()) return;
    if (FTemplates->exec() != QDialog::Accepted) return;
    const std::string file = FTemplates->templatesel();
    if (file.empty()) return;
    if (!LoadDocument(file)) {
        FSaved = true;
        SetStatus("stChanged", " ");
        SetStatus("stFileName", kUntitled);
        return;
    }
    SetStatus("stChanged", " ");
    SetStatus("stFileName", kUntitled);
    ORVRichText->SetColor(RestoreBGColor(file));
    RestoreSound(file);
    // A template is a start, not a file of the user's: the first save asks for a name.
    FCurrentFileName.clear();
    FSaved = false;
}

// ---------------------------------------------------------------- pictures and sound

void TMainORVFrm::CopyAllImagesAndChangeProperties(const std::string& pageDir) {
    CopyAllImagesAndChangePropertiesSaveAs(FBaseDir, pageDir);
}

void TMainORVFrm::CopyAllImagesAndChangePropertiesSaveAs(const std::string& oldDir, const std::string& newDir) {
    ForEachImage(ORVRichText, [&](TWPOImage* img) {
        const std::string name = getFilename(img->FileName);
        if (name.empty() || !isSafeFileName(name)) return;
        // A bare or relative name ("img/a.gif" of a page made elsewhere) lies below the
        // document's own directory, never the current one; without one it is not looked up.
        std::string source = img->FileName;
        if (!IsRootedName(img->FileName)) {
            if (oldDir.empty()) return;
            source = joinPath(oldDir, img->FileName);
        }
        // A picture whose file went away after it came in (moved, deleted) is only in the
        // window now: it is written beside the page as a picture without a file is, rather
        // than the page naming a file that is not there.
        if (!FileExists(source) && HasPixels(img)) {
            img->FileName.clear();
            return;
        }
        const std::string bare = NameBesidePage(source, newDir, name);
        const std::string target = joinPath(newDir, bare);
        if (!CopyFile(source, target, true) && FileExists(source) && !SameFileContents(source, target)) {
            // The file is there but could not be copied (no room, not readable): the page
            // must not name a copy that is not beside it. The window's image goes there in
            // its place, as for a file that is gone; a picture without one keeps naming
            // the file where it is.
            img->FileName = HasPixels(img) ? std::string() : source;
            return;
        }
        ReloadFrom(img, target);
        img->FileName = bare;
        img->Changed();
    });
    const std::string sound = bareFileName(FSoundName);
    if (!FSoundName.empty() && isSafeFileName(sound)) {
        // As with the pictures: another sound of this name beside the page stays as it is,
        // and the page names its own copy.
        const std::string bare = NameBesidePage(FSoundName, newDir, sound);
        const std::string target = joinPath(newDir, bare);
        if (!CopyFile(FSoundName, target, true) && FileExists(FSoundName) && !SameFileContents(FSoundName, target))
            throw EInOutError("Cannot copy the sound " + FSoundName + " beside the page");
        if (bare != sound) FSoundName = target;
    }
    ORVRichText->Invalidate();
}

std::vector<std::string> TMainORVFrm::WritePicturesWithoutFiles(const std::string& page) {
    const std::string dir = getPathname(page);
    std::string base = getFilename(page);
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    if (!isSafeFileName(base)) base = "picture";
    // Names the document already gives a picture are taken even when their file is missing.
    std::set<std::string> taken;
    ForEachImage(ORVRichText, [&](TWPOImage* img) {
        if (!img->FileName.empty()) taken.insert(img->FileName);
    });
    std::vector<std::string> written;
    int number = 1;
    ForEachImage(ORVRichText, [&](TWPOImage* img) {
        if (!img->FileName.empty() || !HasPixels(img)) return;
        const TGraphic* graphic = img->GetPicture()->Graphic();
        const auto* metafile = dynamic_cast<const TMetafile*>(graphic);
        const std::string ext = !metafile ? ".bmp" : metafile->Enhanced() ? ".emf" : ".wmf";
        std::string name;
        for (;; ++number) {
            name = base + std::to_string(number) + ext;
            const std::string at = joinPath(dir, name);
            if (!taken.count(name) && !FileExists(at) && !DirectoryExists(at)) break;
        }
        const std::string path = joinPath(dir, name);
        try {
            graphic->SaveToFile(path);
        } catch (const std::exception& e) {
            // A page without one of its pictures is not a saved page: the save fails, and
            // takes back what it wrote.
            DeleteFile(path);
            for (const std::string& f : written) DeleteFile(f);
            throw EInOutError("Cannot write the picture " + path + ": " + e.what());
        }
        written.push_back(path);
        taken.insert(name);
        ++number;
        img->FileName = name;
    });
    return written;
}

bool TMainORVFrm::InsertPictureFile(const std::string& file) {
    std::string error;
    auto bmp = decodePictureFile(file, &error);
    if (!bmp) {
        ShowFileError(file, error);
        return false;
    }
    int abs = 0, line = 0, posInPar = 0, par = 0;
    ORVRichText->GetCursorPosition(abs, line, posInPar, par);
    // The picture belongs to the text from its insertion; the edit control is its owner.
    auto* img = TComponent::Create<TWPOImage>(ORVRichText);
    img->SetPicture(&*bmp);
    img->FileName = file;
    img->WidthTW = bmp->Width() * 1440 / Screen().PixelsPerInch;
    img->HeightTW = bmp->Height() * 1440 / Screen().PixelsPerInch;
    img->StreamName = getFilename(file);
    int n = ORVRichText->ComponentCount();
    while (ORVRichText->FindComponent("ORVImage" + std::to_string(n))) ++n;
    img->SetName("ORVImage" + std::to_string(n));
    img->Changed();
    ORVRichText->SetCursorPosition(abs, line, posInPar, par);
    ORVRichText->ObjectEnv().InsertObject(img, "", "", 0);
    ORVRichText->Invalidate();
    MarkModified();
    return true;
}

void TMainORVFrm::addImgClick() {
    if (OpenImageDlg->Execute()) InsertPictureFile(OpenImageDlg->FileName);
}

void TMainORVFrm::addORVImgClick() {
    if (!FImgDlg) return;
    if (FImgDlg->exec() == QDialog::Accepted) {
        const std::string file = FImgDlg->ChosenFile();
        if (!file.empty()) InsertPictureFile(file);
    }
}

void TMainORVFrm::BGColorClick() {
    ColorDlg->Color = ORVRichText->Color();
    if (!ColorDlg->Execute()) return;
    ORVRichText->SetColor(ColorDlg->Color);
    ORVRichText->Invalidate();
    MarkModified();
}

void TMainORVFrm::SoundMnuClick() {
    FSoundOnDown = soundOnBtn->isChecked();
    FSoundOffDown = soundOffBtn->isChecked();
    soundOnBtnClick();
}

void TMainORVFrm::soundOnBtnClick() {
    SetSoundButtons(true, false);
    if (OpenSoundDlg->Execute()) {
        const std::string file = OpenSoundDlg->FileName;
        // Its bare name goes into one-line texts of the page, and must be read back.
        if (!isSafeFileName(bareFileName(file))) {
            ShowFileError(file, "this name cannot be used in a page");
        } else {
            FSoundName = file;
            SetStatus("stIndex", "Sound : " + ShownName(file));
            SetSoundButtons(true, false);
            MarkModified();
            return;
        }
    }
    SetSoundButtons(FSoundOnDown, FSoundOffDown);
}

void TMainORVFrm::soundOffBtnClick() {
    const bool had = !FSoundName.empty() || soundOnBtn->isChecked();
    FSoundName.clear();
    SetStatus("stIndex", "No Sound");
    SetSoundButtons(false, true);
    if (had) MarkModified();
}

void TMainORVFrm::ZoomIn() {
    const int z = ORVRichText->Zooming();
    if (z < 1000) ORVRichText->SetZooming(z + z / 3);
    ORVRichText->Invalidate();
}

void TMainORVFrm::ZoomOut() {
    const int z = ORVRichText->Zooming();
    if (z > 10) ORVRichText->SetZooming(z - z / 3);
    ORVRichText->Invalidate();
}

void TMainORVFrm::ActualSize() {
    ORVRichText->SetZooming(100);
    ORVRichText->Invalidate();
}

void TMainORVFrm::AboutClick() {
    if (FAbout) FAbout->exec();
}

// ---------------------------------------------------------------- preview

void TMainORVFrm::previewBtnClick() {
    const std::string cache = joinPath(FAppPath, "Cache");
    CreateDir(cache);
    const std::string temp = joinPath(cache, "QVTMP.HTM");
    try {
        SaveComponent(temp);
        TPagePostProcessor processor;
        processor.Color = ORVRichText->Color();
        processor.SoundOn = soundOnBtn->isChecked();
        processor.SoundName = FSoundName;
        PublishPage(temp, joinPath(cache, "QVPView.htm"), processor);
        DeleteFile(temp);
    } catch (const std::exception& e) {
        DeleteFile(temp);
        ShowFileError(temp, e.what());
        return;
    }
    ForEachImage(ORVRichText, [&](TWPOImage* img) {
        if (!IsFilenameOnly(img->FileName) || !isSafeFileName(img->FileName) || FBaseDir.empty()) return;
        CopyFile(joinPath(FBaseDir, img->FileName), joinPath(cache, img->FileName), true);
    });
    const std::string sound = bareFileName(FSoundName);
    if (soundOnBtn->isChecked() && isSafeFileName(sound)) CopyFile(FSoundName, joinPath(cache, sound), true);
    if (FViewer) FViewer->ShowPreview();
}

// ---------------------------------------------------------------- word list menu

void TMainORVFrm::WordPopupPopup() {
    // Rebuilt at every opening, so an item always names the entry it acts on. The old
    // submenus go with their items: clearing the menu only takes them out of it.
    WordPopup->clear();
    for (QMenu* old : {SelectWord, DeleteWord})
        if (old) old->deleteLater();
    SelectWord = WordPopup->addMenu("Select word");
    QAction* save = WordPopup->addAction("Save word");
    DeleteWord = WordPopup->addMenu("Delete word");
    WordPopup->addSeparator();
    QAction* all = WordPopup->addAction("Delete all words");
    connect(save, &QAction::triggered, this, [this] { GuardedCall([this] { SaveWordClick(); }); });
    connect(all, &QAction::triggered, this, [this] { GuardedCall([this] { DeleteallwordsClick(); }); });
    for (int i = 0; i < FWords.Count(); ++i) {
        const std::string word = FWords.Word(i);
        QAction* sel = SelectWord->addAction(MenuCaption(word));
        connect(sel, &QAction::triggered, this, [this, word] { GuardedCall([&] { ORVRichText->InputString(word); }); });
        QAction* del = DeleteWord->addAction(MenuCaption(word));
        connect(del, &QAction::triggered, this, [this, i] { GuardedCall([&] { FWords.DeleteWordAt(i); }); });
    }
}

void TMainORVFrm::SaveWordClick() {
    std::string text;
    ORVRichText->GetSelectedText(text);
    FWords.SaveWord(text);
}

void TMainORVFrm::DeleteallwordsClick() { FWords.DeleteAllWords(); }

// ---------------------------------------------------------------- closing

void TMainORVFrm::closeEvent(QCloseEvent* e) {
    if (TextBusy()) {
        e->ignore();
        return;
    }
    bool go = true;
    GuardedCall([&] {
        if (!SaveQuestion()) {
            go = false;
            return;
        }
        FWords.UpdateAndSaveAllWords(joinPath(FAppPath, TWordList::FileName));
    });
    if (!go) {
        e->ignore();
        return;
    }
    GuardedCall([&] { PlaySoundSync(joinPath(FAppPath, "Exit.wav")); });
    e->accept();
    if (OnClosed) OnClosed();
}
