// The template dialog: three sketches of page layouts, one of which is chosen; Yes hands the
// chosen template file (a published page in the template directory) to the main window.
#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

class TtemplateDlg : public QDialog {
public:
    explicit TtemplateDlg(const std::string& appPath, QWidget* parent = nullptr);

    QFrame* template1 = nullptr;
    QFrame* template2 = nullptr;
    QFrame* template3 = nullptr;
    QLabel* StaticText[12] = {};   // 1..11 as the sketches name them
    QPushButton* yesBtn = nullptr;
    QPushButton* noBtn = nullptr;

    // The full path of the chosen template; "" after No, Esc or closing the window.
    const std::string& templatesel() const { return FTemplateSel; }
    void ActiveTemplate(int n);
    int Chosen() const { return FChosen; }
    std::string TemplateFile(int n) const;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::string FAppPath, FTemplateSel;
    int FChosen = 1;
};
