/*
 * Puts the core's dialogs, timers, key state and beep on Qt. InstallQtServices hands static
 * service objects and handlers to the core, and later requests come in through them. A modal
 * request is copied into a Qt dialog, run, and written back to the caller's object only when the
 * user accepts. Find and replace windows are modeless instead: a map from component to window
 * keeps them to one per component, and the window reports back through the component's handlers.
 * Messages and captions cross as code-page text, file names as UTF-8. Handlers called from timers
 * and find windows run inside GuardedCall.
 */
#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "platform/core/Beep.h"
#include "platform/core/CodePage.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Printer.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtText.h"

namespace {

// File names are the file system's bytes (UTF-8); messages and captions are code-page text.
QString fsName(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string fsBytes(const QString& s) { return s.toUtf8().toStdString(); }

// Null while no window of the program is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

QString captionFor(TMsgDlgType type) {
    const std::string c = MsgDlgCaption(type);
    return c.empty() ? QApplication::applicationName() : cpToQString(c);
}

}  // namespace

// ---------------------------------------------------------------- messages

namespace {

// Swallows Esc and a close that no button asked for.
class TAnswerOnly : public QObject {
protected:
    // Returning true keeps the event from the box. A close event starts out accepted, so
    // swallowing it is not enough: without ignore() Qt would close the box all the same.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

// The result is one of the mr values, also when the box was closed without a button.
int TQtDialogs::MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(captionFor(Type));
    box.setText(cpToQString(Msg));
    switch (Type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    struct Button {
        TMsgDlgButtons flag;
        QMessageBox::StandardButton qt;
        int result;
    };
    // Read in both directions: from the caller's flags to Qt's buttons before the box runs, and
    // from the pressed button to the result afterwards. A new button needs only a row here.
    const Button buttons[] = {{mbYes, QMessageBox::Yes, mrYes},
                              {mbNo, QMessageBox::No, mrNo},
                              {mbOK, QMessageBox::Ok, mrOk},
                              {mbCancel, QMessageBox::Cancel, mrCancel}};
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        if (Buttons & b.flag) set |= b.qt;
    // Flags that match no row would leave the choice of buttons to Qt; the box gets an OK instead.
    if (!set) set = QMessageBox::Ok;
    box.setStandardButtons(set);
    // A Yes/No question without Cancel has no way out but its answers: Esc and the window's
    // close button do nothing (taking No for them can throw away a document at "save?").
    TAnswerOnly answerOnly;
    // mbYes | mbNo passes this test; mbYes | mbNo | mbCancel does not, because Esc then has Cancel
    // to stand for.
    if ((Buttons & mbYes) && (Buttons & mbNo) && !(Buttons & (mbCancel | mbOK))) {
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        box.installEventFilter(&answerOnly);
    }
    const int pressed = box.exec();
    for (const Button& b : buttons)
        if (pressed == b.qt) return b.result;
    // Closed without a button: the answer a cancelled dialog gives.
    if (Buttons & mbCancel) return mrCancel;
    // Reached only when Cancel was not offered. mrOk is left for a box with neither Cancel nor No.
    if (Buttons & mbNo) return mrNo;
    return mrOk;
}

void TQtDialogs::ShowMessage(const std::string& Msg) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(cpToQString(Msg));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// Value is the starting text and receives the answer; after a cancel it is unchanged.
bool TQtDialogs::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
    QInputDialog dlg(dialogParent());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(cpToQString(Caption));
    dlg.setLabelText(cpToQString(Prompt));
    dlg.setTextValue(cpToQString(Value));
    // The answer is code-page text: letters it lacks are refused as they are typed, not
    // dropped from what the user saw ("Caf\u00e9" would quietly become "Caf").
    if (auto* line = dlg.findChild<QLineEdit*>()) line->setValidator(new TCodePageValidator(line));
    if (dlg.exec() != QDialog::Accepted) return false;
    Value = qStringToCp(dlg.textValue());
    return true;
}

// ---------------------------------------------------------------- files, colours, printing

QString QtFileFilter(const std::string& filter) {
    // The parts alternate between a description and its patterns, so an empty filter has one part
    // and yields an empty string.
    QStringList parts = fsName(filter).split('|');
    QStringList out;
    // Steps over whole pairs. A last description without patterns is dropped: "Text|*.txt|All"
    // gives "Text (*.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            // Trimmed before the comparison, so "*.txt; *.*" also has its second pattern
            // recognised. In Qt "*.*" asks for a dot in the name, while "*" also shows files
            // without an extension.
            p = p.trimmed();
            if (p == "*.*") p = "*";
        }
        out << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
    }
    return out.join(";;");
}

namespace {

// Shared by open and save. A cancel returns before the first write to d, so its file names and
// filter index stay as they were.
bool runFileDialog(TOpenDialog& d, bool save) {
    QFileDialog dlg(dialogParent(), fsName(d.Title), fsName(d.InitialDir), QtFileFilter(d.Filter));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (d.Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Saving never asks before overwriting: the callers ask themselves.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!d.DefaultExt.empty()) dlg.setDefaultSuffix(fsName(d.DefaultExt));
    const QStringList filters = dlg.nameFilters();
    // FilterIndex counts from 1: with two filters, 2 selects filters[1], while 0 or 3 leaves the
    // dialog's own choice.
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size()) dlg.selectNameFilter(filters[d.FilterIndex - 1]);
    if (!d.FileName.empty()) dlg.selectFile(fsName(d.FileName));
    if (dlg.exec() != QDialog::Accepted) return false;
    d.Files.clear();
    for (const QString& f : dlg.selectedFiles()) d.Files.push_back(fsBytes(f));
    if (d.Files.empty()) return false;
    // FileName repeats the first of the chosen files, for callers that handle a single one.
    d.FileName = d.Files.front();
    // Back to counting from 1. A filter that is not in the list gives -1, and FilterIndex keeps
    // its value.
    const int index = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
    if (index >= 0) d.FilterIndex = index + 1;
    return true;
}

}  // namespace

bool TQtDialogs::ExecuteOpen(TOpenDialog& Dialog) { return runFileDialog(Dialog, false); }
bool TQtDialogs::ExecuteSave(TSaveDialog& Dialog) { return runFileDialog(Dialog, true); }

bool TQtDialogs::ExecuteColor(TColorDialog& Dialog) {
    const TColor rgb = ColorToRGB(Dialog.Color);
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)), dialogParent());
    // A cancelled colour dialog answers with an invalid colour, not with the one it started from.
    if (!chosen.isValid()) return false;
    Dialog.Color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

bool TQtDialogs::ExecutePrint(TPrintDialog& Dialog) {
    // The dialog works directly on the QPrinter that will print, so the chosen printer, paper and
    // output file stay there for the next BeginDoc. With another kind of printer installed,
    // fallback takes them and they are lost on return; only the range and the copies reach the
    // caller.
    auto* qtPrinter = dynamic_cast<TQtPrinter*>(&Printer());
    QPrinter fallback;
    QPrinter& qp = qtPrinter ? qtPrinter->QtPrinter() : fallback;
    QPrintDialog dlg(&qp, dialogParent());
    QAbstractPrintDialog::PrintDialogOptions opts =
        QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    // The page range and the selection are offered only when the caller's options allow them.
    if (Dialog.Options & poPageNums) opts |= QAbstractPrintDialog::PrintPageRange;
    if (Dialog.Options & poSelection) opts |= QAbstractPrintDialog::PrintSelection;
    dlg.setOptions(opts);
    // A MaxPage of 0 sets no limits. A MinPage below 1 is raised: 0 to 12 becomes 1 to 12.
    if (Dialog.MaxPage > 0) dlg.setMinMax(std::max(1, Dialog.MinPage), Dialog.MaxPage);
    // Keeps the range from running backwards: from 5 to 2 is shown as 5 to 5.
    if (Dialog.FromPage > 0) dlg.setFromTo(Dialog.FromPage, std::max(Dialog.FromPage, Dialog.ToPage));
    qp.setCopyCount(std::max(1, Dialog.Copies));
    if (dlg.exec() != QDialog::Accepted) return false;
    // FromPage and ToPage are written for a page range only; with the other choices they keep what
    // the caller had.
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::Selection: Dialog.PrintRange = prSelection; break;
    case QAbstractPrintDialog::PageRange:
        Dialog.PrintRange = prPageNums;
        Dialog.FromPage = dlg.fromPage();
        Dialog.ToPage = dlg.toPage();
        break;
    default: Dialog.PrintRange = prAllPages; break;
    }
    // The caller has to pass this number on: TQtPrinter's DoBeginDoc sets the QPrinter's copy
    // count again from its own Copies().
    Dialog.Copies = std::max(1, qp.copyCount());
    return true;
}

// Only the copies are written back to Dialog. The printer and the paper stay in the shared
// QPrinter, as in ExecutePrint.
bool TQtDialogs::ExecutePrinterSetup(TPrinterSetupDialog& Dialog) {
    auto* qtPrinter = dynamic_cast<TQtPrinter*>(&Printer());
    QPrinter fallback;
    QPrinter& qp = qtPrinter ? qtPrinter->QtPrinter() : fallback;
    QPrintDialog dlg(&qp, dialogParent());
    dlg.setWindowTitle(QObject::tr("Print Setup"));
    // The printer, its paper and the copies; which pages print is the print command's.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                   QAbstractPrintDialog::PrintCollateCopies);
    qp.setCopyCount(std::max(1, Dialog.Copies));
    if (dlg.exec() != QDialog::Accepted) return false;
    Dialog.Copies = std::max(1, qp.copyCount());
    return true;
}

// ---------------------------------------------------------------- find and replace

namespace {

// One modeless window per find or replace dialog component; the component reads the
// user's choice from it when the user acts.
class TFindWindow : public QDialog {
public:
    // r is null for a Find window; for Replace it is the same component as d, seen as its derived
    // type.
    TFindWindow(TFindDialog& d, TReplaceDialog* r) : QDialog(dialogParent()), FDialog(&d), FReplace(r) {
        setWindowTitle(r ? tr("Replace") : tr("Find"));
        setObjectName(r ? "ReplaceDialog" : "FindDialog");
        auto* grid = new QGridLayout(this);
        FFind = new QLineEdit(cpToQString(d.FindText), this);
        FFind->setObjectName("FindText");
        // The search texts are code-page bytes: silently dropping "\u00eb" would search "Zo" for "Zo\u00eb".
        FFind->setValidator(new TCodePageValidator(FFind));
        grid->addWidget(new QLabel(tr("Find what:"), this), 0, 0);
        grid->addWidget(FFind, 0, 1);
        if (r) {
            FWith = new QLineEdit(cpToQString(r->ReplaceText), this);
            FWith->setObjectName("ReplaceText");
            FWith->setValidator(new TCodePageValidator(FWith));
            grid->addWidget(new QLabel(tr("Replace with:"), this), 1, 0);
            grid->addWidget(FWith, 1, 1);
        }
        FCase = new QCheckBox(tr("Match case"), this);
        FCase->setChecked(d.Options & frMatchCase);
        FWhole = new QCheckBox(tr("Whole word only"), this);
        FWhole->setChecked(d.Options & frWholeWord);
        grid->addWidget(FWhole, 2, 0);
        grid->addWidget(FCase, 3, 0);
        FDown = new QRadioButton(tr("Down"), this);
        // Needs no member: radio buttons with the same parent exclude each other, so an unchecked
        // FDown means up.
        auto* up = new QRadioButton(tr("Up"), this);
        (d.Options & frDown ? FDown : up)->setChecked(true);
        if (!r) {
            auto* dir = new QHBoxLayout;
            dir->addWidget(up);
            dir->addWidget(FDown);
            grid->addLayout(dir, 2, 1);
        } else {
            // The buttons still exist in a Replace window, but act sets frDown there whatever they
            // say.
            up->hide();
            FDown->hide();
        }
        auto* buttons = new QVBoxLayout;
        auto* next = new QPushButton(tr("Find Next"), this);
        next->setObjectName("FindNext");
        // Enter in a text field presses this button.
        next->setDefault(true);
        buttons->addWidget(next);
        connect(next, &QPushButton::clicked, this, [this] { act(frFindNext); });
        if (r) {
            auto* one = new QPushButton(tr("Replace"), this);
            one->setObjectName("Replace");
            auto* all = new QPushButton(tr("Replace All"), this);
            all->setObjectName("ReplaceAll");
            buttons->addWidget(one);
            buttons->addWidget(all);
            connect(one, &QPushButton::clicked, this, [this] { act(frReplace); });
            connect(all, &QPushButton::clicked, this, [this] { act(frReplaceAll); });
        }
        auto* cancel = new QPushButton(tr("Cancel"), this);
        buttons->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, &QDialog::close);
        grid->addLayout(buttons, 0, 2, 4, 1);
        // Tab goes down the left column as the controls stand, then down the buttons.
        QWidget* order[] = {FFind, FWith, FWhole, FCase, up, FDown, next};
        QWidget* previous = nullptr;
        for (QWidget* w : order) {
            // FWith is null in a Find window; the chain then goes from FFind straight to FWhole.
            if (!w) continue;
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
        // Closing destroys the window, and so does the end of its parent. The map holds QPointers,
        // which turn null in either case.
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // After this the window may outlive the component: act and closing test FDialog first and do
    // nothing.
    void detach() { FDialog = nullptr; FReplace = nullptr; }

protected:
    // Esc (a dialog's reject, which closes without a close event) and the close button or
    // Cancel both end here, so the component hears of either.
    void reject() override {
        closing();
        QDialog::reject();
    }

    // QDialog::closeEvent calls reject on a visible dialog, so one close can reach closing twice.
    // The second call finds FDialog null and returns, and OnClose fires once.
    void closeEvent(QCloseEvent* e) override {
        closing();
        QDialog::closeEvent(e);
    }

public:
    // Keyed by the component's address. An entry whose window was destroyed along with its parent
    // stays behind with a null pointer until it is replaced or erased.
    static std::map<TFindDialog*, QPointer<TFindWindow>>& windows() {
        static std::map<TFindDialog*, QPointer<TFindWindow>> w;
        return w;
    }

private:
    void closing() {
        TFindDialog* d = FDialog;
        if (!d) return;   // closed by the program, or told already
        // Detached and erased before OnClose runs, so a handler that shows the dialog again gets a
        // new window instead of this closing one. d holds the pointer that detach clears.
        detach();
        windows().erase(d);
        if (d->OnClose) GuardedCall([&] { d->OnClose(d); });
    }

    // Copies the fields into the component first and calls its handler last, so the handler reads
    // the current texts and options there.
    void act(std::uint32_t action) {
        if (!FDialog) return;
        TFindDialog* d = FDialog;
        d->FindText = qStringToCp(FFind->text());
        // Options are rebuilt from nothing: Find Next with Down and Match case checked gives
        // frFindNext | frDown | frMatchCase, and bits set earlier are gone.
        std::uint32_t o = action;
        if (FDown->isChecked() || FReplace) o |= frDown;
        if (FCase->isChecked()) o |= frMatchCase;
        if (FWhole->isChecked()) o |= frWholeWord;
        d->Options = o;
        if (FReplace) FReplace->ReplaceText = qStringToCp(FWith->text());
        GuardedCall([&] {
            // Find Next goes to OnFind in a Replace window too. Replace and Replace All share
            // OnReplace, which can tell them apart by the action bit in Options.
            if (action == frFindNext) {
                if (d->OnFind) d->OnFind(d);
            } else if (FReplace && FReplace->OnReplace) {
                FReplace->OnReplace(FReplace);
            }
        });
    }

    // Not owned. Null once the window is detached.
    TFindDialog* FDialog;
    TReplaceDialog* FReplace;
    QLineEdit* FFind = nullptr;
    QLineEdit* FWith = nullptr;
    QCheckBox* FCase = nullptr;
    QCheckBox* FWhole = nullptr;
    QRadioButton* FDown = nullptr;
};

void showFindWindow(TFindDialog& d, TReplaceDialog* r) {
    auto& w = TFindWindow::windows();
    auto it = w.find(&d);
    // An open window is only brought forward; its fields keep what the user typed, not the
    // component's present texts. A null pointer falls through, and the new window takes over the
    // entry.
    if (it != w.end() && it->second) {
        it->second->raise();
        it->second->activateWindow();
        return;
    }
    auto* win = new TFindWindow(d, r);
    w[&d] = win;
    win->show();
}

}  // namespace

void TQtDialogs::ShowFind(TFindDialog& Dialog) { showFindWindow(Dialog, nullptr); }
void TQtDialogs::ShowReplace(TReplaceDialog& Dialog) { showFindWindow(Dialog, &Dialog); }

void TQtDialogs::CloseFind(TFindDialog& Dialog) {
    auto& w = TFindWindow::windows();
    auto it = w.find(&Dialog);
    if (it == w.end()) return;
    // Copied because erase destroys the map's own pointer.
    QPointer<TFindWindow> win = it->second;
    w.erase(it);
    if (win) {
        // Closing from the program fires no OnClose: the component asked for it.
        win->detach();
        win->close();
    }
}

// ---------------------------------------------------------------- timers

namespace {

std::map<int, QTimer*>& timers() {
    static std::map<int, QTimer*> t;
    return t;
}

}  // namespace

int TQtTimerService::StartTimer(std::uint32_t intervalMs, std::function<void()> onTick) {
    static int nextId = 0;
    // Ids start at 1 and are not reused after StopTimer, so a stale id does not stop a newer
    // timer.
    const int id = ++nextId;
    auto* t = new QTimer(QCoreApplication::instance());
    // QTimer takes a signed int, so 0xFFFFFFFF is cut to 2147483647 instead of turning negative. 0
    // becomes 1, because a zero interval would fire on every pass of the event loop.
    t->setInterval(static_cast<int>(std::max<std::uint32_t>(1, std::min<std::uint32_t>(intervalMs, 0x7FFFFFFF))));
    // The callback lives in the connection and goes when the timer is deleted. The timer repeats
    // until StopTimer.
    QObject::connect(t, &QTimer::timeout, t, [onTick = std::move(onTick)] { GuardedCall(onTick); });
    timers()[id] = t;
    t->start();
    return id;
}

void TQtTimerService::StopTimer(int id) {
    auto it = timers().find(id);
    // An unknown or already stopped id is ignored.
    if (it == timers().end()) return;
    it->second->stop();
    // A tick may stop its own timer. Deleting it at once would destroy the callback while it runs;
    // stop() already prevents further ticks.
    it->second->deleteLater();
    timers().erase(it);
}

// ---------------------------------------------------------------- keys and the rest

namespace {

// Qt cannot ask the keyboard for a key's state, so the keys the engine asks about are
// tracked from the events the application sees.
class TKeyTracker : public QObject {
public:
    // The VK_ codes of the tracked keys now held. As a set it is not upset when one key event
    // passes the filter twice, once for the window and once for the widget.
    std::set<int> Down;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            // A held key may repeat as pairs of release and press; counting those would make it
            // seem released for moments.
            if (!k->isAutoRepeat()) {
                int vk = 0;
                switch (k->key()) {
                case Qt::Key_Escape: vk = VK_ESCAPE; break;
                case Qt::Key_Shift: vk = VK_SHIFT; break;
                case Qt::Key_Control: vk = VK_CONTROL; break;
                case Qt::Key_Alt: vk = VK_MENU; break;
                default: break;
                }
                if (vk != 0) {
                    if (e->type() == QEvent::KeyPress)
                        Down.insert(vk);
                    else
                        Down.erase(vk);
                }
            }
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            // Releases made while another program is in front do not arrive here, and the keys
            // would seem held for ever.
            Down.clear();
        }
        // Only watches: the event goes on to its receiver.
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

void InstallQtServices() {
    static bool done = false;
    // A second run would add another tracker to the application's event filters.
    if (done) return;
    done = true;
    // Static, since the core is given their addresses and calls them after this function has
    // returned.
    static TQtDialogs dialogs;
    static TQtTimerService timerService;
    SetDialogs(&dialogs);
    SetTimerService(&timerService);
    SetProcessMessagesHandler([] { QCoreApplication::processEvents(); });
    auto* tracker = new TKeyTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
    // The application owns the tracker and may be gone before the handler, which then finds a null
    // pointer here.
    QPointer<TKeyTracker> keys(tracker);
    SetKeyStateHandler([keys](int vk) {
        if (keys && keys->Down.count(vk)) return true;
        // Covers a modifier pressed before the program came to the front: with Ctrl already down,
        // Down is empty but ControlModifier is set. Escape has no such second source.
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        return (vk == VK_SHIFT && (m & Qt::ShiftModifier)) || (vk == VK_CONTROL && (m & Qt::ControlModifier)) ||
               (vk == VK_MENU && (m & Qt::AltModifier));
    });
    SetMessageBeepHandler([](unsigned) { QApplication::beep(); });
    InstallQtClipboard();
}

// GuardedCall is noexcept and calls this from its catch blocks, so an exception leaving here would
// end the program.
void ShowApplicationException(const std::exception& e) {
    try {
        MessageDlg(e.what(), mtError, mbOK);
    } catch (...) {
        // Reporting must not fail in its turn.
    }
}

void ShowApplicationException() {
    try {
        MessageDlg("An unknown error occurred.", mtError, mbOK);
    } catch (...) {
    }
}
