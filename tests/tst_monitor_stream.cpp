// The RX monitor as a listener hears it: the radio's audio recorded where it
// comes in and where the monitor plays it, side by side for more than 20 s,
// in the arrangements users have. Nothing may be missing from what is
// played that was there when it came in, and it must follow the radio
// closely.

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <unistd.h>

#include "app/forms.h"
#include "app/main_window.h"
#include "audio/monitor.h"
#include "support/app_fixture.h"
#include "support/sound_server_fixture.h"
#include "support/stream_compare.h"
#include "widgets/speed_button.h"

using namespace streamcompare;

namespace {

using Arrangement = SoundServerFixture::Arrangement;

// The radio's audio: a steady tone, and once a second a short burst of a
// second tone that marks a moment in it.
constexpr double ToneHz = 1000.0;
constexpr double MarkerHz = 3000.0;
constexpr double ToneLevel = 0.4;
constexpr double MarkerLevel = 0.3;
constexpr int MarkerMs = 20;
constexpr double RecordedS = 22.0;
// What the monitor may add to the radio's audio on its way to the speakers.
constexpr double MostDelayS = 0.25;
// A silence this long on the speakers is a hole a listener hears.
constexpr double HoleMs = 10.0;

std::vector<float> radioAudio(double seconds)
{
    std::vector<float> samples(std::size_t(seconds * Rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / Rate;
        double x = ToneLevel * std::sin(2.0 * M_PI * ToneHz * t);
        if (i % Rate < std::size_t(MarkerMs * Rate / 1000))
            x += MarkerLevel * std::sin(2.0 * M_PI * MarkerHz * t);
        samples[i] = float(x);
    }
    return samples;
}

// The program's own playback stream (the monitor's output), as the sound
// server numbers it; -1 while there is none.
int monitorPlayback(const SoundServerFixture& server)
{
    const auto json = server.pactl({"-f", "json", "list", "sink-inputs"});
    if (!json)
        return -1;
    const QJsonArray inputs = QJsonDocument::fromJson(*json).array();
    for (const QJsonValue& v : inputs) {
        const QJsonObject input = v.toObject();
        const QString app = input.value("properties").toObject().value("application.process.id").toString();
        if (app == QString::number(::getpid()))
            return input.value("index").toInt(-1);
    }
    return -1;
}

QString seconds(double s) { return QString::number(s, 'f', 3); }

// The tone's level in `pieces` pieces of 20 ms from `at`, averaged: the
// monitor may play it a fraction of a per cent off pitch as it follows the
// devices' clocks, which a longer piece would take for a weaker tone.
double toneLevel(const Take& t, std::size_t at, int pieces)
{
    constexpr int Piece = Rate / 50;
    double sum = 0;
    int counted = 0;
    for (; counted < pieces && at + Piece <= t.samples.size(); ++counted, at += Piece)
        sum += SoundServerFixture::level(t.samples.data() + at, Piece, ToneHz);
    return counted ? sum / counted : 0.0;
}

} // namespace

class TestMonitorStream : public QObject
{
    Q_OBJECT

private slots:
    void playsWhatCameInWholeAndPromptly_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<int>("radioRate");
        QTest::addColumn<int>("speakerRate");
        QTest::addColumn<bool>("busy");
        const int r = SoundServerFixture::Rate;
        QTest::newRow("one shared sink") << int(Arrangement::SharedSink) << r << r << false;
        QTest::newRow("two devices, nothing else playing") << int(Arrangement::TwoDevices) << r << r << false;
        QTest::newRow("two devices, others playing") << int(Arrangement::KeepAlive) << r << r << false;
        QTest::newRow("radio at 48 kHz, speakers at 44.1") << int(Arrangement::TwoDevices) << 48000 << r << false;
        QTest::newRow("radio at 44.1 kHz, speakers at 48") << int(Arrangement::TwoDevices) << r << 48000 << false;
        QTest::newRow("two devices, half the cores busy") << int(Arrangement::TwoDevices) << r << r << true;
    }
    void playsWhatCameInWholeAndPromptly()
    {
        QFETCH(int, arrangement);
        QFETCH(int, radioRate);
        QFETCH(int, speakerRate);
        QFETCH(bool, busy);
        SoundServerFixture server;
        if (!SoundServerFixture::installed())
            QSKIP("pulseaudio is not installed");
        QVERIFY2(server.start(Arrangement(arrangement), radioRate, speakerRate),
                 "the private sound server did not start");
        // On one shared sink the monitor's output is heard by its own input
        // again: at this volume the echo dies away.
        QVERIFY(server.pactl({"set-source-volume", "@DEFAULT_SOURCE@", "75%"}));
        std::unique_ptr<BusyCores> load;
        if (busy)
            load = std::make_unique<BusyCores>(std::max(1, QThread::idealThreadCount() / 2));

        AppFixture app;
        app.start();
        // The radio's audio has a generous buffer: a player running dry on a
        // busy machine would put holes into what comes in.
        const auto radio = server.playSamples(QStringLiteral("rx"), radioAudio(RecordedS + 60.0), 250);
        QVERIFY(radio);
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(Form1->SpeedButton38->isOn());
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        QVERIFY(app.recorder.shown.isEmpty());

        // What the monitor plays: on two devices, the speakers as a listener
        // hears them; on a shared sink, which mixes it with the radio's own
        // audio, the monitor's stream alone.
        QStringList played{"-d", "spk.monitor"};
        if (Arrangement(arrangement) == Arrangement::SharedSink) {
            int stream = -1;
            QTRY_VERIFY_WITH_TIMEOUT((stream = monitorPlayback(server)) >= 0, 10000);
            played = QStringList{QStringLiteral("--monitor-stream=%1").arg(stream)};
        }
        TimedRecording in({"-d", "rx.monitor"});
        TimedRecording out(played);
        QVERIFY(in.started() && out.started());
        // Compared once the monitor plays the radio's audio.
        const auto playing = [&out] {
            const Take t = out.take();
            return t.samples.size() > Rate / 5 && toneLevel(t, t.samples.size() - Rate / 5, 10) > 0.05;
        };
        QTRY_VERIFY_WITH_TIMEOUT(playing(), 20000);
        const double from = now() + 0.5;
        QTRY_VERIFY_WITH_TIMEOUT(now() > from + RecordedS, int(RecordedS * 1000) + 30000);
        const double to = now() - 0.5;
        const Take cameIn = in.take();
        const Take wentOut = out.take();
        const QString dry = QStringLiteral("the ring ran dry %1 times, the output %2 times")
                                .arg(Form1->MonitorStream->ringRanDry())
                                .arg(Form1->MonitorStream->outputRanDry());
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(!Form1->SpeedButton38->isOn());

        // Each recording is judged at its own level: a sink input's stream
        // is recorded through the source's volume once more.
        const std::size_t inFrom = cameIn.indexAt(from), inTo = cameIn.indexAt(to - MostDelayS - 0.1);
        const std::size_t outFrom = wentOut.indexAt(from);
        const double inTone = toneLevel(cameIn, inFrom, 50), outTone = toneLevel(wentOut, outFrom, 50);
        QVERIFY2(inTone > 0.05 && outTone > 0.02, qPrintable(QStringLiteral("%1 %2").arg(inTone).arg(outTone)));

        // Every moment marked in the radio's audio is played, and soon.
        std::vector<double> delays;
        QStringList late;
        const auto inMarks = markers(cameIn.samples, inFrom, MarkerHz, inTone * MarkerLevel / ToneLevel / 2);
        const auto outMarks = markers(wentOut.samples, outFrom, MarkerHz, outTone * MarkerLevel / ToneLevel / 2);
        for (std::size_t mark : inMarks) {
            if (mark >= inTo)
                break;
            const double sent = cameIn.timeOf(mark);
            double delay = 1e9;
            for (std::size_t heard : outMarks) {
                const double d = wentOut.timeOf(heard) - sent;
                if (d > -0.01)
                    delay = std::min(delay, d);
            }
            delays.push_back(delay);
            if (delay > MostDelayS)
                late << QStringLiteral("%1 s: %2").arg(seconds(sent - from), delay > 1e8 ? "never" : seconds(delay));
        }
        QVERIFY2(delays.size() >= std::size_t(RecordedS) - 3, qPrintable(QString::number(delays.size())));
        std::vector<double> sorted = delays;
        std::sort(sorted.begin(), sorted.end());
        const double delay = sorted[sorted.size() / 2];

        // No hole in what was played that was not in what came in.
        const auto inHoles = holes(cameIn.samples, inFrom, cameIn.indexAt(to), HoleMs / 2, float(inTone / 5));
        QStringList unexplained;
        for (const Run& hole : holes(wentOut.samples, outFrom, wentOut.indexAt(to), HoleMs, float(outTone / 5))) {
            const double start = wentOut.timeOf(hole.first) - delay;
            const double end = wentOut.timeOf(hole.end - 1) - delay;
            const bool cameSo = std::any_of(inHoles.begin(), inHoles.end(), [&](const Run& h) {
                return cameIn.timeOf(h.first) < end + 0.05 && cameIn.timeOf(h.end - 1) > start - 0.05;
            });
            if (!cameSo)
                unexplained << QStringLiteral("%1 s (%2 ms)")
                                   .arg(seconds(start - from))
                                   .arg(double(hole.end - hole.first) * 1000.0 / Rate, 0, 'f', 1);
        }
        qInfo("delay %s s (%s .. %s), %d holes that came in; %s", qPrintable(seconds(delay)),
              qPrintable(seconds(sorted.front())), qPrintable(seconds(sorted.back())), int(inHoles.size()),
              qPrintable(dry));
        QVERIFY2(late.isEmpty() && unexplained.isEmpty(),
                 qPrintable("marks played late: " + late.join(", ") + "; holes on the speakers: "
                            + unexplained.join(", ") + "; " + dry));
    }
};

QTEST_MAIN(TestMonitorStream)
#include "tst_monitor_stream.moc"
