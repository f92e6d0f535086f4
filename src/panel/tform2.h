#pragma once
// "Encoder options": the CTCSS tone and DCS code lists with the tone-mode
// buttons. The poll decoding keeps its buttons and the two labels under the
// lists showing the radio's tone settings, also while it is open.

#include <QDialog>

class QListWidget;
class QPushButton;
class Label;
class SpeedButton;

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    Label* Label1 = nullptr;          // "CTCSS"
    Label* Label2 = nullptr;          // "DCS"
    QListWidget* ListBox1 = nullptr;  // the 50 CTCSS tones, "67.0 Hz" first
    QListWidget* ListBox2 = nullptr;  // the 104 DCS codes, "023" first
    SpeedButton* SpeedButton1 = nullptr; // "CTCSS"
    SpeedButton* SpeedButton2 = nullptr; // "DCS"
    SpeedButton* SpeedButton3 = nullptr; // "TX" (CTCSS)
    SpeedButton* SpeedButton4 = nullptr; // "TX/RX" (CTCSS)
    SpeedButton* SpeedButton5 = nullptr; // "TX/RX" (DCS)
    SpeedButton* SpeedButton6 = nullptr; // "TX" (DCS)
    Label* Label3 = nullptr;          // the CTCSS tone the radio uses
    Label* Label4 = nullptr;          // the DCS code the radio uses
    QPushButton* Button1 = nullptr;   // "Close"
};

extern TForm2* Form2;
