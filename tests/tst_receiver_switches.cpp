// The receiver switches: what each writes for the look the poll gave it.

#include <QtTest>

#include <QProgressBar>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "radio/radio_port.h"
#include "support/sim_fixture.h"
#include "widgets/speed_button.h"

namespace {

// Drives each receiver switch of the running program against the simulated radio. A case sets the
// button's font look, and for the cycling buttons a caption and a displayed frequency, then clicks
// it, waits two polls, and compares what the radio logged from that switch's command family with
// the one expected command or with nothing. The look enum, setLook and the case table feed that
// loop, while settle and writtenOf read the radio's command log from the index taken just before
// the press. Two more tests expect no lock command while the memory progress bar is shown, and no
// command at all with the port closed.
enum Look { Plain, On, ItalicOnly };

// Bold plus underline marks On, and italic alone marks ItalicOnly; all four font flags are set on
// every call, so no flag from the previous case's look carries over into the next.
void setLook(SpeedButton* b, Look look)
{
    QFont font = b->font();
    font.setBold(look == On);
    font.setUnderline(look == On);
    font.setItalic(look == ItalicOnly);
    font.setStrikeOut(false);
    b->setFont(font);
}

// One press per entry; only commands from the family are compared, so polls and other traffic
// written meanwhile do not count against the expected command.
struct SwitchCase {
    const char* button;
    Look look;
    const char* caption;   // for the cycling buttons, else nullptr
    const char* frequency; // nine digits shown, or nullptr
    const char* expected;  // "" = nothing written
    QList<QByteArray> family; // every command this switch may write
};

const QList<QByteArray> Contour{"CO000001;", "CO000000;"};
const QList<QByteArray> NarrowWide{"NA01;", "NA00;"};
const QList<QByteArray> Att{"RA01;", "RA00;"};
const QList<QByteArray> Preamp{"PA00;", "PA01;", "PA02;"};
const QList<QByteArray> Agc{"GT01;", "GT02;", "GT03;", "GT04;"};
const QList<QByteArray> Lock{"LK1;", "LK0;"};

// Cases run in order on one program, so each press starts from the radio state the previous press
// left. For Button14 with caption IPO the frequency decides: 001799999 expects PA02; and 001800000
// expects PA01;. AGC-AUTO expects GT01; like AGC-OFF, and the unknown caption PA? expects nothing.
const SwitchCase Cases[] = {
    {"Button21", Plain, nullptr, nullptr, "CO000001;", Contour},
    {"Button21", On, nullptr, nullptr, "CO000000;", Contour},
    {"Button11", Plain, nullptr, nullptr, "NA01;", NarrowWide},
    {"Button11", On, nullptr, nullptr, "", NarrowWide},
    {"Button12", Plain, nullptr, nullptr, "NA00;", NarrowWide},
    {"Button12", On, nullptr, nullptr, "", NarrowWide},
    {"Button13", Plain, nullptr, nullptr, "RA01;", Att},
    {"Button13", On, nullptr, nullptr, "RA00;", Att},
    {"Button13", ItalicOnly, nullptr, nullptr, "RA00;", Att},
    {"Button16", Plain, nullptr, nullptr, "BP00001;", {"BP00001;", "BP00000;"}},
    {"Button16", On, nullptr, nullptr, "BP00000;", {"BP00001;", "BP00000;"}},
    {"Button19", Plain, nullptr, nullptr, "BC01;", {"BC01;", "BC00;"}},
    {"Button19", On, nullptr, nullptr, "BC00;", {"BC01;", "BC00;"}},
    {"Button3", Plain, nullptr, nullptr, "NR01;", {"NR01;", "NR00;"}},
    {"Button3", On, nullptr, nullptr, "NR00;", {"NR01;", "NR00;"}},
    {"Button20", Plain, nullptr, nullptr, "NB01;", {"NB01;", "NB00;"}},
    {"Button20", On, nullptr, nullptr, "NB00;", {"NB01;", "NB00;"}},
    {"Button14", Plain, "IPO", "001799999", "PA02;", Preamp},
    {"Button14", Plain, "IPO", "001800000", "PA01;", Preamp},
    {"Button14", Plain, "AMP1", nullptr, "PA02;", Preamp},
    {"Button14", Plain, "AMP2", nullptr, "PA00;", Preamp},
    {"Button14", Plain, "PA?", nullptr, "", Preamp},
    {"Button18", Plain, "AGC-OFF", nullptr, "GT01;", Agc},
    {"Button18", Plain, "AGC-FAST", nullptr, "GT02;", Agc},
    {"Button18", Plain, "AGC-MID", nullptr, "GT03;", Agc},
    {"Button18", Plain, "AGC-SLOW", nullptr, "GT04;", Agc},
    {"Button18", Plain, "AGC-AUTO", nullptr, "GT01;", Agc},
    {"Button15", Plain, nullptr, nullptr, "LK1;", Lock},
    {"Button15", On, nullptr, nullptr, "LK0;", Lock},
};

} // namespace

class TestReceiverSwitches : public QObject
{
    Q_OBJECT
    std::unique_ptr<SimFixture> fx;

    SpeedButton* button(const char* name) { return Form1->findChild<SpeedButton*>(QLatin1String(name)); }

    // Waits until the poll has written twice since `from`: whatever a press
    // before then wrote has reached the radio by the second one.
    bool settle(int from)
    {
        // Finds the first PS; at or after from, then another one after it; a negative index from
        // either wait makes settle fail.
        const int first = fx->waitForCommand("PS;", from);
        return first >= 0 && fx->waitForCommand("PS;", first + 1) >= 0;
    }

    // Keeps duplicates, so a switch that wrote twice gives a two-entry list and fails against a
    // single expected command.
    QList<QByteArray> writtenOf(const QList<QByteArray>& family, int from)
    {
        QList<QByteArray> found;
        const QList<QByteArray> log = fx->radio.loggedCommands();
        for (int i = from; i < log.size(); ++i)
            if (family.contains(log[i]))
                found.append(log[i]);
        return found;
    }

private slots:
    void init() { fx = std::make_unique<SimFixture>(); }
    void cleanup() { fx.reset(); }

    void eachSwitchWritesWhatItsLookCallsFor()
    {
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx->connectAndIdentify());
        for (const SwitchCase& c : Cases) {
            const QString row = QStringLiteral("%1 %2 %3 %4")
                                    .arg(QLatin1String(c.button))
                                    .arg(int(c.look))
                                    .arg(QLatin1String(c.caption ? c.caption : ""))
                                    .arg(QLatin1String(c.frequency ? c.frequency : ""));
            SpeedButton* b = button(c.button);
            QVERIFY2(b, qPrintable(row));
            QTRY_VERIFY2_WITH_TIMEOUT(b->isEnabled(), qPrintable(row), 3000);
            // The log size before the press marks where this case's commands begin.
            const int from = int(fx->radio.loggedCommands().size());
            // The poll may set the look again at any time, so the look is
            // given right before the press, with no events in between.
            setLook(b, c.look);
            if (c.caption)
                b->setText(QLatin1String(c.caption));
            if (c.frequency)
                Form1->setDisplayedFrequency(QLatin1String(c.frequency));
            b->click();
            QVERIFY2(settle(from), qPrintable(row));
            // An empty expected string means the case wants no command from the family at all.
            const QList<QByteArray> expected =
                *c.expected ? QList<QByteArray>{QByteArray(c.expected)} : QList<QByteArray>{};
            QVERIFY2(writtenOf(c.family, from) == expected, qPrintable(row));
            // The Listen timer must still be running after every press.
            QVERIFY2(Form1->Listen->isActive(), qPrintable(row));
        }
    }

    void lockWaitsForAMemoryTransfer()
    {
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx->connectAndIdentify());
        // With the progress bar shown, a Plain lock press is expected to write neither LK1; nor
        // LK0; by the second poll.
        Form1->Memory_progress->show();
        const int from = int(fx->radio.loggedCommands().size());
        setLook(Form1->Button15, Plain);
        Form1->Button15Click();
        QVERIFY(settle(from));
        QVERIFY(writtenOf(Lock, from).isEmpty());
        Form1->Memory_progress->hide();
    }

    void nothingIsWrittenWhileThePortIsClosed()
    {
        fx->startProgram();
        QVERIFY(!Form1->Comport2a->isOpen());
        // Handlers are called directly rather than through clicks, once with every look Plain and
        // once with every look On, with captions that do write commands in the connected cases.
        void (TForm1::*const handlers[])() = {
            &TForm1::Button21Click, &TForm1::Button11Click, &TForm1::Button12Click, &TForm1::Button13Click,
            &TForm1::Button14Click, &TForm1::Button15Click, &TForm1::Button16Click, &TForm1::Button19Click,
            &TForm1::Button3Click,  &TForm1::Button20Click, &TForm1::Button18Click,
        };
        for (Look look : {Plain, On}) {
            for (const char* name : {"Button21", "Button11", "Button12", "Button13", "Button15", "Button16",
                                     "Button19", "Button3", "Button20"})
                setLook(button(name), look);
            Form1->Button14->setText(QStringLiteral("AMP1"));
            Form1->Button18->setText(QStringLiteral("AGC-FAST"));
            for (const auto handler : handlers)
                (Form1->*handler)();
        }
        QVERIFY(!Form1->Listen->isActive());
        // An empty log means not even a poll reached the radio.
        QVERIFY(fx->radio.loggedCommands().isEmpty());
    }
};

QTEST_MAIN(TestReceiverSwitches)
#include "tst_receiver_switches.moc"
