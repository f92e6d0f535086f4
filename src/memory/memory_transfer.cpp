// Channel transfers with the radio: Read all, Save selected, Save all and
// Delete. Each one holds a single port lease from its first command to its
// last and looks at the link after every wait. A channel's radio-memory
// read and the write that depends on it are waited for within the main
// window's pumping interval, so nothing else runs between them unless an
// answer comes late; even then the lease keeps every other writer off the
// line. None of them keys the transmitter, and none starts while this
// program has it keyed.
//
// Read all builds the new model aside and puts it into the lists only once
// all 100 channels have arrived: a failure, a pulled cable or the close
// leaves the channels the program had.

#include <QCoreApplication>
#include <QPointer>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "memory/channel_answers.h"
#include "memory/memory_record.h"
#include "memory/memory_view.h"
#include "panel/mode_band_buttons.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"

using memview::columnBase;
using memview::nameItem;

namespace {

constexpr int CommandGapMs = 50;
constexpr int ToneQueryGapMs = 25;
constexpr int SkipReadWaitMs = 50;
constexpr int SavedToneSettleMs = 600;
constexpr int DeleteEndWaitMs = 200;
constexpr int PassEndWaitMs = 500;
constexpr int ChannelBlockStride = 96;

const char* const BusyMessage =
    "Another dialogue with the radio is using the port. Try again when it has finished.";
const char* const LinkLost = "the connection to the radio was lost";
const char* const SkipFlagReadBack =
    "The radio's acknowledgement of channel %1's skip flag did not come in time; reading the flag back "
    "shows it written.";

// Said when a write stopped after the channel's first command had gone out:
// the radio may hold it part new, part old.
QString mayBeIncomplete(int channel)
{
    return QStringLiteral("Channel %1 may be incomplete on the radio and should be saved again.").arg(channel);
}

bool linkUp(const TForm1* f)
{
    return !f->closing() && !delaysAborted() && panel::portOpen(f);
}

// A wait inside a transfer; false when the transfer must stop.
bool pause(TForm1* f, int ms)
{
    return DelayWithMessages(ms) && linkUp(f);
}

// The answer after a wait of at least `ms`, read on while `arriving` says
// it is not whole; `stopped` is set when the transfer must stop.
QByteArray answerAfter(TForm1* f, int ms, const AnswerArriving& arriving, bool& stopped)
{
    const QByteArray answer = AwaitAnswer(f->Comport2a, ms, MainPumpMs, arriving, [f] { return linkUp(f); });
    stopped = !linkUp(f);
    return answer;
}

// Whether a transfer may take the port now; says why not.
bool mayStart(TForm1* f)
{
    if (f->closing())
        return false;
    if (f->portLeased() || !f->Memory_progress->isHidden()) {
        dialogs::showMessage(QLatin1String(BusyMessage), f);
        return false;
    }
    return !f->transmitterBusy(f);
}

void writeRecall(RadioPort* port, int channel)
{
    for (const QByteArray& command : modeband::recallSequence(memrec::channelText(channel)))
        port->writeCommand(command);
}

quint16 skipAddress(int channel)
{
    return quint16(radiomem::ChannelBlockAddress + ChannelBlockStride * (channel - 1));
}

// How long the line needs to carry a command of `bytes` to the radio and
// its "?;" back, ten bits a byte, and a little more; at least `floorMs`.
int lineWaitMs(const TForm1* f, qsizetype bytes, int floorMs)
{
    const qint32 baud = std::max<qint32>(f->Comport2a->baudRate(), 1200);
    return std::max(floorMs, int((bytes + 2) * 10 * 1000 / baud) + 20);
}

// Writes a record to its channel: the channel command, then (unless the
// radio refused it) the channel's recall, so that the tone commands act on
// it and not on the channel the radio showed, then the two tone commands.
// `refused` tells whether the radio answered "?;" to any of them. False
// when the link went away.
bool writeChannel(TForm1* f, const QString& record, int channel, int settleMs, bool& refused)
{
    RadioPort* port = f->Comport2a;
    const QByteArray command = memrec::channelCommand(record);
    port->writeCommand(command);
    bool stopped = false;
    refused = answerAfter(f, lineWaitMs(f, command.size(), CommandGapMs), setAnswerArriving, stopped).contains("?;");
    if (stopped)
        return false;
    if (refused)
        return true;
    writeRecall(port, channel);
    if (!pause(f, CommandGapMs))
        return false;
    port->writeCommand(memrec::dcsCommand(record));
    if (!pause(f, CommandGapMs))
        return false;
    port->writeCommand(memrec::ctcssCommand(record));
    refused = answerAfter(f, settleMs, setAnswerArriving, stopped).contains("?;");
    return !stopped;
}

// Sets or clears a channel's skip flag, keeping the other 15 bits of its
// two bytes. False when the radio's port has no access to its memory (the
// RS-232 port answers "?;"); radio-memory failures are thrown. `readBack`
// tells that the acknowledgement did not come and reading the flag back
// showed it written.
bool writeSkipFlag(TForm1* f, int channel, bool skipped, bool& readBack)
{
    readBack = false;
    RadioPort* port = f->Comport2a;
    const quint16 address = skipAddress(channel);
    // Only the reply for this address: the other bytes are written back.
    const QByteArray reply = ReadRadioMemory(port, address, SkipReadWaitMs, MainPumpMs, [f] { return linkUp(f); });
    if (reply == "?;")
        return false;
    if (!radiomem::isMemoryReadReply(reply))
        throw radiomem::RadioMemoryError(radiomem::InvalidResponseLength);
    const char d0 = char(radiomem::replyData0(reply));
    const char d1 = char((radiomem::replyData1(reply) & 0x7F) | (skipped ? 0x80 : 0));
    readBack = WriteRadioMemory(port, address, QByteArray(1, d0), QByteArray(1, d1), MainPumpMs,
                                [f] { return linkUp(f); })
               == radiomem::WriteConfirmed::ReadBack;
    return true;
}

// The progress bar from the start of a pass to its end, whichever way it ends.
class ProgressShown
{
public:
    explicit ProgressShown(TForm1* f) : m_f(f)
    {
        f->Memory_progress->setValue(0);
        f->Memory_progress->show();
    }
    ~ProgressShown() { m_f->Memory_progress->hide(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    TForm1* m_f;
};

// What Read all disables, and how each control comes back.
class ReadAllControls
{
public:
    explicit ReadAllControls(TForm1* f)
        : m_f(f), m_progress(f), m_powerState(f->PowerState), m_connected(f->RadioConnected)
    {
        disable(m_memory, {f->SpeedButton32, f->SpeedButton31, f->SpeedButton34});
    }

    void disablePanel()
    {
        TForm1* f = m_f;
        disable(m_files, {f->SpeedButton51a, f->SpeedButton52a, f->SpeedButton53a});
        disable(m_panel, {f->SpeedButton74, f->SpeedButton75, f->SpeedButton76, f->SpeedButton77, f->SpeedButton78,
                          f->SpeedButton79, f->SpeedButton43, f->SpeedButton50, f->Label6, f->Label9, f->Edit3});
        disable(m_levels, {f->BCFluentSlider1, f->BCFluentSlider2, f->BCFluentSlider3, f->Label1, f->Label11,
                           f->Label12});
        f->Cont5->setEnabled(false);
        m_panelDisabled = true;
    }

    void completed() { m_completed = true; }

    ~ReadAllControls()
    {
        TForm1* f = m_f;
        restore(m_memory);
        restore(m_files);
        restore(m_panel);
        // The level sliders are the link's and the power's to enable: when
        // the link dropped or the radio went off meanwhile they stay as the
        // radio's state leaves them.
        const bool linkKept = f->RadioConnected == m_connected && f->PowerState == m_powerState
                              && panel::portOpen(f) && !f->closing();
        if (linkKept)
            restore(m_levels);
        if (m_panelDisabled)
            f->Cont5->setEnabled(f->SpeedButton38->isOn());
        // A read model is the radio's: there is no loaded file to send any more.
        if (m_completed)
            f->SpeedButton53a->setEnabled(false);
    }

    ReadAllControls(const ReadAllControls&) = delete;
    ReadAllControls& operator=(const ReadAllControls&) = delete;

private:
    using Saved = QList<QPair<QPointer<QWidget>, bool>>;

    static void disable(Saved& saved, std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* w : widgets) {
            saved.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
    }
    static void restore(const Saved& saved)
    {
        for (const auto& [w, enabled] : saved)
            if (w)
                w->setEnabled(enabled);
    }

    TForm1* m_f;
    ProgressShown m_progress;
    QString m_powerState;
    bool m_connected;
    Saved m_memory, m_files, m_panel, m_levels;
    bool m_panelDisabled = false;
    bool m_completed = false;
};

int replyWaitForBaud(const TForm1* f)
{
    int wait = 110;
    const QPair<QAction*, int> items[] = {{f->MenuItem2, 110}, {f->MenuItem3, 75}, {f->MenuItem4, 60},
                                          {f->MenuItem5, 50}};
    for (const auto& [item, ms] : items)
        if (item && item->isChecked())
            wait = ms;
    return wait;
}

// One channel of Read all: its record ("?;" for an empty channel), or an
// empty text with `failure` set. `blanked` tells that the channel's answer
// held line noise even when asked again, and has blanks in its place.
QString readChannel(TForm1* f, int channel, QString& failure, bool& blanked)
{
    RadioPort* port = f->Comport2a;
    const auto stop = [&](const char* why) {
        failure = QLatin1String(linkUp(f) ? why : LinkLost);
        return QString();
    };
    // A byte hit by noise on the line spoils a record for good (a memory
    // file cannot keep it): such an answer is asked for once more.
    QByteArray answer;
    for (int asked = 1;; ++asked) {
        port->writeCommand("MT" + memrec::channelText(channel).toLatin1() + ';');
        bool stopped = false;
        answer = answerAfter(
            f, f->ReplyWaitMs, [channel](const QByteArray& r) { return chanxfer::channelAnswerArriving(r, channel); },
            stopped);
        if (stopped)
            return stop(LinkLost);
        f->Memory_progress->setValue(channel);
        if (chanxfer::judgeChannelAnswer(answer, channel) != chanxfer::Answer::Whole)
            return stop("the radio's answer to the channel query was missing or malformed");
        if (!chanxfer::holdsNoise(answer) || asked == 2)
            break;
    }
    blanked = chanxfer::holdsNoise(answer);
    if (blanked)
        answer = chanxfer::withoutNoise(answer);
    if (answer == "?;")
        return memrec::EmptyRecord;

    writeRecall(port, channel);
    port->writeCommand("CN01;");
    if (!pause(f, ToneQueryGapMs))
        return stop(LinkLost);
    port->writeCommand("CN00;");
    bool stopped = false;
    const QByteArray toneAnswer = answerAfter(f, f->ReplyWaitMs, chanxfer::toneAnswerArriving, stopped);
    if (stopped)
        return stop(LinkLost);
    if (chanxfer::judgeToneAnswer(toneAnswer) != chanxfer::Answer::Whole)
        return stop("the radio's answer to the tone queries was missing or malformed");

    const QByteArray reply =
        ReadRadioMemory(port, skipAddress(channel), SkipReadWaitMs, MainPumpMs, [f] { return linkUp(f); });
    if (!linkUp(f))
        return stop(LinkLost);
    bool skipped = false;
    if (radiomem::isMemoryReadReply(reply))
        skipped = (radiomem::replyData1(reply) & 0x80) != 0;
    else if (reply != "?;") // the RS-232 port: no skip flags
        return stop(radiomem::InvalidResponseLength);
    return chanxfer::recordFromAnswers(channel, answer, toneAnswer, skipped);
}

} // namespace

// ---------------------------------------------------------------- Read all

void TForm1::SpeedButton32Click()
{
    if (!panel::portOpen(this)) {
        dialogs::showMessage(QStringLiteral("Connect to the radio if you want to read memory channels."), this);
        return;
    }
    if (!mayStart(this))
        return;
    ReadAllControls controls(this);
    PortHandOver lease;
    if (!lease.ready() || !pause(this, 100))
        return;
    if (Button2->isOn()) {
        lease.exchange("SC0;", 200, setAnswerArriving);
        if (!linkUp(this))
            return;
    }
    controls.disablePanel();
    if (!pause(this, 100))
        return;
    ReplyWaitMs = replyWaitForBaud(this);

    QStringList records;
    QList<int> blanked;
    QString failure;
    int failedAt = 0;
    for (int channel = 1; channel <= memrec::ChannelCount; ++channel) {
        QCoreApplication::processEvents();
        if (!linkUp(this)) {
            failure = QLatin1String(LinkLost);
            failedAt = channel;
            break;
        }
        bool noisy = false;
        const QString record = readChannel(this, channel, failure, noisy);
        if (record.isEmpty()) {
            failedAt = channel;
            break;
        }
        records << record;
        if (noisy)
            blanked << channel;
    }

    if (failedAt == 0) {
        memview::replaceModel(this, records, [](const QString& record) { return memrec::listItemText(record); });
        controls.completed();
    }
    DelayWithMessages(PassEndWaitMs);
    lease.giveBack();
    if (closing() || delaysAborted())
        return;
    if (failedAt != 0)
        dialogs::showError(QStringLiteral("Reading the memory channels stopped at channel %1: %2. "
                                          "The channels in the program are unchanged.")
                               .arg(failedAt)
                               .arg(failure),
                           this);
    else if (!blanked.isEmpty())
        dialogs::showMessage(
            memrec::aboutChannels(blanked,
                                  QStringLiteral("The radio's answers for channel %1 held characters that are not "
                                                 "printable text, also when asked again; they are shown as blanks."),
                                  QStringLiteral("The radio's answers for channels %1 held characters that are not "
                                                 "printable text, also when asked again; they are shown as blanks.")),
            this);
}

// ----------------------------------------------------------- Save selected

void TForm1::SpeedButton34Click()
{
    int channel = 0;
    const QList<QListWidget*> lists = memoryNameLists();
    for (int column = 0; column < lists.size(); ++column)
        if (const int row = memview::selectedRow(lists[column]); row >= 0)
            channel = columnBase(column) + row;
    if (channel == 0) {
        dialogs::showMessage(QStringLiteral("There are no items selected to save."), this);
        return;
    }
    memrec::EditorValues values;
    values.frequency = Edit4->text();
    values.shift = ComboBox1->currentIndex();
    values.mode = ComboBox2->currentIndex();
    values.toneMode = ComboBox3->currentIndex();
    values.toneIndex = ComboBox4->currentIndex();
    values.name = Edit5->text();
    values.skip = CheckBox1->isChecked();
    const memrec::EditorRecord built = memrec::recordFromEditor(channel, values);
    if (built.error == memrec::EditorError::MissingFields) {
        dialogs::showMessage(
            QStringLiteral("Not all fields have been filled in. Please complete the missing information."), this);
        return;
    }
    if (built.error != memrec::EditorError::None) {
        dialogs::showMessage(
            QStringLiteral("A channel name holds at most 12 printable characters and no \";\"."), this);
        return;
    }
    const bool open = panel::portOpen(this);
    if (open && !mayStart(this))
        return;

    if (channel <= ListBox4->count())
        ListBox4->item(channel - 1)->setText(built.record);
    if (QListWidgetItem* item = nameItem(this, channel))
        item->setText(built.listItem);
    if (!open) {
        dialogs::showMessage(QStringLiteral("Connect to the radio if you want to save a memory channel."), this);
        return;
    }

    PortHandOver lease;
    if (!lease.ready())
        return;
    QString failure;
    bool refused = false;
    bool partlyWritten = false;
    bool readBack = false;
    // The channel's data went in; whether its skip flag did is not known.
    bool flagUnknown = false;
    if (!writeChannel(this, built.record, channel, SavedToneSettleMs, refused)) {
        failure = QLatin1String(LinkLost);
        partlyWritten = true;
    } else if (refused) {
        failure = QStringLiteral("the radio refused the channel");
    } else if (pause(this, CommandGapMs)) {
        try {
            if (writeSkipFlag(this, channel, values.skip, readBack)) {
                DelayWithMessages(CommandGapMs);
                SettleLine(Comport2a, MainPumpMs);
                DelayWithMessages(100);
            }
        } catch (const radiomem::RadioMemoryError& e) {
            // The channel's data are in the radio; only the flag's write
            // failed, or is unknown when the link went or nothing could be
            // read back.
            if (!linkUp(this)) {
                failure = QLatin1String(LinkLost);
                partlyWritten = true;
            } else if (e.outcome == radiomem::RadioMemoryError::Outcome::Unknown) {
                flagUnknown = true;
            } else {
                failure = QStringLiteral("its skip flag could not be written (%1)").arg(e.message());
            }
        }
    } else {
        failure = QLatin1String(LinkLost);
        partlyWritten = true;
    }
    lease.giveBack();
    if (closing() || delaysAborted())
        return;
    if (flagUnknown) {
        dialogs::showError(QStringLiteral("Channel %1's data were written to the radio; whether its skip flag was "
                                          "written is not known: the radio did not acknowledge it, and its memory "
                                          "could not be read back.\n")
                                   .arg(channel)
                               + mayBeIncomplete(channel),
                           this);
        return;
    }
    if (failure.isEmpty()) {
        if (readBack)
            dialogs::showMessage(QString::fromLatin1(SkipFlagReadBack).arg(channel), this);
        return;
    }
    QString message = QStringLiteral("Saving channel %1 to the radio failed: %2.").arg(channel).arg(failure);
    if (partlyWritten)
        message += QLatin1Char('\n') + mayBeIncomplete(channel);
    dialogs::showError(message, this);
}

// ---------------------------------------------------------------- Save all

void TForm1::SpeedButton53Click()
{
    if (!panel::portOpen(this) || !mayStart(this))
        return;
    // The pass sends what the model held when it was pressed.
    QStringList lines;
    for (int i = 0; i < ListBox4->count() && i < memrec::ChannelCount; ++i)
        lines << ListBox4->item(i)->text();
    const bool usb = ConnectionType == QLatin1String("USB");

    ProgressShown progress(this);
    PortHandOver lease;
    if (!lease.ready())
        return;
    QList<int> malformed;
    QList<int> refused;
    QList<int> confirmedByReading;
    QString failure;
    int failedAt = 0;
    // Whether commands for the channel the pass stopped at had gone out: a
    // pull between them leaves it half written in the radio.
    bool partlyWritten = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int channel = i + 1;
        QCoreApplication::processEvents();
        if (!linkUp(this)) {
            failure = QLatin1String(LinkLost);
            failedAt = channel;
            break;
        }
        Memory_progress->setValue(channel);
        if (memrec::isEmptyChannel(lines[i]))
            continue;
        if (!memrec::isValidRecord(lines[i])) {
            malformed << channel;
            continue;
        }
        const QString record = memrec::withChannel(lines[i], channel);
        bool refusedNow = false;
        if (!writeChannel(this, record, channel, CommandGapMs, refusedNow)) {
            failure = QLatin1String(LinkLost);
            failedAt = channel;
            partlyWritten = true;
            break;
        }
        if (refusedNow) {
            refused << channel;
            continue;
        }
        if (!usb)
            continue;
        try {
            // The write's acknowledgement has been read: only a stray
            // answer is left to drop before the next channel.
            bool readBack = false;
            if (writeSkipFlag(this, channel, memrec::isSkipped(record), readBack)) {
                DelayWithMessages(CommandGapMs);
                SettleLine(Comport2a, MainPumpMs);
            }
            if (readBack)
                confirmedByReading << channel;
        } catch (const radiomem::RadioMemoryError& e) {
            failure = linkUp(this) ? e.message() : QLatin1String(LinkLost);
            failedAt = channel;
            // Only the flag is missing when the reading back found it unwritten.
            partlyWritten = !linkUp(this) || e.outcome == radiomem::RadioMemoryError::Outcome::Unknown;
            break;
        }
    }
    DelayWithMessages(PassEndWaitMs);
    lease.giveBack();
    // A failed pass keeps the file's channels ready to be sent again.
    if (failedAt == 0)
        SpeedButton53a->setEnabled(false);
    if (closing() || delaysAborted())
        return;
    QStringList report;
    if (failedAt != 0)
        report << QStringLiteral("Saving to the radio stopped at channel %1: %2.").arg(failedAt).arg(failure);
    if (partlyWritten)
        report << mayBeIncomplete(failedAt);
    else if (failedAt != 0 && failure != QLatin1String(LinkLost))
        report << QStringLiteral("Channel %1's data were written; its skip flag was not.").arg(failedAt);
    if (!refused.isEmpty())
        report << memrec::aboutChannels(refused, QStringLiteral("The radio refused channel %1."),
                                        QStringLiteral("The radio refused channels %1."));
    if (!malformed.isEmpty())
        report << memrec::aboutChannels(malformed, QStringLiteral("Channel %1 was not sent: its record is not valid."),
                                        QStringLiteral("Channels %1 were not sent: their records are not valid."));
    if (!report.isEmpty())
        dialogs::showError(report.join(QLatin1Char('\n')), this);
    else if (!confirmedByReading.isEmpty())
        dialogs::showMessage(
            memrec::aboutChannels(confirmedByReading, QString::fromLatin1(SkipFlagReadBack),
                                  QStringLiteral("The radio's acknowledgements of the skip flags of channels %1 "
                                                 "did not come in time; reading the flags back shows them written.")),
            this);
}

// ------------------------------------------------------------------ Delete

void TForm1::MenuItem15Click()
{
    deleteFocusedChannel();
}

bool TForm1::deleteFocusedChannel()
{
    if (!Memory_progress->isHidden() || !panel::portOpen(this))
        return false;
    // The channel is the one selected at the press, whatever the focus does
    // during the exchange.
    QListWidget* list = focusedMemoryList();
    const int column = memview::columnOf(this, list);
    const int row = column >= 0 ? memview::selectedRow(list) : -1;
    if (row < 0)
        return false;
    const int channel = columnBase(column) + row;
    if (!mayStart(this))
        return false;
    PortHandOver lease;
    if (!lease.ready())
        return false;
    QString failure;
    bool unknown = false;
    bool readBack = false;
    try {
        readBack = ClearChannelBit(Comport2a, channel, MainPumpMs, [this] { return linkUp(this); })
                   == radiomem::WriteConfirmed::ReadBack;
    } catch (const radiomem::RadioMemoryError& e) {
        // The write went out but neither its acknowledgement nor the
        // radio's memory told whether it was done.
        unknown = e.outcome == radiomem::RadioMemoryError::Outcome::Unknown;
        if (!linkUp(this))
            failure = QLatin1String(LinkLost);
        else if (unknown)
            failure = QStringLiteral("the radio did not acknowledge, and its memory could not be read back");
        else
            failure = e.message();
    }
    if (failure.isEmpty()) {
        if (QListWidgetItem* item = nameItem(this, channel))
            item->setText(QString());
        if (channel <= ListBox4->count())
            ListBox4->item(channel - 1)->setText(memrec::EmptyRecord);
    }
    DelayWithMessages(DeleteEndWaitMs);
    lease.giveBack();
    if (closing() || delaysAborted())
        return failure.isEmpty();
    if (readBack)
        dialogs::showMessage(QStringLiteral("Channel %1 was deleted. The radio's acknowledgement did not come in "
                                            "time; reading its memory back shows the channel not in use.")
                                 .arg(channel),
                             this);
    else if (unknown)
        dialogs::showError(QStringLiteral("Whether channel %1 was deleted is not known: %2. The list still shows "
                                          "it; \"Read all\" shows what the radio holds.")
                               .arg(channel)
                               .arg(failure),
                           this);
    else if (!failure.isEmpty())
        dialogs::showError(QStringLiteral("Channel %1 could not be deleted: %2").arg(channel).arg(failure), this);
    return failure.isEmpty();
}
