#pragma once
// Every control of the main window, named by its objectName, and the code
// that builds them at their design places in a window 840 pixels wide.
// The window class inherits this struct, so handlers anywhere reach the
// controls as plain members (SpeedButton43->isOn(), SpinEdit19->text()).

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSize>

#include "widgets/bar_meter.h"
#include "widgets/digit_edit.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"
#include "widgets/theme_boxes.h"

class QWidget;

struct Form1Controls {
    // Design size of the main window's client area.
    static constexpr int DesignWidth = 840;
    static constexpr int DesignHeight = 480;

    // Creates every control below as a (grand)child of form, with its
    // objectName, caption, design geometry and start state, and gives the
    // form its fixed design size. Call once.
    void buildForm1Controls(QWidget* form);

    // The nine frequency digits in display order (100 MHz .. 1 Hz).
    QList<DigitEdit*> frequencyDigits() const;
    // The ten mode buttons in row order and the sixteen band buttons.
    QList<SpeedButton*> modeButtons() const;
    QList<SpeedButton*> bandButtons() const;
    // The five memory name lists and their number columns, in column order.
    QList<QListWidget*> memoryNameLists() const;
    QList<QListWidget*> memoryNumberColumns() const;

    // Frequency digits, 100 MHz down to 1 Hz, and the click-taker right of them
    DigitEdit* SpinEdit19 = nullptr;
    DigitEdit* SpinEdit2 = nullptr;
    DigitEdit* SpinEdit1 = nullptr;
    DigitEdit* SpinEdit4 = nullptr;
    DigitEdit* SpinEdit5 = nullptr;
    DigitEdit* SpinEdit6 = nullptr;
    DigitEdit* SpinEdit7 = nullptr;
    DigitEdit* SpinEdit3 = nullptr;
    DigitEdit* SpinEdit15 = nullptr;
    DigitEdit* SpinEdit18 = nullptr;

    // Digit step buttons: up (▲) and down (▼), in digit order
    SpeedButton* SpeedButton3 = nullptr;
    SpeedButton* SpeedButton5 = nullptr;
    SpeedButton* SpeedButton7 = nullptr;
    SpeedButton* SpeedButton8 = nullptr;
    SpeedButton* SpeedButton9 = nullptr;
    SpeedButton* SpeedButton10 = nullptr;
    SpeedButton* SpeedButton11 = nullptr;
    SpeedButton* SpeedButton12 = nullptr;
    SpeedButton* SpeedButton13 = nullptr;
    SpeedButton* SpeedButton4 = nullptr;
    SpeedButton* SpeedButton14 = nullptr;
    SpeedButton* SpeedButton15 = nullptr;
    SpeedButton* SpeedButton16 = nullptr;
    SpeedButton* SpeedButton17 = nullptr;
    SpeedButton* SpeedButton18 = nullptr;
    SpeedButton* SpeedButton19 = nullptr;
    SpeedButton* SpeedButton20 = nullptr;
    SpeedButton* SpeedButton21 = nullptr;

    // Decimal point, digit separators and the small separator before the hertz digits
    Panel* Panel27 = nullptr;
    Panel* Panel28 = nullptr;
    Panel* Panel20 = nullptr;
    Panel* Panel21 = nullptr;
    Panel* Panel22 = nullptr;
    Panel* Panel23 = nullptr;
    Panel* Panel24 = nullptr;
    Panel* Panel25 = nullptr;
    Panel* Panel26 = nullptr;
    Panel* Panel35 = nullptr;

    // Backgrounds: the digit area, the S-meter strip and the transmit meters
    Panel* Panel9 = nullptr;
    Panel* Panel29 = nullptr;
    Panel* Panel36 = nullptr;

    // Channel name, C4FM opener, scan/tuner overlay with its two lines
    Label* Label30 = nullptr;
    Label* Label72 = nullptr;
    Panel* Panel33 = nullptr;
    Label* Label48 = nullptr;
    Label* Label51 = nullptr;

    // S-meter: two bars, peak marker, scales
    BarMeter* BGRAFlashProgressBar1 = nullptr;
    BarMeter* BGRAFlashProgressBar2 = nullptr;
    Panel* Panel10 = nullptr;
    Label* Label10 = nullptr;
    Label* Label14 = nullptr;

    // Transmit meters and their scales
    BarMeter* POW_1 = nullptr;
    BarMeter* ALC_1 = nullptr;
    BarMeter* SWR_1 = nullptr;
    BarMeter* SWR_2 = nullptr;
    BarMeter* VDD_1 = nullptr;
    BarMeter* VDD_2 = nullptr;
    Label* Label21 = nullptr;
    Label* Label23 = nullptr;
    Label* Label25 = nullptr;

    // Receive / transmit indicators
    Label* Label34 = nullptr;
    Label* Label8 = nullptr;
    Label* Label33 = nullptr;

    // Quick frequencies f1..f3 with their Set buttons
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    SpeedButton* SpeedButton80 = nullptr;
    SpeedButton* SpeedButton81 = nullptr;
    SpeedButton* SpeedButton82 = nullptr;

    // Repeater shift and tone encoder (Panel2), Semi-REV and its offsets button
    Panel* Panel2 = nullptr;
    SpeedButton* SpeedButton27 = nullptr;
    SpeedButton* SpeedButton28 = nullptr;
    SpeedButton* SpeedButton29 = nullptr;
    SpeedButton* SpeedButton1 = nullptr;
    SpeedButton* SpeedButton36 = nullptr;
    SpeedButton* SpeedButton40 = nullptr;
    Label* Label15 = nullptr;
    Label* Label16 = nullptr;

    // Main sliders RF GAIN, RX VOLUME, TX POWER with captions, value labels and steppers
    FluentSlider* BCFluentSlider1 = nullptr;
    FluentSlider* BCFluentSlider2 = nullptr;
    FluentSlider* BCFluentSlider3 = nullptr;
    Label* Label27 = nullptr;
    Label* Label28 = nullptr;
    Label* Label13 = nullptr;
    Label* Label1 = nullptr;
    Label* Label11 = nullptr;
    Label* Label12 = nullptr;
    Label* Label39 = nullptr;
    SpeedButton* SpeedButton76 = nullptr;
    SpeedButton* SpeedButton77 = nullptr;
    SpeedButton* SpeedButton74 = nullptr;
    SpeedButton* SpeedButton75 = nullptr;
    SpeedButton* SpeedButton78 = nullptr;
    SpeedButton* SpeedButton79 = nullptr;

    // Mode buttons (ModeButtons), in row order
    SpeedButton* SpeedButton2 = nullptr;
    SpeedButton* SpeedButton6 = nullptr;
    SpeedButton* SpeedButton22 = nullptr;
    SpeedButton* SpeedButton23 = nullptr;
    SpeedButton* SpeedButton60 = nullptr;
    SpeedButton* SpeedButton61 = nullptr;
    SpeedButton* SpeedButton24 = nullptr;
    SpeedButton* SpeedButton83 = nullptr;
    SpeedButton* SpeedButton25 = nullptr;
    SpeedButton* SpeedButton26 = nullptr;

    // Band panel and its sixteen band buttons
    Panel* Panel5 = nullptr;
    Label* Label5 = nullptr;
    Label* Label74 = nullptr;
    SpeedButton* B_160m = nullptr;
    SpeedButton* B_80m = nullptr;
    SpeedButton* B_60m = nullptr;
    SpeedButton* B_40m = nullptr;
    SpeedButton* B_30m = nullptr;
    SpeedButton* B_20m = nullptr;
    SpeedButton* B_17m = nullptr;
    SpeedButton* B_MW = nullptr;
    SpeedButton* B_15m = nullptr;
    SpeedButton* B_12m = nullptr;
    SpeedButton* B_11m = nullptr;
    SpeedButton* B_10m = nullptr;
    SpeedButton* B_6m = nullptr;
    SpeedButton* B_2m = nullptr;
    SpeedButton* B_70cm = nullptr;
    SpeedButton* B_AIR = nullptr;

    // DTMF keypad in the band panel's place (hidden at start), two rows of eight keys
    Panel* Panel11 = nullptr;
    Panel* Panel12 = nullptr;
    Panel* Panel13 = nullptr;
    Label* Label75 = nullptr;
    Label* Label73 = nullptr;
    SpeedButton* B_160m1 = nullptr;
    SpeedButton* B_80m1 = nullptr;
    SpeedButton* B_60m1 = nullptr;
    SpeedButton* B_40m1 = nullptr;
    SpeedButton* B_30m1 = nullptr;
    SpeedButton* B_20m1 = nullptr;
    SpeedButton* B_17m1 = nullptr;
    SpeedButton* B_MW1 = nullptr;
    SpeedButton* B_15m1 = nullptr;
    SpeedButton* B_12m1 = nullptr;
    SpeedButton* B_11m1 = nullptr;
    SpeedButton* B_10m1 = nullptr;
    SpeedButton* B_6m1 = nullptr;
    SpeedButton* B_2m1 = nullptr;
    SpeedButton* B_70cm1 = nullptr;
    SpeedButton* B_AIR1 = nullptr;

    // VFO, MEMORY, memory channel steps and scan
    SpeedButton* Button6 = nullptr;
    SpeedButton* Button2 = nullptr;
    SpeedButton* Button9 = nullptr;
    SpeedButton* Button10 = nullptr;
    SpeedButton* Button7 = nullptr;
    SpeedButton* Button8 = nullptr;

    // Power button and receiver switches; Label7 is the switch block's caption
    SpeedButton* Button1 = nullptr;
    SpeedButton* Button11 = nullptr;
    SpeedButton* Button12 = nullptr;
    SpeedButton* Button20 = nullptr;
    SpeedButton* Button19 = nullptr;
    SpeedButton* Button16 = nullptr;
    SpeedButton* Button13 = nullptr;
    SpeedButton* Button14 = nullptr;
    SpeedButton* Button21 = nullptr;
    SpeedButton* Button18 = nullptr;
    SpeedButton* Button3 = nullptr;
    SpeedButton* Button15 = nullptr;
    Label* Label7 = nullptr;

    // DSP sliders with captions, value labels and ◀/▶ steppers
    FluentSlider* Cont6 = nullptr;
    FluentSlider* Cont3 = nullptr;
    FluentSlider* Cont4 = nullptr;
    FluentSlider* Cont1a = nullptr;
    FluentSlider* Cont1 = nullptr;
    FluentSlider* Cont2 = nullptr;
    Label* Label50 = nullptr;
    Label* Label40 = nullptr;
    Label* Label41 = nullptr;
    Label* Label46 = nullptr;
    Label* Label45 = nullptr;
    Label* Label44 = nullptr;
    Label* Label49 = nullptr;
    Label* Label38 = nullptr;
    Label* Label43 = nullptr;
    Label* Label42 = nullptr;
    Label* Label35 = nullptr;
    Label* Label31 = nullptr;
    Label* Label37 = nullptr;
    SpeedButton* SpeedButton62 = nullptr;
    SpeedButton* SpeedButton63 = nullptr;
    SpeedButton* SpeedButton65 = nullptr;
    SpeedButton* SpeedButton64 = nullptr;
    SpeedButton* SpeedButton67 = nullptr;
    SpeedButton* SpeedButton66 = nullptr;
    SpeedButton* SpeedButton73 = nullptr;
    SpeedButton* SpeedButton72 = nullptr;
    SpeedButton* SpeedButton69 = nullptr;
    SpeedButton* SpeedButton68 = nullptr;
    SpeedButton* SpeedButton71 = nullptr;
    SpeedButton* SpeedButton70 = nullptr;

    // Filter pictures in Panel4 (Image3 shift, Image4 width, Image5 notch, Image6 contour)
    Panel* Panel4 = nullptr;
    ImageBox* Image2 = nullptr;
    ImageBox* Image3 = nullptr;
    ImageBox* Image4 = nullptr;
    ImageBox* Image5 = nullptr;
    ImageBox* Image6 = nullptr;
    ImageBox* Image7 = nullptr;

    // Transmit: CAT PTT and MOX PTT with the labels lying on them, time-out, split
    SpeedButton* SpeedButton43 = nullptr;
    SpeedButton* SpeedButton50 = nullptr;
    SpeedButton* SpeedButton49 = nullptr;
    Label* Label6 = nullptr;
    Label* Label2 = nullptr;
    Label* Label9 = nullptr;
    Label* Label2a = nullptr;
    Label* Label29 = nullptr;
    Label* Label56 = nullptr;
    Label* Label32 = nullptr;
    Label* Label36 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit6 = nullptr;

    // Antenna tuner
    SpeedButton* SpeedButton30 = nullptr;
    SpeedButton* SpeedButton35 = nullptr;
    Panel* Panel34 = nullptr;
    Label* Label4 = nullptr;
    SpeedButton* SpeedButton44 = nullptr;
    SpeedButton* SpeedButton45 = nullptr;
    SpeedButton* SpeedButton46 = nullptr;
    SpeedButton* SpeedButton47 = nullptr;
    SpeedButton* SpeedButton48 = nullptr;

    // Mini spectrum: drawing surface (hidden), shown picture, its two tiny buttons and labels
    ImageBox* Image1 = nullptr;
    ImageBox* Image8 = nullptr;
    SpeedButton* SpeedButton55 = nullptr;
    SpeedButton* SpeedButton56 = nullptr;
    Label* Label68 = nullptr;
    Label* Label59 = nullptr;
    Label* Label69 = nullptr;
    Label* Label57 = nullptr;
    Label* Label58 = nullptr;
    Label* Label60 = nullptr;
    Label* Label61 = nullptr;
    Label* Label62 = nullptr;
    Label* Label63 = nullptr;

    // Audio, mute, capture volume, recording
    SpeedButton* SpeedButton38 = nullptr;
    SpeedButton* SpeedButton57 = nullptr;
    SpeedButton* SpeedButton58 = nullptr;
    SpeedButton* SpeedButton59 = nullptr;
    SpeedButton* SpeedButton33 = nullptr;
    FluentSlider* Cont5 = nullptr;
    Label* Label64 = nullptr;
    Label* Label70 = nullptr;
    Label* Label67 = nullptr;

    // Tool openers and other buttons of the window
    SpeedButton* SpeedButton39 = nullptr;
    SpeedButton* SpeedButton31 = nullptr;
    SpeedButton* SpeedButton42 = nullptr;
    SpeedButton* SpeedButton54 = nullptr;
    SpeedButton* SpeedButton37 = nullptr;
    SpeedButton* SpeedButton41 = nullptr;
    Label* Label83 = nullptr;
    Label* Label84 = nullptr;
    Label* Label53 = nullptr;
    Label* Label54 = nullptr;
    Label* Label55 = nullptr;

    // Connect and Disconnect share one place; the rest of this group lies outside the visible client area
    QPushButton* Button5 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button17 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QListWidget* ListBox1 = nullptr;

    // Memory view: the hidden model list, five number columns and five name lists
    QListWidget* ListBox4 = nullptr;
    QListWidget* ListBox1_20 = nullptr;
    QListWidget* ListBox21_40 = nullptr;
    QListWidget* ListBox41_60 = nullptr;
    QListWidget* ListBox61_80 = nullptr;
    QListWidget* ListBox81_100 = nullptr;
    QListWidget* ListBox1_20a = nullptr;
    QListWidget* ListBox21_40a = nullptr;
    QListWidget* ListBox41_60a = nullptr;
    QListWidget* ListBox61_80a = nullptr;
    QListWidget* ListBox81_100a = nullptr;
    QProgressBar* Memory_progress = nullptr;

    // Channel editor row (Panel32)
    Panel* Panel32 = nullptr;
    SpeedButton* SpeedButton32 = nullptr;
    SpeedButton* SpeedButton34 = nullptr;
    SpeedButton* SpeedButton51 = nullptr;
    SpeedButton* SpeedButton52 = nullptr;
    SpeedButton* SpeedButton53 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    ThemeCheckBox* CheckBox1 = nullptr;

    // Memory area buttons (Panel30, right edge)
    Panel* Panel30 = nullptr;
    SpeedButton* SpeedButton52a = nullptr;
    SpeedButton* SpeedButton51a = nullptr;
    SpeedButton* SpeedButton53a = nullptr;
    SpeedButton* SpeedButton51a4 = nullptr;
    SpeedButton* SpeedButton51a1 = nullptr;
    SpeedButton* SpeedButton51a2 = nullptr;
    SpeedButton* SpeedButton51a3 = nullptr;
};
