/*
 * Handles the Encoder options dialog: each list choice or button press becomes one command from
 * the repeater helpers and is written through the main window's port. The dialog never changes its
 * own buttons or labels. The main window's tone decoding sets them from the poll, so a press shows
 * its effect only after the radio answers.
 */
#include "panel/tone_dialog.h"

#include <QListWidget>
#include <QPushButton>

#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "panel/repeater_tone.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "radio/tone_tables.h"
#include "widgets/choice_list.h"
#include "widgets/label.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

TForm2* Form2 = nullptr;

namespace {

// Drops a command the helpers refused, e.g. an empty list giving row -1. Form1 is checked before
// it is handed to canSend.
void writeToRadio(const std::optional<QByteArray>& command)
{
    if (!command || !Form1 || !panel::canSend(Form1))
        return;
    // The pause is scoped: the poll stays paused until the write has returned.
    panel::PollPause pause(Form1);
    Form1->Comport2a->writeCommand(*command);
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Encoder options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(222, 344);

    Label1 = place(new Label(QStringLiteral("CTCSS"), this), "Label1", 10, 6, 96, 18);
    Label2 = place(new Label(QStringLiteral("DCS"), this), "Label2", 116, 6, 96, 18);
    // ChoiceList's chosen signal, not a plain click, drives the writes below.
    ListBox1 = place(new ChoiceList(this), "ListBox1", 10, 26, 96, 200);
    ListBox1->addItems(tones::ctcssItems());
    ListBox2 = place(new ChoiceList(this), "ListBox2", 116, 26, 96, 200);
    ListBox2->addItems(tones::dcsItems());

    SpeedButton1 = place(new SpeedButton(QStringLiteral("CTCSS"), this), "SpeedButton1", 10, 232, 96, 24);
    SpeedButton3 = place(new SpeedButton(QStringLiteral("TX"), this), "SpeedButton3", 10, 260, 46, 24);
    SpeedButton4 = place(new SpeedButton(QStringLiteral("TX/RX"), this), "SpeedButton4", 60, 260, 46, 24);
    SpeedButton2 = place(new SpeedButton(QStringLiteral("DCS"), this), "SpeedButton2", 116, 232, 96, 24);
    SpeedButton6 = place(new SpeedButton(QStringLiteral("TX"), this), "SpeedButton6", 116, 260, 46, 24);
    SpeedButton5 = place(new SpeedButton(QStringLiteral("TX/RX"), this), "SpeedButton5", 166, 260, 46, 24);

    Label3 = place(new Label(this), "Label3", 10, 288, 96, 18);
    Label4 = place(new Label(this), "Label4", 116, 288, 96, 18);
    Label3->setAlignment(Qt::AlignCenter);
    Label4->setAlignment(Qt::AlignCenter);

    Button1 = place(new QPushButton(QStringLiteral("Close"), this), "Button1", 71, 312, 80, 26);

    // Each handler runs through guardedSlot, the same guard as the show hook.
    const auto bind = [this](auto* sender, auto signal, void (TForm2::*handler)()) {
        connect(sender, signal, this, guardedSlot([this, handler] { (this->*handler)(); }));
    };
    // Every choice the user makes, by mouse or keys, goes to the radio.
    bind(ListBox1, &ChoiceList::chosen, &TForm2::ListBox1Click);
    // A DCS row index goes out as the code number, e.g. row 0 gives "CN01000;".
    bind(ListBox2, &ChoiceList::chosen, &TForm2::ListBox2Click);
    bind(SpeedButton1, &SpeedButton::clicked, &TForm2::SpeedButton1Click);
    bind(SpeedButton2, &SpeedButton::clicked, &TForm2::SpeedButton2Click);
    bind(SpeedButton3, &SpeedButton::clicked, &TForm2::SpeedButton3Click);
    bind(SpeedButton4, &SpeedButton::clicked, &TForm2::SpeedButton4Click);
    bind(SpeedButton5, &SpeedButton::clicked, &TForm2::SpeedButton5Click);
    bind(SpeedButton6, &SpeedButton::clicked, &TForm2::SpeedButton6Click);
    bind(Button1, &QPushButton::clicked, &TForm2::Button1Click);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The base show runs first; the theme is applied after it.
    guarded([this] { FormShow(); });
}

void TForm2::FormShow()
{
    ApplyLabelTheme(this);
}

// The list index is the radio's tone number, not the tone or code itself.
void TForm2::ListBox1Click() { writeToRadio(repeater::ctcssToneCommand(ListBox1->currentRow())); }
void TForm2::ListBox2Click() { writeToRadio(repeater::dcsCodeCommand(ListBox2->currentRow())); }

// The buttons show the radio's tone mode as the poll last reported it: a
// press on the lit main button switches the tone off, a press on a lit
// direction button changes nothing.
void TForm2::SpeedButton1Click() { writeToRadio(repeater::toneModeCommand(SpeedButton1->isOn() ? 0 : 2)); }
// Shown on gives mode 0 ("CT00;"); otherwise mode 4, DCS on transmit only ("CT04;").
void TForm2::SpeedButton2Click() { writeToRadio(repeater::toneModeCommand(SpeedButton2->isOn() ? 0 : 4)); }

void TForm2::SpeedButton3Click()
{
    // Mode 2 is CTCSS on transmit, the mode whose decoding lights this button.
    if (hasPlainStyle(SpeedButton3))
        writeToRadio(repeater::toneModeCommand(2));
}

void TForm2::SpeedButton4Click()
{
    // Mode 1 is CTCSS on transmit and receive, which the decoding shows on this button.
    if (hasPlainStyle(SpeedButton4))
        writeToRadio(repeater::toneModeCommand(1));
}

void TForm2::SpeedButton5Click()
{
    // Mode 3 is DCS on transmit and receive, decoded back onto this button.
    if (hasPlainStyle(SpeedButton5))
        writeToRadio(repeater::toneModeCommand(3));
}

void TForm2::SpeedButton6Click()
{
    // Mode 4 is DCS on transmit only, the same mode SpeedButton2 sends when shown off.
    if (hasPlainStyle(SpeedButton6))
        writeToRadio(repeater::toneModeCommand(4));
}

void TForm2::Button1Click()
{
    // Every choice has already been written to the radio, so closing leaves nothing to store.
    close();
}
