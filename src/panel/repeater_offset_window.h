#pragma once
// TForm4, the "Repeater offset" window: the two offsets Semi-REV uses, for 2 m
// and 70 cm. The window edits copies; the main window's offsets change only
// when it closes, and nothing is sent to the radio.

#include <QDialog>

class QLineEdit;
class QPushButton;
class Label;
class SpeedButton;

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    Label* Label21 = nullptr;  // "Repeater offset."
    Label* Label22 = nullptr;  // "Only for the [Semi-REV] button."
    Label* Label17 = nullptr;  // "2m"
    QLineEdit* Edit1 = nullptr; // 2 m offset in Hz
    Label* Label20 = nullptr;  // "Hz"
    SpeedButton* SpeedButton8 = nullptr; // "0.5MHz"
    SpeedButton* SpeedButton5 = nullptr; // "0.6MHz"
    SpeedButton* SpeedButton6 = nullptr; // "0.8MHz"
    SpeedButton* SpeedButton9 = nullptr; // "1.0MHz"
    Label* Label18 = nullptr;  // "70cm"
    QLineEdit* Edit2 = nullptr; // 70 cm offset in Hz
    Label* Label19 = nullptr;  // "Hz"
    SpeedButton* SpeedButton3 = nullptr; // "5.0MHz"
    SpeedButton* SpeedButton2 = nullptr; // "7.6MHz"
    SpeedButton* SpeedButton7 = nullptr; // "1.2MHz"
    SpeedButton* SpeedButton4 = nullptr; // "1.6MHz"
    SpeedButton* SpeedButton1 = nullptr; // "Close"
    // Outside the visible area: only takes the focus, so that no edit has
    // its text selected when the window opens.
    QPushButton* Button1 = nullptr;

    void FormShow();
    // Whichever way the window closes: takes the edits' offsets.
    void FormClose();
    void SpeedButton1Click(); // "Close"
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm4* Form4;
