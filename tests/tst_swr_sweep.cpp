// The SWR sweep: its arithmetic, and whole sweeps against the simulated
// radio, with the window closed, the program closed and the cable pulled
// while the transmitter is keyed.

#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "tools/swr_chart.h"
#include "tools/swr_sweep.h"
#include "tools/swr_window.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

namespace {

// Tests for the SWR window run against the simulated radio held by a SimFixture, which each test
// builds and which cleanup stops and discards. Connected tests first call startConnected, then
// openWindow, so the window owns the port. They take mark() before pressing Start, so the radio's
// command log is compared only from that point. The pure tests call the swr:: helpers directly,
// with no fixture. sweepCommands gives the exact command list a whole 160 m sweep must produce.
// isSweepOnly picks out commands that must not appear once a sweep has ended or been refused.
QList<QByteArray> sweepCommands(bool tuner)
{
    // Order matters: power, then the tuner off if it was on, then mode, menu and the first
    // frequency; the loop repeats that first frequency before its first keying.
    QList<QByteArray> c{"PC005;"};
    if (tuner)
        c << "AC000;";
    c << "MD03;" << "EX0600;" << "FA001811000;";
    // The ten points split 1.811 to 1.999 MHz into nine equal steps of about 20888.9 Hz, rounded
    // to whole hertz: 1811000 + 20888.9 gives 1831889.
    const long long points[10] = {1811000, 1831889, 1852778, 1873667, 1894556,
                                  1915444, 1936333, 1957222, 1978111, 1999000};
    for (long long hz : points)
        c << swr::frequencyCommand(hz) << "TX1;" << "RM6;" << "TX0;";
    if (tuner)
        c << "AC001;";
    return c;
}

bool isSweepOnly(const QByteArray& c)
{
    // A 12-byte FA command is "FA", nine digits and ";", the form frequencyCommand produces; any
    // EX060 prefix counts, so both a menu read and a write are caught.
    return (c.size() == 12 && c.startsWith("FA")) || c == "TX1;" || c == "PC005;" || c == "MD03;" || c.startsWith("EX060");
}

} // namespace

class TestSwrSweep : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    bool startConnected(bool tuner)
    {
        // A fresh fixture per call, so no radio state or log carries over from an earlier test or
        // data row.
        fx = std::make_unique<SimFixture>();
        fx->radio.withState([tuner](radiosim::RadioState& s) {
            s.tuner = tuner ? 1 : 0;
            // Set before the program starts, so the first identify already sees this tuner state
            // and meter value.
            s.swrReading = 51; // a flat SWR of 1.5
        });
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        if (!fx->connectAndIdentify())
            return false;
        // Waits up to 4 s for the main window to settle: the tuner button must match the radio,
        // and the displayed frequency must be the simulator's default VFO.
        return QTest::qWaitFor([tuner] {
            return Form1->Label1->isEnabled() && Form1->SpeedButton30->isOn() == tuner
                   && Form1->displayedFrequency() == QLatin1String("014074000");
        }, 4000);
    }

    // The window open and owning the port, as its opener leaves it (shown
    // without a modal loop of its own, so the test keeps going).
    bool openWindow()
    {
        // formOnDemand creates Form13 if needed; takePort must succeed before the window is shown,
        // or the test fails early.
        if (!formOnDemand(Form13)->takePort())
            return false;
        Form13->show();
        return Form13->ownsPort();
    }

    // The log's current length; later lookups and mid() start here, so older commands are never
    // matched.
    int mark() const { return int(fx->radio.log().size()); }

    // Runs `act` once, from inside the sweep's waits, as soon as the radio
    // has been keyed.
    void onFirstKeying(std::function<void()> act)
    {
        // Parented to Form13, so the watcher dies with the window if act never runs.
        auto* watch = new QTimer(Form13);
        watch->setInterval(5);
        // Polls the radio's keyed state every 5 ms; the sweep's waits spin the event loop, which
        // is what lets this run mid-sweep.
        connect(watch, &QTimer::timeout, watch, [this, watch, act] {
            if (!fx->radio.state().catTx)
                return;
            // Stopped and deleted before act runs, so act fires exactly once even if act itself
            // spins the loop again.
            watch->stop();
            watch->deleteLater();
            act();
        });
        watch->start();
    }

    void expectRestored()
    {
        // The state every sweep, whether ended, refused or broken off, must leave: idle, Start
        // enabled and up, panels usable, progress label and bar hidden.
        QVERIFY(!Form13->sweeping());
        QVERIFY(Form13->B_Start->isEnabled());
        QVERIFY(!Form13->B_Start->isOn());
        QVERIFY(Form13->Panel5->isEnabled());
        QVERIFY(Form13->Panel14->isEnabled());
        QVERIFY(Form13->Label24->isHidden());
        QVERIFY(Form13->SWR_progress->isHidden());
    }

private slots:
    void cleanup()
    {
        if (fx) {
            // Stopping the program must leave the radio unkeyed, whatever the test did, so each
            // test also checks that no sweep leaves the transmitter on.
            if (fx->running())
                fx->stop();
            QVERIFY(!fx->radio.state().catTx);
        }
        fx.reset();
    }

    // ------------------------------------------------------------ pure

    void ranges_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("last");
        // Each end is moved 1 kHz inward: 1.810 becomes 1811000 Hz and 2.000 becomes 1999000 Hz.
        QTest::newRow("160 m") << "1.810" << "2.000" << QByteArray("FA001811000;") << QByteArray("FA001999000;");
        // A comma is taken as the decimal separator.
        QTest::newRow("comma") << "14,000" << "14,350" << QByteArray("FA014001000;") << QByteArray("FA014349000;");
        QTest::newRow("70 cm") << "432.000" << "433.000" << QByteArray("FA432001000;") << QByteArray("FA432999000;");
        QTest::newRow("not a number") << "abc" << "2.000" << QByteArray() << QByteArray();
        QTest::newRow("empty") << "1.810" << "" << QByteArray() << QByteArray();
        QTest::newRow("nan") << "nan" << "2.000" << QByteArray() << QByteArray();
        QTest::newRow("inf") << "1.810" << "inf" << QByteArray() << QByteArray();
        // Narrowing turns 1.810 to 1.811 into 1.811 to 1.810, an empty range, so no plan.
        QTest::newRow("empty after narrowing") << "1.810" << "1.811" << QByteArray() << QByteArray();
        QTest::newRow("reversed") << "2.000" << "1.810" << QByteArray() << QByteArray();
        QTest::newRow("across the gap above 56 MHz") << "50.000" << "130.000" << QByteArray() << QByteArray();
        QTest::newRow("below 30 kHz") << "0.010" << "0.500" << QByteArray() << QByteArray();
        QTest::newRow("ten digits") << "1000.000" << "1001.000" << QByteArray() << QByteArray();
        QTest::newRow("negative") << "-2.000" << "-1.810" << QByteArray() << QByteArray();
    }

    void ranges()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, last);
        // plan returns an optional; the data row's empty first marks a refused range.
        const auto sweep = swr::plan(low, high);
        QCOMPARE(sweep.has_value(), !first.isEmpty());
        if (!sweep)
            return;
        QCOMPARE(swr::frequencyCommand(sweep->hz.front()), first);
        QCOMPARE(swr::frequencyCommand(sweep->hz.back()), last);
    }

    void meterSmoothingAndPlot()
    {
        const struct {
            const char* answer;
            double swr;
        } meter[] = {{"RM6000;", 1.0},  {"RM6051;", 1.5}, {"RM6255;", 3.5}, {"RM6ABC;", 0},
                     {"RM605;", 0},     {"RM60510;", 0},  {"RM5051;", 0},  {"RM6-51;", 0},
                     {"RM6051:", 0},    {"", 0}};
        // qFuzzyCompare cannot compare against 0, so both sides are shifted by 1; every malformed
        // answer must read as 0: wrong length, non-digits, wrong prefix, wrong terminator, empty.
        for (const auto& m : meter)
            QVERIFY2(qFuzzyCompare(1 + swr::swrFromMeter(m.answer), 1 + m.swr), m.answer);

        // Plotted values are clamped into 1.02 to 3.48, so 0 and 1.0 go up, 3.5 comes down, and
        // 2.0 passes through.
        QCOMPARE(swr::clampForPlot(1.0), 1.02);
        QCOMPARE(swr::clampForPlot(0), 1.02);
        QCOMPARE(swr::clampForPlot(3.5), 3.48);
        QCOMPARE(swr::clampForPlot(2.0), 2.0);

        const std::array<double, 10> raw{3, 0, 0, 3, 0, 0, 0, 0, 6, 9};
        // Three-point moving average with both ends kept: index 1 is (3+0+0)/3 = 1, index 7 is
        // (0+0+6)/3 = 2, index 8 is (0+6+9)/3 = 5.
        const std::array<double, 10> expected{3, 1, 1, 1, 1, 0, 0, 2, 5, 9};
        QCOMPARE(swr::smooth(raw), expected);

        QCOMPARE(swr::plotY(1.5, 256), 205);
        QCOMPARE(swr::plotX(9, 482), 482);
        QCOMPARE(swr::pictureName(QStringLiteral("14.000"), QStringLiteral("14.350")),
                 QStringLiteral("14.000MHz_14.350MHz.jpg"));
        // Only digits, dots and commas survive in the name: "../etc/1,8" keeps "..1,8" and "2 x;"
        // keeps "2", so the name cannot hold a path separator.
        QCOMPARE(swr::pictureName(QStringLiteral("../etc/1,8"), QStringLiteral("2 x;")),
                 QStringLiteral("..1,8MHz_2MHz.jpg"));
    }

    void exportTextsStayWholeAndApart_data()
    {
        QTest::addColumn<QSize>("chart");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Both chart sizes are checked; rows are named by a width threshold of 551.
        for (const QSize size : {QSize(482, 256), QSize(771, 410)}) {
            const QString name = size.width() < 551 ? QStringLiteral("design ") : QStringLiteral("enlarged ");
            QTest::newRow(qPrintable(name + "160 m")) << size << 1.811 << 1.999;
            QTest::newRow(qPrintable(name + "20 m")) << size << 14.001 << 14.349;
            QTest::newRow(qPrintable(name + "6 m")) << size << 50.001 << 51.989;
            QTest::newRow(qPrintable(name + "manual 2 m")) << size << 144.001 << 145.999;
        }
    }

    // The saved or copied chart shows every scale value, frequency mark and
    // title whole, and none over or against another.
    void exportTextsStayWholeAndApart()
    {
        QFETCH(QSize, chart);
        QFETCH(double, low);
        QFETCH(double, high);
        QList<swr::ChartText> texts = swr::frequencyMarks(chart.width(), chart.height(), low, high);
        QList<QRect> marks;
        for (const swr::ChartText& t : texts)
            marks << t.rect;
        // Mark rectangles go to exportTexts, so the scale and titles are placed clear of the
        // frequency marks.
        texts << swr::exportTexts(chart.width(), chart.height(), marks);
        QStringList shown;
        for (const swr::ChartText& t : texts)
            shown << t.text;
        // Every scale value from 1.0 to 3.5, the axis label and both title texts must be present.
        for (const char* value : {"1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "f[MHz]", "Corvane", "SWR measure"})
            QVERIFY2(shown.contains(QLatin1String(value)), value);
        const QRect picture(QPoint(0, 0), chart);
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY2(picture.contains(texts[i].rect), qPrintable(texts[i].text));
            // Each pair is checked once, with 2 px of horizontal margin, so texts touching side by
            // side also fail.
            for (int j = i + 1; j < texts.size(); ++j)
                QVERIFY2(!texts[i].rect.adjusted(-2, 0, 2, 0).intersects(texts[j].rect),
                         qPrintable(texts[i].text + " / " + texts[j].text));
        }
    }

    // ------------------------------------------------------------ window

    void rangeControlsAndExport()
    {
        // No connectAndIdentify here: the port stays closed throughout this test.
        fx = std::make_unique<SimFixture>();
        fx->startProgram();
        // With the port closed the window does not open.
        Form1->Label83Click();
        // The click only shows the message; no window object is created.
        QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(TForm13::NotConnectedMessage)});
        // The window is made only when it opens.
        QVERIFY(!Form13);
        QCOMPARE(Form1->Label83->text(), QStringLiteral("Measure"));

        // From here the window is built directly, so range controls work without a port.
        TForm13* w = formOnDemand(Form13);
        w->B_20mClick();
        QCOMPARE(w->Label_low->text(), QStringLiteral("14.000"));
        QCOMPARE(w->Label_high->text(), QStringLiteral("14.350"));
        QVERIFY(w->BandButtons[5]->isOn() && !w->BandButtons[0]->isOn());
        // SwrBandIndex and the BandButtons index differ for the same band (6 against 5).
        QCOMPARE(w->SwrBandIndex, 6);

        // Manual entry starts from the 160 m range, and the band buttons drop out.
        w->SpeedButton82Click();
        QVERIFY(w->SpeedButton82->isOn() && w->Edit7->isEnabled() && w->SpeedButton81->isEnabled());
        QVERIFY(!w->BandButtons[5]->isOn());
        QCOMPARE(w->Label_low->text(), QStringLiteral("1.810"));
        w->Edit7->setText(QStringLiteral("7,000"));
        // Return copies the edit text as typed, comma included, with no reformatting.
        QTest::keyClick(w->Edit7, Qt::Key_Return);
        QCOMPARE(w->Label_low->text(), QStringLiteral("7,000"));
        // Leaving manual entry brings back the last band range and its button.
        w->SpeedButton82Click();
        QVERIFY(!w->SpeedButton82->isOn() && !w->Edit7->isEnabled());
        QCOMPARE(w->Label_low->text(), QStringLiteral("14.000"));
        QVERIFY(w->BandButtons[5]->isOn());

        // The picture offered, saved and refused.
        w->DrawSwrGrid();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.jpg"));
        // Two file answers for two saves: the first path is writable, the second lies in a
        // directory that does not exist.
        fx->recorder.fileAnswers = {path, dir.filePath(QStringLiteral("missing/chart.jpg"))};
        w->MenuItem2Click();
        // The save dialog is offered the name pictureName builds from the current range.
        QCOMPARE(fx->recorder.fileRequests.last(), QStringLiteral("save:14.000MHz_14.350MHz.jpg"));
        QImage saved(path);
        QCOMPARE(saved.size(), w->chart().size());
        w->MenuItem2Click();
        QVERIFY(fx->recorder.shown.last().startsWith(QLatin1String(dialogs::PictureSaveFailed)));
        // Only the not-connected message and the save failure were shown; the successful save
        // showed nothing.
        QCOMPARE(fx->recorder.shown.size(), 2);
    }

    void openerTakesThePortAndCloseGivesItBack()
    {
        QVERIFY(startConnected(false));
        bool seenOpen = false;
        QTimer closer;
        // Polls every 20 ms and presses Button16 only once the window is shown and owns the port,
        // so it closes through the window's own button.
        connect(&closer, &QTimer::timeout, Form1, [&] {
            if (Form13 && Form13->isVisible() && Form13->ownsPort()) {
                seenOpen = true;
                Form13->Button16Click();
            }
        });
        closer.start(20);
        // The opener runs from the event loop, so this test reaches its wait while the opener's
        // call is in progress.
        QTimer::singleShot(0, Form1, [] { Form1->Label83Click(); });
        QTRY_VERIFY_WITH_TIMEOUT(seenOpen, 5000);
        closer.stop();
        QVERIFY(!Form13->isVisible());
        // Closing must release the lease and restart Listen; seeing EX141 after mark shows the
        // poll has taken the port again.
        QVERIFY(!PortHandOver::leased());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 3000);
        QVERIFY(fx->waitForCommand("EX141;", mark()) >= 0);
    }

    void wholeSweep_data()
    {
        QTest::addColumn<bool>("tuner");
        QTest::newRow("tuner off") << false;
        QTest::newRow("tuner on") << true;
    }

    void wholeSweep()
    {
        QFETCH(bool, tuner);
        QVERIFY(startConnected(tuner));
        QVERIFY(openWindow());
        const int from = mark();
        Form13->B_StartClick();
        // The whole run happens inside B_StartClick, so the log is complete when it returns.
        QCOMPARE(fx->radio.loggedCommands().mid(from), sweepCommands(tuner));
        // The radio gets its settling times: a second on the first point,
        // and each keying lasts through the meter's read and 200 ms after
        // (bounds loose enough for the log's own delays on a busy machine).
        // The log notes a command when the radio's thread reads it, and a
        // busy machine can hold that thread up for a while: the keyings are
        // judged by the typical one of the ten, which one held-up reading
        // cannot shorten.
        const auto log = fx->radio.log();
        const auto gapAfter = [&](int index) {
            return log[size_t(from + index + 1)].msSinceStart - log[size_t(from + index)].msSinceStart;
        };
        // Index of the pre-loop FA command: 3 without the tuner command, 4 with it; the gap after
        // it is the first point's settling time.
        const int firstPoint = tuner ? 4 : 3;
        QVERIFY2(gapAfter(firstPoint) >= 900, qPrintable(QString::number(gapAfter(firstPoint))));
        QList<qint64> onAir;
        for (int i = 0; i < 10; ++i) {
            // Per point, firstPoint + 1 is the loop's FA, + 2 is TX1, + 4 is TX0, so onAir
            // measures key to unkey.
            const int keyed = firstPoint + 2 + 4 * i;
            onAir << log[size_t(from + keyed + 2)].msSinceStart - log[size_t(from + keyed)].msSinceStart;
        }
        std::sort(onAir.begin(), onAir.end());
        // onAir[5] of the ten sorted values, the upper middle, so one delayed log entry cannot
        // push the check either way.
        QVERIFY2(onAir[onAir.size() / 2] >= 300, qPrintable(QString::number(onAir[onAir.size() / 2])));
        const radiosim::RadioState s = fx->radio.state();
        QVERIFY(!s.catTx);
        QCOMPARE(s.tuner, tuner ? 1 : 0);
        QCOMPARE(s.txPower, 5);
        QCOMPARE(s.vfoA.mode, '3');
        QCOMPARE(s.menu.at(60), QByteArray("0"));
        // The main window's release bookkeeping must be clear: no key still held and no unkey
        // queued.
        QVERIFY(!Form1->CatRelease.keyed && !Form1->CatRelease.pending);
        expectRestored();

        // Each point reads 1.5: one flat line across the chart.
        const QImage& chart = Form13->chart();
        const QColor curve = swr::curveColour(false);
        const int y = swr::plotY(1.5, chart.height());
        // Spread across the chart, including the sixth point's x, every sample lies on the 1.5 row
        // in the curve colour.
        for (int x : {5, 100, swr::plotX(5, chart.width()), chart.width() - 5})
            QVERIFY2(chart.pixelColor(x, y) == curve, qPrintable(QString::number(x)));
        // Just below the 2.5 row carries no curve, so the line is not drawn everywhere.
        QVERIFY(chart.pixelColor(100, swr::plotY(2.5, chart.height()) + 1) != curve);

        // Closing the window gives the port back to the poll.
        Form13->close();
        QVERIFY(!PortHandOver::leased());
        QVERIFY(fx->waitForCommand("EX141;", mark()) >= 0);
    }

    // A second press inside the sweep, at its first keying and at its
    // sixth point (answers 60 ms late): Start and the band buttons are
    // disabled; the radio gets one sweep's commands and the range stays.
    void pressDuringSweep_data()
    {
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QString>("second");
        QTest::newRow("Start at the first keying") << QByteArray("TX1;") << "B_Start";
        QTest::newRow("20 m at the sixth point") << swr::frequencyCommand(1915444) << "B_20m";
    }
    void pressDuringSweep()
    {
        QFETCH(QByteArray, at);
        QFETCH(QString, second);
        QVERIFY(startConnected(false));
        QVERIFY(openWindow());
        // A 60 ms answer delay keeps the sweep in its waits long enough for the second press to
        // land.
        fx->radio.setAnswerDelayMs(60);
        const int from = mark();
        bool enabled = true;
        bool pressed = false;
        // whenWritten is tied to row, so the hook ends with this function if the command is never
        // written.
        QObject row; // a press not made ends with the row
        // Fires when the port writes `at`; it records whether the second button was enabled, then
        // clicks it regardless.
        whenWritten(Form1->Comport2a, &row, at, [&] {
            auto* b = Form13->findChild<SpeedButton*>(second);
            enabled = b->isEnabled();
            QTest::mouseClick(b, Qt::LeftButton);
            pressed = true;
        });
        QTest::mouseClick(Form13->B_Start, Qt::LeftButton);
        QVERIFY(pressed);
        // The button was disabled when pressed, and the log shows one sweep's commands, no more.
        QVERIFY(!enabled);
        QCOMPARE(fx->radio.loggedCommands().mid(from), sweepCommands(false));
        // The 20 m press did not change the range; it is still the default 160 m.
        QCOMPARE(Form13->Label_low->text(), QStringLiteral("1.810"));
        QCOMPARE(Form13->Label_high->text(), QStringLiteral("2.000"));
        expectRestored();
        Form13->close();
    }

    // A meter reading that does not come in time is no reading: no curve
    // is drawn through it, and the window names the point. The late
    // answer is taken for no other point.
    void meterAnswerLate()
    {
        QVERIFY(startConnected(false));
        QVERIFY(openWindow());
        // Delays one RM6 answer by 2 s, longer than the sweep waits; the message below names the
        // third point, 1852778 Hz shown as 1.853.
        fx->radio.addFaultRule({"RM6", 3, radiosim::FaultRule::Action::Delay, 2000, 1});
        Form13->B_StartClick();
        expectRestored();
        QVERIFY(!fx->radio.state().catTx);
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY2(fx->recorder.shown[0].startsWith(QLatin1String("Could not read the SWR at 1.853")),
                 qPrintable(fx->recorder.shown[0]));
        QVERIFY(fx->recorder.shown[0].endsWith(QLatin1String(" MHz.")));
        // The fourth point, 1.895, is not named, so the late answer was not taken as its reading.
        QVERIFY(!fx->recorder.shown[0].contains(QLatin1String("1.895")));
        const QImage& chart = Form13->chart();
        const QColor curve = swr::curveColour(false);
        const int y = swr::plotY(1.5, chart.height());
        // No pixel on the 1.5 row is curve-coloured: with one point missing, no curve is drawn at
        // all.
        for (int x = 0; x < chart.width(); ++x)
            QVERIFY2(chart.pixelColor(x, y) != curve, qPrintable(QString::number(x)));
        Form13->close();
    }

    void rangeRefusedWritesNothing()
    {
        QVERIFY(startConnected(true));
        QVERIFY(openWindow());
        // Manual entry, so Edit7 and Edit8 take the ranges; SpeedButton80 and 81 apply them before
        // Start.
        Form13->SpeedButton82Click();
        const int from = mark();
        // One row fails parsing and the other falls across the gap above 56 MHz; both must be
        // refused before anything is written.
        for (const auto& range : {std::pair{"nan", "2.000"}, std::pair{"50.000", "130.000"}}) {
            Form13->Edit7->setText(QLatin1String(range.first));
            Form13->Edit8->setText(QLatin1String(range.second));
            Form13->SpeedButton80Click();
            Form13->SpeedButton81Click();
            Form13->B_StartClick();
            expectRestored();
        }
        // Back to the poll: whatever the presses wrote would be logged by now.
        Form13->close();
        // Waiting for the poll after from gives time for any stray write to be logged before the
        // log is scanned.
        QVERIFY(fx->waitForCommand("EX141;", from) >= 0);
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from))
            QVERIFY2(!isSweepOnly(c) && !c.startsWith("AC0"), c.constData());
    }

    void sweepEndsWhenTheWindowOrTheProgramCloses_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("window closed") << false;
        QTest::newRow("program closed") << true;
    }

    void sweepEndsWhenTheWindowOrTheProgramCloses()
    {
        QFETCH(bool, program);
        QVERIFY(startConnected(true));
        QVERIFY(openWindow());
        const int from = mark();
        // The close lands inside the sweep's wait at its first keying.
        onFirstKeying([program] {
            if (program)
                Form1->close();
            else
                Form13->close();
        });
        Form13->B_StartClick();
        // The release and the tuner's return have left the program; the
        // radio takes them at the line's pace.
        QVERIFY(fx->waitForCommand("AC001;", from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx, 2000);
        if (!program) {
            QVERIFY(!PortHandOver::leased());
            // The poll runs again, and nothing of the sweep follows.
            QVERIFY(fx->waitForCommand("EX141;", mark()) >= 0);
            QVERIFY(fx->waitForCommand("EX141;", mark()) >= 0);
        }
        QList<QByteArray> log = fx->radio.loggedCommands().mid(from);
        // The close may come in the meter's wait as well as in the keying's.
        log.removeAll("RM6;");
        const int keyed = log.indexOf("TX1;");
        QVERIFY(keyed >= 0);
        // The program's close ends a half command first.
        const QList<QByteArray> after = program ? QList<QByteArray>{";", "TX0;", "AC001;"}
                                                : QList<QByteArray>{"TX0;", "AC001;"};
        QCOMPARE(log.mid(keyed + 1, after.size()), after);
        // After that sequence nothing sweep-only follows: the sweep did not continue to its next
        // point.
        for (const QByteArray& c : log.mid(keyed + 1 + after.size()))
            QVERIFY2(!isSweepOnly(c), c.constData());
        QCOMPARE(fx->radio.state().tuner, 1);
        QVERIFY(fx->recorder.shown.isEmpty());
        if (!program)
            expectRestored();
    }

    void cablePulledWhileKeyed()
    {
        QVERIFY(startConnected(false));
        QVERIFY(openWindow());
        // Pulled at the first keying, so the unkey cannot reach the radio and the radio stays
        // keyed.
        onFirstKeying([this] { fx->radio.pullCable(); });
        Form13->B_StartClick();
        QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(TForm13::PortLostMessage)});
        expectRestored();
        // The unkey is left pending in CatRelease, to be sent when the port comes back.
        QVERIFY(Form1->CatRelease.pending);
        QVERIFY(fx->radio.state().catTx);

        const int from = mark();
        QVERIFY(!fx->radio.plugCable().isEmpty());
        const int released = fx->waitForCommand("TX0;", from, 6000);
        // The pending TX0 is the very first command the radio logs once the cable is plugged back
        // in.
        QCOMPARE(released, from);
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx, 2000);
        Form13->close();
        // The poll's EX141 comes only after that release.
        QVERIFY(fx->waitForCommand("EX141;", from) > released);
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from))
            QVERIFY2(!isSweepOnly(c), c.constData());
    }
};

QTEST_MAIN(TestSwrSweep)
#include "tst_swr_sweep.moc"
