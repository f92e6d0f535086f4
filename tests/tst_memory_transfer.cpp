// Channel transfers against the simulated radio: Read all, Save selected,
// Save all and Delete, with their failures (refusals, late answers, a pulled
// cable, the program closed mid-pass) and the port kept by one lease.

#include <QtTest>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "memory/memory_record.h"
#include "memory/memory_view.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"
#include "support/channel_records.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "tools/equalizer_window.h"

using radiosim::FaultRule;
// Drives the program's memory-channel transfers (Read all, Save selected, Save all, Delete)
// against a simulated radio, then checks the ListBox4 model, the name lists, the messages shown
// and the radio's command log. Each test seeds the simulated radio's state and sets the model
// through setModel. Most then stop the poll and clear the log with quietPoll, add fault rules that
// delay, split, drop, refuse, corrupt or ignore the n-th matching command, press a control and
// compare. TestMemoryTransfer shares one connected fixture: init restores USB, clears rules,
// messages and the log and waits for the poll, and most tests end with pollBack so the next one
// starts with the poll running. TestMemoryTransferEnds builds a fixture per test for cases that
// leave the connection or the program unusable. The metatype declaration lets FaultRule be a data
// column read with QFETCH.
Q_DECLARE_METATYPE(radiosim::FaultRule)

namespace {

// Looks up the name-list item for a 1-based channel number through memview::nameItem on Form1.
QListWidgetItem* itemOf(int channel)
{
    return memview::nameItem(Form1, channel);
}

// Reads ListBox4 back row by row, so index i of the result holds channel i+1's record; tests
// compare the whole list against an expected one.
QStringList model()
{
    QStringList lines;
    for (int i = 0; i < Form1->ListBox4->count(); ++i)
        lines << Form1->ListBox4->item(i)->text();
    return lines;
}

// Collects the 100 name-list texts in channel order, so a failed pass can be shown to have left
// the visible names as they were.
QStringList names()
{
    QStringList out;
    for (int c = 1; c <= 100; ++c)
        out << itemOf(c)->text();
    return out;
}

// Replaces the whole ListBox4 model, building each name-list text from its record with
// memrec::listItemText.
void setModel(const QStringList& lines)
{
    memview::replaceModel(Form1, lines, [](const QString& r) { return memrec::listItemText(r); });
}

// A model whose every line names its channel, so that a replaced model shows.
QStringList markedModel()
{
    // Odd channels get the empty record and even channels a record carrying their own channel
    // number, named OLD; for example channel 2 gives testRecord("002", "014100000", ...). That
    // makes 50 empty lines in all.
    QStringList lines;
    for (int c = 1; c <= 100; ++c)
        lines << (c % 2 ? memrec::EmptyRecord
                        : testRecord(memrec::channelText(c).toLatin1().constData(), "014100000", '2', '0', '0',
                                     "OLD", "000", "000"));
    return lines;
}

void selectChannel(int channel)
{
    // Each memory name list holds 20 channels: channel 25 goes to list (25-1)/20 = 1, row
    // (25-1)%20 = 4.
    QListWidget* list = Form1->memoryNameLists()[(channel - 1) / 20];
    list->setFocus();
    // FocusedMemoryList is set directly as well as the widget focus, not left to follow the focus.
    Form1->FocusedMemoryList = list;
    list->setCurrentRow((channel - 1) % 20);
}

// The channel selected and the editor row filled in for Save selected.
void fillEditorRow(int channel, int shift, int mode, int toneMode, int tone, const QString& name)
{
    // The indices are positions in the combo boxes, not radio codes. In this file, mode index 3
    // comes out as '4' in the record, and shift or tone-mode index 2 as '2'.
    selectChannel(channel);
    Form1->Edit4->setText(QStringLiteral("145500000"));
    Form1->ComboBox1->setCurrentIndex(shift);
    Form1->ComboBox2->setCurrentIndex(mode);
    Form1->ComboBox3->setCurrentIndex(toneMode);
    // The tone mode's change handler runs for the new mode before ComboBox4 is set, so the tone
    // index is the last value written.
    Form1->ComboBox3Change();
    Form1->ComboBox4->setCurrentIndex(tone);
    Form1->Edit5->setText(name);
}

int blockAddress(int channel)
{
    // Each channel's block in radio memory is 96 bytes long, starting at ChannelBlockAddress for
    // channel 1; channel 3's block starts at ChannelBlockAddress + 192.
    return radiomem::ChannelBlockAddress + 96 * (channel - 1);
}

// Channels 1..100 emptied in the radio, the other memory left alone.
void emptyRadio(radiosim::RadioState& s)
{
    // Only the in-use state changes. Names, frequencies and the skip bits in memoryImage stay, and
    // later tests seed or check those on their own.
    for (int c = 1; c <= 100; ++c)
        s.setChannelInUse(c, false);
}

bool sameAddress(const QByteArray& frame, int address)
{
    // Frames carry a 16-bit address, high byte first, in bytes 3 and 4 after the three-letter
    // command; for 0x322E, byte 3 is 0x32 and byte 4 is 0x2E. A frame shorter than 5 bytes never
    // matches.
    return frame.size() >= 5 && quint8(frame.at(3)) == (address >> 8) && quint8(frame.at(4)) == (address & 0xFF);
}

// Whether each SPW in the log follows an SPR of its own address, with
// nothing but that SPR's reply between.
bool everySpwAfterItsSpr(const QList<QByteArray>& log)
{
    // A write passes only when the entry right before it is an SPR naming the same address. An SPW
    // that is first in the log fails at once.
    for (int i = 0; i < log.size(); ++i) {
        if (!log[i].startsWith("SPW"))
            continue;
        // The SPW's own address, high byte first, which is then compared with the preceding SPR
        // through sameAddress.
        const int address = (quint8(log[i].at(3)) << 8) | quint8(log[i].at(4));
        if (i == 0 || !log[i - 1].startsWith("SPR") || !sameAddress(log[i - 1], address))
            return false;
    }
    return true;
}

// Channels 1..6 stored as repeaters, the rest empty, none skipped; and the
// model Read all makes of them.
void storeRepeaters(radiosim::RadioState& s)
{
    emptyRadio(s);
    for (int c = 1; c <= 6; ++c) {
        radiosim::Channel ch;
        // Channel c is stored at 145.5 MHz plus 25 kHz per channel: channel 1 on 145525000,
        // channel 6 on 145650000, named RPT 1 to RPT 6.
        ch.frequency = 145500000 + 25000 * c;
        ch.name = "RPT " + QByteArray::number(c);
        s.storeChannel(c, ch);
        // The skip flag is cleared explicitly, so the records read back end in "_0;".
        s.setChannelSkipped(c, false);
    }
}

QStringList repeaterModel()
{
    // Starts from 100 empty records and fills the first six the way Read all is expected to read
    // storeRepeaters' channels: the default channel's mode shows as '4', there are no tones, and
    // the ending is "_0;".
    QStringList lines(100, memrec::EmptyRecord);
    for (int c = 1; c <= 6; ++c)
        lines[c - 1] = testRecord(memrec::channelText(c).toLatin1().constData(),
                                  QByteArray::number(145500000 + 25000 * c).constData(), '4', '0', '0',
                                  ("RPT " + QByteArray::number(c)).constData(), "000", "000", "_0;");
    return lines;
}

// A model of `count` skipped channels on 145.5 MHz for Save all, the rest empty.
QStringList skippedChannels(int count)
{
    // Each filled record ends in "_1;" (flag set), so Save all has a flag to write for every one;
    // skippedChannels(3) fills channels 1 to 3.
    QStringList lines(100, memrec::EmptyRecord);
    for (int c = 1; c <= count; ++c)
        lines[c - 1] = testRecord(memrec::channelText(c).toLatin1().constData(), "145500000", '4', '0', '0', "CH",
                                  "000", "000", "_1;");
    return lines;
}

// Channel write commands ("MT" + 38 characters + ";") in the log.
int channelWrites(const QList<QByteArray>& log)
{
    // Channel reads such as "MT005;" are 6 characters long and record writes are 41, so only
    // writes are counted.
    int n = 0;
    for (const QByteArray& c : log)
        n += c.startsWith("MT") && c.size() == 41;
    return n;
}

} // namespace

// Tests that share one fixture, started, connected and identified once in initTestCase and reset
// in cleanupTestCase. Every test must therefore leave the program connected, with the poll
// running, for the next one.
class TestMemoryTransfer : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // The simulated radio's command log since it was last cleared.
    QList<QByteArray> commands() { return fx->radio.loggedCommands(); }

    // The poll stopped and its last answers in, so that fault rules count
    // only the transfer's commands.
    void quietPoll()
    {
        fx->quietPoll();
        // The log is cleared only once the poll is quiet, so late poll commands do not remain at
        // its start.
        fx->radio.clearLog();
    }

    // Waits for the poll's next frame to be sent, so the radio is quiet again.
    bool pollBack()
    {
        // The log's length is taken first, so a PS; already logged before the call does not count;
        // the wait looks only from that index and gives up after 5000 ms.
        const int from = int(commands().size());
        // Returns false without waiting when the Listen timer is not active.
        return Form1->Listen->isActive() && fx->waitForCommand("PS;", from, 5000) >= 0;
    }

    void useConnection(radiosim::Connection connection)
    {
        fx->radio.setConnection(connection);
        // Keeps the program's ConnectionType in step with the simulator: Usb gives "USB", and any
        // other connection gives "RS232".
        Form1->ConnectionType = connection == radiosim::Connection::Usb ? QStringLiteral("USB") : QStringLiteral("RS232");
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<SimFixture>();
        fx->startProgram();
        // The fixture's connection is expected to come up on USB; init restores USB before each
        // test.
        QVERIFY(fx->connectAndIdentify());
        QCOMPARE(Form1->ConnectionType, QStringLiteral("USB"));
        Form1->SpeedButton31Click(); // the memory view on: Read all enabled
        QVERIFY(Form1->SpeedButton32->isEnabled());
    }

    void init()
    {
        // Rules left by the previous test are removed first, so they cannot fire during this
        // test's setup.
        fx->radio.clearFaultRules();
        useConnection(radiosim::Connection::Usb);
        fx->recorder.shown.clear();
        // Waits until the poll is running again after the previous test, which may have stopped it
        // with quietPoll or a failure.
        QTRY_VERIFY(Form1->Listen->isActive());
        // Cleared last, so each test's log starts after the wait.
        fx->radio.clearLog();
    }

    // Destroying the fixture here, inside qExec, ends the shared program before main goes on to
    // the second class.
    void cleanupTestCase() { fx.reset(); }

    void readAllTakesRecordsTonesAndSkipFlags_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::newRow("USB: the skip flag from the radio's memory") << true;
        QTest::newRow("RS-232: no skip flags, no error") << false;
    }
    void readAllTakesRecordsTonesAndSkipFlags()
    {
        QFETCH(bool, usb);
        // Channel 1 is a channel with no tones; channel 3 uses tone mode '3', shift '2', DCS 10,
        // CTCSS 12 and a name of twelve blanks.
        fx->radio.withState([](radiosim::RadioState& s) {
            emptyRadio(s);
            radiosim::Channel one;
            one.frequency = 7074000;
            one.mode = '2';
            one.name = "FT8 40M";
            s.storeChannel(1, one);
            radiosim::Channel three;
            three.frequency = 438850000;
            three.mode = '4';
            three.toneMode = '3';
            three.dcs = 10;
            three.ctcss = 12;
            three.shift = '2';
            three.name = QByteArray(12, ' ');
            s.storeChannel(3, three);
            // Channel 3 skipped, the other bits of its block set as well.
            s.memoryImage[blockAddress(3)] = char(0x5A);
            s.memoryImage[blockAddress(3) + 1] = char(0x80 | 0x23);
        });
        useConnection(usb ? radiosim::Connection::Usb : radiosim::Connection::Rs232);
        // The checks follow the click directly, so the whole pass has run inside the click
        // handler.
        Form1->SpeedButton32Click();

        const QStringList lines = model();
        QCOMPARE(lines.size(), 100);
        // The arguments of testRecord, as this line and the next check show, are: channel,
        // frequency, mode, tone mode, shift, name, DCS, CTCSS and the ending.
        QCOMPARE(lines[0], testRecord("001", "007074000", '2', '0', '0', "FT8 40M", "000", "000", "_0;"));
        QCOMPARE(lines[1], memrec::EmptyRecord);
        // The skip bit set in memory shows as "_1;" only on USB; on RS-232 the same record ends
        // "_0;".
        QCOMPARE(lines[2], testRecord("003", "438850000", '4', '3', '2', "", "010", "012", usb ? "_1;" : "_0;"));
        QCOMPARE(lines.count(memrec::EmptyRecord), 98);
        QCOMPARE(itemOf(1)->text(), QStringLiteral("FT8 40M     "));
        QCOMPARE(itemOf(2)->text(), QString());
        // A name of twelve blanks gives EmptyNameItem, while the empty channel 2 gives an empty
        // text.
        QCOMPARE(itemOf(3)->text(), memrec::EmptyNameItem);
        QCOMPARE(fx->recorder.shown, QStringList());

        const QList<QByteArray> log = commands();
        // Empty channel 2 is still read with MT002;, but MC002; is never sent.
        QVERIFY(log.contains("MT002;"));
        QVERIFY(!log.contains("MC002;"));
        // Radio-memory reads are counted: two in all, neither at empty channel 2's block, and no
        // radio-memory write at all during the read.
        int sprCount = 0;
        for (const QByteArray& c : log)
            if (c.startsWith("SPR")) {
                ++sprCount;
                QVERIFY(!sameAddress(c, blockAddress(2)));
            }
        QCOMPARE(sprCount, 2);
        QVERIFY(!log.contains(QByteArray("SPW")));
        QVERIFY(Form1->Memory_progress->isHidden());
        QVERIFY(Form1->SpeedButton32->isEnabled());
        QVERIFY(Form1->SpeedButton43->isEnabled());
        // After Read all, Save all (SpeedButton53a) stays disabled, while Read all and
        // SpeedButton43 are enabled again.
        QVERIFY(!Form1->SpeedButton53a->isEnabled());
        QVERIFY(pollBack());
    }

    void readAllFailureKeepsTheModel_data()
    {
        QTest::addColumn<FaultRule>("rule");
        QTest::addColumn<QString>("channel");
        // FaultRule gives a command prefix, which occurrence to act on, the action, a delay in ms
        // and how many times. Here it is the fifth command starting "MT0", channel 5's read,
        // answered 1600 ms late. The prefix "MT0" does not match the poll's "MT;".
        QTest::newRow("MT answer later than the read-on")
            << FaultRule{"MT0", 5, FaultRule::Action::Delay, 1600, 1} << QStringLiteral("channel 5:");
        // The second "CN00;" query, channel 2's, is refused by the radio.
        QTest::newRow("tone answer refused")
            << FaultRule{"CN00;", 2, FaultRule::Action::Refuse, 0, 1} << QStringLiteral("channel 2:");
        // The third SPR is dropped, so channel 3's skip-flag read gets no answer.
        QTest::newRow("skip flag read lost")
            << FaultRule{"SPR", 3, FaultRule::Action::Drop, 0, 1} << QStringLiteral("channel 3:");
    }
    void readAllFailureKeepsTheModel()
    {
        QFETCH(FaultRule, rule);
        QFETCH(QString, channel);
        fx->radio.withState([](radiosim::RadioState& s) { s.storeSampleChannels(); });
        setModel(markedModel());
        const QStringList names0 = names();
        // The poll is quieted and the log cleared before the rule is added, so the rule's
        // occurrence count starts with the pass.
        quietPoll();
        fx->radio.addFaultRule(rule);
        Form1->SpeedButton32Click();

        // A failed pass leaves the model and the names exactly as they were; none of what was read
        // is applied.
        QCOMPARE(model(), markedModel());
        QCOMPARE(names(), names0);
        // Exactly one message, naming the failing channel, for example "channel 5:".
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY2(fx->recorder.shown[0].contains(channel), qPrintable(fx->recorder.shown[0]));
        QVERIFY(Form1->Memory_progress->isHidden());
        QVERIFY(Form1->SpeedButton32->isEnabled());
        // Read all and BCFluentSlider1 are enabled again after the failure.
        QVERIFY(Form1->BCFluentSlider1->isEnabled());
        // The answer that came too late must not be taken for the poll's.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->PowerState == QLatin1String("1"), 5000);
        QVERIFY(pollBack());
    }

    // Answers that come late, whole or split, are waited for: the pass
    // reads every channel as it is. (Answers that never come are above.)
    void readAllTakesLateAnswers_data()
    {
        QTest::addColumn<FaultRule>("rule");
        FaultRule tone{"CN00;", 2, FaultRule::Action::Split, 300, 1};
        tone.splitAt = 4; // "CN00", then "000;"
        FaultRule skip{"SPR", 3, FaultRule::Action::Split, 300, 1};
        // The skip-flag reply arrives in two pieces, its first 6 bytes and then the rest, 300 ms
        // apart.
        skip.splitAt = 6;
        // Delayed 300 ms, against the 1600 ms that makes the pass fail in the test above.
        QTest::newRow("channel answer late") << FaultRule{"MT0", 3, FaultRule::Action::Delay, 300, 1};
        QTest::newRow("tone answer split") << tone;
        QTest::newRow("skip flag reply split") << skip;
    }
    void readAllTakesLateAnswers()
    {
        QFETCH(FaultRule, rule);
        fx->radio.withState(storeRepeaters);
        setModel(markedModel());
        quietPoll();
        fx->radio.addFaultRule(rule);
        Form1->SpeedButton32Click();
        // Every row matches the repeater model and no message is shown, so the late or split
        // answer is joined and used rather than treated as a failure.
        QCOMPARE(model(), repeaterModel());
        QCOMPARE(fx->recorder.shown, QStringList());
        QVERIFY(pollBack());
    }

    void readAllAsksANoisyChannelAgain_data()
    {
        QTest::addColumn<int>("times");
        QTest::addColumn<char>("noise");
        // noise is the byte placed at record position 30, inside the name; times is how many of
        // channel 5's answers carry it.
        QTest::newRow("noise once: asked again, read whole") << 1 << '\x01';
        QTest::newRow("noise twice: kept with a blank, and said") << 2 << '\x85';
    }
    void readAllAsksANoisyChannelAgain()
    {
        QFETCH(int, times);
        QFETCH(char, noise);
        fx->radio.withState(storeRepeaters);
        const QStringList clean = repeaterModel();
        quietPoll();
        // Line noise on channel 5's name, in the answer and (twice) in the one asked for again.
        FaultRule rule{"MT0", 5, FaultRule::Action::Noise, 0, times};
        // Position 30 of the answer lies in the name field, so the blank in the expected record
        // sits at the same index.
        rule.noiseAt = 30;
        rule.noiseByte = noise;
        fx->radio.addFaultRule(rule);
        Form1->SpeedButton32Click();

        QStringList expected = clean;
        if (times == 2)
            expected[4][30] = QLatin1Char(' ');
        QCOMPARE(model(), expected);
        // Channel 5 is asked twice in both rows and channel 4 once, so only the noisy channel is
        // asked again.
        QCOMPARE(commands().count("MT005;"), 2);
        QCOMPARE(commands().count("MT004;"), 1);
        QCOMPARE(fx->recorder.shown,
                 times == 2 ? QStringList{"The radio's answers for channel 5 held characters that are not printable "
                                          "text, also when asked again; they are shown as blanks."}
                            : QStringList());

        // What was read comes back whole from its file.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("read.M9A"));
        // The recorder answers the save dialog with this file; it is given again before the load
        // dialog.
        fx->recorder.fileAnswers = {file};
        Form1->SpeedButton51Click();
        // The model is overwritten before loading, so a match below must come from the file.
        setModel(markedModel());
        fx->recorder.fileAnswers = {file};
        Form1->SpeedButton52Click();
        QCOMPARE(model(), expected);
        // Loading adds no message: the count stays at the read's one message, or none.
        QCOMPARE(fx->recorder.shown.size(), times == 2 ? 1 : 0);
        // Save all is set disabled, the state the other tests start from.
        Form1->SpeedButton53a->setEnabled(false);
        QVERIFY(pollBack());
    }

    void saveSelectedWritesTheChannelThenItsTonesAndSkipBit()
    {
        fx->radio.withState([](radiosim::RadioState& s) {
            emptyRadio(s);
            // These bytes at the start of channel 25's block let the check show that the write
            // keeps them, except for the skip bit.
            s.memoryImage[blockAddress(25)] = char(0x3C);
            s.memoryImage[blockAddress(25) + 1] = char(0x41);
        });
        setModel(markedModel());
        fillEditorRow(25, 2, 3, 2, 8, QStringLiteral("Rpt"));
        // The skip box is checked, so the expected write below sets 0x80 in the second byte (0x41
        // becomes 0xC1) and keeps 0x3C in the first.
        Form1->CheckBox1->setChecked(true);
        Form1->SpeedButton34Click();

        const QString record = testRecord("025", "145500000", '4', '2', '2', "Rpt", "000", "008", "_1;");
        QCOMPARE(Form1->ListBox4->item(24)->text(), record);
        QCOMPARE(itemOf(25)->text(), QStringLiteral("Rpt         "));
        QCOMPARE(fx->recorder.shown, QStringList());
        QList<QByteArray> log = commands();
        // Poll commands may come first, so the check starts at the channel write: the record's
        // first 40 characters plus ';'.
        const qsizetype first = log.indexOf(record.left(40).toLatin1() + ';');
        QVERIFY(first >= 0);
        log = log.mid(first);
        const QByteArray spr = radiomem::memoryReadRequest(quint16(blockAddress(25)));
        QCOMPARE(spr.at(3), ';'); // the address's high byte is the terminator's code
        // Order checked: the record write, MC025;, QR;, MC025; again, the DCS command CN01000;,
        // the CTCSS command CN00008;, the block's SPR and then its SPW.
        QCOMPARE(log.mid(0, 8), (QList<QByteArray>{record.left(40).toLatin1() + ';', "MC025;", "QR;", "MC025;",
                                                   "CN01000;", "CN00008;", spr,
                                                   radiomem::memoryWriteRequest(quint16(blockAddress(25)), 0x3C,
                                                                                0xC1)}));
        // In the radio: channel 25 is in use with the editor's values, the name padded to 12
        // characters, skipped, and the first block byte unchanged.
        const radiosim::RadioState s = fx->radio.state();
        QVERIFY(s.channelInUse(25));
        QCOMPARE(s.channels[24].frequency, 145500000);
        QCOMPARE(s.channels[24].ctcss, 8);
        QCOMPARE(s.channels[24].toneMode, '2');
        QCOMPARE(s.channels[24].shift, '2');
        QCOMPARE(s.channels[24].name, QByteArray("Rpt         "));
        QVERIFY(s.channelSkipped(25));
        QCOMPARE(quint8(s.memoryImage.at(blockAddress(25))), quint8(0x3C));
        QVERIFY(pollBack());
    }

    void saveSelectedOfARefusedChannelSaysSo()
    {
        selectChannel(26);
        Form1->Edit4->setText(QStringLiteral("1000")); // below every band
        Form1->ComboBox1->setCurrentIndex(0);
        Form1->ComboBox2->setCurrentIndex(1);
        Form1->ComboBox3->setCurrentIndex(0);
        Form1->ComboBox3Change();
        Form1->SpeedButton34Click();
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY2(fx->recorder.shown[0].contains(QLatin1String("refused")), qPrintable(fx->recorder.shown[0]));
        // After the radio refuses the channel, no radio-memory frame follows, so the skip flag is
        // neither read nor written.
        for (const QByteArray& c : commands())
            QVERIFY(!c.startsWith("SPW") && !c.startsWith("SPR"));
        QVERIFY(pollBack());
    }

    void saveSelectedChecksTheRow_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("toneMode");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("message");
        QTest::newRow("no channel selected") << false << 0 << -1 << "There are no items selected to save.";
        QTest::newRow("tone mode without a tone")
            << true << 1 << -1 << "Not all fields have been filled in. Please complete the missing information.";
    }
    void saveSelectedChecksTheRow()
    {
        QFETCH(bool, selected);
        QFETCH(int, toneMode);
        QFETCH(int, tone);
        QFETCH(QString, message);
        setModel(markedModel());
        // Every list's current row is cleared, so in the first row no channel is selected.
        for (QListWidget* l : Form1->memoryNameLists())
            l->setCurrentRow(-1);
        if (selected)
            selectChannel(30);
        Form1->Edit4->setText(QStringLiteral("145500000"));
        Form1->ComboBox1->setCurrentIndex(0);
        Form1->ComboBox2->setCurrentIndex(3);
        Form1->ComboBox3->setCurrentIndex(toneMode);
        Form1->ComboBox3Change();
        Form1->ComboBox4->setCurrentIndex(tone);
        Form1->SpeedButton34Click();
        // Exactly one message, the row's own, and neither the model nor the radio changed.
        QCOMPARE(fx->recorder.shown, QStringList{message});
        QCOMPARE(model(), markedModel());
        QCOMPARE(channelWrites(commands()), 0);
    }

    void transferRefusedWhilePortIsTakenOrKeyed_data()
    {
        QTest::addColumn<bool>("lease");
        QTest::newRow("another lease") << true;
        QTest::newRow("CAT PTT keyed") << false;
    }
    void transferRefusedWhilePortIsTakenOrKeyed()
    {
        QFETCH(bool, lease);
        setModel(markedModel());
        selectChannel(30);
        Form1->Edit4->setText(QStringLiteral("145500000"));
        Form1->ComboBox1->setCurrentIndex(0);
        Form1->ComboBox2->setCurrentIndex(3);
        Form1->ComboBox3->setCurrentIndex(0);
        std::unique_ptr<PortHandOver> held;
        if (lease) {
            PortHandOver::Options quick;
            // A lease with no waiting and no quiet time, held until it is reset below, while all
            // four presses run.
            quick.waitMs = 0;
            quick.quietMs = 0;
            held = std::make_unique<PortHandOver>(quick);
        } else {
            // The other row: no lease, but CAT PTT marked as keyed.
            Form1->CatRelease.keyed = true;
        }
        // Cleared after the lease is taken, so only the four presses appear in the log.
        fx->radio.clearLog();
        // Save selected, Read all, Save all and Delete, in that order, each refused on its own.
        Form1->SpeedButton34Click();
        Form1->SpeedButton32Click();
        Form1->SpeedButton53Click();
        Form1->MenuItem15Click();
        // The keyed mark and the lease are both undone before the checks, so a failing check
        // cannot leave them to the next test.
        Form1->CatRelease.keyed = false;
        held.reset();
        // One message per press, four in all.
        QCOMPARE(fx->recorder.shown.size(), 4);
        QCOMPARE(model(), markedModel());
        QVERIFY(Form1->Memory_progress->isHidden());
        QCOMPARE(channelWrites(commands()), 0);
    }

    // A second press inside each transfer, at two points of each (once the
    // program has written a given command, answers 60 ms late), and the
    // main window's tool openers inside one: the control is disabled or the
    // press says another dialogue holds the port; no other transfer or tool
    // talks to the radio inside it, and the lists match what the one
    // transfer read or wrote.
    void secondPressDuringTransfer_data()
    {
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("told"); // else the control was disabled
        // The main window's waits let a press in every 100 ms: the channel
        // write's and the tones' settle (600 ms), Delete's last 200 ms.
        const QByteArray ctcss25 = "CN00000;";
        // Read and write frames of radio memory at 0x322E, the address the delete test below
        // checks for channel 42. left(5) keeps only the command and the address, so the match
        // ignores the data bytes.
        const QByteArray bitmapRead42 = radiomem::memoryReadRequest(0x322E);
        const QByteArray bitmapWrite42 = radiomem::memoryWriteRequest(0x322E, 0, 0).left(5);
        // Read all's own button pressed during Read all is expected to be disabled and to show no
        // message.
        QTest::newRow("read all, Read all") << "read all" << QByteArray("MT003;") << "SpeedButton32" << false;
        QTest::newRow("read all, Delete") << "read all" << QByteArray("MT005;") << "SpeedButton51a3" << true;
        QTest::newRow("read all, Delete in the popup") << "read all" << QByteArray("MT007;") << "MenuItem15" << true;
        QTest::newRow("save selected, Read all") << "save selected" << QByteArray("MT025") << "SpeedButton32" << true;
        QTest::newRow("save selected, Delete") << "save selected" << ctcss25 << "SpeedButton51a3" << true;
        QTest::newRow("delete, Save selected") << "delete" << bitmapRead42 << "SpeedButton34" << true;
        QTest::newRow("delete, Read all") << "delete" << bitmapWrite42 << "SpeedButton32" << true;
        QTest::newRow("save all, Read all") << "save all" << QByteArray("MT001") << "SpeedButton32" << true;
        // The read of channel 2's block during Save all.
        QTest::newRow("save all, TRX Menu") << "save all" << radiomem::memoryReadRequest(quint16(blockAddress(2)))
                                            << "SpeedButton42" << true;
        QTest::newRow("save selected, TX Equalizer") << "save selected" << QByteArray("MT025") << "SpeedButton54"
                                                     << true;
        QTest::newRow("save selected, Measure") << "save selected" << ctcss25 << "Label83" << true;
        QTest::newRow("read all, Set Date/Time") << "read all" << QByteArray("MT004;") << "MenuItem10" << true;
        QTest::newRow("delete, COM Port settings") << "delete" << bitmapRead42 << "MenuItem8" << true;
    }
    void secondPressDuringTransfer()
    {
        QFETCH(QString, transfer);
        QFETCH(QByteArray, at);
        QFETCH(QString, second);
        QFETCH(bool, told);
        fx->radio.withState([](radiosim::RadioState& s) {
            storeRepeaters(s);
            s.storeChannel(42, radiosim::Channel{});
        });
        // Save all writes three skipped channels; the other transfers work against the marked
        // model.
        QStringList lines = transfer == QLatin1String("save all") ? skippedChannels(3) : markedModel();
        setModel(lines);
        // A channel chosen in the lists (the one saved or deleted).
        fillEditorRow(transfer == QLatin1String("delete") ? 42 : 25, 0, 3, 0, 0, QStringLiteral("New"));
        // Save all is enabled by hand for the row that runs it.
        Form1->SpeedButton53a->setEnabled(true);
        quietPoll();
        // Every answer comes 60 ms late, so the transfer waits, and events, the second press among
        // them, are handled inside it.
        fx->radio.setAnswerDelayMs(60);
        bool pressed = false;
        bool enabled = false;
        QObject row; // a press not made ends with the row
        whenWritten(Form1->Comport2a, &row, at, [&] {
            QObject* target = Form1->findChild<QObject*>(second);
            QVERIFY(target);
            // Menu items are QActions and are triggered; buttons and labels are clicked as
            // widgets. The enabled state is read before the press.
            if (auto* action = qobject_cast<QAction*>(target)) {
                enabled = action->isEnabled();
                action->trigger();
            } else {
                auto* w = static_cast<QWidget*>(target);
                enabled = w->isEnabled();
                QTest::mouseClick(w, Qt::LeftButton);
            }
            pressed = true;
        });
        const QString editorRecord = testRecord("025", "145500000", '4', '0', '0', "New", "000", "000", "_0;");
        if (transfer == QLatin1String("read all")) {
            QTest::mouseClick(Form1->SpeedButton32, Qt::LeftButton);
            lines = repeaterModel();
            // Read all also reads channel 42 as stored with a default Channel: 145.5 MHz, mode
            // '4', no name.
            lines[41] = testRecord("042", "145500000", '4', '0', '0', "", "000", "000", "_0;");
        } else if (transfer == QLatin1String("save selected")) {
            QTest::mouseClick(Form1->SpeedButton34, Qt::LeftButton);
            lines[24] = editorRecord;
        } else if (transfer == QLatin1String("delete")) {
            QTest::mouseClick(Form1->SpeedButton51a3, Qt::LeftButton);
            lines[41] = memrec::EmptyRecord;
        } else {
            // Save all leaves the model as set, so lines already holds the expected model.
            QTest::mouseClick(Form1->SpeedButton53a, Qt::LeftButton);
        }
        // The delay is reset before any check can return, so later tests get prompt answers.
        fx->radio.setAnswerDelayMs(0);
        QVERIFY(pressed);
        // An enabled control must have said the port is busy; a disabled one must have shown
        // nothing.
        QCOMPARE(enabled, told);
        QCOMPARE(fx->recorder.shown, told ? QStringList{PortBusyMessage} : QStringList());
        // Form9, if it exists, was not opened by the press.
        QVERIFY(!Form9 || !Form9->isVisible());
        QVERIFY(pollBack());
        QCOMPARE(model(), lines);

        // Until the poll's first query: nothing of another transfer or a
        // tool, no channel read outside Read all, no tool's query, the one
        // transfer's writes.
        QList<QByteArray> log = commands();
        // Only commands before the poll's first PS; are checked, so the poll's later queries do
        // not count.
        log = log.mid(0, log.indexOf("PS;"));
        int channelReads = 0;
        for (const QByteArray& c : log)
            channelReads += c.startsWith("MT") && c.size() == 6 && c != "MT;";
        // Read all reads all 100 channels; any other transfer reads none.
        QCOMPARE(channelReads, transfer == QLatin1String("read all") ? 100 : 0);
        QVERIFY(!log.contains("PR0;") && !log.contains("EX060;"));
        // One write for Save selected, three for Save all (channels 1 to 3), and none otherwise.
        QCOMPARE(channelWrites(log), transfer == QLatin1String("save selected") ? 1
                                     : transfer == QLatin1String("save all")    ? 3
                                                                                : 0);
        const radiosim::RadioState radio = fx->radio.state();
        if (transfer == QLatin1String("delete"))
            QVERIFY(!radio.channelInUse(42));
        else
            QVERIFY(radio.channelInUse(42));
        if (transfer == QLatin1String("save selected"))
            QCOMPARE(radio.channels[24].name, QByteArray("New         "));
        if (transfer == QLatin1String("save all"))
            QVERIFY(radio.channelSkipped(1) && radio.channelSkipped(2) && radio.channelSkipped(3));
    }

    void saveAllWritesEachLineToItsPosition_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::newRow("USB: channels, tones and skip flags") << true;
        QTest::newRow("RS-232: no radio-memory frames") << false;
    }
    void saveAllWritesEachLineToItsPosition()
    {
        QFETCH(bool, usb);
        fx->radio.withState([](radiosim::RadioState& s) {
            emptyRadio(s);
            // Channel 4 is skipped in the radio but "_0;" in the model, to see whether Save all
            // clears the flag.
            s.setChannelSkipped(4, true);
            // Channel 7's skip bit is clear, but other bits (0x15) are set in its block's second
            // byte and must survive the flag being set.
            s.memoryImage[blockAddress(7) + 1] = char(0x15);
        });
        QStringList lines(100, memrec::EmptyRecord);
        lines[0] = testRecord("001", "145500000", '4', '1', '2', "ONE", "000", "012", "_0;");
        // Names another channel in positions 3-5: still goes to channel 4.
        lines[3] = testRecord("050", "433500000", '4', '3', '1', "FOUR", "021", "000", "_0;");
        lines[6] = testRecord("007", "007100000", '1', '0', '0', "SEVEN", "000", "000", "_1;");
        // An imported record with no skip suffix, only ';'.
        lines[9] = testRecord("010", "050100000", '2', '2', '0', "IMPORT", "000", "049", ";"); // as imported
        // Not a valid record: it is not sent, and the message reports it.
        lines[11] = QStringLiteral("MT012garbage;");
        // A frequency of 1000 Hz, which the radio refuses.
        lines[12] = testRecord("013", "000001000", '2', '0', '0', "LOW", "000", "000", "_0;");
        setModel(lines);
        Form1->SpeedButton53a->setEnabled(true);
        useConnection(usb ? radiosim::Connection::Usb : radiosim::Connection::Rs232);
        Form1->SpeedButton53Click();

        const radiosim::RadioState s = fx->radio.state();
        QVERIFY(s.channelInUse(1) && s.channelInUse(4) && s.channelInUse(7) && s.channelInUse(10));
        QVERIFY(!s.channelInUse(50) && !s.channelInUse(12) && !s.channelInUse(13));
        QCOMPARE(s.channels[0].ctcss, 12);
        QCOMPARE(s.channels[0].toneMode, '1');
        QCOMPARE(s.channels[3].frequency, 433500000);
        QCOMPARE(s.channels[3].dcs, 21);
        QCOMPARE(s.channels[3].name, QByteArray("FOUR        "));
        QCOMPARE(s.channels[9].ctcss, 49);
        // On RS-232 no radio-memory frames go out, so channel 4 keeps its flag and channel 7 stays
        // unflagged; on USB both follow the model.
        QCOMPARE(s.channelSkipped(4), !usb);
        QCOMPARE(s.channelSkipped(7), usb);
        // Only the top bit changes: the low seven bits still read 0x15 in both rows.
        QCOMPARE(quint8(s.memoryImage.at(blockAddress(7) + 1)) & 0x7F, 0x15);
        // A record ending in a bare ';' is written with its flag clear.
        QCOMPARE(s.channelSkipped(10), false);
        const QList<QByteArray> log = commands();
        bool anyFrame = false;
        for (const QByteArray& c : log)
            anyFrame = anyFrame || c.startsWith("SP");
        // Any SP frame is sent only on USB.
        QCOMPARE(anyFrame, usb);
        QVERIFY(everySpwAfterItsSpr(log));
        QCOMPARE(fx->recorder.shown.size(), 1);
        // Both problems appear in one message: the refusal first, then the invalid line.
        QCOMPARE(fx->recorder.shown[0], QStringLiteral("The radio refused channel 13.\nChannel 12 was not sent: its "
                                                       "record is not valid."));
        QCOMPARE(model(), lines);
        // The model is kept and Save all is disabled, even though two lines failed.
        QVERIFY(!Form1->SpeedButton53a->isEnabled());
        QVERIFY(Form1->Memory_progress->isHidden());
        QVERIFY(pollBack());
    }

    // A late acknowledgement or skip-flag reply is waited for; a missing
    // acknowledgement still stops the pass at its channel.
    void saveAllWithLateAnswers_data()
    {
        QTest::addColumn<FaultRule>("rule");
        QTest::addColumn<int>("stoppedAt"); // 0: the pass ran through
        // The second SPR's reply comes in two pieces: the first 6 bytes, then the rest 300 ms
        // later.
        FaultRule skip{"SPR", 2, FaultRule::Action::Split, 300, 1};
        skip.splitAt = 6;
        // The first SPW's acknowledgement comes 300 ms late.
        QTest::newRow("acknowledgement late") << FaultRule{"SPW", 1, FaultRule::Action::Delay, 300, 1} << 0;
        QTest::newRow("skip flag reply split") << skip << 0;
        // Without its acknowledgement the flag is read back: found written,
        // the pass goes on and says so; found unwritten, it stops there.
        QTest::newRow("acknowledgement missing") << FaultRule{"SPW", 2, FaultRule::Action::Drop, 0, 1} << 0;
        // The second SPW is ignored, so the read-back finds the flag unwritten and the pass stops
        // at channel 2.
        QTest::newRow("skip flag write lost") << FaultRule{"SPW", 2, FaultRule::Action::Ignore, 0, 1} << 2;
    }
    void saveAllWithLateAnswers()
    {
        QFETCH(FaultRule, rule);
        QFETCH(int, stoppedAt);
        fx->radio.withState([](radiosim::RadioState& s) {
            emptyRadio(s);
            // Channels 1 to 3 start unflagged, so a flag found set was written by the pass.
            for (int c = 1; c <= 3; ++c)
                s.setChannelSkipped(c, false);
        });
        setModel(skippedChannels(3));
        Form1->SpeedButton53a->setEnabled(true);
        quietPoll();
        fx->radio.addFaultRule(rule);
        Form1->SpeedButton53Click();

        const radiosim::RadioState s = fx->radio.state();
        // The channel it stopped at went in; its skip flag did not.
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(s.channelInUse(c), stoppedAt == 0 || c <= stoppedAt);
        // Every skip-flag write, the failing ones too, is preceded by a read of its own address.
        QVERIFY(everySpwAfterItsSpr(commands()));
        if (stoppedAt == 0) {
            for (int c = 1; c <= 3; ++c)
                QVERIFY(s.channelSkipped(c));
            // Only the dropped acknowledgement produces a message, because the read-back found the
            // flag written.
            if (rule.action == FaultRule::Action::Drop)
                QCOMPARE(fx->recorder.shown,
                         QStringList{"The radio's acknowledgement of channel 2's skip flag did not come in time; "
                                     "reading the flag back shows it written."});
            else
                QCOMPARE(fx->recorder.shown, QStringList());
            QVERIFY(!Form1->SpeedButton53a->isEnabled());
        } else {
            // The channel the pass stopped at is in use with its flag unwritten; the loop above
            // shows that channels after it were not written.
            QVERIFY(!s.channelSkipped(stoppedAt));
            QCOMPARE(fx->recorder.shown,
                     QStringList{QStringLiteral("Saving to the radio stopped at channel %1: %2.\n"
                                                "Channel %1's data were written; its skip flag was not.")
                                     .arg(stoppedAt)
                                     .arg(radiomem::NotWrittenReadBack)});
            // Save all stays enabled after a stop so it can be run again; the test then turns it
            // off for the next test.
            QVERIFY(Form1->SpeedButton53a->isEnabled());
            Form1->SpeedButton53a->setEnabled(false);
        }
        QVERIFY(pollBack());
    }

    void deleteClearsTheInUseBitOnlyThenEmptiesTheChannel_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("cut");
        QTest::newRow("cleared") << false << false;
        QTest::newRow("radio-memory read refused: name and record kept") << true << false;
        QTest::newRow("cut: cleared, the channel on the clipboard") << false << true;
        QTest::newRow("cut refused: the clipboard as it was") << true << true;
    }
    void deleteClearsTheInUseBitOnlyThenEmptiesTheChannel()
    {
        QFETCH(bool, refused);
        QFETCH(bool, cut);
        // The clipboard fields are preset to known values, so a cut that should not happen shows
        // as no change.
        Form1->ChannelClipData = memrec::EmptyRecord;
        Form1->ChannelClipName = QStringLiteral("before");
        fx->radio.withState([](radiosim::RadioState& s) {
            s.storeChannel(42, radiosim::Channel{});
            // 0x322E starts as 0xFF and 0x322F as 0x81 before channel 42 is deleted.
            s.memoryImage[0x322E] = char(0xFF);
            s.memoryImage[0x322F] = char(0x81);
        });
        QStringList lines = markedModel();
        setModel(lines);
        quietPoll();
        if (refused)
            fx->radio.addFaultRule({"SPR", 1, FaultRule::Action::Refuse, 0, 1});
        selectChannel(42);
        const QString name = itemOf(42)->text();
        // As the rows show, MenuItem17 cuts and MenuItem15 deletes.
        if (cut)
            Form1->MenuItem17Click();
        else
            Form1->MenuItem15Click();
        const bool cutDone = cut && !refused;
        // Only a successful cut fills the clipboard with channel 42's record (lines[41]) and its
        // name.
        QCOMPARE(Form1->ChannelClipData, cutDone ? lines[41] : memrec::EmptyRecord);
        QCOMPARE(Form1->ChannelClipName, cutDone ? name : QStringLiteral("before"));

        const radiosim::RadioState s = fx->radio.state();
        if (refused) {
            QCOMPARE(model(), lines);
            QCOMPARE(itemOf(42)->text(), name);
            QVERIFY(s.channelInUse(42));
            QCOMPARE(fx->recorder.shown.size(), 1);
            QVERIFY(fx->recorder.shown[0].contains(QLatin1String("Invalid response length")));
        } else {
            lines[41] = memrec::EmptyRecord;
            QCOMPARE(model(), lines);
            QCOMPARE(itemOf(42)->text(), QString());
            // Exactly one bit was cleared: 0xFF became 0xFD (bit 0x02 gone), and the next byte
            // stays 0x81.
            QCOMPARE(quint8(s.memoryImage.at(0x322E)), quint8(0xFD));
            QCOMPARE(quint8(s.memoryImage.at(0x322F)), quint8(0x81));
            QCOMPARE(fx->recorder.shown, QStringList());
        }
        QVERIFY(pollBack());
    }

    // Delete whose acknowledgement is late or missing: the channel's in-use
    // bit is read back, the list follows what the radio holds, and the
    // message says what was found.
    void deleteWithoutATimelyAcknowledgement_data()
    {
        QTest::addColumn<QList<FaultRule>>("rules");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message"); // "?": none, or the read-back one (a loaded machine)
        const QString readBack = QStringLiteral("Channel 5 was deleted. The radio's acknowledgement did not come in "
                                                "time; reading its memory back shows the channel not in use.");
        QTest::newRow("acknowledgement 600 ms late")
            << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Delay, 600, 1}} << true << QStringLiteral("?");
        QTest::newRow("acknowledgement lost")
            << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Drop, 0, 1}} << true << readBack;
        // The radio ignores the write, so the read-back still finds channel 5 in use.
        QTest::newRow("write lost")
            << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Ignore, 0, 1}} << false
            << QStringLiteral("Channel 5 could not be deleted: the radio did not acknowledge, and reading its memory "
                              "back shows the channel still in use");
        // The write is ignored and the second SPR, the read-back, is dropped, so the outcome is
        // unknown.
        QTest::newRow("write lost, nothing read back")
            << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Ignore, 0, 1}, {"SPR", 2, FaultRule::Action::Drop, 0, 1}}
            << false
            << QStringLiteral("Whether channel 5 was deleted is not known: the radio did not acknowledge, and its "
                              "memory could not be read back. The list still shows it; \"Read all\" shows what the "
                              "radio holds.");
    }
    void deleteWithoutATimelyAcknowledgement()
    {
        QFETCH(QList<FaultRule>, rules);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        fx->radio.withState([](radiosim::RadioState& s) {
            emptyRadio(s);
            s.storeChannel(5, radiosim::Channel{});
            // Channel 6 is in use next to channel 5, to check that the write clears only channel
            // 5.
            s.storeChannel(6, radiosim::Channel{});
        });
        QStringList lines = markedModel();
        lines[4] = testRecord("005", "014100000", '2', '0', '0', "FIVE", "000", "000");
        setModel(lines);
        quietPoll();
        for (const FaultRule& r : rules)
            fx->radio.addFaultRule(r);
        selectChannel(5);
        const QString name = itemOf(5)->text();
        Form1->MenuItem15Click();
        // pollBack runs before the checks, so a late acknowledgement has come in before the
        // radio's state is read.
        QVERIFY(pollBack());
        const radiosim::RadioState s = fx->radio.state();
        QCOMPARE(s.channelInUse(5), !deleted);
        QVERIFY(s.channelInUse(6));
        if (deleted)
            lines[4] = memrec::EmptyRecord;
        QCOMPARE(model(), lines);
        // The name text is cleared only when the channel was deleted.
        QCOMPARE(itemOf(5)->text(), deleted ? QString() : name);
        const QStringList& shown = fx->recorder.shown;
        // Either no message or one starting with the read-back sentence; on failure, the join
        // shows every message.
        if (message == QLatin1String("?"))
            QVERIFY2(shown.isEmpty() || (shown.size() == 1 && shown[0].startsWith("Channel 5 was deleted.")),
                     qPrintable(shown.join('|')));
        else
            QCOMPARE(fx->recorder.shown, QStringList{message});
    }

    // Save selected whose skip flag's acknowledgement does not come: the
    // flag is read back and the message says what was found, with no
    // hedging about the channel's data, which the radio took.
    void saveSelectedReadsTheSkipFlagBack_data()
    {
        QTest::addColumn<QList<FaultRule>>("rules");
        QTest::addColumn<bool>("flagWritten");
        QTest::addColumn<QString>("message");
        QTest::newRow("acknowledgement lost") << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Drop, 0, 1}} << true
                                              << "The radio's acknowledgement of channel 25's skip flag did not come "
                                                 "in time; reading the flag back shows it written.";
        QTest::newRow("flag write lost")
            << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Ignore, 0, 1}} << false
            << QStringLiteral("Saving channel 25 to the radio failed: its skip flag could not be written (%1).")
                   .arg(radiomem::NotWrittenReadBack);
        // The data went in: no "failed", only what is not known.
        QTest::newRow("flag write lost, nothing read back")
            << QList<FaultRule>{{"SPW", 1, FaultRule::Action::Ignore, 0, 1}, {"SPR", 2, FaultRule::Action::Drop, 0, 1}}
            << false
            << QStringLiteral("Channel 25's data were written to the radio; whether its skip flag was written is not "
                              "known: the radio did not acknowledge it, and its memory could not be read back.\n"
                              "Channel 25 may be incomplete on the radio and should be saved again.");
    }
    void saveSelectedReadsTheSkipFlagBack()
    {
        QFETCH(QList<FaultRule>, rules);
        QFETCH(bool, flagWritten);
        QFETCH(QString, message);
        fx->radio.withState([](radiosim::RadioState& s) {
            emptyRadio(s);
            s.setChannelSkipped(25, false);
        });
        setModel(markedModel());
        quietPoll();
        for (const FaultRule& r : rules)
            fx->radio.addFaultRule(r);
        // Tone mode 0 and no tone, so only the skip flag is at stake.
        fillEditorRow(25, 0, 3, 0, -1, QStringLiteral("Skip"));
        Form1->CheckBox1->setChecked(true);
        Form1->SpeedButton34Click();
        QCOMPARE(fx->recorder.shown, QStringList{message});
        const radiosim::RadioState s = fx->radio.state();
        // The channel's data are in the radio in every row; only the flag differs.
        QVERIFY(s.channelInUse(25));
        QCOMPARE(s.channels[24].name, QByteArray("Skip        "));
        QCOMPARE(s.channelSkipped(25), flagWritten);
        QVERIFY(pollBack());
    }

    // Last: the cable stays out.
    void pulledCableEndsEachPassLosingNothing()
    {
        fx->radio.withState([](radiosim::RadioState& s) { s.storeSampleChannels(); });
        setModel(markedModel());
        const QStringList names0 = names();
        quietPoll();
        // The cable is pulled at the 40th MT0 command, channel 40's read.
        fx->radio.addFaultRule({"MT0", 40, FaultRule::Action::PullCable, 0, 1});
        Form1->SpeedButton32Click();
        QCOMPARE(model(), markedModel());
        QCOMPARE(names(), names0);
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY(fx->recorder.shown[0].contains(QLatin1String("channel 40:")));
        QVERIFY(Form1->Memory_progress->isHidden());
        // Read all, Save selected and SpeedButton43 are usable again after the loss.
        QVERIFY(Form1->SpeedButton32->isEnabled() && Form1->SpeedButton34->isEnabled());
        QVERIFY(Form1->SpeedButton43->isEnabled());
        const QList<QByteArray> log = commands();
        // Nothing was sent after channel 40's read.
        QCOMPARE(log.last(), QByteArray("MT040;"));
    }
};

// Save all interrupted by a pulled cable, and the program closed during Read
// all, each on a radio of its own.
class TestMemoryTransferEnds : public QObject
{
    Q_OBJECT

private slots:
    void saveAllStopsAtThePulledCable_data()
    {
        QTest::addColumn<FaultRule>("rule");
        QTest::addColumn<int>("channel");
        // CN01 is the DCS command, and its second occurrence belongs to channel 2.
        QTest::newRow("at the 2nd channel's DCS command") << FaultRule{"CN01", 2, FaultRule::Action::PullCable, 0, 1}
                                                           << 2;
        // Each channel gets one SPW, so the third belongs to channel 3.
        QTest::newRow("at the 3rd channel's skip-flag write") << FaultRule{"SPW", 3, FaultRule::Action::PullCable, 0, 1}
                                                              << 3;
    }
    void saveAllStopsAtThePulledCable()
    {
        QFETCH(FaultRule, rule);
        QFETCH(int, channel);
        // A fixture of its own, started and connected here and ended when the test returns.
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        fx.radio.withState(emptyRadio);
        const QStringList lines = skippedChannels(4);
        setModel(lines);
        Form1->SpeedButton53a->setEnabled(true);
        fx.quietPoll();
        fx.radio.clearLog();
        fx.radio.addFaultRule(rule);
        Form1->SpeedButton53Click();
        // The channels before it are whole; its own command went in, its
        // skip flag did not.
        const radiosim::RadioState s = fx.radio.state();
        // Channels up to the stopped one are in use, and only those before it are flagged. Stopped
        // at 3, for example: channels 1 to 3 are in use, 1 and 2 flagged, and 4 untouched.
        for (int c = 1; c <= 4; ++c) {
            QCOMPARE(s.channelInUse(c), c <= channel);
            QCOMPARE(s.channelSkipped(c), c < channel);
        }
        const QList<QByteArray> log = fx.radio.loggedCommands();
        QVERIFY(everySpwAfterItsSpr(log));
        // The pulled command is the last in the log, so nothing went out after it.
        QVERIFY(log.last().startsWith(rule.prefix));
        QCOMPARE(fx.recorder.shown.size(), 1);
        QVERIFY2(fx.recorder.shown[0].contains(QStringLiteral("stopped at channel %1:").arg(channel))
                     && fx.recorder.shown[0].contains(
                         QStringLiteral("Channel %1 may be incomplete on the radio and should be saved again.")
                             .arg(channel)),
                 qPrintable(fx.recorder.shown[0]));
        // Save all stays enabled so the save can be tried again.
        QVERIFY(Form1->SpeedButton53a->isEnabled());
        QVERIFY(Form1->Memory_progress->isHidden());
        QCOMPARE(model(), lines);
    }

    // Pulled between the channel command and its tones: the message names
    // the channel that may now be part new, part old in the radio.
    void saveSelectedStopsAtThePulledCable()
    {
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        Form1->SpeedButton31Click();
        setModel(markedModel());
        // Channel 25 named NEW, with tone mode 0 and no tone.
        fillEditorRow(25, 0, 3, 0, -1, QStringLiteral("NEW"));
        // The channel's DCS command; the poll asks "CN01;".
        fx.radio.addFaultRule({"CN010", 1, FaultRule::Action::PullCable, 0, 1});
        QTest::mouseClick(Form1->SpeedButton34, Qt::LeftButton);
        QCOMPARE(fx.recorder.shown,
                 QStringList{"Saving channel 25 to the radio failed: the connection to the radio was lost.\n"
                             "Channel 25 may be incomplete on the radio and should be saved again."});
        // The channel write itself went in before the cable was pulled.
        QVERIFY(fx.radio.state().channelInUse(25));
        QCOMPARE(fx.radio.state().channels[24].name, QByteArray("NEW         "));
        // No port lease is left after the loss.
        QVERIFY(!PortHandOver::leased());
    }

    void closingDuringReadAllStopsBetweenChannels()
    {
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        fx.radio.withState([](radiosim::RadioState& s) { s.storeSampleChannels(); });
        setModel(markedModel());
        // The close comes from the user while the pass runs.
        fx.radio.setCommandObserver([](const radiosim::LogEntry& e) {
            // When channel 10's read is logged, a close is queued and handled by the pass's event
            // loop, as a user's close would be.
            if (e.command == "MT010;")
                QMetaObject::invokeMethod(Form1, [] { Form1->close(); }, Qt::QueuedConnection);
        });
        Form1->SpeedButton32Click();
        // The observer is removed before the checks, so no later command queues another close.
        fx.radio.setCommandObserver({});
        // Form1 is closing, with no message shown and the model untouched.
        QVERIFY(Form1->closing());
        QCOMPARE(fx.recorder.shown, QStringList());
        QCOMPARE(model(), markedModel());
        QVERIFY(!PortHandOver::leased());
        const QList<QByteArray> log = fx.radio.loggedCommands();
        const qsizetype at = log.indexOf("MT010;");
        QVERIFY(at >= 0);
        // The pass stopped near channel 10: MT012; never followed it.
        QVERIFY(!log.mid(at).contains("MT012;"));
        // The model the program stored at its close is the one it had.
        QCOMPARE(fx.storedValue("Listbox4"), markedModel().join(QString()));
    }
};

int main(int argc, char** argv)
{
    // One QApplication serves both classes, each run in turn with qExec.
    QApplication app(argc, argv);
    int status = 0;
    {
        // Scoped so the first class's object is gone before the second starts.
        TestMemoryTransfer t;
        // The OR of the qExec results is non-zero when either class had failures.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestMemoryTransferEnds t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_memory_transfer.moc"
