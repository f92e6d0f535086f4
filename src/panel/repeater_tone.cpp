// The repeater shift buttons, Semi-REV, and the main window's openers of
// the "Repeater offset" and "Encoder options" windows. None of the buttons
// changes the shift or tone look itself (the poll decoding shows what the
// radio did), except Semi-REV, whose state the radio does not report.

#include "panel/repeater_tone.h"
#include "panel/transmit_logic.h"

#include <QLineEdit>

#include <array>

#include "app/guarded.h"
#include "app/main_window.h"
#include "app/util.h"
#include "app/zoom.h"
#include "panel/repeater_offset_window.h"
#include "panel/tone_dialog.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "radio/status_answers.h"
#include "radio/tone_tables.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace repeater {

namespace {
constexpr long long MaxNineDigits = 999999999;

QByteArray threeDigits(int n)
{
    return QByteArray::number(n).rightJustified(3, '0');
}
} // namespace

std::optional<QByteArray> semiRevCommand(const QString& displayed, Shift shift, long long offset2m,
                                         long long offset70cm)
{
    if (shift == Shift::Simplex)
        return std::nullopt;
    const std::optional<long long> f = util::isDigits(displayed, 9)
                                           ? util::parseInt(displayed, 0, MaxNineDigits)
                                           : std::nullopt;
    if (!f)
        return std::nullopt;
    const QChar band = displayed.at(0);
    const long long offset = band == QLatin1Char('1')   ? offset2m
                             : band == QLatin1Char('4') ? offset70cm
                                                        : OtherBandOffset;
    // Stored offsets come from the settings file: keep the sum finite.
    if (offset < -MaxNineDigits || offset > MaxNineDigits)
        return std::nullopt;
    return transmit::frequencyCommand(shift == Shift::Minus ? *f - offset : *f + offset);
}

std::optional<long long> parseOffset(const QString& text)
{
    if (text.isEmpty() || text.size() > OffsetDigits || !util::isDigits(text, int(text.size())))
        return std::nullopt;
    return util::parseInt(text, 0, MaxOffset);
}

std::optional<QByteArray> ctcssToneCommand(int index)
{
    if (index < 0 || index >= tones::CtcssCount)
        return std::nullopt;
    return "CN00" + threeDigits(index) + ';';
}

std::optional<QByteArray> dcsCodeCommand(int index)
{
    if (index < 0 || index >= tones::DcsCount)
        return std::nullopt;
    return "CN01" + threeDigits(index) + ';';
}

std::optional<QByteArray> toneModeCommand(int mode)
{
    if (mode < 0 || mode > 4)
        return std::nullopt;
    return "CT0" + QByteArray::number(mode) + ';';
}

} // namespace repeater

namespace {

const QString EncoderHint = QStringLiteral("Click to change encoder settings.");

// While the radio reports CAT transmit the decoder paints the PTT button's
// caption; the shift must not change under a transmission.
bool catTransmitShown(const TForm1* f)
{
    return f->SpeedButton43->fontColour().isValid();
}

void shiftPress(TForm1* f, const char* command)
{
    if (!panel::canSend(f))
        return;
    panel::PollPause pause(f);
    if (!catTransmitShown(f))
        f->Comport2a->writeCommand(command);
}

} // namespace

void TForm1::SpeedButton27Click() { shiftPress(this, repeater::SimplexCommand); }
void TForm1::SpeedButton28Click() { shiftPress(this, repeater::MinusCommand); }
void TForm1::SpeedButton29Click() { shiftPress(this, repeater::PlusCommand); }

void TForm1::SpeedButton36Click()
{
    if (!panel::canSend(this))
        return;
    panel::PollPause pause(this);
    if (!hasPlainStyle(SpeedButton36)) {
        SpeedButton36->setOn(false);
        Comport2a->writeCommand("VM;");
        return;
    }
    if (!Button2->isOn())
        return;
    const repeater::Shift shift = SpeedButton28->isOn()   ? repeater::Shift::Minus
                                  : SpeedButton29->isOn() ? repeater::Shift::Plus
                                                          : repeater::Shift::Simplex;
    const std::optional<QByteArray> command =
        repeater::semiRevCommand(displayedFrequency(), shift, RepeaterOffset2m, RepeaterOffset70cm);
    if (!command)
        return;
    Comport2a->writeCommand(*command);
    // The radio has tuned away; it is Semi-REV from now, whatever happens
    // to the link during the wait.
    const bool going = DelayWithMessages(100);
    if (!going || closing())
        return;
    SemiRevHoldOff = 0;
    SpeedButton36->setOn(true);
}

void TForm1::SpeedButton40Click()
{
    if (!Form4)
        return;
    DialogZoom(Form4);
    Form4->Edit1->setText(QString::number(RepeaterOffset2m));
    Form4->Edit2->setText(QString::number(RepeaterOffset70cm));
    Form4->exec();
}

void TForm1::SpeedButton1Click()
{
    if (!Form2)
        return;
    DialogZoom(Form2);
    Form2->exec();
}

void TForm1::Label15Click()
{
    if (!Label15->text().isEmpty() && SpeedButton1->isEnabled())
        SpeedButton1Click();
}

void TForm1::Label16Click()
{
    if (!Label16->text().isEmpty() && SpeedButton1->isEnabled())
        SpeedButton1Click();
}

void TForm1::Label15MouseEnter()
{
    Label15->setToolTip(SpeedButton1->isEnabled() ? EncoderHint : QString());
}

void TForm1::Label16MouseEnter()
{
    Label16->setToolTip(SpeedButton1->isEnabled() ? EncoderHint : QString());
}

void TForm1::setupRepeaterAndTones()
{
    const auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, guardedSlot([this, handler] { (this->*handler)(); }));
    };
    bind(SpeedButton27, &SpeedButton::clicked, &TForm1::SpeedButton27Click);
    bind(SpeedButton28, &SpeedButton::clicked, &TForm1::SpeedButton28Click);
    bind(SpeedButton29, &SpeedButton::clicked, &TForm1::SpeedButton29Click);
    bind(SpeedButton36, &SpeedButton::clicked, &TForm1::SpeedButton36Click);
    bind(SpeedButton40, &SpeedButton::clicked, &TForm1::SpeedButton40Click);
    bind(SpeedButton1, &SpeedButton::clicked, &TForm1::SpeedButton1Click);
    bind(Label15, &Label::clicked, &TForm1::Label15Click);
    bind(Label16, &Label::clicked, &TForm1::Label16Click);
    bind(Label15, &Label::mouseEntered, &TForm1::Label15MouseEnter);
    bind(Label16, &Label::mouseEntered, &TForm1::Label16MouseEnter);
}

// ------------------------------------------------------------ tone decoding

// The poll decoding's tone section: the tone labels under the digits and
// the tone dialog's buttons and labels, also while the dialog is open.
void TForm1::DecodeTones()
{
    const char mode = FrameToneMode;
    FrameToneMode = 0;
    if (!Form2)
        return;
    const std::array<SpeedButton*, 6> dialogButtons{Form2->SpeedButton1, Form2->SpeedButton2,
                                                    Form2->SpeedButton3, Form2->SpeedButton4,
                                                    Form2->SpeedButton5, Form2->SpeedButton6};
    // Exactly one tone button of each list shows the mode; all are written
    // every frame.
    auto showDialogButtons = [&](SpeedButton* list, SpeedButton* direction) {
        for (SpeedButton* b : dialogButtons)
            b->setOn(b == list || b == direction);
    };

    switch (mode) {
    case '0':
        Label15->setText(QString());
        Label16->setText(QString());
        Form2->Label3->setText(QString());
        Form2->Label4->setText(QString());
        showDialogButtons(nullptr, nullptr);
        break;
    case '1':
    case '2': {
        // A tone number that is not a number empties the tone texts.
        const QString tone = answers::ctcssToneText(answerSlot(decode::SlotCN00));
        Label15->setText(answers::ctcssLabelText(tone));
        Form2->Label3->setText(tone);
        Form2->Label4->setText(QString());
        Label16->setText(mode == '1' ? QStringLiteral("TxRx") : QStringLiteral("Tx"));
        showDialogButtons(Form2->SpeedButton1, mode == '1' ? Form2->SpeedButton4 : Form2->SpeedButton3);
        break;
    }
    case '3':
    case '4': {
        const auto code = answers::dcsCodeText(answerSlot(decode::SlotCN01));
        if (!code)
            throw DecodeError("DCS answer is not a code number");
        Label15->setText(*code);
        Form2->Label3->setText(QString());
        Form2->Label4->setText(*code);
        Label16->setText(mode == '3' ? QStringLiteral("TxRx") : QStringLiteral("Tx"));
        showDialogButtons(Form2->SpeedButton2, mode == '3' ? Form2->SpeedButton5 : Form2->SpeedButton6);
        break;
    }
    default:
        break;
    }
}
