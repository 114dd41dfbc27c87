/*
 * Runs the picture library dialog on top of TClipLibrary, which does the file work and shows the
 * prompts. FCurSubj holds the chosen category, and the image name in ImgView is the dialog's
 * result, read by ChosenFile after the dialog is accepted. Each showing starts with no category
 * and no preview. Choosing a category fills the picture list, and choosing a picture sets the
 * preview. The button handlers call a library command first and then refill the lists from the
 * library's state.
 */
#include "app/ClipImgFrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/qt/QtAdvImage.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtText.h"

TORVImgDlg::TORVImgDlg(const std::string& appPath, TOpenDialog* openImageDlg, QWidget* parent)
    : QDialog(parent), FLibrary(std::make_unique<TClipLibrary>(appPath)), FOpenImageDlg(openImageDlg),
      FOwner(TComponent::Create<TComponent>(nullptr)) {
    setObjectName("ORVImgDlg");
    setWindowTitle("Select ClipImage");
    // A dialog passed in stays the caller's and must outlive this one, as only its pointer is
    // kept; the fallback made here belongs to FOwner.
    if (!FOpenImageDlg) {
        FOpenImageDlg = TComponent::Create<TOpenDialog>(FOwner.get());
        FOpenImageDlg->Title = "Insert Image";
        FOpenImageDlg->Filter =
            "All format (*.*)|*.GIF; *.JPG;*.BMP|GIF File (*.GIF)|*.GIF|JPEG File (*.JPG)|*.JPG|Bitmap File (*.BMP)|*.BMP";
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Category", this), 0, 0);
    clipSubjectList = new QListWidget(this);
    clipSubjectList->setObjectName("clipSubjectList");
    clipSubjectList->setMinimumWidth(150);
    grid->addWidget(clipSubjectList, 1, 0);
    imgListBox = new QListWidget(this);
    imgListBox->setObjectName("imgListBox");
    imgListBox->setMinimumWidth(150);
    grid->addWidget(imgListBox, 1, 1);
    ImgView = new TAdvImage(this);
    ImgView->setMinimumSize(220, 200);
    grid->addWidget(ImgView, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto make = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a list
        // would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    make(newcatBtn, "newcatBtn", "New Category...");
    make(delcatBtn, "delcatBtn", "Delete Category...");
    make(importBtn, "importBtn", "Import Image...");
    make(delBtn, "delBtn", "Delete Image...");
    buttons->addStretch();
    make(yesBtn, "yesBtn", "&Yes");
    make(noBtn, "noBtn", "&No");
    grid->addLayout(buttons, 2, 0, 1, 3);

    // Turns a member function into a slot that runs through GuardedCall. The inner lambda copies
    // f, because it is called long after guarded has returned.
    auto guarded = [this](void (TORVImgDlg::*f)()) { return [this, f] { GuardedCall([&] { (this->*f)(); }); }; };
    connect(clipSubjectList, &QListWidget::itemSelectionChanged, this, guarded(&TORVImgDlg::clipSubjectListClick));
    connect(imgListBox, &QListWidget::itemSelectionChanged, this, guarded(&TORVImgDlg::imgListBoxClick));
    connect(newcatBtn, &QPushButton::clicked, this, guarded(&TORVImgDlg::newcatBtnClick));
    connect(delcatBtn, &QPushButton::clicked, this, guarded(&TORVImgDlg::delcatBtnClick));
    connect(importBtn, &QPushButton::clicked, this, guarded(&TORVImgDlg::importBtnClick));
    connect(delBtn, &QPushButton::clicked, this, guarded(&TORVImgDlg::delBtnClick));
    connect(yesBtn, &QPushButton::clicked, this, guarded(&TORVImgDlg::yesBtnClick));
    connect(noBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TORVImgDlg::~TORVImgDlg() = default;

std::string TORVImgDlg::ChosenFile() const { return ImgView->ImageName(); }

void TORVImgDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TORVImgDlg::keyPressEvent(QKeyEvent* e) {
    // No button is the default (Enter in a list presses none), but Enter on a focused
    // button presses it, as Space does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
            b->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void TORVImgDlg::FormActivate() {
    // Cleared before the lists are refilled: ShowSubjectList then selects no row, and
    // imgListBoxClick ignores a selection signal while the category is empty.
    FCurSubj.clear();
    ImgView->SetImageName("");
    FLibrary->ShowSubjectList();
    ShowSubjectList();
    imgListBox->clear();   // no category chosen: no pictures listed
}

void TORVImgDlg::ShowSubjectList() {
    // Refilling and setCurrentRow would otherwise signal a selection change and run
    // clipSubjectListClick in the middle of the update. Callers therefore refresh the pictures and
    // the preview themselves.
    const QSignalBlocker block(clipSubjectList);
    clipSubjectList->clear();
    for (const std::string& name : FLibrary->Categories().Items()) clipSubjectList->addItem(cpToQString(name));
    if (!FCurSubj.empty()) {
        const int i = FLibrary->Categories().IndexOf(FCurSubj);
        if (i >= 0) clipSubjectList->setCurrentRow(i);
    }
}

void TORVImgDlg::ShowPictures() {
    const QSignalBlocker block(imgListBox);
    imgListBox->clear();
    for (const std::string& name : FLibrary->Pictures(FCurSubj)) imgListBox->addItem(QString::fromUtf8(name.c_str()));
}

void TORVImgDlg::clipSubjectListClick() {
    const int row = clipSubjectList->currentRow();
    // Rows and category indexes match because ShowSubjectList adds the names in the library's
    // order. Row -1 means that nothing is current.
    if (row < 0 || row >= FLibrary->Categories().GetCount()) return;
    FCurSubj = FLibrary->Categories().Get(row);
    ImgView->SetImageName("");
    ShowPictures();
}

void TORVImgDlg::imgListBoxClick() {
    const int row = imgListBox->currentRow();
    if (row < 0 || FCurSubj.empty()) return;
    // List items show bare names; the preview gets the full path, which is also what ChosenFile
    // returns.
    ImgView->SetImageName(joinPath(FLibrary->CategoryDir(FCurSubj), imgListBox->item(row)->text().toUtf8().toStdString()));
}

void TORVImgDlg::newcatBtnClick() {
    if (auto name = FLibrary->NewCategoryCommand()) {
        FCurSubj = *name;
        ShowSubjectList();
        ShowPictures();
    }
}

void TORVImgDlg::delcatBtnClick() {
    FLibrary->DeleteCategoryCommand(FCurSubj);
    FCurSubj.clear();
    ShowSubjectList();
    imgListBox->clear();
    ImgView->SetImageName("");
}

void TORVImgDlg::importBtnClick() {
    if (FCurSubj.empty()) {
        // With no category this call only shows the library's warning, so the user is not asked
        // for files that have nowhere to go.
        FLibrary->ImportCommand("", {});
        return;
    }
    // The file dialog may be shared with the main window, which picks one picture at a time.
    // Multiple selection is therefore switched on for this call only, and the old options come
    // back even when Execute throws.
    const std::uint32_t options = FOpenImageDlg->Options;
    FOpenImageDlg->Options |= ofAllowMultiSelect;
    bool chosen = false;
    try {
        chosen = FOpenImageDlg->Execute();
    } catch (...) {
        FOpenImageDlg->Options = options;
        throw;
    }
    FOpenImageDlg->Options = options;
    if (chosen) FLibrary->ImportCommand(FCurSubj, FOpenImageDlg->Files);
    ShowPictures();
}

void TORVImgDlg::delBtnClick() {
    const int next = FLibrary->DeletePictureCommand(FCurSubj, imgListBox->currentRow());
    ShowPictures();
    ImgView->SetImageName("");
    // This comes after the preview is cleared, because selecting the row runs imgListBoxClick,
    // which previews that picture. In the other order the preview would end up blank. After a No,
    // next is the old row, so the same picture is shown again.
    if (next >= 0 && next < imgListBox->count()) imgListBox->setCurrentRow(next);
}

void TORVImgDlg::yesBtnClick() {
    // Only the presence of a result matters here, since ChosenFile reads the path from ImgView.
    // Without a preview the library shows its error and the dialog closes as rejected, so the main
    // window inserts nothing.
    if (FLibrary->YesCommand(ImgView->ImageName()))
        accept();
    else
        reject();
}
