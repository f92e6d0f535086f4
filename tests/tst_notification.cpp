// The receive notification: its texts, the menu switch, and the whole road
// from the radio's busy answer to the popup and back to the main window.

#include <QAction>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "app/forms.h"
#include "app/notification_popup.h"
#include "app/rx_notification.h"
#include "support/sim_fixture.h"
#include "widgets/label.h"

namespace {

// Waits until the simulator has received `frames` more poll queries.
bool waitForPollFrames(SimFixture& sim, int frames)
{
    // The count is taken over the whole log on every call, so the target is relative: with 14
    // "SM0;" queries already logged and frames 6, the loop waits until 20 have been logged.
    const auto polls = [&] {
        int n = 0;
        for (const QByteArray& c : sim.radio.loggedCommands())
            n += c == "SM0;" ? 1 : 0;
        return n;
    };
    const int target = polls() + frames;
    // The loop gives up after 10 s. qWait keeps the event loop running, so the program and the
    // simulator go on exchanging frames while it waits.
    QDeadlineTimer deadline(10000);
    while (polls() < target && !deadline.hasExpired())
        QTest::qWait(20);
    // Counted once more after the loop, so a frame that arrives just as the deadline expires still
    // counts as success.
    return polls() >= target;
}

void setBusy(SimFixture& sim, bool busy)
{
    // This changes only the simulated radio's state; the program sees the change at its next poll
    // answer.
    sim.radio.withState([busy](radiosim::RadioState& s) { s.busy = busy; });
}

} // namespace

class TestNotification : public QObject
{
    Q_OBJECT

private slots:
    // Nine-digit Hz strings from 1 MHz up become MHz with at least three decimals, and further
    // digits only as far as they are not zero. Below 1 MHz they become kHz with the leading digits
    // kept as they are ("000075000" gives "075 kHz"). Any other length comes back unchanged.
    void frequencyText_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 m") << "145500000" << "145.500 MHz";
        QTest::newRow("repeater") << "145600000" << "145.600 MHz";
        QTest::newRow("40 m") << "007074000" << "7.074 MHz";
        QTest::newRow("20 m, half kHz") << "014074500" << "14.0745 MHz";
        QTest::newRow("80 m") << "003573000" << "3.573 MHz";
        QTest::newRow("30 m, Hz") << "010136250" << "10.13625 MHz";
        QTest::newRow("1 MHz") << "001000000" << "1.000 MHz";
        QTest::newRow("70 cm, 1 Hz") << "430000001" << "430.000001 MHz";
        QTest::newRow("MW, half kHz") << "000475500" << "475.5 kHz";
        QTest::newRow("MW") << "000531000" << "531 kHz";
        QTest::newRow("LW") << "000153000" << "153 kHz";
        QTest::newRow("leading zero kept") << "000075000" << "075 kHz";
        QTest::newRow("leading zero, half kHz") << "000075500" << "075.5 kHz";
        QTest::newRow("just below 1 MHz") << "000999999" << "999.999 kHz";
        QTest::newRow("not nine digits") << "14074" << "14074";
    }
    void frequencyText()
    {
        QFETCH(QString, digits);
        QFETCH(QString, text);
        QCOMPARE(notification::frequencyText(digits), text);
    }

    // The title is the channel name in brackets, two spaces, then the frequency text. The text
    // keeps only hours and minutes, so 00:07:59 reads "00:07".
    void titleAndText()
    {
        QCOMPARE(notification::title(QStringLiteral("REPEATER"), QStringLiteral("145600000")),
                 QStringLiteral("[REPEATER]  145.600 MHz"));
        QCOMPARE(notification::text(QDateTime(QDate(2024, 5, 1), QTime(14, 3))),
                 QStringLiteral("Received on 2024-05-01 at 14:03"));
        QCOMPARE(notification::text(QDateTime(QDate(2024, 12, 31), QTime(0, 7, 59))),
                 QStringLiteral("Received on 2024-12-31 at 00:07"));
    }

    void menuItemSwitchesAndIsStored()
    {
        AppFixture app;
        app.start();
        QCOMPARE(Form1->MenuItem1->text(), QStringLiteral("Show RX Notification"));
        QVERIFY(Form1->Timer_Hint->isSingleShot());
        QCOMPARE(Form1->Timer_Hint->interval(), 550);
        // One trigger turns the notification on and flips the menu text to its opposite action.
        Form1->MenuItem1->trigger();
        QCOMPARE(Form1->RxNotification, 1);
        QCOMPARE(Form1->MenuItem1->text(), QStringLiteral("Hide RX Notification"));
        // Stopping the program stores the switch, and the next start reads it back as on.
        app.stop();
        QCOMPARE(app.storedValue("Notification"), QStringLiteral("True"));
        app.start();
        QCOMPARE(Form1->RxNotification, 1);
        Form1->MenuItem1->trigger();
        QCOMPARE(Form1->RxNotification, 0);
        QCOMPARE(Form1->MenuItem1->text(), QStringLiteral("Show RX Notification"));
    }

    // Busy "00" -> "10" on the repeater channel announces it once; a click
    // on the announcement brings the minimised window back; with the
    // notification switched off nothing is announced.
    void busyReceiverIsAnnounced()
    {
        // With a tray the program uses its balloon, so the popup this test reads would never
        // appear.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("a desktop tray shows the balloon; this test reads the popup");
        SimFixture sim;
        // The program starts with the notification already switched on through its stored
        // settings.
        sim.startProgram(QStringLiteral("Notification=True\n"));
        Form1->show();
        QVERIFY(sim.connectAndIdentify());
        sim.radio.withState([](radiosim::RadioState& s) {
            s.memoryMode = radiosim::MemoryMode::Memory;
            s.memoryChannel = 2; // "REPEATER", 145.600 MHz
        });
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Label30->text(), QStringLiteral("REPEATER"), 3000);
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("145600000"));
        QVERIFY(Form1->Label34->isHidden());

        // The two timestamps bracket the announcement: if the minute rolls over in between, the
        // text may carry either one.
        const QDateTime before = QDateTime::currentDateTime();
        setBusy(sim, true);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->NotificationsShown, 1, 5000);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(Form1->LastNotificationTitle, QStringLiteral("[REPEATER]  145.600 MHz"));
        QVERIFY2(Form1->LastNotificationText == notification::text(before)
                     || Form1->LastNotificationText == notification::text(after),
                 qPrintable(Form1->LastNotificationText));
        QVERIFY(Form1->HintPopup && Form1->HintPopup->isVisible());
        QCOMPARE(Form1->HintPopup->title(), Form1->LastNotificationTitle);
        QCOMPARE(Form1->HintPopup->text(), Form1->LastNotificationText);
        // Still busy: no second one.
        QVERIFY(waitForPollFrames(sim, 6));
        QCOMPARE(Form1->NotificationsShown, 1);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->HintPopup->isHidden(), 6000);

        // The next signal while the window is minimised; the popup brings it back.
        Form1->showMinimized();
        QTRY_VERIFY(Form1->isMinimized());
        // Busy first goes back to idle, so the next busy answer is a new idle-to-busy change that
        // can be announced again.
        setBusy(sim, false);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Label34->isHidden(), 3000);
        setBusy(sim, true);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->NotificationsShown, 2, 5000);
        QVERIFY(Form1->HintPopup->isVisible());
        QTest::mouseClick(Form1->HintPopup, Qt::LeftButton);
        QTRY_VERIFY(!Form1->isMinimized());
        QVERIFY(Form1->isVisible());

        // Switched off: the indicator follows, nothing is announced.
        Form1->MenuItem1Click();
        setBusy(sim, false);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Label34->isHidden(), 3000);
        setBusy(sim, true);
        // The busy indicator still follows the radio although nothing is announced.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Label34->isHidden(), 3000);
        QVERIFY(waitForPollFrames(sim, 6));
        QCOMPARE(Form1->NotificationsShown, 2);

        // Closing takes the popup away with it.
        Form1->Timer_HintTimer();
        QVERIFY(Form1->HintPopup->isVisible());
        Form1->FormClose();
        QVERIFY(Form1->HintPopup->isHidden());
        QVERIFY(!Form1->Timer_TrayHide->isActive());
    }
};

QTEST_MAIN(TestNotification)
#include "tst_notification.moc"
