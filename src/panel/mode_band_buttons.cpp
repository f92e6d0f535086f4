// The mode row, the band block and the VFO / MEMORY / SCAN / MR CH buttons.
// None of them changes its own look: the poll decoding shows what the radio
// did. Each handler takes the port from the poll for its writes and gives it
// back, except the band buttons, which leave the poll off until the band
// delay has fired, so no poll answer from the old band lands in between.

#include "app/guarded.h"
#include "panel/mode_band_buttons.h"

#include <QFont>
#include <QTimer>

#include "app/main_window.h"
#include "app/util.h"
#include "radio/decode.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace modeband {

const BandButtonRow* bandRow(const QString& objectName)
{
    for (const BandButtonRow& row : BandButtons)
        if (objectName == QLatin1String(row.button))
            return &row;
    return nullptr;
}

QByteArray modeCommand(const QString& objectName)
{
    for (const ModeButtonRow& row : ModeButtons)
        if (objectName == QLatin1String(row.button))
            return QByteArray(row.command);
    return {};
}

QList<QByteArray> recallSequence(const QString& channel)
{
    const QByteArray ch = util::isDigits(channel, 3) ? channel.toLatin1() : QByteArray("001");
    return {"MC" + ch + ';', QByteArray("QR;"), "MC" + ch + ';'};
}

} // namespace modeband

using panel::canSend;
using panel::resumePoll;

namespace {

void send(TForm1* f, const QByteArray& command)
{
    f->Comport2a->writeCommand(command);
}

// The memory-mode and scanning tests read the buttons' looks as the poll
// decoding last set them.
bool memoryMode(const TForm1* f) { return f->Button2->isOn(); }
bool scanning(const TForm1* f) { return f->Button7->isOn(); }

void modePress(TForm1* f, const char* objectName)
{
    const QByteArray command = modeband::modeCommand(QLatin1String(objectName));
    if (command.isEmpty() || !canSend(f))
        return;
    f->Listen->stop();
    // The frequency is taken before the mode command: the radio may move it
    // when the mode changes, and the panel's frequency is the one to keep.
    const QString frequency = f->displayedFrequency();
    f->ModeHoldOff = 0;
    // A scan state from before the press must not be taken for the new one.
    if (f->AnswerSlots.size() > decode::SlotSC)
        f->AnswerSlots[decode::SlotSC].clear();
    send(f, command);
    // The digits echo the radio's FA answers; only nine digits go back out,
    // and none that still show the frequency from before a band or memory
    // change.
    if (util::isDigits(frequency, 9) && !f->FrequencyStale)
        send(f, "FA" + frequency.toLatin1() + ';');
    resumePoll(f);
}

void bandPress(TForm1* f, const char* objectName)
{
    const modeband::BandButtonRow* row = modeband::bandRow(QLatin1String(objectName));
    if (!row || !canSend(f))
        return;
    f->Listen->stop();
    if (scanning(f))
        send(f, "SC0;");
    send(f, row->band);
    if (*row->mode)
        send(f, row->mode);
    f->markFrequencyStale();
    // The poll resumes from the band delay.
    f->Band_read_delay->start(modeband::BandReadDelayMs);
    if (row->semiRevOff)
        setPlainStyle(f->SpeedButton36);
}

// Scanning and channel steps mean nothing to the radio in VFO mode; the
// press still pauses the poll, like every other button.
void memoryOnlyPress(TForm1* f, std::initializer_list<const char*> commands, bool marksStale)
{
    if (!canSend(f))
        return;
    f->Listen->stop();
    if (memoryMode(f)) {
        for (const char* c : commands)
            send(f, c);
        if (marksStale)
            f->markFrequencyStale();
    }
    resumePoll(f);
}

} // namespace

// ---------------------------------------------------------------- mode row

void TForm1::SpeedButton2Click() { modePress(this, "SpeedButton2"); }
void TForm1::SpeedButton6Click() { modePress(this, "SpeedButton6"); }
void TForm1::SpeedButton60Click() { modePress(this, "SpeedButton60"); }
void TForm1::SpeedButton25Click() { modePress(this, "SpeedButton25"); }
void TForm1::SpeedButton22Click() { modePress(this, "SpeedButton22"); }
void TForm1::SpeedButton23Click() { modePress(this, "SpeedButton23"); }
void TForm1::SpeedButton61Click() { modePress(this, "SpeedButton61"); }
void TForm1::SpeedButton83Click() { modePress(this, "SpeedButton83"); }
void TForm1::SpeedButton24Click() { modePress(this, "SpeedButton24"); }
void TForm1::SpeedButton26Click() { modePress(this, "SpeedButton26"); }

// -------------------------------------------------------------- band block

void TForm1::B_160mClick() { bandPress(this, "B_160m"); }
void TForm1::B_80mClick() { bandPress(this, "B_80m"); }
void TForm1::B_60mClick() { bandPress(this, "B_60m"); }
void TForm1::B_40mClick() { bandPress(this, "B_40m"); }
void TForm1::B_30mClick() { bandPress(this, "B_30m"); }
void TForm1::B_20mClick() { bandPress(this, "B_20m"); }
void TForm1::B_17mClick() { bandPress(this, "B_17m"); }
void TForm1::B_MWClick() { bandPress(this, "B_MW"); }
void TForm1::B_15mClick() { bandPress(this, "B_15m"); }
void TForm1::B_12mClick() { bandPress(this, "B_12m"); }
void TForm1::B_10mClick() { bandPress(this, "B_10m"); }
void TForm1::B_6mClick() { bandPress(this, "B_6m"); }
void TForm1::B_2mClick() { bandPress(this, "B_2m"); }
void TForm1::B_70cmClick() { bandPress(this, "B_70cm"); }
void TForm1::B_AIRClick() { bandPress(this, "B_AIR"); }

void TForm1::B_11mClick()
{
    if (!canSend(this))
        return;
    Listen->stop();
    if (scanning(this))
        send(this, "SC0;");
    send(this, modeband::Band11mMode);
    setDisplayedFrequency(QLatin1String(modeband::Band11mFrequency));
    // Writes the frequency and switches the poll on again.
    SendDisplayedFrequency();
}

void TForm1::Band_read_delayTimer()
{
    Band_read_delay->stop();
    // Disconnect (or a tool taking the port) in the 120 ms since the press:
    // nothing to ask, and the poll is not ours to restart. A pulled cable
    // only skips the question: the poll must be running when the port is back.
    if (canSend(this) && RadioConnected && !DisconnectRunning) {
        if (memoryMode(this))
            send(this, "MA;");
        // The frequency answered before the band change is stale.
        if (AnswerSlots.size() > decode::SlotFA)
            AnswerSlots[decode::SlotFA].clear();
    }
    resumePoll(this);
}

// ------------------------------------------------- VFO, memory, scan, MR CH

void TForm1::Button6Click()
{
    if (!canSend(this))
        return;
    // The VFO button counts as shown on whenever its font has any style.
    if (!hasPlainStyle(Button6))
        return;
    Listen->stop();
    if (scanning(this))
        send(this, "SC0;");
    send(this, "VM;");
    markFrequencyStale();
    resumePoll(this);
}

void TForm1::Button2Click()
{
    if (!canSend(this))
        return;
    Listen->stop();
    for (const QByteArray& c : modeband::recallSequence(CurrentMemoryChannel))
        send(this, c);
    markFrequencyStale();
    resumePoll(this);
}

void TForm1::Button7Click()
{
    if (!canSend(this))
        return;
    Listen->stop();
    if (memoryMode(this)) {
        send(this, "SC0;");
        send(this, "SC1;");
    }
    Label48->setText(QString());
    Label51->setText(QStringLiteral("Last Channel"));
    resumePoll(this);
}

void TForm1::Button8Click() { memoryOnlyPress(this, {"SC0;"}, false); }
void TForm1::Button9Click() { memoryOnlyPress(this, {"CH0;"}, true); }
void TForm1::Button10Click() { memoryOnlyPress(this, {"CH1;"}, true); }

// ------------------------------------------------------------------ wiring

void TForm1::setupModeBandControls()
{
    const struct {
        SpeedButton* button;
        void (TForm1::*handler)();
    } modes[] = {
        {SpeedButton2, &TForm1::SpeedButton2Click},   {SpeedButton6, &TForm1::SpeedButton6Click},
        {SpeedButton60, &TForm1::SpeedButton60Click}, {SpeedButton25, &TForm1::SpeedButton25Click},
        {SpeedButton22, &TForm1::SpeedButton22Click}, {SpeedButton23, &TForm1::SpeedButton23Click},
        {SpeedButton61, &TForm1::SpeedButton61Click}, {SpeedButton83, &TForm1::SpeedButton83Click},
        {SpeedButton24, &TForm1::SpeedButton24Click}, {SpeedButton26, &TForm1::SpeedButton26Click},
    };
    // Nothing may escape into the event loop: it would end the program.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return guardedSlot([this, handler] { (this->*handler)(); });
    };
    for (const auto& m : modes)
        connect(m.button, &QAbstractButton::clicked, this, guarded(m.handler));

    const struct {
        QAbstractButton* button;
        void (TForm1::*handler)();
    } others[] = {
        {B_160m, &TForm1::B_160mClick}, {B_80m, &TForm1::B_80mClick},   {B_60m, &TForm1::B_60mClick},
        {B_40m, &TForm1::B_40mClick},   {B_30m, &TForm1::B_30mClick},   {B_20m, &TForm1::B_20mClick},
        {B_17m, &TForm1::B_17mClick},   {B_MW, &TForm1::B_MWClick},     {B_15m, &TForm1::B_15mClick},
        {B_12m, &TForm1::B_12mClick},   {B_11m, &TForm1::B_11mClick},   {B_10m, &TForm1::B_10mClick},
        {B_6m, &TForm1::B_6mClick},     {B_2m, &TForm1::B_2mClick},     {B_70cm, &TForm1::B_70cmClick},
        {B_AIR, &TForm1::B_AIRClick},   {Button6, &TForm1::Button6Click}, {Button2, &TForm1::Button2Click},
        {Button7, &TForm1::Button7Click}, {Button8, &TForm1::Button8Click}, {Button9, &TForm1::Button9Click},
        {Button10, &TForm1::Button10Click},
    };
    for (const auto& o : others)
        connect(o.button, &QAbstractButton::clicked, this, guarded(o.handler));

    Band_read_delay->setInterval(modeband::BandReadDelayMs);
    connect(Band_read_delay, &QTimer::timeout, this, guarded(&TForm1::Band_read_delayTimer));
}
