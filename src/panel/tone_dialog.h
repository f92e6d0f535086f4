#pragma once
// TForm2, the tone dialog ("Encoder options"): the CTCSS tone and DCS code
// lists with the tone-mode buttons. The poll decoding keeps its buttons and the
// two labels under the lists showing the radio's tone settings, also while it
// is open.

#include <QDialog>

#include "widgets/choice_list.h"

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
    ChoiceList* ListBox1 = nullptr;   // the 50 CTCSS tones, "67.0 Hz" first
    ChoiceList* ListBox2 = nullptr;   // the 104 DCS codes, "023" first
    SpeedButton* SpeedButton1 = nullptr; // "CTCSS"
    SpeedButton* SpeedButton2 = nullptr; // "DCS"
    SpeedButton* SpeedButton3 = nullptr; // "TX" (CTCSS)
    SpeedButton* SpeedButton4 = nullptr; // "TX/RX" (CTCSS)
    SpeedButton* SpeedButton5 = nullptr; // "TX/RX" (DCS)
    SpeedButton* SpeedButton6 = nullptr; // "TX" (DCS)
    Label* Label3 = nullptr;          // the CTCSS tone the radio uses
    Label* Label4 = nullptr;          // the DCS code the radio uses
    QPushButton* Button1 = nullptr;   // "Close"

    // Each writing handler takes the main window's port from its poll for
    // the write; with the port closed or lent to a tool it does nothing.
    void ListBox1Click();     // CTCSS tone by its list index
    void ListBox2Click();     // DCS code by its list index
    void SpeedButton1Click(); // "CTCSS": off when shown on, else encode only
    void SpeedButton2Click(); // "DCS": off when shown on, else encode only
    void SpeedButton3Click(); // CTCSS "TX"
    void SpeedButton4Click(); // CTCSS "TX/RX"
    void SpeedButton5Click(); // DCS "TX/RX"
    void SpeedButton6Click(); // DCS "TX"
    void Button1Click();      // "Close"
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm2* Form2;
