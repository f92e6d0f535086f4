#pragma once
// TForm7, the "Info/Update" window: what the program is, where newer versions
// are, the changelog, the manuals folder and the switch for the update check at
// start.

#include <QDialog>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class ImageBox;
class Label;
class SpeedButton;
class ThemeCheckBox;

class TForm7 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    Label* Label1 = nullptr;   // the about text
    Label* Label7 = nullptr;   // "Buy me a beer"
    ImageBox* Image1 = nullptr;
    Label* Label6 = nullptr;   // "Comments and suggestions write to:"
    Label* Label2 = nullptr;   // the e-mail address
    Label* Label3 = nullptr;   // "Links to the latest version:"
    Label* Label4 = nullptr;   // first download place
    Label* Label5 = nullptr;   // second download place
    QPlainTextEdit* Memo1 = nullptr; // the changelog
    ThemeCheckBox* Check_WF = nullptr;
    Label* Label8 = nullptr;   // "Check for a new version"
    Label* Label9 = nullptr;   // "when starting program."
    SpeedButton* SpeedButton2 = nullptr; // "Manuals"
    SpeedButton* SpeedButton1 = nullptr; // "Close"
    // Outside the visible area: only takes the focus.
    QPushButton* Button1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr; // "Send e-mail"
    QAction* MenuItem2 = nullptr; // "Copy to clipboard"

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Check_WFChange();
    void Label8Click();
    void Label9Click();
    void Label2Click();
    void MenuItem1Click();
    void MenuItem2Click();
    void Label4Click();
    void Label5Click();
    void Label7Click();
    void Memo1Click();
    void Label3Click() {}
    void Memo1Change() {}

    // The folder the "Manuals" button opens.
    static QString manualsFolder();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm7* Form7;
