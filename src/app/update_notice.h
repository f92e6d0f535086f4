#pragma once
// TForm12, the new-version notice (caption "Corvane", or the main window's):
// the version the update check found and the notice text that came with it
// (shown as plain text), with the way on to the Info/Update window.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class Label;

class TForm12 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);

    Label* Label67 = nullptr;      // "New version available:"
    Label* Label69 = nullptr;      // the version number
    QPlainTextEdit* Memo1 = nullptr; // the notice
    Label* Label68 = nullptr;      // "Go to Info/Update window"
    QPushButton* Button16 = nullptr; // "Close"
    // Outside the visible area: only takes the focus.
    QPushButton* Button1 = nullptr;

    void FormShow();
    void Button16Click();
    void Label68Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm12* Form12;
