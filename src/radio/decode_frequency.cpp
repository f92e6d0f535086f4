// Decoder sections for the frequency (FA), the status word (IF), the memory
// channel's name (MT) and the tone settings (CN): they bring the digits, the
// mode, shift, VFO/MEMORY and tone buttons, the channel name and the tone
// dialog up to date.

#include <array>

#include "app/main_window.h"
#include "app/util.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/status_answers.h"

namespace {

void setOn(SpeedButton* b, bool on)
{
    if (b->isOn() != on)
        b->setOn(on);
}

void setText(QLabel* l, const QString& text)
{
    if (l->text() != text)
        l->setText(text);
}

std::array<SpeedButton*, answers::ModeButtonCount> modeButtonsByCode(TForm1* f)
{
    return {f->SpeedButton2, f->SpeedButton6,  f->SpeedButton61, f->SpeedButton24, f->SpeedButton25,
            f->SpeedButton83, f->SpeedButton22, f->SpeedButton23, f->SpeedButton60, f->SpeedButton26};
}

// "0" VFO, "1" memory. In memory mode the Semi-REV indicator goes off by
// itself after a few frames: the radio has returned to the channel by then.
void applyVfoMemory(TForm1* f, char vfoMemory)
{
    if (vfoMemory == '0') {
        setOn(f->Button6, true);
        setOn(f->Button2, false);
    } else if (vfoMemory == '1') {
        setOn(f->Button2, true);
        setOn(f->Button6, false);
        if (++f->SemiRevHoldOff >= 4) {
            f->SemiRevHoldOff = 0;
            setOn(f->SpeedButton36, false);
        }
    }
}

} // namespace

void TForm1::DecodeFrequency()
{
    if (++FrequencyHoldOff < 2)
        return;
    FrequencyHoldOff = 1;
    const QByteArray& fa = answerSlot(decode::SlotFA);
    switch (answers::checkFrequencyAnswer(fa)) {
    case answers::FrequencyAnswer::Absent:
        return;
    case answers::FrequencyAnswer::Garbled:
        // The digits are the only copy of the frequency: a damaged answer
        // must not replace it.
        throw DecodeError("frequency answer is not nine digits");
    case answers::FrequencyAnswer::Valid:
        break;
    }
    const QString text = QString::fromLatin1(fa);
    setDisplayedFrequency(text);
    if (FrequencyStale && FrameQuery > FrequencyStaleAfter)
        FrequencyStale = false;
    // Semi-REV only exists on the V/UHF repeater bands.
    if (*util::parseInt(text) < 100000000)
        setOn(SpeedButton36, false);
}

void TForm1::DecodeVfoMemory()
{
    const QByteArray& slot = answerSlot(decode::SlotIF);
    if (slot.size() != 25)
        return;
    // While the radio scans quietly only the indicator follows; a memory
    // scan still counts towards switching Semi-REV off.
    applyVfoMemory(this, slot.at(20));
}

void TForm1::DecodeIfAnswer()
{
    FrameToneMode = 0;
    const auto word = answers::parseStatusWord(answerSlot(decode::SlotIF));
    if (!word)
        return;

    if (++ModeHoldOff >= 2) {
        ModeHoldOff = 0;
        ModeCode = QString(QLatin1Char(word->mode));
        const int lit = answers::modeButtonForCode(word->mode);
        if (lit >= 0) {
            const auto buttons = modeButtonsByCode(this);
            for (int i = 0; i < answers::ModeButtonCount; ++i) {
                const bool on = i == lit;
                if (buttons[size_t(i)]->isOn() == on)
                    continue;
                buttons[size_t(i)]->setOn(on);
                // The C4FM options opener belongs to the C4FM mode.
                if (i == answers::C4fmButton)
                    Label72->setEnabled(on);
            }
        }
    }

    // Spliced into the "MT" poll query and the MEMORY button's "MC": only a
    // real channel number replaces the last one.
    if (answers::isChannelNumber(word->channel))
        CurrentMemoryChannel = QString::fromLatin1(word->channel);

    switch (word->shift) {
    case '0':
        setOn(SpeedButton27, true);
        setOn(SpeedButton28, false);
        setOn(SpeedButton29, false);
        break;
    case '1':
        setOn(SpeedButton29, true);
        setOn(SpeedButton27, false);
        setOn(SpeedButton28, false);
        break;
    case '2':
        setOn(SpeedButton28, true);
        setOn(SpeedButton27, false);
        setOn(SpeedButton29, false);
        break;
    default:
        break;
    }

    applyVfoMemory(this, word->vfoMemory);

    FrameToneMode = word->toneMode;
    switch (word->toneMode) {
    case '0':
        if (SpeedButton1->text() != QLatin1String("ENC OFF"))
            SpeedButton1->setText(QStringLiteral("ENC OFF"));
        break;
    case '1':
    case '2':
        if (SpeedButton1->text() != QLatin1String("CTCSS"))
            SpeedButton1->setText(QStringLiteral("CTCSS"));
        break;
    case '3':
    case '4':
        if (SpeedButton1->text() != QLatin1String("DCS"))
            SpeedButton1->setText(QStringLiteral("DCS"));
        break;
    default:
        break;
    }
}

void TForm1::DecodeChannelName()
{
    const auto name = answers::channelName(answerSlot(decode::SlotMT));
    if (!name)
        return;
    if (Button6->isOn()) {
        if (Label30->text() != QLatin1String("VFO-A")) {
            Label30->setText(QStringLiteral("VFO-A"));
            ChannelNameText = QStringLiteral("VFO-A");
        }
    } else if (*name != ChannelNameText) {
        ChannelNameText = *name;
        Label30->setText(answers::shownChannelName(*name));
    }
    setText(Label51, QStringLiteral("Last Channel"));
    setText(Label48, Label30->text());
}

