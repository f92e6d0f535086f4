// The power button, the S-meter's peak-hold marker and its timers, and the
// radio-off panel.

#include <QtTest>

#include <QAction>
#include <QElapsedTimer>
#include <QSettings>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/util.h"
#include "radio/meter_tables.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"

namespace {

// Same numbers the running form reports in markerGeometryFollowsTheBars, so expected marker places
// can be worked out with markerPlace alone, without starting the app.
const meters::MeterGeometry DesignGeometry{42, 185, 223, 178, 2};

// Everything ShowRadioOff may touch, as one comparable text per control.
QStringList panelState()
{
    QStringList out;
    // The list follows findChildren order, which is the same for two calls on an unchanged widget
    // tree, so two snapshots compare line by line.
    const QList<QWidget*> widgets = Form1->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Unnamed widgets are skipped because they have no name to tell their lines apart.
        if (w->objectName().isEmpty())
            continue;
        // Each line holds the name, the enabled flag, the hidden flag and x. For example, "Panel10
        // 10 44" is an enabled, shown marker at rest.
        QString line = w->objectName() + QLatin1Char(' ') + QString::number(w->isEnabled())
                       + QString::number(w->isHidden()) + QLatin1Char(' ') + QString::number(w->x());
        // The types are checked in this order, and a widget gets the extra text of the first type
        // it matches. A QLabel that is not a Label gets an empty colour.
        if (auto* b = qobject_cast<SpeedButton*>(w))
            line += QStringLiteral(" on=%1 text=%2").arg(b->isOn()).arg(b->text());
        else if (auto* l = qobject_cast<QLabel*>(w))
            line += QStringLiteral(" text=%1 colour=%2").arg(l->text(), qobject_cast<Label*>(w) ? qobject_cast<Label*>(w)->colour().name() : QString());
        else if (auto* m = qobject_cast<BarMeter*>(w))
            line += QStringLiteral(" value=%1").arg(m->value());
        else if (auto* s = qobject_cast<FluentSlider*>(w))
            line += QStringLiteral(" value=%1").arg(s->value());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            line += QStringLiteral(" text=%1").arg(e->text());
        out << line;
    }
    // Appended after the widget lines are the menu item's enabled flag, the stored channel name
    // and whether the peak-release timer runs.
    out << QStringLiteral("MenuItem10 %1").arg(Form1->MenuItem10->isEnabled());
    out << QStringLiteral("ChannelNameText %1").arg(Form1->ChannelNameText);
    out << QStringLiteral("Timer_Panel10 %1").arg(Form1->Timer_Panel10->isActive());
    return out;
}

// Time between two logged commands, by their indices in the simulator's log.
qint64 msBetween(const std::vector<radiosim::LogEntry>& log, int a, int b)
{
    // The indices are positions found in loggedCommands(). This function reads the log at the same
    // positions, so both lists must line up entry for entry.
    return log[size_t(b)].msSinceStart - log[size_t(a)].msSinceStart;
}

int countFrom(const QList<QByteArray>& cmds, int from, const QByteArray& cmd)
{
    // Counts exact matches at index from and after it. A from past the end gives an empty tail and
    // 0.
    return int(cmds.mid(from).count(cmd));
}

} // namespace

// The first slots call form methods directly. The last four drive a simulated radio through
// SimFixture and wait on real timers and the serial exchange.
class TestPowerMeters : public QObject
{
    Q_OBJECT

private slots:
    void markerPlace_data();
    void markerPlace();
    void markerGeometryFollowsTheBars();
    void peakReleaseTimerDropsToPresentReading();
    void quietTimerPutsMarkerAtRest();
    void barClickTogglesMarkerAndIsStored();
    void powerShowTimerShowsSlider();
    void radioOffPanel();
    void radioOffPanelTwiceIsTheSame();
    void powerButtonWithClosedPort();

    void powerOnSequence();
    void powerOffSequence();
    void powerButtonIdleDuringMemoryTransfer();
    void meterFollowsBusyReceiver();
};

void TestPowerMeters::markerPlace_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("left");
    // From S0 (35) to S9 (130), readings map onto the first bar as bar1Left + round((reading - 35)
    // / 95 * bar1Width). For example, 83 gives 42 + round(48/95*185) = 42 + 93 = 135. Here left is
    // x - 1, but 35 and anything under it put left at the rest place 44.
    QTest::newRow("S0 at rest") << 35 << 42 << 44;
    QTest::newRow("below the scale") << 0 << 42 + int(std::nearbyint(-35.0 / 95 * 185)) << 44;
    QTest::newRow("one above S0") << 36 << 44 << 43;
    QTest::newRow("83") << 83 << 135 << 134;
    QTest::newRow("S9") << 130 << 227 << 226;
    // Above S9 the second bar takes over, with x = bar2Left + round((reading - 131) / 109 *
    // bar2Width). For example, 237 gives 223 + round(106/109*178) = 223 + 173 = 396.
    QTest::newRow("just above S9") << 131 << 223 << 222;
    // x may pass the right end (401 here), but left stops at 397.
    QTest::newRow("+60 dB") << 240 << 401 << 397;
    QTest::newRow("full scale") << 255 << 223 + int(std::nearbyint(124.0 / 109 * 178)) << 397;
    QTest::newRow("right limit - 1") << 237 << 396 << 395;
}

void TestPowerMeters::markerPlace()
{
    QFETCH(int, reading);
    QFETCH(int, x);
    QFETCH(int, left);
    const meters::MarkerPlace p = meters::markerPlace(reading, DesignGeometry);
    // x is compared as long long because markerPlace works on 64-bit values, as the trillion-sized
    // readings below show.
    QCOMPARE(p.x, (long long)x);
    QCOMPARE(p.left, left);
    // Far-off readings stay on the scale.
    QCOMPARE(meters::markerPlace(1'000'000'000'000LL, DesignGeometry).left, 397);
    QCOMPARE(meters::markerPlace(-1'000'000'000'000LL, DesignGeometry).left, 44);
}

void TestPowerMeters::markerGeometryFollowsTheBars()
{
    AppFixture app;
    app.start();
    const meters::MeterGeometry g = Form1->meterGeometry();
    QCOMPARE(g.bar1Left, 42);
    QCOMPARE(g.bar1Width, 185);
    QCOMPARE(g.bar2Left, 223);
    QCOMPARE(g.bar2Width, 178);
    QCOMPARE(g.markerWidth, 2);
    QCOMPARE(Form1->Panel10->x(), 44);  // the radio-off panel at start puts it at rest
    // These are the three intervals other tests rely on: 2500 ms to release a held peak, 1000 ms
    // for the quiet reset, and 800 ms before the power slider reappears.
    QCOMPARE(Form1->Timer_Panel10->interval(), 2500);
    QCOMPARE(Form1->Timer_peak_bez_RX->interval(), 1000);
    QCOMPARE(Form1->Timer_Power_Show->interval(), 800);
}

void TestPowerMeters::peakReleaseTimerDropsToPresentReading()
{
    AppFixture app;
    app.start();
    Form1->Panel10->show();
    Form1->Panel10->move(300, Form1->Panel10->y());  // a held peak far right

    // The last reading is held as text, and "0083" is read as 83. The timer slot then moves the
    // marker to markerPlace(83).left, which is 134.
    Form1->SMeterText = QStringLiteral("0083");
    Form1->Timer_Panel10->start();
    // The slot is called directly so the test does not wait, and the slot stops its own timer.
    Form1->Timer_Panel10Timer();
    QVERIFY(!Form1->Timer_Panel10->isActive());
    QCOMPARE(Form1->Panel10->x(), 134);  // falls back, no comparison with the old place

    // Nothing usable stored: the marker stays where it is.
    for (const QString& text : {QString(), QStringLiteral("0x83")}) {
        // Neither an empty text nor "0x83" is taken as a reading, yet the timer is still stopped.
        Form1->SMeterText = text;
        Form1->Timer_Panel10->start();
        Form1->Timer_Panel10Timer();
        QVERIFY(!Form1->Timer_Panel10->isActive());
        QCOMPARE(Form1->Panel10->x(), 134);
    }

    // Wired to the timer itself.
    Form1->SMeterText = QStringLiteral("0200");
    // A short interval lets the real timeout fire inside the 2 s wait, which proves the slot is
    // connected to the timer.
    Form1->Timer_Panel10->setInterval(10);
    Form1->Timer_Panel10->start();
    QTRY_COMPARE_WITH_TIMEOUT(Form1->Panel10->x(), meters::markerPlace(200, DesignGeometry).left, 2000);
    QVERIFY(!Form1->Timer_Panel10->isActive());
}

void TestPowerMeters::quietTimerPutsMarkerAtRest()
{
    AppFixture app;
    app.start();
    Form1->Panel10->show();
    Form1->Panel10->move(200, Form1->Panel10->y());
    // The quiet timer is shortened so it fires quickly. It moves the marker from 200 back to 44
    // and stops itself.
    Form1->Timer_peak_bez_RX->setInterval(10);
    Form1->Timer_peak_bez_RX->start();
    QTRY_COMPARE_WITH_TIMEOUT(Form1->Panel10->x(), 44, 2000);
    QVERIFY(!Form1->Timer_peak_bez_RX->isActive());
    // This is the light-theme colour. The same slot picks the other colour when DarkTheme is 1,
    // and calling it again at rest keeps x at 44.
    QCOMPARE(Form1->Panel10->colour(), util::bgr(0x800000));

    Form1->DarkTheme = 1;
    Form1->Timer_peak_bez_RXTimer();
    QCOMPARE(Form1->Panel10->colour(), util::bgr(0x00FFFF));
    QCOMPARE(Form1->Panel10->x(), 44);
}

void TestPowerMeters::barClickTogglesMarkerAndIsStored()
{
    AppFixture app;
    // Smetr_Peak=True in the settings file makes the marker shown from start.
    app.writeSettingsFile(QStringLiteral("[General]\nSmetr_Peak=True\n"));
    app.start();
    QVERIFY(!Form1->Panel10->isHidden());
    QCOMPARE(Form1->Panel10->x(), 44);

    Form1->Panel10->move(120, Form1->Panel10->y());
    Form1->Timer_Panel10->start();
    // A click on the first bar hides the marker and stops any pending peak release, so a hidden
    // marker is not moved later.
    QTest::mouseClick(Form1->BGRAFlashProgressBar1, Qt::LeftButton);
    QVERIFY(Form1->Panel10->isHidden());
    QVERIFY(!Form1->Timer_Panel10->isActive());

    // Shown again where it was.
    QTest::mouseClick(Form1->BGRAFlashProgressBar2, Qt::LeftButton);
    QVERIFY(!Form1->Panel10->isHidden());
    QCOMPARE(Form1->Panel10->x(), 120);

    // Either bar toggles the same marker. The hidden state is written as Smetr_Peak=False when the
    // app stops, which is why stop() comes before the file is read.
    QTest::mouseClick(Form1->BGRAFlashProgressBar2, Qt::LeftButton);
    QVERIFY(Form1->Panel10->isHidden());
    app.stop();
    QSettings stored(app.settingsPath(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Smetr_Peak")).toString(), QStringLiteral("False"));
}

void TestPowerMeters::powerShowTimerShowsSlider()
{
    AppFixture app;
    app.start();
    // The power slider is hidden first so the timer's effect can be seen.
    Form1->BCFluentSlider3->hide();
    Form1->Timer_Power_Show->setInterval(10);
    Form1->Timer_Power_Show->start();
    // The timer shows the slider and has stopped after firing once.
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->BCFluentSlider3->isHidden(), 2000);
    QVERIFY(!Form1->Timer_Power_Show->isActive());
}

void TestPowerMeters::radioOffPanel()
{
    AppFixture app;
    app.start();
    TForm1* f = Form1;

    // A panel as a running radio leaves it.
    for (SpeedButton* b : f->findChildren<SpeedButton*>()) {
        // Every speed button is enabled and on, so any button ShowRadioOff leaves out shows up as
        // still on or enabled.
        b->setEnabled(true);
        b->setOn(true);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label34, f->Label8, f->Label33, f->Panel33, f->Label32,
                                                      f->Label36, f->Panel10})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{f->Cont1, f->Cont5, f->BCFluentSlider3, f->Label12, f->Edit3,
                                                      f->Edit6, f->Edit7, f->Label72, f->Button4, f->Button5})
        w->setEnabled(true);
    f->MenuItem10->setEnabled(true);
    f->setDisplayedFrequency(QStringLiteral("014074000"));
    f->Label30->setText(QStringLiteral("CALL 2M"));
    f->Label12->setText(QStringLiteral("50"));
    f->Label15->setText(QStringLiteral("88.5"));
    f->SWR_1->setValue(100);
    f->POW_1->setValue(100);
    f->ALC_1->setValue(50);
    f->VDD_1->setValue(194);
    // VDD_2 and SWR_2 go to their maximum and are read back, so the later checks compare with
    // whatever value each widget actually kept.
    f->VDD_2->setValue(f->VDD_2->maximum());
    const int vdd2 = f->VDD_2->value();
    f->SWR_2->setValue(f->SWR_2->maximum());
    const int swr2 = f->SWR_2->value();
    f->BGRAFlashProgressBar1->setValue(100);
    f->BGRAFlashProgressBar2->setValue(200);
    f->Panel10->move(300, f->Panel10->y());
    f->Panel10->setColour(util::bgr(0x800000));
    // A running release timer must be stopped by ShowRadioOff, or it would later move the marker
    // off its rest place.
    f->Timer_Panel10->start();

    f->ShowRadioOff();

    QCOMPARE(f->displayedFrequency(), QStringLiteral("000000000"));
    QVERIFY(f->Label34->isHidden() && f->Label8->isHidden() && f->Label33->isHidden());
    QCOMPARE(f->Label30->text(), QStringLiteral(" "));
    QCOMPARE(f->ChannelNameText, QStringLiteral(" "));
    QVERIFY(f->Panel33->isHidden());
    for (SpeedButton* b : f->modeButtons()) {
        QVERIFY(!b->isOn());
        QVERIFY(!b->isEnabled());
    }
    for (SpeedButton* b : f->bandButtons())
        QVERIFY(!b->isEnabled());
    for (SpeedButton* b : {f->SpeedButton1, f->SpeedButton27, f->SpeedButton28, f->SpeedButton29, f->SpeedButton36,
                           f->SpeedButton30, f->SpeedButton44, f->SpeedButton48, f->SpeedButton49, f->Button2,
                           f->Button6, f->Button15, f->Button21}) {
        QVERIFY2(!b->isOn(), qPrintable(b->objectName()));
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label72, f->SpeedButton39, f->SpeedButton42, f->SpeedButton40,
                                                      f->SpeedButton54, f->SpeedButton35, f->Edit6, f->Label56,
                                                      f->SpeedButton58, f->SpeedButton59, f->Edit7, f->Edit8, f->Edit9,
                                                      f->SpeedButton80, f->SpeedButton82, f->SpeedButton43,
                                                      f->SpeedButton50, f->Label6, f->Label9, f->Edit3, f->Cont1,
                                                      f->Cont1a, f->Cont2, f->Cont3, f->Cont4, f->Cont6, f->Label49,
                                                      f->Label37, f->BCFluentSlider1, f->BCFluentSlider3, f->Label1,
                                                      f->Label12})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!f->MenuItem10->isEnabled());
    QVERIFY(f->Label32->isHidden() && f->Label36->isHidden());

    // The power button stays usable, plain.
    QVERIFY(f->Button1->isEnabled());
    QVERIFY(!f->Button1->isOn());

    // Marker and meters at rest.
    QVERIFY(!f->Timer_Panel10->isActive());
    QCOMPARE(f->Panel10->x(), 44);
    // The marker takes the window colour, so at rest it is drawn in the form's background colour.
    QCOMPARE(f->Panel10->colour(), f->palette().color(QPalette::Window));
    QVERIFY(!f->Panel10->isHidden());  // shown or hidden is the user's choice
    QCOMPARE(f->SWR_1->value(), 0);
    // The meters go to rest readings, not all to zero. The S-meter bars go to 35 and 131, the
    // readings that put x at bar1Left and bar2Left in markerPlace.
    QCOMPARE(f->POW_1->value(), 22);
    QCOMPARE(f->ALC_1->value(), 0);
    QCOMPARE(f->VDD_1->value(), 140);
    QCOMPARE(f->BGRAFlashProgressBar1->value(), 35);
    QCOMPARE(f->BGRAFlashProgressBar2->value(), 131);

    // Left alone.
    QVERIFY(f->Button4->isEnabled() && f->Button5->isEnabled());
    QVERIFY(f->SpeedButton38->isEnabled() && f->SpeedButton38->isOn());
    QVERIFY(f->SpeedButton57->isEnabled());
    QVERIFY(f->Cont5->isEnabled());
    // These were maxed before and must be unchanged, because ShowRadioOff leaves the second SWR
    // and VDD meters alone.
    QCOMPARE(f->SWR_2->value(), swr2);
    QCOMPARE(f->VDD_2->value(), vdd2);
    QCOMPARE(f->Label15->text(), QStringLiteral("88.5"));
    QCOMPARE(f->Label12->text(), QStringLiteral("50"));
}

void TestPowerMeters::radioOffPanelTwiceIsTheSame()
{
    AppFixture app;
    app.start();
    // The buttons are forced on so the first call has work to do, and the second call must find
    // nothing left to change.
    for (SpeedButton* b : Form1->findChildren<SpeedButton*>()) {
        b->setEnabled(true);
        b->setOn(true);
    }
    Form1->Panel10->show();
    Form1->Panel10->move(250, Form1->Panel10->y());
    Form1->ShowRadioOff();
    const QStringList once = panelState();
    Form1->ShowRadioOff();
    // Snapshots include x, timer state and texts, so any drift, such as the marker moving again,
    // fails here.
    QCOMPARE(panelState(), once);
}

void TestPowerMeters::powerButtonWithClosedPort()
{
    AppFixture app;
    app.start();
    // With no port open, a click must not start the power-on sequence. It returns well inside a
    // second and sets nothing pending.
    Form1->Button1->setEnabled(true);
    QElapsedTimer t;
    t.start();
    Form1->Button1->click();
    QVERIFY(t.elapsed() < 1000);  // no sequence, no wait
    QCOMPARE(Form1->PanelEnablePending, 0);
}

void TestPowerMeters::powerOnSequence()
{
    SimFixture fx;
    // The settings line fixes the baud rate used to reach the simulator.
    fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
    QVERIFY(fx.connectAndIdentify());
    fx.radio.setPower(false);
    // RadioId "1" is what the app holds once it has seen the radio off, and the band buttons are
    // then disabled.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->RadioId, QStringLiteral("1"), 3000);
    QVERIFY(!Form1->Button1->isOn());
    QVERIFY(!Form1->B_20m->isEnabled());
    // The radio takes a while to come up, as a real one does.
    fx.radio.withState([](radiosim::RadioState& s) { s.powerOnDelayMs = 1000; });

    // Commands before this index came from connecting, so the counts below start here.
    const int mark = fx.radio.loggedCommands().size();
    QElapsedTimer t;
    t.start();
    Form1->Button1->click();
    // The click blocks for the whole power-on wait of at least 2 s. It leaves PanelEnablePending
    // at 1 so the panel is enabled once an answer shows the radio on.
    QVERIFY(t.elapsed() >= 2000);
    QCOMPARE(Form1->PanelEnablePending, 1);

    // The radio's thread logs the second "PS1;" a moment after it was written.
    QTRY_COMPARE_WITH_TIMEOUT(countFrom(fx.radio.loggedCommands(), mark, "PS1;"), 2, 2000);
    const QList<QByteArray> cmds = fx.radio.loggedCommands();
    const std::vector<radiosim::LogEntry> log = fx.radio.log();
    const int first = int(cmds.indexOf("PS1;", mark));
    const int second = int(cmds.indexOf("PS1;", first + 1));
    QVERIFY(first >= 0 && second > first);
    QCOMPARE(countFrom(cmds, mark, "PS1;"), 2);
    const qint64 gap = msBetween(log, first, second);
    // The two power-on commands must be about 1.5 to 2.5 s apart, and the gap is printed on
    // failure.
    QVERIFY2(gap >= 1450 && gap < 2500, qPrintable(QString::number(gap)));
    // Polling went on during the wait.
    QVERIFY(countFrom(cmds.mid(0, second), first, "PS;") >= 3);

    // A power-on answer brings the panel back (again, after the sequence
    // has asked for it once more).
    QTRY_COMPARE_WITH_TIMEOUT(Form1->PanelEnablePending, 0, 3000);
    QVERIFY(Form1->B_20m->isEnabled());
    QVERIFY(Form1->Button1->isOn());
    // "0670" replaces "1" once the identify answer comes back from a powered radio.
    QCOMPARE(Form1->RadioId, QStringLiteral("0670"));
}

void TestPowerMeters::powerOffSequence()
{
    SimFixture fx;
    fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
    QVERIFY(fx.connectAndIdentify());
    QTRY_VERIFY_WITH_TIMEOUT(Form1->Button1->isOn(), 3000);

    const int mark = fx.radio.loggedCommands().size();
    QElapsedTimer t;
    t.start();
    Form1->Button1->click();
    // Power-off does not block. One "PS0;" goes out, and nothing is pending until the radio
    // answers.
    QVERIFY(t.elapsed() < 1000);
    QCOMPARE(Form1->PanelEnablePending, 0);

    // The radio goes off; its next answer puts the panel off and marks it
    // for enabling again.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->RadioId, QStringLiteral("1"), 3000);
    QVERIFY(!fx.radio.state().power);
    QVERIFY(!Form1->Button1->isOn());
    QVERIFY(!Form1->B_20m->isEnabled());
    // Being off sets PanelEnablePending to 1 so the next power-on answer can enable the panel
    // again.
    QCOMPARE(Form1->PanelEnablePending, 1);
    const int later = fx.radio.loggedCommands().size();
    // Polling with "ID;" goes on while the radio is off, which lets the app see it come back.
    QVERIFY(fx.waitForCommand("ID;", later) >= 0);
    QCOMPARE(countFrom(fx.radio.loggedCommands(), mark, "PS0;"), 1);
}

void TestPowerMeters::powerButtonIdleDuringMemoryTransfer()
{
    SimFixture fx;
    fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
    QVERIFY(fx.connectAndIdentify());
    QTRY_VERIFY_WITH_TIMEOUT(Form1->Button1->isOn(), 3000);

    // While the memory progress bar is visible, the power button must send no power-off.
    Form1->Memory_progress->show();
    const int mark = fx.radio.loggedCommands().size();
    Form1->Button1->click();
    // Waiting for a later command gives the click time to have sent anything. None of it may be
    // "PS0;", and the radio stays powered.
    QVERIFY(fx.waitForCommand("EX141;", mark) >= 0);
    QCOMPARE(countFrom(fx.radio.loggedCommands(), mark, "PS0;"), 0);
    QVERIFY(fx.radio.state().power);
    Form1->Memory_progress->hide();
}

void TestPowerMeters::meterFollowsBusyReceiver()
{
    SimFixture fx;
    fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\nSmetr_Peak=True\n"));
    QVERIFY(fx.connectAndIdentify());
    QVERIFY(!Form1->Panel10->isHidden());

    // Busy with a reading makes the polled S-meter show: 83 fills the first bar and leaves the
    // second at its rest reading 131.
    fx.radio.withState([](radiosim::RadioState& s) {
        s.busy = true;
        s.sMeter = 83;
    });
    QTRY_COMPARE_WITH_TIMEOUT(Form1->BGRAFlashProgressBar1->value(), 83, 3000);
    QCOMPARE(Form1->BGRAFlashProgressBar2->value(), 131);
    // The marker follows the peak to markerPlace(83).left, which is 134, in the light-theme
    // colour.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->Panel10->x(), 134, 3000);
    QCOMPARE(Form1->Panel10->colour(), util::bgr(0x800000));

    // A lower reading leaves the peak until the release timer runs.
    fx.radio.withState([](radiosim::RadioState& s) { s.sMeter = 50; });
    QTRY_COMPARE_WITH_TIMEOUT(Form1->BGRAFlashProgressBar1->value(), 50, 3000);
    // A lower reading moves the bar at once, but the marker keeps the peak.
    QCOMPARE(Form1->Panel10->x(), 134);
    // After the 2500 ms release timer the marker drops to markerPlace(50).left: 42 +
    // round(15/95*185) = 71, so left is 70. The 4 s wait covers the timer.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->Panel10->x(), meters::markerPlace(50, DesignGeometry).left, 4000);

    // The squelch closes: bars at rest at once, the marker a second later.
    fx.radio.withState([](radiosim::RadioState& s) { s.busy = false; });
    QTRY_COMPARE_WITH_TIMEOUT(Form1->BGRAFlashProgressBar1->value(), 35, 3000);
    // The marker waits for the 1000 ms quiet timer before going back to 44.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->Panel10->x(), 44, 3000);
}

QTEST_MAIN(TestPowerMeters)
#include "tst_power_meters.moc"
