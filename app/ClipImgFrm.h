// The clip-image library dialog: categories on the left, the chosen category's pictures and
// a preview; Yes hands the previewed picture's full path to the main window.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "app/ClipLibrary.h"

class QListWidget;
class QPushButton;
class TAdvImage;
class TOpenDialog;

class TORVImgDlg : public QDialog {
public:
    // appPath: the program directory; openImageDlg: the main window's picture dialog, used
    // for importing (may be null: the dialog then has its own).
    TORVImgDlg(const std::string& appPath, TOpenDialog* openImageDlg, QWidget* parent = nullptr);
    ~TORVImgDlg() override;

    QListWidget* clipSubjectList = nullptr;
    QListWidget* imgListBox = nullptr;
    TAdvImage* ImgView = nullptr;
    QPushButton *newcatBtn = nullptr, *delcatBtn = nullptr, *importBtn = nullptr, *delBtn = nullptr;
    QPushButton *yesBtn = nullptr, *noBtn = nullptr;

    TClipLibrary& Library() { return *FLibrary; }
    const std::string& cursubj() const { return FCurSubj; }
    // The file the main window inserts after Yes.
    std::string ChosenFile() const;

    void FormActivate();
    void clipSubjectListClick();
    void imgListBoxClick();
    void newcatBtnClick();
    void delcatBtnClick();
    void importBtnClick();
    void delBtnClick();
    void yesBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ShowSubjectList();
    void ShowPictures();
    std::unique_ptr<TClipLibrary> FLibrary;
    TOpenDialog* FOpenImageDlg;
    TComponentPtr<TComponent> FOwner;
    std::string FCurSubj;
};
