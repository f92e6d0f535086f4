// Start-up and close of the whole program against a private settings file.

#include <QAction>
#include <QDir>
#include <QScopeGuard>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/forms.h"
#include "radio/delay.h"
#include "radio/radio_port.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"
#include <QElapsedTimer>
#include "platform/settings_store.h"
#include "widgets/speed_button.h"

#include <chrono>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

class TestStartupSettings : public QObject
{
    Q_OBJECT

    static QListWidget* memoryList(int i)
    {
        // i must be 0..4, selecting the five memory lists in order.
        QListWidget* l[5] = {Form1->ListBox1_20a, Form1->ListBox21_40a, Form1->ListBox41_60a,
                             Form1->ListBox61_80a, Form1->ListBox81_100a};
        return l[i];
    }

private slots:
    void firstStartGivesDefaultsAndCreatesTheFile()
    {
        // The fixture points the program at a settings file that does not exist yet.
        AppFixture app;
        QVERIFY(!QFile::exists(app.settingsPath()));
        app.start();
        // Start alone writes the file, before any close.
        QVERIFY(QFile::exists(app.settingsPath()));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Corvane (v3.04)"));
        QCOMPARE(Form1->BaudRate, 19200);
        QCOMPARE(Form1->PollIntervalMs, 270);
        // The default poll interval also sets the Listen timer.
        QCOMPARE(Form1->Listen->interval(), 270);
        QVERIFY(Form1->MenuItem4->isChecked());
        // Of MenuItem2 to MenuItem5 only MenuItem4 is checked, alongside the 19200 default.
        QVERIFY(!Form1->MenuItem2->isChecked() && !Form1->MenuItem3->isChecked() && !Form1->MenuItem5->isChecked());
        QCOMPARE(Form1->Edit3->text(), QStringLiteral("60"));
        QCOMPARE(Form1->Edit7->text(), QStringLiteral("145.0"));
        QCOMPARE(Form1->Edit8->text(), QStringLiteral("145.0"));
        QCOMPARE(Form1->Edit9->text(), QStringLiteral("145.0"));
        QCOMPARE(Form1->Edit6->text(), QStringLiteral("000000000"));
        // Each memory list starts with 20 empty entries, and ListBox4 with 100 "?;" placeholders.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(memoryList(i)->count(), 20);
            QVERIFY(memoryList(i)->item(19)->text().isEmpty());
        }
        QCOMPARE(Form1->ListBox4->count(), 100);
        QCOMPARE(Form1->ListBox4->item(99)->text(), QStringLiteral("?;"));
        // Button5 is disabled here; in everyValueRoundTrips, with a stored port, it is enabled.
        QVERIFY(!Form1->Button5->isEnabled());
        QCOMPARE(Form1->DarkTheme, 0);
        QCOMPARE(Form1->RadioId, QStringLiteral("1"));
        QVERIFY(!Form1->Button1->isEnabled());
        // Before any connection COMSeeker runs and Listen does not.
        QVERIFY(Form1->COMSeeker->isActive());
        QVERIFY(!Form1->Listen->isActive());
        // Stopping writes the settings back; the checks below read them through a separate
        // QSettings.
        app.stop();
        QSettings s(app.settingsPath(), QSettings::IniFormat);
        // No baud was stored, and stop writes no default name for it.
        QCOMPARE(s.value("Last BaudRate").toString(), QString());
        QCOMPARE(s.value("TOT Time").toString(), QStringLiteral("60"));
        // 100 empty channels joined by ';' make 99 semicolons.
        QCOMPARE(s.value("Memory Channels").toString(), QString(99, QLatin1Char(';')));
        QCOMPARE(s.value("Listbox4").toString(), QStringLiteral("?;").repeated(100));
    }

    void everyValueRoundTrips()
    {
        AppFixture app;
        {
            // The inner block ends this QSettings, so its values are on disk before the program
            // reads the file.
            QSettings s(app.settingsPath(), QSettings::IniFormat);
            // The leading spaces must survive; Edit3 shows them unchanged.
            s.setValue("TOT Time", "  90");
            s.setValue("Freq1", "14.074");
            s.setValue("Freq2", "7.074");
            s.setValue("Freq3", "145.5");
            s.setValue("Last BaudRate", "br_38400");
            s.setValue("Preset", "7");
            s.setValue("DTMF", "2");
            s.setValue("DTMF_Name", "USB Audio, \"CODEC\"; front");
            s.setValue("Mute", "True");
            s.setValue("Notification", "True");
            s.setValue("PTT_Spacebar", "True");
            s.setValue("Waterfall", "True");
            s.setValue("Filled", "False");
            s.setValue("Linear", "True");
            s.setValue("Smoothing", "12");
            s.setValue("m_offset", "500000");
            s.setValue("cm_offset", "5000000");
            s.setValue("Scaled_width", "1680");
            s.setValue("Split", "145600000");
            // Non-ASCII letters, ';', ',', '=' and a double space exercise the file's escaping in
            // both directions.
            s.setValue("Last Com Port", "/dev/serial/by-id/usb-Silicon_Labs_CP2105_Zażółć;,=  x");
            s.setValue("Check_Update", "1");
            QStringList channels;
            // Every seventh channel is named and the rest are empty; the names contain a comma and
            // an equals sign.
            for (int i = 0; i < 100; ++i)
                channels << (i % 7 == 0 ? QStringLiteral("ch %1 , = x").arg(i) : QString());
            s.setValue("Memory Channels", channels.join(';'));
            QString records;
            for (int i = 0; i < 100; ++i)
                records += QStringLiteral("MT%1014074000+000000U00000012345678901;").arg(i + 1, 3, 10, QLatin1Char('0'));
            s.setValue("Listbox4", records);
        }
        // A snapshot of every key as text, taken before start, for comparison after stop.
        QSettings before(app.settingsPath(), QSettings::IniFormat);
        QMap<QString, QString> expected;
        for (const QString& k : before.allKeys())
            expected[k] = before.value(k).toString();

        app.start();
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2105_Zażółć;,=  x"));
        QVERIFY(Form1->Button5->isEnabled());
        QCOMPARE(Form1->Edit3->text(), QStringLiteral("  90"));
        QCOMPARE(Form1->BaudRate, 38400);
        // br_38400 gives 38400 baud and a 140 ms poll, compared with 270 ms at 19200.
        QCOMPARE(Form1->PollIntervalMs, 140);
        QVERIFY(Form1->MenuItem5->isChecked());
        QCOMPARE(Form1->SpeedButton57->text(), QStringLiteral("🔈⨯"));
        // Mute=True shows the muted speaker text and sets MonitorMuted.
        QCOMPARE(Form1->MonitorMuted, 1);
        QCOMPARE(Form1->MenuItem1->text(), QStringLiteral("Hide RX Notification"));
        QCOMPARE(Form1->MenuItem20->text(), QStringLiteral("Disable spacebar for PTT"));
        QCOMPARE(Form1->ScaledWidth, 1680);
        QCOMPARE(Form1->ListBox1_20a->item(0)->text(), QStringLiteral("ch 0 , = x"));
        // Item 18 of the last list is channel 98, a multiple of 7, so it holds a name.
        QCOMPARE(Form1->ListBox81_100a->item(18)->text(), QStringLiteral("ch 98 , = x"));
        app.stop();

        QSettings after(app.settingsPath(), QSettings::IniFormat);
        // Every key stored before start must read back as the same text after stop; keys the
        // program adds are not checked.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(after.value(it.key()).toString(), it.value());
    }

    void oddStoredValues()
    {
        AppFixture app;
        {
            QSettings s(app.settingsPath(), QSettings::IniFormat);
            s.setValue("Last BaudRate", "br_57600");
            s.setValue("Notification", "true");   // only "True" counts
            s.setValue("Smoothing", "99");        // kept within 0..20
            s.setValue("m_offset", "12kHz");      // not a number: absent
            s.setValue("cm_offset", "123456789"); // longer than an offset can be: absent
            s.setValue("Preset", "x");
            s.setValue("DTMF_Name", "Headset");
            s.setValue("Memory Channels", "a;b;c");
            s.setValue("Listbox4", "MT001;;MT002;");
            s.setValue("MEM5", "old");            // no MEM1: left alone
        }
        app.start();
        // An unknown baud name falls back to 19200 with a 270 ms poll and MenuItem4, yet the
        // stored text is kept, as checked after stop.
        QCOMPARE(Form1->BaudRate, 19200);
        QCOMPARE(Form1->PollIntervalMs, 270);
        QVERIFY(Form1->MenuItem4->isChecked());
        QCOMPARE(Form1->RxNotification, 0);
        QCOMPARE(Form1->SmoothingWidth, 20);
        // The unusable offsets leave the 600000 and 7600000 values instead.
        QCOMPARE(Form1->RepeaterOffset2m, 600000LL);
        QCOMPARE(Form1->RepeaterOffset70cm, 7600000LL);
        // A non-numeric preset gives index 0.
        QCOMPARE(Form1->EqPresetIndex, 0);
        QCOMPARE(Form1->ListBox1_20a->count(), 20);
        // The three stored channels fill the first entries, and each list stays at 20 entries.
        QCOMPARE(Form1->ListBox1_20a->item(2)->text(), QStringLiteral("c"));
        QCOMPARE(Form1->ListBox21_40a->count(), 20);
        QCOMPARE(Form1->ListBox4->count(), 100);
        // The empty piece between ';;' is dropped, so MT002; moves to index 1 and the remaining
        // entries are padded with "?;".
        QCOMPARE(Form1->ListBox4->item(1)->text(), QStringLiteral("MT002;"));
        QCOMPARE(Form1->ListBox4->item(2)->text(), QStringLiteral("?;"));
        // The device name is cleared in memory before stop, yet the file still holds "Headset"
        // afterwards.
        Form1->DtmfDeviceName.clear();
        app.stop();
        QSettings s(app.settingsPath(), QSettings::IniFormat);
        QCOMPARE(s.value("Last BaudRate").toString(), QStringLiteral("br_57600"));
        QCOMPARE(s.value("DTMF_Name").toString(), QStringLiteral("Headset"));
        QCOMPARE(s.value("MEM5").toString(), QStringLiteral("old"));
        // Three names plus 97 semicolons make 100 entries.
        QCOMPARE(s.value("Memory Channels").toString(), QStringLiteral("a;b;c") + QString(97, QLatin1Char(';')));
    }

    // With MEM1 present, start removes MEM1 and MEM50 without waiting for stop, while MEM101
    // stays; oddStoredValues shows MEM5 kept when MEM1 is absent.
    void memValuesGoOnlyWhenMem1Exists()
    {
        AppFixture app;
        {
            QSettings s(app.settingsPath(), QSettings::IniFormat);
            s.setValue("MEM1", "x");
            s.setValue("MEM50", "y");
            s.setValue("MEM101", "kept");
        }
        app.start();
        QSettings s(app.settingsPath(), QSettings::IniFormat);
        QVERIFY(!s.contains("MEM1"));
        QVERIFY(!s.contains("MEM50"));
        QVERIFY(s.contains("MEM101"));
    }

    void darkThemeIsReadAtStart()
    {
        AppFixture app;
        {
            QSettings s(app.settingsPath(), QSettings::IniFormat);
            s.setValue("Theme", "Dark");
        }
        app.start();
        // Theme=Dark is read at start, and the theme menu item offers the other theme.
        QCOMPARE(Form1->DarkTheme, 1);
        QCOMPARE(Form1->MenuItem12->text(), QStringLiteral("Switch to Light Theme"));
    }

    void closingWhileReceivingWritesNothingToTheRadio()
    {
        // SimFixture connects the program to a simulated radio whose command log is checked.
        SimFixture app;
        app.startProgram();
        QVERIFY(app.connectAndIdentify());
        // Clearing the log leaves only what is sent from the close onwards.
        app.radio.clearLog();
        Form1->FormClose();
        // The port is already closed when FormClose returns.
        QVERIFY(!Form1->Comport2a->isOpen());
        // 300 ms gives any late write time to reach the radio.
        QTest::qWait(300);
        for (const QByteArray& cmd : app.radio.loggedCommands()) {
            // Only the tail of a poll that was already on its way may arrive.
            QVERIFY2(!cmd.startsWith("TX") && !cmd.startsWith("MX") && cmd != "PS0;"
                         && !(cmd.startsWith("FA") && cmd.size() > 3),
                     cmd.constData());
        }
        QCOMPARE(app.radio.state().catTx, false);
    }

    void closingReleasesTheTransmitter_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("waitForPoll");
        // waitForPoll waits for the PTT label to turn red before closing; without it the close
        // comes right after the press.
        QTest::newRow("PTT shown") << false << true;
        QTest::newRow("PTT just pressed") << false << false;
        QTest::newRow("split PTT shown") << true << true;
    }

    void closingReleasesTheTransmitter()
    {
        QFETCH(bool, split);
        QFETCH(bool, waitForPoll);
        SimFixture app;
        // The stored split frequency is used by the split row.
        app.startProgram(QStringLiteral("Split=014080000\n"));
        QVERIFY(app.connectAndIdentify());
        if (split) {
            // SpeedButton49 turns split on; SpeedButton43 presses PTT.
            Form1->SpeedButton49Click();
            QVERIFY(Form1->SpeedButton49->isOn());
        }
        Form1->SpeedButton43Click();
        // catTx on the simulator confirms that transmit started.
        QTRY_VERIFY_WITH_TIMEOUT(app.radio.state().catTx, 3000);
        if (waitForPoll)
            QTRY_COMPARE_WITH_TIMEOUT(Form1->SpeedButton43->fontColour(), QColor(255, 0, 0), 3000);
        app.radio.clearLog();
        Form1->FormClose();
        QVERIFY(!app.radio.state().catTx);
        QVERIFY(!Form1->Comport2a->isOpen());
        const auto log = app.radio.log();
        // The loop keeps the index of the last TX0;.
        int tx0 = -1;
        for (int i = 0; i < int(log.size()); ++i)
            if (log[size_t(i)].command == "TX0;")
                tx0 = i;
        QVERIFY(tx0 >= 0);
        if (split) {
            // The receive frequency comes back 200 ms after the release.
            QVERIFY(tx0 + 1 < int(log.size()));
            QCOMPARE(log[size_t(tx0 + 1)].command, QByteArray("FA014074000;"));
            // 190 ms allows 10 ms of timer slack on the 200 ms delay.
            QVERIFY(log[size_t(tx0 + 1)].msSinceStart - log[size_t(tx0)].msSinceStart >= 190);
        } else {
            // Without split, no frequency is set at all.
            for (const auto& e : log)
                QVERIFY(!(e.command.startsWith("FA") && e.command.size() > 3));
        }
    }

    // Settings files this machine cannot write, even as root; when not root
    // also a read-only folder, whose old file must survive byte for byte.
    void unwritableSettingsAreReportedOnceAfterTheRelease_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("Velmora.ini is a folder") << "folder";
        QTest::newRow("config path below a plain file") << "below file";
        // Root ignores directory permission bits, so the 0555 folder blocks writing only for other
        // users; that row is therefore added only when not running as root.
        if (::geteuid() != 0)
            QTest::newRow("read-only folder") << "read-only";
    }

    void unwritableSettingsAreReportedOnceAfterTheRelease()
    {
        QFETCH(QString, store);
        SimFixture app;
        // The INI text of one key (%20 is the space in its name), used only by the read-only row
        // to check that the file is untouched.
        const QByteArray oldFile = "[General]\nTOT%20Time=45\n";
        QString configHome = app.configDir() + QStringLiteral("/cfg");
        if (store == QLatin1String("folder")) {
            // A folder with the file's name makes the file impossible to create.
            QVERIFY(QDir().mkpath(configHome + QStringLiteral("/Velmora.ini")));
        } else if (store == QLatin1String("below file")) {
            QFile plain(app.configDir() + QStringLiteral("/plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            // A config path under a plain file cannot be created as a folder.
            configHome = plain.fileName() + QStringLiteral("/cfg");
        } else {
            QVERIFY(QDir().mkpath(configHome));
            QFile f(configHome + QStringLiteral("/Velmora.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(oldFile);
            f.close();
            // 0555 removes write permission from the folder that holds the old file.
            QCOMPARE(::chmod(QFile::encodeName(configHome).constData(), 0555), 0);
        }
        // XDG_CONFIG_HOME moves the settings path under configHome, which the next lines verify.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
        // The guard restores 0755 at scope end, whatever the outcome, so the folder is writable
        // again.
        const auto restoreMode = qScopeGuard([&] { ::chmod(QFile::encodeName(configHome).constData(), 0755); });
        const QString path = app.settingsPath();
        QVERIFY(path.startsWith(configHome));

        app.start();
        Form1->Edit1->setText(app.portPath());
        Form1->MenuItem5Click(); // the simulator's 38400 baud
        QVERIFY(app.connectAndIdentify());
        Form1->SpeedButton43Click();
        QTRY_VERIFY_WITH_TIMEOUT(app.radio.state().catTx, 3000);
        // No message is shown while the program runs, only on close.
        QVERIFY(app.recorder.shown.isEmpty());

        // By the time the user would see the error, the radio is released.
        bool releasedBefore = false;
        // The hook runs when the message is shown. It polls every 5 ms, for up to 2 s, for TX0; in
        // the radio log, then records whether that release was logged and the port closed at that
        // moment.
        app.recorder.onShown = [&](const QString&) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!app.radio.loggedCommands().contains("TX0;") && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            releasedBefore = app.radio.loggedCommands().contains("TX0;") && !Form1->Comport2a->isOpen();
        };
        app.stop();
        // Exactly one message appears, the save-failure text, and it names the settings path.
        QCOMPARE(app.recorder.shown, QStringList{SettingsStore::saveFailedMessage()});
        QVERIFY(app.recorder.shown[0].contains(path));
        QVERIFY(releasedBefore);
        QVERIFY(!app.radio.state().catTx);
        if (store == QLatin1String("read-only")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The unwritable folder leaves the old file byte for byte.
            QCOMPARE(f.readAll(), oldFile);
        }
    }

    void closeInsideAWaitEndsTheWait()
    {
        SimFixture app;
        app.startProgram();
        QVERIFY(app.connectAndIdentify());
        // The close fires 150 ms into a 5 s wait, so the wait must process events for it to run.
        QTimer::singleShot(150, Form1, [] { Form1->close(); });
        QElapsedTimer t;
        t.start();
        const bool completed = DelayWithMessages(5000);
        // The wait returns false when cut short and ends well before 2 s.
        QVERIFY(!completed);
        QVERIFY(t.elapsed() < 2000);
        QVERIFY(Form1->closing());
        QVERIFY(!Form1->Comport2a->isOpen());
        // Nothing a waiting handler does afterwards reaches the radio.
        QVERIFY(!Form1->Comport2a->writeCommand("TX1;"));
    }
};

QTEST_MAIN(TestStartupSettings)
#include "tst_startup_settings.moc"
