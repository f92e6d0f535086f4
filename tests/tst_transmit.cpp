// Keying the transmitter: what CAT PTT and MOX presses write with and
// without Split, the time-out, the space key, the tuner buttons, and the
// release by Disconnect and by closing, checked against the simulated radio.

#include <QListWidget>
#include <QtTest>

#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/util.h"
#include "panel/transmit_logic.h"
#include "radio/poll_pause.h"
#include "radio/port_handover.h"
#include "radio/query_order.h"
#include "radio/radio_port.h"
#include "support/app_fixture.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "widgets/label.h"

using transmit::PttKind;
using transmit::Step;

// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry these types in the data-driven tests
// below; without it, pressPlan_data and spaceKey_data do not compile.
Q_DECLARE_METATYPE(transmit::PttKind)
Q_DECLARE_METATYPE(QList<transmit::Step>)
Q_DECLARE_METATYPE(transmit::SpaceKeyAction)

// Helpers report failures with QVERIFY; the test stops at the first one.
#define STEP(call)                        \
    do {                                  \
        call;                             \
        if (QTest::currentTestFailed())   \
            return;                       \
    } while (false)

namespace {

// A plan step that writes `command` with no wait after it; pressPlan compares both fields of every
// step, so the zero is part of what is checked.
Step write(const char* command) { return Step{QByteArray(command), 0}; }
// A step with no command and a 200 ms wait: the pause that planPress puts between tuning to the
// split frequency and keying, or between releasing and tuning back.
const Step Wait200{QByteArray(), 200};

// Keyed by any route: CAT PTT, MOX, or keying the simulated radio reports on its own. cleanup and
// several tests assert that this is false, so a keying left by any one of the three routes fails
// them.
bool transmitting(const radiosim::RadioState& s) { return s.catTx || s.mox || s.radioTx; }

// The simulator stamps a command when its thread reads it, which a loaded
// machine can delay for the first of two commands more than for the second:
// a gap of most of the wait still shows that the program waited.
bool waited(qint64 gapMs, int waitMs) { return gapMs >= waitMs * 3 / 4; }

// Sends one key event through the application, as the window system would.
void sendKey(QWidget* to, QEvent::Type type, bool autoRepeat)
{
    // A space-key event with text " " and no timestamp. sendEvent delivers it synchronously, so
    // the stack event outlives its handling and the program has acted on it by the time the call
    // returns.
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    QApplication::sendEvent(to, &e);
}

} // namespace

// Tests that talk to the radio call startConnected, which builds a fresh simulator fixture.
// cleanup stops it after each test. The pure tests never build one, so fx stays null for them and
// cleanup skips its check.
class TestTransmit : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // Records the program's own writes to Comport2a with their times. expectPair measures gaps
    // from it rather than from the simulator's stamps, which a busy machine can delay.
    std::unique_ptr<ProgramWrites> writes;

    // Returns false if the connection or identification fails. Otherwise it waits up to 4 s for
    // the PTT button to be enabled, the connection type to be known and the display to read
    // 014074000. Only the button's enabled state decides the result, so a slow display does not
    // fail the start.
    bool startConnected()
    {
        fx = std::make_unique<SimFixture>();
        // The program starts with one extra settings line added to its settings.
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        // Built after startProgram, because it is handed Form1's Comport2a.
        writes = std::make_unique<ProgramWrites>(Form1->Comport2a);
        // On failure the fixture stays set, so cleanup still stops the program.
        if (!fx->connectAndIdentify())
            return false;
        // The panel is enabled by the first power-on answer; the connection
        // type test (which takes the port for a moment) has run.
        QDeadlineTimer deadline(4000);
        // Checks the three conditions every 20 ms until all hold or 4 s pass.
        while (!(Form1->SpeedButton43->isEnabled() && !Form1->ConnectionType.isEmpty()
                 && Form1->displayedFrequency() == QLatin1String("014074000"))
               && !deadline.hasExpired())
            QTest::qWait(20);
        return Form1->SpeedButton43->isEnabled();
    }

    // The current log length. Passing it as `from` to find or waitForCommand limits the search to
    // commands logged after this call.
    int mark() const { return int(fx->radio.log().size()); }

    // Index of `command` logged at or after `from`, or -1.
    int find(const QByteArray& command, int from) const
    {
        // Takes the log as it is now and does not wait, unlike waitForCommand. The tests use it
        // after a wait, to assert that a command never came.
        const QList<QByteArray> cmds = fx->radio.loggedCommands();
        for (int i = from; i < cmds.size(); ++i)
            if (cmds[i] == command)
                return i;
        return -1;
    }

    // `first` and `second` were written one right after the other, `gapMs` apart.
    // The radio gets `first`, then `second` right after it, and the program
    // wrote them at least about `gapMs` apart. The gap is taken where the
    // program made it: the simulator reads the first command late on a busy
    // machine, which shortens the gap it sees.
    void expectPair(int from, const QByteArray& first, const QByteArray& second, int gapMs)
    {
        // waitForCommand returns the log index or a negative value. A missing `first` fails with
        // that command as the message.
        const int i = fx->waitForCommand(first, from);
        QVERIFY2(i >= 0, first.constData());
        // Searched from i, so `second` must come at or after `first`.
        const int j = fx->waitForCommand(second, i);
        const auto log = fx->radio.log();
        // On a mismatch, up to ten log entries from `first` onward go to debug output with their
        // times before the check below fails.
        if (j != i + 1) {
            // Show what came between, to see who wrote during the wait.
            for (size_t k = size_t(i); k < log.size() && k < size_t(i) + 10; ++k)
                qDebug() << log[k].msSinceStart << log[k].command;
        }
        // `second` must be the very next command, so nothing, not even a poll query, slipped
        // between the two writes.
        QVERIFY2(j == i + 1, second.constData());
        // Negative when either write is missing from the program's record.
        const qint64 gap = writes->gap(first, second);
        QVERIFY2(gap >= 0, "the program's writes were not seen");
        // With a 200 ms wait, any gap of 150 ms or more passes, since waited accepts three
        // quarters of the wait.
        QVERIFY2(waited(gap, gapMs), qPrintable(QString::number(gap)));
    }

    // The button shows a press at once; its seconds come with the first
    // poll answer that shows the radio keyed.
    void waitShown(SpeedButton* button, bool on)
    {
        // The MOX button, SpeedButton50, shows its seconds in Label2a; every other button passed
        // here uses Label2.
        const Label* seconds = button == Form1->SpeedButton50 ? Form1->Label2a : Form1->Label2;
        // For on == true, the button must be on and its seconds label visible. For false, the
        // button must be off and the label hidden. Both must hold at the same moment within 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(button->isOn() == on && seconds->isHidden() != on, 3000);
    }

    void setSplit(bool on)
    {
        // Clicks only when the state differs, so asking for the current state writes nothing; the
        // compare then proves the click took.
        if (Form1->SpeedButton49->isOn() != on)
            Form1->SpeedButton49->click();
        QCOMPARE(Form1->SpeedButton49->isOn(), on);
    }

private slots:
    // Qt Test runs this after every test function, failed ones included. Stopping runs the
    // program's close, so the transmit check below covers what the close itself released.
    // Resetting fx leaves the next test a clean start.
    void cleanup()
    {
        if (fx) {
            fx->stop();
            // Whatever a test did, closing leaves nothing keyed.
            QVERIFY(!transmitting(fx->radio.state()));
        }
        fx.reset();
    }

    // ------------------------------------------------------------ pure

    void timeoutAndSeconds_data()
    {
        // Only the plain whole numbers parse; anything else, including a leading blank or a sign,
        // falls back to 60 s. A value too large is clamped to MaxTimeoutSeconds. "0" stays 0 ms,
        // which timeOutReleases relies on to release at the first frame.
        QTest::addColumn<QString>("tot");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("60 s") << "60" << qint64(60000);
        QTest::newRow("180 s") << "180" << qint64(180000);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("empty") << "" << qint64(60000);
        QTest::newRow("not a whole number") << "1.5" << qint64(60000);
        QTest::newRow("letters") << "abc" << qint64(60000);
        QTest::newRow("blank") << " 60" << qint64(60000);
        QTest::newRow("sign") << "-5" << qint64(60000);
        QTest::newRow("huge") << "99999999999999999999" << transmit::MaxTimeoutSeconds * 1000;
    }
    // Each row's text passed to timeoutMs must give exactly the expected milliseconds.
    void timeoutAndSeconds()
    {
        QFETCH(QString, tot);
        QFETCH(qint64, ms);
        QCOMPARE(transmit::timeoutMs(tot), ms);
    }

    void secondsLeft()
    {
        // Milliseconds are rounded to whole seconds: 59670 ms is 59.67 s and shows 60, and 270 ms
        // shows 0.
        QCOMPARE(transmit::secondsLeft(59670), 60);
        QCOMPARE(transmit::secondsLeft(270), 0);
        // An exact half goes to the even second: 500 ms is 0.5 s and gives 0, while 1500 ms is 1.5
        // s and gives 2.
        QCOMPARE(transmit::secondsLeft(500), 0);   // halves to even
        QCOMPARE(transmit::secondsLeft(1500), 2);
        // Time already past shows 0, not a negative count.
        QCOMPARE(transmit::secondsLeft(-4000), 0);
    }

    // Each row is a press: which button, whether it is keyed now (so the press releases), the
    // Split switch and its edit text, the displayed and the remembered receive frequency in Hz. It
    // also holds the steps the press must plan and the frequency it must remember for the release.
    void pressPlan_data()
    {
        QTest::addColumn<PttKind>("kind");
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("splitEdit");
        QTest::addColumn<qint64>("displayed");
        QTest::addColumn<qint64>("remembered");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<qint64>("remember");
        // The split edit's text, nine digits with a leading zero, as it appears in the FA
        // commands.
        const QString tx = QStringLiteral("014080000");
        const qint64 rx = 14074000;
        // Without Split a press is the one keying or releasing command, and nothing is remembered.
        QTest::newRow("key") << PttKind::Cat << false << false << tx << rx << qint64(0)
                             << QList<Step>{write("TX1;")} << qint64(0);
        QTest::newRow("release") << PttKind::Cat << true << false << tx << rx << qint64(0)
                                 << QList<Step>{write("TX0;")} << qint64(0);
        // Keying with Split tunes to the edit's frequency, waits 200 ms, then keys, and remembers
        // the displayed 14074000 for the release.
        QTest::newRow("key split") << PttKind::Cat << false << true << tx << rx << qint64(0)
                                   << QList<Step>{write("FA014080000;"), Wait200, write("TX1;")} << rx;
        // The display already shows the split frequency here, so the release tunes back to the
        // remembered 14074000, not to what is displayed.
        QTest::newRow("release split") << PttKind::Cat << true << true << tx << qint64(14080000) << rx
                                       << QList<Step>{write("TX0;"), Wait200, write("FA014074000;")} << qint64(0);
        QTest::newRow("MOX key split") << PttKind::Mox << false << true << tx << rx << qint64(0)
                                       << QList<Step>{write("FA014080000;"), Wait200, write("MX1;")} << rx;
        // MOX plans the same steps as CAT PTT, with MX in place of TX.
        QTest::newRow("MOX release split") << PttKind::Mox << true << true << tx << rx << rx
                                           << QList<Step>{write("MX0;"), Wait200, write("FA014074000;")} << qint64(0);
        // An empty edit writes no FA command, but the 200 ms wait and the remembered frequency
        // stay.
        QTest::newRow("split edit empty") << PttKind::Cat << false << true << QString() << rx << qint64(0)
                                          << QList<Step>{Wait200, write("TX1;")} << rx;
        // An all-zero edit is written as it stands.
        QTest::newRow("split edit zeros") << PttKind::Cat << false << true << "000000000" << rx << qint64(0)
                                          << QList<Step>{write("FA000000000;"), Wait200, write("TX1;")} << rx;
        // Text that is not a number is treated like an empty edit, so none of it reaches a
        // command.
        QTest::newRow("split edit not a number") << PttKind::Cat << false << true << "14080;TX" << rx << qint64(0)
                                                 << QList<Step>{Wait200, write("TX1;")} << rx;
        // Split switched on while on the air: nothing was saved by this
        // transmission, so nothing is restored.
        QTest::newRow("split on after keying") << PttKind::Cat << true << true << tx << rx << qint64(0)
                                               << QList<Step>{write("TX0;")} << qint64(0);
        // Split switched off while on the air: the keying's frequency still comes back.
        QTest::newRow("split off after keying") << PttKind::Cat << true << false << tx << rx << qint64(7074000)
                                                << QList<Step>{write("TX0;"), Wait200, write("FA007074000;")} << qint64(0);
        // A keying the radio refused left the display on the split frequency:
        // pressing again keeps the real receive frequency.
        QTest::newRow("again after refused") << PttKind::Cat << false << true << tx << qint64(14080000) << rx
                                             << QList<Step>{write("FA014080000;"), Wait200, write("TX1;")} << rx;
        // Compare with the row above. There the display equals the split frequency, so the old
        // remembered 14074000 is kept. Here the display shows 7074000, which differs from the
        // split frequency, so 7074000 becomes what is remembered.
        QTest::newRow("again after retuning") << PttKind::Cat << false << true << tx << qint64(7074000) << rx
                                              << QList<Step>{write("FA014080000;"), Wait200, write("TX1;")}
                                              << qint64(7074000);
    }
    // Checks the planned steps one by one, on both command and wait, then the time-out arming and
    // the remembered frequency.
    void pressPlan()
    {
        QFETCH(PttKind, kind);
        QFETCH(bool, keyed);
        QFETCH(bool, split);
        QFETCH(QString, splitEdit);
        QFETCH(qint64, displayed);
        QFETCH(qint64, remembered);
        QFETCH(QList<Step>, steps);
        QFETCH(qint64, remember);
        // Arguments go in the order kind, keyed, split, edit text, displayed, remembered.
        const auto plan = transmit::planPress(kind, keyed, split, splitEdit, displayed, remembered);
        QCOMPARE(plan.steps.size(), steps.size());
        for (int i = 0; i < steps.size(); ++i) {
            QCOMPARE(plan.steps[i].command, steps[i].command);
            QCOMPARE(plan.steps[i].waitMs, steps[i].waitMs);
        }
        // Every press that keys arms the time-out, and every press that releases does not, across
        // all rows.
        QCOMPARE(plan.armTimeout, !keyed);
        // 0 means nothing to restore at the next release.
        QCOMPARE(plan.remember, remember);
    }

    void answerStates()
    {
        using transmit::CatState;
        using transmit::DigitColour;
        using transmit::MoxState;
        struct Row {
            const char* tx;
            const char* mx;
            DigitColour digits;
            CatState cat;
            MoxState mox;
        };
        // From the rows: a TX answer of 0 with MX 0 is receiving, 1 is CAT keyed, and 2 is radio
        // keyed, marked with MOX when MX is 1. MX 1 with TX 0 lights the digits but changes
        // neither button. An empty TX or MX answer, or a TX of 3, changes nothing.
        const Row rows[] = {
            {"0", "0", DigitColour::Receive, CatState::Receiving, MoxState::Receiving},
            {"1", "0", DigitColour::Transmit, CatState::CatKeyed, MoxState::Unchanged},
            {"2", "0", DigitColour::Transmit, CatState::RadioKeyed, MoxState::Unchanged},
            {"2", "1", DigitColour::Transmit, CatState::RadioKeyedWithMox, MoxState::MoxKeyed},
            {"1", "1", DigitColour::Transmit, CatState::CatKeyed, MoxState::MoxKeyed},
            {"0", "1", DigitColour::Transmit, CatState::Receiving, MoxState::Unchanged},
            {"", "0", DigitColour::Unchanged, CatState::Unchanged, MoxState::Unchanged},
            {"3", "", DigitColour::Unchanged, CatState::Unchanged, MoxState::Unchanged},
        };
        // Each row is checked against all three functions, so the digits, CAT PTT and MOX can
        // never disagree on one answer pair.
        for (const Row& r : rows) {
            QCOMPARE(transmit::digitColourFor(r.tx, r.mx), r.digits);
            QCOMPARE(transmit::catStateFor(r.tx, r.mx), r.cat);
            QCOMPARE(transmit::moxStateFor(r.tx, r.mx), r.mox);
        }
        // Exact colour values, two per function picked by the flag; the display's colour check in
        // pttAndMoxWithAndWithoutSplit compares against the first value.
        QCOMPARE(transmit::transmitDigitColour(false), 0x0000FFu);
        QCOMPARE(transmit::transmitDigitColour(true), 0x3C3CFFu);
        QCOMPARE(transmit::receiveDigitColour(false), 0x9E5A00u);
        QCOMPARE(transmit::receiveDigitColour(true), 0xD29F78u);
    }

    // 32 is the value of Qt::Key_Space. Only a first, non-repeated press, with the feature on and
    // the channel-name edit not focused, keys. Repeats, releases and presses while switched off
    // are swallowed, so they never reach the focused button. The channel name and other keys pass
    // through.
    void spaceKey_data()
    {
        using A = transmit::SpaceKeyAction;
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("inName");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<A>("action");
        QTest::newRow("press") << 32 << true << false << false << true << A::Press;
        QTest::newRow("held") << 32 << true << true << false << true << A::Swallow;
        QTest::newRow("release") << 32 << false << false << false << true << A::Swallow;
        QTest::newRow("switched off") << 32 << true << false << false << false << A::Swallow;
        QTest::newRow("channel name") << 32 << true << false << true << true << A::Pass;
        QTest::newRow("other key") << int(Qt::Key_A) << true << false << false << true << A::Pass;
    }
    // Each row's key, press, repeat, channel-name and enabled flags must give exactly the expected
    // action.
    void spaceKey()
    {
        QFETCH(int, key);
        QFETCH(bool, press);
        QFETCH(bool, repeat);
        QFETCH(bool, inName);
        QFETCH(bool, enabled);
        QFETCH(transmit::SpaceKeyAction, action);
        QCOMPARE(transmit::spaceKeyAction(key, press, repeat, inName, enabled), action);
    }

    // Events of the space key, in order: P press, R release (lower case:
    // marked as a repeat) with their time, "-" the window losing the
    // keyboard. `counted` has one letter for each press: K counts, . not.
    void spaceKeyRepeats_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("counted");
        // Lower-case presses are marked as repeats and do not count; the unmarked R100 ends the
        // hold, so P300 keys again.
        QTest::newRow("held, marked repeats") << "P10 r40 p40 r70 p70 R100 P300 R350" << "K..K";
        // Without any release, a press while held is taken as a repeat.
        QTest::newRow("held, presses only") << "P10 P40 P70 R100 P300 R350" << "K..K";
        // A release and a press at the same time are one auto-repeat pair, so the press after R40
        // does not count.
        QTest::newRow("held, pairs with one time") << "P10 R40 P40 R70 P70 R100 P300 R350" << "K..K";
        // A release with its own time ends the press, so each tap counts.
        QTest::newRow("quick taps") << "P10 R20 P30 R40 P50" << "KKK";
        // A release marked as a repeat does not end the hold.
        QTest::newRow("a marked release is none") << "P10 r40 P50" << "K.";
        // With every time 0, a release followed by a press still counts, while a press with no
        // release before it does not.
        QTest::newRow("times unknown") << "P0 R0 P0 P0 R0 P0" << "KK.K";
        // Losing the keyboard forgets the held key, so P500 counts though no release came before
        // it.
        QTest::newRow("release lost to another window") << "P10 - P500 R510 P600" << "KKK";
    }
    // Replays the events into one SpaceKeyRepeats and records K or . for each press; a release
    // must never count.
    void spaceKeyRepeats()
    {
        QFETCH(QString, events);
        QFETCH(QString, counted);
        transmit::SpaceKeyRepeats repeats;
        QString got;
        for (const QString& e : events.split(QLatin1Char(' '))) {
            if (e == QLatin1String("-")) {
                repeats.forgetHeld();
                continue;
            }
            // The letter's case gives two things: upper-case P or R gives the event type, and
            // lower case marks a repeat. The digits after it are the timestamp, and toULongLong
            // gives 0 for text that is not a number.
            const bool press = e[0].toUpper() == QLatin1Char('P');
            const bool counts = repeats.counts(press, e[0].isLower(), e.mid(1).toULongLong());
            if (press)
                got += counts ? QLatin1Char('K') : QLatin1Char('.');
            else
                QVERIFY(!counts);
        }
        QCOMPARE(got, counted);
    }

    // The flag is the tuner's present state: from off, the press writes AC001, as tunerButtons
    // shows.
    void tunerCommands()
    {
        QCOMPARE(transmit::tunerOnOffCommand(false), QByteArray("AC001;"));
        QCOMPARE(transmit::tunerOnOffCommand(true), QByteArray("AC000;"));
        const char* expected[] = {"EX1410;", "EX1411;", "EX1412;", "EX1413;", "EX1414;"};
        // Selections 0 to 4 map to EX1410 to EX1414; anything outside that range gives no command.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(transmit::tunerSelectCommand(i).value_or(QByteArray()), QByteArray(expected[i]));
        QVERIFY(!transmit::tunerSelectCommand(5));
        QVERIFY(!transmit::tunerSelectCommand(-1));
        // The model numbers that allow the selection commands; tunerButtons relies on "1" being
        // unknown.
        QVERIFY(transmit::knownModel(QStringLiteral("0670")));
        QVERIFY(transmit::knownModel(QStringLiteral("0570")));
        QVERIFY(!transmit::knownModel(QStringLiteral("1")));
    }

    // ------------------------------------------------------------ widgets

    void splitButtonAndSpacebarSwitch()
    {
        // An application without a connected radio: only the widgets and settings respond.
        AppFixture app;
        app.start();
        QVERIFY(!Form1->SpeedButton49->isOn());
        Form1->SpeedButton49Click();
        QVERIFY(Form1->SpeedButton49->isOn());
        QVERIFY(Form1->Edit6->isEnabled());
        QVERIFY(Form1->Label56->isEnabled());
        QVERIFY(!Form1->Label32->isHidden() && !Form1->Label36->isHidden());
        Form1->SpeedButton49Click();
        QVERIFY(!Form1->SpeedButton49->isOn());
        QVERIFY(!Form1->Edit6->isEnabled());
        QVERIFY(Form1->Label32->isHidden() && Form1->Label36->isHidden());

        // SpacebarPtt is 0 or 1, and each menu trigger flips it and retitles the item to offer the
        // opposite.
        QCOMPARE(Form1->SpacebarPtt, 0);
        Form1->MenuItem20->trigger();
        QCOMPARE(Form1->SpacebarPtt, 1);
        QCOMPARE(Form1->MenuItem20->text(), QStringLiteral("Disable spacebar for PTT"));
        Form1->MenuItem20->trigger();
        QCOMPARE(Form1->SpacebarPtt, 0);
        QCOMPARE(Form1->MenuItem20->text(), QStringLiteral("Enable spacebar for PTT"));

        // With the port closed a press writes nothing, starts no time-out
        // and leaves the poll alone.
        Form1->SpeedButton43Click();
        // Both presses with the port closed.
        Form1->SpeedButton50Click();
        QCOMPARE(Form1->TotDeadlineCat, 0);
        QCOMPARE(Form1->TotDeadlineMox, 0);
        QVERIFY(!Form1->SpeedButton43->isOn());
        QVERIFY(!Form1->Listen->isActive());
    }

    // ------------------------------------------------------------ the radio

    void pttAndMoxWithAndWithoutSplit()
    {
        // Each section below takes its own mark first, so its checks see only its own commands.
        QVERIFY(startConnected());
        SpeedButton* ptt = Form1->SpeedButton43;
        SpeedButton* mox = Form1->SpeedButton50;

        // CAT PTT, no split: exactly "TX1;", then exactly "TX0;".
        int from = mark();
        ptt->click();
        // The press leaves the poll running.
        QVERIFY(Form1->Listen->isActive());
        QCOMPARE(fx->waitForCommand("TX1;", from) >= 0, true);
        STEP(waitShown(ptt, true));
        QVERIFY(fx->radio.state().catTx);
        QVERIFY(!Form1->Label2->isHidden());
        QCOMPARE(Form1->Label33->text(), QStringLiteral("CAT"));
        QVERIFY(!Form1->Edit3->isEnabled());
        // The meters follow while transmitting.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->POW_1->value(), 120, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->SWR_1->value(), 35, 3000);
        QCOMPARE(Form1->ALC_1->value(), 20);
        // The transmit digit colour, the same constant answerStates checks.
        QCOMPARE(Form1->SpinEdit19->fontColour(), util::bgr(0x0000FF));
        ptt->click();
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(waitShown(ptt, false));
        QVERIFY(!fx->radio.state().catTx);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->POW_1->value(), 22, 3000);
        // Without Split no frequency write may appear at all.
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from))
            QVERIFY2(!c.startsWith("FA0"), c.constData());

        // CAT PTT with split: out to the split frequency 200 ms before keying,
        // back to the receive frequency 200 ms after releasing.
        Form1->Edit6->setText(QStringLiteral("014080000"));
        STEP(setSplit(true));
        from = mark();
        ptt->click();
        // At least 150 ms between tuning out and keying, with nothing written between them.
        STEP(expectPair(from, "FA014080000;", "TX1;", 200));
        STEP(waitShown(ptt, true));
        QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14080000));
        from = mark();
        ptt->click();
        // The release comes first, then the tune back to the receive frequency after the wait.
        STEP(expectPair(from, "TX0;", "FA014074000;", 200));
        STEP(waitShown(ptt, false));
        QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14074000));
        QVERIFY(Form1->Listen->isActive());

        // MOX the same way.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        from = mark();
        mox->click();
        // MOX takes the split frequency from the same edit as CAT PTT.
        STEP(expectPair(from, "FA014080000;", "MX1;", 200));
        STEP(waitShown(mox, true));
        QCOMPARE(Form1->Label33->text(), QStringLiteral("MOX"));
        QVERIFY(!Form1->Label2a->isHidden());
        // Keying MOX does not turn the CAT PTT button on.
        QVERIFY(!ptt->isOn());
        from = mark();
        mox->click();
        STEP(expectPair(from, "MX0;", "FA014074000;", 200));
        STEP(waitShown(mox, false));
        QVERIFY(!fx->radio.state().mox);

        // Split with an empty split edit: the wait, then keying on the spot.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        Form1->Edit6->clear();
        from = mark();
        // Taken on the simulator's clock just before the press: with no FA write to pair with, the
        // wait is measured from the press to the TX1 stamp.
        const qint64 pressed = fx->radio.msSinceStart();
        ptt->click();
        const int keyedAt = fx->waitForCommand("TX1;", from);
        QVERIFY(keyedAt >= 0);
        QVERIFY(waited(fx->radio.log()[size_t(keyedAt)].msSinceStart - pressed, 200));
        // Nothing between the mark and the keying may tune.
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from, keyedAt - from))
            QVERIFY2(!c.startsWith("FA0"), c.constData());
        STEP(waitShown(ptt, true));
        // Split switched off on the air: the keying's frequency still comes back.
        STEP(setSplit(false));
        from = mark();
        ptt->click();
        STEP(expectPair(from, "TX0;", "FA014074000;", 200));
        STEP(waitShown(ptt, false));

        // Keyed without split, Split switched on on the air: no frequency to restore.
        from = mark();
        // Keyed without Split, so this keying saved no frequency.
        ptt->click();
        STEP(waitShown(ptt, true));
        STEP(setSplit(true));
        ptt->click();
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(waitShown(ptt, false));
        // 300 ms covers the 200 ms wait, so any tune back would have been logged by now.
        QTest::qWait(300);
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from))
            QVERIFY2(!c.startsWith("FA0"), c.constData());

        // Both keyed at once (the radio reports TX 1 and MX 1): both buttons show it.
        fx->radio.withState([](radiosim::RadioState& s) {
            s.catTx = true;
            s.mox = true;
        });
        QVERIFY(fx->waitForPolls(3, 3000));
        QVERIFY(ptt->isOn());
        QVERIFY(mox->isOn());
        // Cleared again so cleanup's check does not fail on the simulator's own keying.
        fx->radio.withState([](radiosim::RadioState& s) {
            s.catTx = false;
            s.mox = false;
        });
    }

    // The time-out runs from the press on the steady clock and releases by itself.
    void timeOutReleases()
    {
        QVERIFY(startConnected());
        SpeedButton* ptt = Form1->SpeedButton43;

        // The time-out starts with the keying press itself, from the edit.
        for (const char* tot : {"", "1.5", "60"}) {
            Form1->Edit3->setText(QLatin1String(tot));
            // The edit's text falls back to 60 s for "" and "1.5".
            const int pressed = mark();
            const qint64 before = polling::steadyMs();
            ptt->click();
            QVERIFY(ptt->isOn());
            // The deadline lies between 60 s after the time taken before the click and 60 s after
            // now, so the click itself armed it.
            QVERIFY(Form1->TotDeadlineCat >= before + 60000 && Form1->TotDeadlineCat <= polling::steadyMs() + 60000);
            ptt->click();
            QVERIFY(!ptt->isOn());
            // Releasing by hand clears the deadline to 0.
            QCOMPARE(Form1->TotDeadlineCat, 0);
            QVERIFY(fx->waitForCommand("TX0;", pressed) >= 0);
        }

        // One second on the clock, however the poll goes.
        Form1->Edit3->setText(QStringLiteral("1"));
        int from = mark();
        ptt->click();
        // One second of time-out, measured from the simulator's stamp of the keying.
        const int keyed = fx->waitForCommand("TX1;", from);
        QVERIFY(keyed >= 0);
        const int released = fx->waitForCommand("TX0;", keyed, 5000);
        QVERIFY(released >= 0);
        const auto log = fx->radio.log();
        const qint64 onAir = log[size_t(released)].msSinceStart - log[size_t(keyed)].msSinceStart;
        // On air at least 750 ms and under 2 s: the clock released it, not a later poll.
        QVERIFY2(waited(onAir, 1000) && onAir < 2000, qPrintable(QString::number(onAir)));
        STEP(waitShown(ptt, false));
        QCOMPARE(Form1->TotDeadlineCat, 0);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Edit3->isEnabled(), 3000);

        // "0" with Split: released at the first frame that shows it, and
        // tuned back to the receive frequency.
        Form1->Edit3->setText(QStringLiteral("0"));
        Form1->Edit6->setText(QStringLiteral("014080000"));
        // Split with a time-out of "0": the release must still tune back.
        STEP(setSplit(true));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        from = mark();
        ptt->click();
        // Both pairs are searched from the same mark; the second starts where TX0 first appears.
        STEP(expectPair(from, "FA014080000;", "TX1;", 200));
        STEP(expectPair(from, "TX0;", "FA014074000;", 200));
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx, 3000);

        // MOX has its own time-out.
        STEP(setSplit(false));
        from = mark();
        Form1->SpeedButton50->click();
        QVERIFY(fx->waitForCommand("MX1;", from) >= 0);
        // Edit3 still reads "0", so MOX is released at its first frame too, by its own deadline.
        QVERIFY(fx->waitForCommand("MX0;", from, 3000) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().mox, 3000);
    }

    // CAT PTT and MOX each keep their own keying, release and time-out.
    void bothKeyedAreReleasedEachByItsOwnPressAndTimeOut()
    {
        QVERIFY(startConnected());
        SpeedButton* ptt = Form1->SpeedButton43;
        SpeedButton* mox = Form1->SpeedButton50;

        // Keyed back to back, within one poll interval: each press writes
        // only its own release.
        int from = mark();
        ptt->click();
        mox->click();
        STEP(waitShown(ptt, true));
        STEP(waitShown(mox, true));
        // With both keyed, Label8 is shown.
        QVERIFY(!Form1->Label8->isHidden());
        ptt->click();
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(waitShown(ptt, false));
        QVERIFY(fx->radio.state().mox);
        QVERIFY(mox->isOn());
        // Releasing CAT PTT wrote no MOX release.
        QCOMPARE(find("MX0;", from), -1);
        mox->click();
        QVERIFY(fx->waitForCommand("MX0;", from) >= 0);
        STEP(waitShown(mox, false));
        // Each release went out exactly once over the whole section.
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("TX0;"), 1);
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("MX0;"), 1);

        // With a 2 s time-out both run out.
        Form1->Edit3->setText(QStringLiteral("2"));
        from = mark();
        ptt->click();
        mox->click();
        QVERIFY(fx->waitForCommand("MX1;", from) >= 0);
        // Both 2 s time-outs must run out within 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(!transmitting(fx->radio.state()), 4000);
        STEP(waitShown(ptt, false));
        STEP(waitShown(mox, false));
    }

    // When the radio goes off, the PTT button is disabled and shown released with the default font
    // colour; at power-on, Label6, lying on the button, presses it.
    void radioOffShowsReleasedAndPowerOnWakesTheCaptions()
    {
        QVERIFY(startConnected());
        Form1->SpeedButton43->click();
        STEP(waitShown(Form1->SpeedButton43, true));
        fx->radio.setPower(false);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->SpeedButton43->isEnabled(), 3000);
        QVERIFY(!Form1->SpeedButton43->isOn());
        // A default QColor means the button's own font colour is cleared.
        QCOMPARE(Form1->SpeedButton43->fontColour(), QColor());
        QVERIFY(Form1->Label2->isHidden());
        QVERIFY(!Form1->Label6->isEnabled() && !Form1->Label9->isEnabled());

        fx->radio.setPower(true);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton43->isEnabled(), 5000);
        QVERIFY(Form1->Label6->isEnabled() && Form1->Label9->isEnabled());
        // The captions lying on the buttons press them.
        QVERIFY(!Form1->SpeedButton43->isOn());
        const int from = mark();
        QTest::mouseClick(Form1->Label6, Qt::LeftButton);
        QVERIFY(fx->waitForCommand("TX1;", from) >= 0);
        STEP(waitShown(Form1->SpeedButton43, true));
        QTest::mouseClick(Form1->Label6, Qt::LeftButton);
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(waitShown(Form1->SpeedButton43, false));
    }

    // The space key keys once per real press and never clicks the focused Button17; clicked counts
    // every click over the whole test.
    void spaceKeyKeysOnceAndPressesNoButton()
    {
        QVERIFY(startConnected());
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        Form1->activateWindow();
        Form1->Button17->setFocus();
        QSignalSpy clicked(Form1->Button17, &QPushButton::clicked);

        // Switched off: swallowed, nothing keyed, the focused button not pressed.
        int from = mark();
        // The feature is off at this point, so the space is swallowed and nothing is written.
        sendKey(Form1->Button17, QEvent::KeyPress, false);
        sendKey(Form1->Button17, QEvent::KeyRelease, false);
        QTest::qWait(300);
        QCOMPARE(find("TX1;", from), -1);
        QCOMPARE(clicked.count(), 0);

        // Switched on and held down: one keying for all the repeats.
        Form1->MenuItem20->trigger();
        from = mark();
        // One real press, five auto-repeat release and press pairs, then one real release: only
        // the first press keys.
        sendKey(Form1->Button17, QEvent::KeyPress, false);
        for (int i = 0; i < 5; ++i) {
            sendKey(Form1->Button17, QEvent::KeyRelease, true);
            sendKey(Form1->Button17, QEvent::KeyPress, true);
        }
        sendKey(Form1->Button17, QEvent::KeyRelease, false);
        STEP(waitShown(Form1->SpeedButton43, true));
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("TX1;"), 1);
        QCOMPARE(find("TX0;", from), -1);
        QCOMPARE(clicked.count(), 0);
        // The next press releases.
        QTest::keyClick(Form1->Button17, Qt::Key_Space);
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(waitShown(Form1->SpeedButton43, false));
        QCOMPARE(clicked.count(), 0);

        // The channel-name edit types blanks and keys nothing.
        from = mark();
        // With the cursor after "A", typing a space must give "A B".
        Form1->Edit5->setText(QStringLiteral("AB"));
        Form1->Edit5->setFocus();
        Form1->Edit5->setCursorPosition(1);
        QTest::keyClick(Form1->Edit5, Qt::Key_Space);
        QCOMPARE(Form1->Edit5->text(), QStringLiteral("A B"));
        // A tool window's edit is not the main window's business.
        Form8->Edit4->clear();
        // Form8's edit is outside the main window's handling and takes the space as typed.
        QTest::keyClick(Form8->Edit4, Qt::Key_Space);
        QCOMPARE(Form8->Edit4->text(), QStringLiteral(" "));
        QTest::qWait(300);
        QCOMPARE(find("TX1;", from), -1);
    }

    // The ways X servers report a space bar held for a second, sent as the
    // server would: through the event queue to the focused widget.
    void heldSpaceBarKeysOnce_data()
    {
        // Three shapes: repeats marked by the server, presses with no releases, or unmarked
        // release and press pairs sharing one time.
        QTest::addColumn<QString>("shape");
        QTest::newRow("marked repeats") << "marked";
        QTest::newRow("presses without releases") << "presses";
        QTest::newRow("release/press pairs with one time") << "pairs";
    }
    void heldSpaceBarKeysOnce()
    {
        QFETCH(QString, shape);
        QVERIFY(startConnected());
        Form1->MenuItem20->trigger();
        QWidget* focused = Form1->Button17;
        // postEvent takes ownership of the heap event and queues it, so the events reach Button17
        // in order, through the event loop.
        const auto post = [focused](QEvent::Type type, bool marked, quint64 time) {
            auto* e = new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), marked);
            e->setTimestamp(time);
            QCoreApplication::postEvent(focused, e);
        };
        // Counts `command` among the commands logged since `from`.
        const auto countIn = [this](int from, const QByteArray& command) {
            return fx->radio.loggedCommands().mid(from).count(command);
        };
        // Nothing more goes out: three more poll frames.
        const auto settle = [this] { QVERIFY(fx->waitForPolls(3, 5000)); };

        const int from = mark();
        // The times start at 100000 ms and grow by 33 ms over 30 repeats, about one second held,
        // with the last release 20 ms after the final repeat.
        quint64 t = 100000;
        post(QEvent::KeyPress, false, t);
        for (int i = 0; i < 30; ++i) {
            t += 33;
            if (shape != QLatin1String("presses"))
                post(QEvent::KeyRelease, shape == QLatin1String("marked"), t);
            post(QEvent::KeyPress, shape == QLatin1String("marked"), t);
        }
        post(QEvent::KeyRelease, false, t + 20);
        QVERIFY(fx->waitForCommand("TX1;", from) >= 0);
        STEP(settle());
        QCOMPARE(countIn(from, "TX1;"), 1);
        QCOMPARE(countIn(from, "TX0;"), 0);
        STEP(waitShown(Form1->SpeedButton43, true));

        // The next real press releases.
        post(QEvent::KeyPress, false, t + 400);
        post(QEvent::KeyRelease, false, t + 480);
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(settle());
        QCOMPARE(countIn(from, "TX1;"), 1);
        QCOMPARE(countIn(from, "TX0;"), 1);
        STEP(waitShown(Form1->SpeedButton43, false));
    }

    // A space bar let go while another window had the keyboard: the main
    // window never sees the release, and the next press still counts.
    void spaceReleasedElsewhereStillReleases()
    {
        QVERIFY(startConnected());
        Form1->MenuItem20->trigger();
        // A space event with a timestamp, delivered synchronously.
        const auto send = [](QWidget* to, QEvent::Type type, quint64 time) {
            QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            e.setTimestamp(time);
            QApplication::sendEvent(to, &e);
        };
        const int from = mark();
        send(Form1->Button17, QEvent::KeyPress, 5000);
        QVERIFY(fx->waitForCommand("TX1;", from) >= 0);
        // The main window loses the keyboard first, so the release lands on Form8's edit and the
        // main window never sees it.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(Form1, &deactivate);
        send(Form8->Edit4, QEvent::KeyRelease, 5200);
        // At 6000 ms this press is the next real one and must release.
        send(Form1->Button17, QEvent::KeyPress, 6000);
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        STEP(waitShown(Form1->SpeedButton43, false));
    }

    // Tuner selection with an unknown model, then the tuner's on, tune and off buttons.
    void tunerButtons()
    {
        QVERIFY(startConnected());

        // No model named: the selection writes nothing but still pauses the poll.
        Form1->RadioId = QStringLiteral("1");
        int from = mark();
        Form1->SpeedButton44Click();
        QVERIFY(Form1->Listen->isActive());
        // The known model is put back before the check, and for the next section.
        Form1->RadioId = QStringLiteral("0670");
        QTest::qWait(300);
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from))
            QVERIFY2(!c.startsWith("EX141") || c == "EX141;", c.constData());

        from = mark();
        // SpeedButton46 writes selection 2; the simulator's menu 141 then holds "2".
        QVERIFY(Form1->SpeedButton46->isEnabled());
        Form1->SpeedButton46->click();
        QVERIFY(fx->waitForCommand("EX1412;", from) >= 0);
        QCOMPARE(fx->radio.state().menu.at(141), QByteArray("2"));

        // Tuner on, tune, off.
        from = mark();
        // From off, the tuner button writes AC001 and shows on once the radio answers.
        Form1->SpeedButton30->click();
        QVERIFY(fx->waitForCommand("AC001;", from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton30->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton35->isEnabled(), 3000);
        Form1->SpeedButton35->click();
        // The tune press writes AC002, and Label48 and Label51 are empty right after it.
        QVERIFY(fx->waitForCommand("AC002;", from) >= 0);
        QVERIFY(Form1->Label48->text().isEmpty() && Form1->Label51->text().isEmpty());
        // The simulator's tuner state must reach 1 within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(fx->radio.state().tuner == 1, 5000);
        Form1->SpeedButton30->click();
        // Pressed again while on, the button writes AC000.
        QVERIFY(fx->waitForCommand("AC000;", from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->SpeedButton30->isOn(), 3000);
        QVERIFY(Form1->Listen->isActive());
    }

    // Disconnect right after a Split keying press: the keying still goes out in full, and is then
    // released and tuned back.
    void disconnectReleasesAFreshKeying()
    {
        QVERIFY(startConnected());
        // Keyed with Split, and Disconnect before any answer showed it.
        Form1->Edit6->setText(QStringLiteral("014080000"));
        STEP(setSplit(true));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        const int from = mark();
        Form1->SpeedButton43Click();
        // Shown keyed at once, before any answer.
        QVERIFY(Form1->SpeedButton43->isOn());
        Form1->Button4Click();
        // The port is closed by the time Button4Click returns, so the keying, its release and the
        // restore all went out inside that call.
        QVERIFY(!Form1->Comport2a->isOpen());
        STEP(expectPair(from, "FA014080000;", "TX1;", 200));
        // The tune back after Disconnect's release waits 300 ms, so at least 225 ms must pass.
        STEP(expectPair(from, "TX0;", "FA014074000;", 300));
        QVERIFY(!transmitting(fx->radio.state()));
        QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14074000));
        // A press while the port is closed does nothing.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button5->isEnabled(), 2000);
        const int after = mark();
        Form1->SpeedButton43Click();
        QTest::qWait(300);
        // The log length is unchanged after 300 ms, so nothing was written.
        QCOMPARE(mark(), after);
    }

    // Each row chooses the button, Split, and whether the button is pressed again while the cable
    // is out.
    void releaseOutlivesAPulledCable_data()
    {
        QTest::addColumn<bool>("mox");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("pressWhileOut");
        QTest::newRow("CAT PTT") << false << false << false;
        QTest::newRow("CAT PTT, split") << false << true << false;
        QTest::newRow("MOX") << true << false << false;
        QTest::newRow("MOX, split") << true << true << false;
        QTest::newRow("CAT PTT pressed while out") << false << false << true;
        QTest::newRow("MOX, split, pressed while out") << true << true << true;
    }

    void releaseOutlivesAPulledCable()
    {
        QFETCH(bool, mox);
        QFETCH(bool, split);
        QFETCH(bool, pressWhileOut);
        QVERIFY(startConnected());
        SpeedButton* button = mox ? Form1->SpeedButton50 : Form1->SpeedButton43;
        const QByteArray release = mox ? "MX0;" : "TX0;";
        // A 30 s time-out, so a release seen within the 12 s wait below cannot come from the
        // time-out.
        Form1->Edit3->setText(QStringLiteral("30"));
        Form1->Edit6->setText(QStringLiteral("014080000"));
        STEP(setSplit(split));
        button->click();
        STEP(waitShown(button, true));

        // The program notices the lost port and closes it within 3 s.
        fx->radio.pullCable();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 3000);
        if (pressWhileOut) {
            button->click(); // nothing can go out now; the release is kept
            // The press could not be written, so the button stays on.
            QVERIFY(button->isOn());
        }
        const int from = mark();
        // Taken just before plugging in, to time the release from the cable's return.
        const qint64 plugged = fx->radio.msSinceStart();
        QVERIFY(!fx->radio.plugCable().isEmpty());
        // The port watch's next tick, not the 30 s time-out.
        const int released = fx->waitForCommand(release, from, 12000);
        QVERIFY(released >= 0);
        // The first thing the radio hears once the port is back.
        QCOMPARE(released, from);
        auto log = fx->radio.log();
        // Released within 10 s of plugging in.
        QVERIFY2(log[size_t(released)].msSinceStart - plugged < 10000,
                 qPrintable(QString::number(log[size_t(released)].msSinceStart - plugged)));
        if (split) {
            // With Split, the tune back comes right after the release, and at least 225 ms later.
            const int restored = fx->waitForCommand("FA014074000;", released);
            QCOMPARE(restored, released + 1);
            log = fx->radio.log();
            QVERIFY(waited(log[size_t(restored)].msSinceStart - log[size_t(released)].msSinceStart, 300));
        }
        // The poll's EX141; read comes only after the release.
        const int polled = fx->waitForCommand("EX141;", from);
        QVERIFY(polled > released);
        QVERIFY(!transmitting(fx->radio.state()));
        QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14074000));
        QVERIFY(!button->isOn());
        STEP(waitShown(button, false));
        // Exactly one release, though the button may have been pressed twice.
        QCOMPARE(fx->radio.loggedCommands().mid(from).count(release), 1);
        // The port came back in time, so no message was shown.
        QVERIFY(fx->recorder.shown.isEmpty());
    }

    void releaseNotSentIsToldAndWrittenAtTheNextConnect_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("Disconnect") << false;
        QTest::newRow("close") << true;
    }

    void releaseNotSentIsToldAndWrittenAtTheNextConnect()
    {
        QFETCH(bool, close);
        QVERIFY(startConnected());
        Form1->SpeedButton43->click();
        STEP(waitShown(Form1->SpeedButton43, true));
        fx->radio.pullCable();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 3000);
        const int from = mark();
        // Closing with the release unsent shows the ReleaseNotSentMessage once and ends the
        // program.
        if (close) {
            fx->stop();
            QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(transmit::ReleaseNotSentMessage)});
            // The program is gone; the radio is switched off by hand.
            fx->radio.withState([](radiosim::RadioState& s) { s.catTx = false; });
            return;
        }
        Form1->Button4Click();
        QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(transmit::ReleaseNotSentMessage)});
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button5->isEnabled(), 2000);
        // Disconnect wrote nothing: the cable is still out, and the simulator stays keyed.
        QCOMPARE(mark(), from);
        QVERIFY(fx->radio.state().catTx);

        QVERIFY(!fx->radio.plugCable().isEmpty());
        // The port list fills once the port is visible again.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->ListBox1->count() > 0, 5000);
        Form1->Button5Click();
        // The first command after the reconnect is the owed release, and polling follows it.
        QVERIFY(fx->waitForCommand("TX0;", from) == from);
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx, 2000);
        QVERIFY(fx->waitForCommand("EX141;", from) > from);
        // The message was not shown a second time on reconnect.
        QCOMPARE(fx->recorder.shown.size(), 1);
    }

    void closeDuringDisconnectsWaitRestoresOnce_data()
    {
        QTest::addColumn<bool>("mox");
        QTest::newRow("CAT PTT") << false;
        QTest::newRow("MOX") << true;
    }

    void closeDuringDisconnectsWaitRestoresOnce()
    {
        QFETCH(bool, mox);
        QVERIFY(startConnected());
        SpeedButton* button = mox ? Form1->SpeedButton50 : Form1->SpeedButton43;
        const QByteArray release = mox ? "MX0;" : "TX0;";
        Form1->Edit6->setText(QStringLiteral("014080000"));
        STEP(setSplit(true));
        button->click();
        STEP(waitShown(button, true));
        const int from = mark();
        // Disconnect writes the release after 100 ms and waits 300 ms for the
        // receive frequency; the close comes in the middle of that wait.
        QTimer::singleShot(250, Form1, [] { Form1->close(); });
        Form1->Button4Click();
        // Closing is already set when Button4Click returns, so the close ran inside the
        // disconnect.
        QVERIFY(Form1->closing());
        const int released = fx->waitForCommand(release, from);
        QVERIFY(released >= 0);
        QVERIFY(fx->waitForCommand("FA014074000;", released) > released);
        QTest::qWait(300);
        // Disconnect and close do not both tune back: exactly one restore.
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("FA014074000;"), 1);
        QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14074000));
        QVERIFY(!transmitting(fx->radio.state()));
    }

    void closeReleasesAndRestores_data()
    {
        QTest::addColumn<bool>("pressDuringClose");
        QTest::newRow("close alone") << false;
        // A release arriving while the close runs (the bridge, the player, a
        // queued click) must not take the receive frequency from the close.
        QTest::newRow("press during close") << true;
    }

    void closeReleasesAndRestores()
    {
        QFETCH(bool, pressDuringClose);
        QVERIFY(startConnected());
        Form1->Edit6->setText(QStringLiteral("014080000"));
        STEP(setSplit(true));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        const int from = mark();
        Form1->SpeedButton50->click();
        STEP(waitShown(Form1->SpeedButton50, true));
        // Queued with zero delay, this second MOX press runs only once the close spins the event
        // loop.
        if (pressDuringClose)
            QTimer::singleShot(0, Form1, [] { Form1->SpeedButton50Click(); });
        // Stopping runs the program's close, which must release MOX and then tune back.
        fx->stop();
        STEP(expectPair(from, "MX0;", "FA014074000;", 200));
        QVERIFY(!transmitting(fx->radio.state()));
        QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14074000));
    }

    // ------------------------------------------------------------ keyed safety

    void toolsWaitForTheRelease_data()
    {
        // Each row names one tool; toolsWaitForTheRelease maps the name to the call that opens it.
        QTest::addColumn<QString>("tool");
        for (const char* tool : {"Measure", "TRX Menu", "TX Equalizer", "Read all", "Date/Time"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }
    void toolsWaitForTheRelease()
    {
        QFETCH(QString, tool);
        QVERIFY(startConnected());
        // A 2 s time-out, against which any delay caused by a tool would show.
        Form1->Edit3->setText(QStringLiteral("2"));
        // A window that opens all the same is noted and closed.
        bool opened = false;
        // Every 20 ms, any modal window is recorded and closed, so a tool that opens one cannot
        // block the test.
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, &watch, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        watch.start();

        const int from = mark();
        Form1->SpeedButton43->click();
        const int keyed = fx->waitForCommand("TX1;", from);
        QVERIFY(keyed >= 0);
        // Each tool is opened while keyed and must refuse before opening its window.
        if (tool == QLatin1String("Measure"))
            Form1->Label83Click();
        else if (tool == QLatin1String("TRX Menu"))
            Form1->SpeedButton42Click();
        else if (tool == QLatin1String("TX Equalizer"))
            Form1->SpeedButton54Click();
        else if (tool == QLatin1String("Read all"))
            Form1->SpeedButton32Click();
        else
            Form1->MenuItem10Click();
        QVERIFY(!opened);
        // Exactly one message: the TransmittingMessage.
        QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(transmit::TransmittingMessage)});

        // The time-out is not held up, and the tool wrote nothing.
        const int released = fx->waitForCommand("TX0;", keyed, 4000);
        QVERIFY(released >= 0);
        const auto log = fx->radio.log();
        const qint64 onAir = log[size_t(released)].msSinceStart - log[size_t(keyed)].msSinceStart;
        // Released under 2.5 s after keying, so the tool held nothing up.
        QVERIFY2(onAir < 2500, qPrintable(QString::number(onAir)));
        // Poll commands without their ';'. Each logged command, with its ';' removed, must be a
        // poll query, or else be TX1 or TX0.
        const QList<QByteArray> poll = Form1->PollQuery().split(';');
        for (const QByteArray& command : fx->radio.loggedCommands().mid(from))
            QVERIFY2(command == "TX1;" || command == "TX0;" || poll.contains(command.chopped(1)),
                     command.constData());
        QVERIFY(!opened);
    }

    // A release owed to a pulled cable keeps these tools shut as well:
    // they would take the port before the release when it comes back.
    void toolsWaitForAnOwedRelease_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char* tool : {"TX Equalizer", "Date/Time"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }
    // After a pulled cable the release is owed; two tools must still refuse, and the owed release
    // must still go first on return.
    void toolsWaitForAnOwedRelease()
    {
        QFETCH(QString, tool);
        QVERIFY(startConnected());
        Form1->Edit3->setText(QStringLiteral("30"));
        Form1->SpeedButton43->click();
        STEP(waitShown(Form1->SpeedButton43, true));
        fx->radio.pullCable();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 3000);
        // releaseOwed reports the release still due for SpeedButton43.
        QVERIFY(Form1->releaseOwed(Form1->SpeedButton43));

        if (tool == QLatin1String("TX Equalizer"))
            QTest::mouseClick(Form1->SpeedButton54, Qt::LeftButton);
        else
            Form1->MenuItem10->trigger();
        QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(transmit::TransmittingMessage)});
        // No modal window opened.
        QVERIFY(!QApplication::activeModalWidget());

        const int from = mark();
        QVERIFY(!fx->radio.plugCable().isEmpty());
        // The first command after plugging in is the owed release.
        QCOMPARE(fx->waitForCommand("TX0;", from, 12000), from);
    }

    // A release that could not be written is owed until the radio says it
    // receives: then the tools open again.
    void anOwedReleaseEndsWhenTheRadioReceives()
    {
        // An owed release ends when a poll answer shows the radio receiving, not when a write
        // succeeds.
        QVERIFY(startConnected());
        Form1->Edit3->setText(QStringLiteral("30"));
        Form1->SpeedButton43->click();
        STEP(waitShown(Form1->SpeedButton43, true));
        // What a release whose write failed leaves behind, while the radio
        // took it all the same (or was released at its own panel).
        fx->radio.withState([](radiosim::RadioState& s) { s.catTx = false; });
        // Marks a release as owed while the simulator already shows receiving.
        Form1->noteReleaseOwed(Form1->SpeedButton43);
        // Right after the note, the transmitter counts as busy.
        QVERIFY(Form1->transmitterBusy());
        STEP(waitShown(Form1->SpeedButton43, false));
        // A later poll answer that shows receiving clears the owed release, and releaseNotSent is
        // false after it.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->transmitterBusy(), 3000);
        QVERIFY(!Form1->releaseNotSent());
    }

    void timeOutRunsOnTheClock_data()
    {
        QTest::addColumn<bool>("lease");
        QTest::newRow("poll paused") << false;
        QTest::newRow("port lent to a tool") << true;
    }
    // The time-out releases on the steady clock even with no poll frames: with the poll paused, or
    // with the port handed to a tool until it is given back.
    void timeOutRunsOnTheClock()
    {
        QFETCH(bool, lease);
        QVERIFY(startConnected());
        Form1->Edit3->setText(QStringLiteral("2"));
        const int from = mark();
        Form1->SpeedButton43->click();
        const int keyed = fx->waitForCommand("TX1;", from);
        QVERIFY(keyed >= 0);
        // The deadline set by the press, on polling's steady clock.
        const qint64 deadline = Form1->TotDeadlineCat;
        QVERIFY(deadline > 0);
        if (!lease) {
            // No frame comes while the poll is held: the clock releases.
            panel::PollPause pause(Form1);
            // The PollPause stops Listen for its scope, so no poll frame can trigger the release.
            QVERIFY(!Form1->Listen->isActive());
            const int released = fx->waitForCommand("TX0;", keyed, 5000);
            QVERIFY(released >= 0);
            const auto log = fx->radio.log();
            const qint64 onAir = log[size_t(released)].msSinceStart - log[size_t(keyed)].msSinceStart;
            // Released between 1.5 and 2.5 s after keying.
            QVERIFY2(waited(onAir, 2000) && onAir < 2500, qPrintable(QString::number(onAir)));
        } else {
            // The line is the tool's until it gives it back; the release is
            // the first thing written then.
            PortHandOver::Options options;
            options.whileTransmitting = true;
            // A handover allowed while keyed; ready() confirms the tool holds the line.
            auto held = std::make_unique<PortHandOver>(options);
            QVERIFY(held->ready());
            // 500 ms past the deadline, and still no release while the tool holds the line.
            QTRY_VERIFY_WITH_TIMEOUT(polling::steadyMs() > deadline + 500, 5000);
            QCOMPARE(find("TX0;", keyed), -1);
            const int given = mark();
            held.reset();
            // When the handover ends, the release is the first command written.
            QCOMPARE(fx->waitForCommand("TX0;", given), given);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx, 3000);
        STEP(waitShown(Form1->SpeedButton43, false));
    }

    // Rows give the button, the gap between two presses, whether they come from the space key, and
    // whether Split is on.
    void doublePressesEndReleased_data()
    {
        QTest::addColumn<bool>("mox");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("space");
        QTest::addColumn<bool>("split");
        QTest::newRow("CAT, 30 ms") << false << 30 << false << false;
        QTest::newRow("CAT, 80 ms") << false << 80 << false << false;
        QTest::newRow("MOX, 30 ms") << true << 30 << false << false;
        QTest::newRow("MOX, 80 ms") << true << 80 << false << false;
        QTest::newRow("space twice") << false << 30 << true << false;
        // The second press comes in the keying's 200 ms wait, early or in
        // its last moments: the keying never goes out.
        QTest::newRow("CAT with Split, 80 ms") << false << 80 << false << true;
        // A second press at 120 ms falls inside the 200 ms Split wait, so nothing keys.
        QTest::newRow("CAT with Split, 120 ms") << false << 120 << false << true;
        QTest::newRow("CAT with Split, 190 ms") << false << 190 << false << true;
        QTest::newRow("MOX with Split, 30 ms") << true << 30 << false << true;
    }
    void doublePressesEndReleased()
    {
        QFETCH(bool, mox);
        QFETCH(int, gapMs);
        QFETCH(bool, space);
        QFETCH(bool, split);
        QVERIFY(startConnected());
        SpeedButton* button = mox ? Form1->SpeedButton50 : Form1->SpeedButton43;
        const QByteArray release = mox ? "MX0;" : "TX0;";
        const QByteArray key = mox ? "MX1;" : "TX1;";
        if (split) {
            Form1->Edit6->setText(QStringLiteral("014080000"));
            STEP(setSplit(true));
            QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        }
        if (space) {
            Form1->MenuItem20->trigger();
            Form1->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form1));
            Form1->Button17->setFocus();
        }
        // A press is a space press and release sent to Button17, or a mouse click on the button.
        const auto press = [&] {
            if (space) {
                sendKey(Form1->Button17, QEvent::KeyPress, false);
                sendKey(Form1->Button17, QEvent::KeyRelease, false);
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        };
        const int from = mark();
        // Both presses run through the event loop, the second gapMs after the first.
        QTimer::singleShot(0, Form1, press);
        QTimer::singleShot(gapMs, Form1, press);
        QVERIFY(fx->waitForCommand(release, from) >= 0);
        // Three more poll frames: nothing keys it again.
        QVERIFY(fx->waitForPolls(3, 3000));
        const QList<QByteArray> log = fx->radio.loggedCommands().mid(from);
        // The last release comes after the last keying; with no keying, lastIndexOf gives -1 and
        // the check still holds.
        QVERIFY(log.lastIndexOf(release) > log.lastIndexOf(key));
        // Without Split the pair may key once; with Split the second press cancels the keying
        // before it is written.
        QVERIFY(log.count(key) <= (split ? 0 : 1));
        QVERIFY(!transmitting(fx->radio.state()));
        STEP(waitShown(button, false));
        // With Split, the receive frequency is back.
        if (split)
            QCOMPARE(fx->radio.state().vfoA.frequency, qint64(14074000));
    }
};

// QTEST_MAIN creates the application and runs every private slot, calling cleanup after each one.
QTEST_MAIN(TestTransmit)
#include "tst_transmit.moc"
