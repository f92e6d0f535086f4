// REC, the recording player's channel and the DTMF keypad, with the whole
// program against the simulated radio and a private sound server. The radio
// plays its received audio into "rx", whose monitor the audio monitor
// captures; DTMF goes to "trx".

#include <QtTest>

#include <QDirIterator>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "app/main_window.h"
#include "audio/player_channel.h"
#include "audio/recording_name.h"
#include "audio/wav_recorder.h"
#include "platform/audio_lib.h"
#include "platform/window_finder.h"
#include "support/sim_fixture.h"
#include "support/sound_server_fixture.h"
#include "support/wav_file.h"
#include "support/x11_test_window.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

namespace {

QStringList recordings(const QString& programFolder)
{
    QStringList files;
    QDirIterator it(programFolder + "/Recordings", {"*.wav"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// A finished recording: both size fields match the file, whole samples.
QString wavProblem(const QByteArray& bytes)
{
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return "no header";
    if (wavU32At(bytes, 4) != std::uint32_t(bytes.size() - 8))
        return QString("RIFF size %1 in a file of %2").arg(wavU32At(bytes, 4)).arg(bytes.size());
    if (wavU32At(bytes, 40) != std::uint32_t(bytes.size() - 44))
        return QString("data size %1 in a file of %2").arg(wavU32At(bytes, 40)).arg(bytes.size());
    if ((bytes.size() - 44) % 4 != 0)
        return "a torn sample";
    if (bytes.size() < audio::WavRecorder::MinKeptBytes)
        return "kept although short";
    return {};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool recOn() { return Form1->SpeedButton58->isOn(); }

// The radio's tone sounds in the millisecond from `at` on: it reaches a
// tenth of full scale (the tone peaks at 0.5, the quiet receiver is silent).
constexpr std::size_t Ms = 44;
bool toneAt(const float* samples, std::size_t count, std::size_t at)
{
    for (std::size_t i = at; i < std::min(at + Ms, count); ++i)
        if (std::abs(samples[i]) > 0.1f)
            return true;
    return false;
}

// The overs in the samples: from the tone's first sample to the end of its
// last millisecond, quiet stretches shorter than `gap` inside (the
// simulated radio's own audio breaks up on a busy machine).
struct Over
{
    std::size_t from;
    std::size_t to;
    std::size_t length() const { return to - from; }
};
std::vector<Over> overs(const float* samples, std::size_t count, std::size_t gap)
{
    std::vector<Over> found;
    for (std::size_t at = 0; at + Ms <= count; at += Ms) {
        if (!toneAt(samples, count, at))
            continue;
        if (found.empty() || at > found.back().to + gap) {
            std::size_t first = at;
            while (std::abs(samples[first]) <= 0.1f)
                ++first;
            found.push_back({first, at + Ms});
        }
        found.back().to = at + Ms;
    }
    return found;
}

// The longest stretch, in milliseconds, over which the tone sounds in one
// of two recordings and not in the other, each read from its own start.
std::size_t longestDifferenceMs(const float* a, std::size_t aCount, std::size_t aFrom, const float* b,
                                std::size_t bCount, std::size_t bFrom, std::size_t length)
{
    std::size_t longest = 0, current = 0;
    for (std::size_t at = 0; at < length; at += Ms) {
        current = toneAt(a, aCount, aFrom + at) != toneAt(b, bCount, bFrom + at) ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    return longest;
}

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT

    SoundServerFixture server;
    QTemporaryDir folder;

    void setBusy(SimFixture& fx, bool busy)
    {
        fx.radio.withState([busy](radiosim::RadioState& s) {
            s.busySchedule = {};
            s.busy = busy;
            s.sMeter = busy ? 120 : 0;
        });
    }

    // Program connected to the radio, whose received audio plays into "rx",
    // with audio on.
    bool startWithAudio(SimFixture& fx)
    {
        radiosim::ReceivedAudioOptions rx;
        rx.sink = "rx";
        rx.tonesHz = {1000.0};
        rx.toneLevel = 0.5;
        if (!fx.radio.startReceivedAudio(rx))
            return false;
        fx.startProgram();
        if (!fx.connectAndIdentify())
            return false;
        Form1->SpeedButton38Click();
        return Form1->SpeedButton38->isOn() && Form1->MonitorStreamOpen == 1;
    }

private slots:
    void initTestCase()
    {
        server.start();
        recording::setProgramFolder(folder.path());
    }

    void cleanup()
    {
        QDir(folder.filePath("Recordings")).removeRecursively();
        recording::setPlayerPort(recording::PlayerPort);
    }

    void audioOffRefusesRecAndKeypad()
    {
        AppFixture app;
        app.start();
        Form1->SpeedButton58Click();
        Form1->Label74Click();
        QCOMPARE(app.recorder.shown, QStringList({"To start recording, turn on the [Audio].",
                                                  "To start DTMF, turn on the [Audio]."}));
        QVERIFY(!recOn());
        QCOMPARE(Form1->RecModeOn, 0);
        QVERIFY(Form1->Panel11->isHidden());
        QCOMPARE(Form1->DtmfMode, 0);
    }

    void eachBusyPeriodMakesOneFile()
    {
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        QVERIFY(startWithAudio(fx));
        Form1->SpeedButton58Click();
        QVERIFY(recOn());
        QCOMPARE(Form1->RecModeOn, 1);
        QVERIFY(Form1->Timer_REC->isActive() && Form1->Timer_blink_REC->isActive());

        // Busy 3 s, quiet 1 s, busy again: one file across the short gap.
        const qint64 now = fx.radio.msSinceStart();
        fx.radio.withState([now](radiosim::RadioState& s) { s.busySchedule = {3000, 1000, 120, now}; });
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WavFileOpen, 1, 3000);
        const QString first = Form1->WavPath;
        QVERIFY(QFile::exists(first));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Label34->isHidden(), 4000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Label34->isHidden(), 3000);
        QCOMPARE(Form1->WavFileOpen, 1);
        QCOMPARE(Form1->WavPath, first);
        setBusy(fx, false);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WavFileOpen, 0, 4000);
        QCOMPARE(recordings(folder.path()), QStringList{first});

        const QFileInfo info(first);
        QCOMPARE(info.absolutePath(), QDir(recording::dayFolder(QDate::currentDate())).absolutePath());
        QVERIFY2(info.fileName().contains("_" + Form1->Label30->text() + "_"
                                          + recording::frequencyText(Form1->displayedFrequency())),
                 qPrintable(info.fileName()));
        const QByteArray bytes = readAll(first);
        QCOMPARE(wavProblem(bytes), QString());
        // Mostly the radio's 1 kHz, taken from the middle of the recording.
        const auto* samples = reinterpret_cast<const float*>(bytes.constData() + 44);
        const int count = int((bytes.size() - 44) / 4);
        const int window = 44100 / 2;
        const int at = count / 3;
        const double tone = SoundServerFixture::level(samples + at, window, 1000);
        QVERIFY2(tone > 0.05, qPrintable(QString::number(tone)));
        for (double other : {500.0, 1500.0, 3000.0})
            QVERIFY(SoundServerFixture::level(samples + at, window, other) < tone / 10);

        // After the hang REC is armed again: the next busy period is a new file.
        QVERIFY(recOn());
        setBusy(fx, true);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WavFileOpen, 1, 3000);
        QVERIFY(Form1->WavPath != first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Form1->WavPath).size() > 100000, 5000);
        setBusy(fx, false);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WavFileOpen, 0, 4000);
        const QStringList files = recordings(folder.path());
        QCOMPARE(files.size(), 2);
        QCOMPARE(wavProblem(readAll(files.last())), QString());

        Form1->SpeedButton58Click();
        QVERIFY(!recOn());
        QVERIFY(!Form1->Timer_REC->isActive() && !Form1->Timer_blink_REC->isActive());
        QVERIFY(Form1->Label70->isHidden());
        QCOMPARE(audio::recorder().lostBlocks(), 0u);
    }

    // A file holds its over from the start, although the busy report and
    // the recorder's timers start it later: the over's first 100 ms, the
    // whole over without a hole, and the 1.8 s after it. What came in
    // ("rx"'s monitor, recorded beside) is the measure: the null sink's
    // clock runs slow, so the samples of a 2 s over are fewer than 2 s.
    void eachFileHoldsTheWholeOver()
    {
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        QVERIFY(startWithAudio(fx));
        SoundServerFixture::Recording input("rx.monitor");
        QTRY_VERIFY_WITH_TIMEOUT(input.samples().size() > 4410, 5000);
        Form1->SpeedButton58Click();
        QVERIFY(recOn());
        // Overs of 2.0 s, far enough apart (3.5 s) that the 1.8 s hang
        // ends each file before the next over.
        constexpr int OverMs = 2000;
        const qint64 now = fx.radio.msSinceStart();
        fx.radio.withState([now](radiosim::RadioState& s) { s.busySchedule = {OverMs, 3500, 120, now + 1500}; });
        constexpr int Overs = 3;
        QTRY_VERIFY_WITH_TIMEOUT(recordings(folder.path()).size() > Overs
                                     || (recordings(folder.path()).size() == Overs && !Form1->WavFileOpen),
                                 40000);
        Form1->SpeedButton58Click();
        QVERIFY(!recOn());

        const std::vector<float>& in = input.samples();
        const std::vector<Over> came = overs(in.data(), in.size(), SoundServerFixture::Rate);
        QVERIFY2(came.size() >= std::size_t(Overs), qPrintable(QString::number(came.size())));
        const QStringList files = recordings(folder.path());
        for (int i = 0; i < Overs; ++i) {
            const Over over = came[std::size_t(i)];
            const QByteArray bytes = readAll(files[i]);
            QCOMPARE(wavProblem(bytes), QString());
            const auto* samples = reinterpret_cast<const float*>(bytes.constData() + 44);
            const std::size_t count = std::size_t(bytes.size() - 44) / 4;
            const std::vector<Over> held = overs(samples, count, SoundServerFixture::Rate);
            QVERIFY2(held.size() == 1, qPrintable(QString("file %1 holds %2 overs").arg(i).arg(held.size())));
            const Over file = held[0];
            const std::size_t holeMs =
                longestDifferenceMs(samples, count, file.from, in.data(), in.size(), over.from, over.length());
            const double samplesPerS = double(over.length()) * 1000 / OverMs;
            const double afterS = double(count - file.to) / samplesPerS;
            const float before =
                std::accumulate(samples, samples + file.from, 0.0f, [](float m, float v) { return std::max(m, std::abs(v)); });
            const QString what = QString("file %1: the over from sample %2 of %3 (peak %8 before it), %4 samples "
                                         "long (%5 came in), a difference of %6 ms, %7 s after it")
                                     .arg(i)
                                     .arg(file.from)
                                     .arg(count)
                                     .arg(file.length())
                                     .arg(over.length())
                                     .arg(holeMs)
                                     .arg(afterS)
                                     .arg(before);
            // Quiet first, and the tone within 100 ms.
            QVERIFY2(file.from > 0 && file.from <= 4410, qPrintable(what));
            // The whole over, as long as what came in, and without a hole
            // that was not in it.
            QVERIFY2(std::abs(double(file.length()) - double(over.length())) <= 2 * Ms, qPrintable(what));
            QVERIFY2(holeMs < 10, qPrintable(what));
            // The hang: 1.8 s from a poll tick that saw the receiver quiet,
            // less the way through the sound server.
            QVERIFY2(afterS >= 1.4 && afterS <= 3.5, qPrintable(what));
        }
        QCOMPARE(audio::recorder().lostBlocks(), 0u);
    }

    void shortRecordingsGoAndCyclesStayConsistent()
    {
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        QVERIFY(startWithAudio(fx));

        // REC off before 204,800 bytes: no file. Started at once, with the
        // receiver quiet, so the file keeps nothing from before its start.
        Form1->SpeedButton58Click();
        QVERIFY(Form1->StartRecording());
        const QString shortOne = Form1->WavPath;
        QTRY_VERIFY(QFileInfo(shortOne).size() > 44);
        Form1->SpeedButton58Click();
        QCOMPARE(Form1->WavFileOpen, 0);
        QVERIFY(!QFile::exists(shortOne));

        // REC on and off against the running monitor; some files reach the
        // size that keeps them.
        setBusy(fx, true);
        for (int i = 0; i < 50; ++i) {
            Form1->SpeedButton58Click();
            QVERIFY(Form1->StartRecording());
            if (i % 10 == 0)
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Form1->WavPath).size() >= audio::WavRecorder::MinKeptBytes, 5000);
            else if (i % 2 == 0)
                QTRY_VERIFY(QFileInfo(Form1->WavPath).size() > 44);
            Form1->SpeedButton58Click();
            QCOMPARE(Form1->WavFileOpen, 0);
        }
        const QStringList files = recordings(folder.path());
        QVERIFY(files.size() >= 5);
        for (const QString& f : files)
            QVERIFY2(wavProblem(readAll(f)).isEmpty(), qPrintable(f + ": " + wavProblem(readAll(f))));

        // Audio off ends REC and finishes the file.
        Form1->SpeedButton58Click();
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WavFileOpen, 1, 3000);
        const QString last = Form1->WavPath;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(last).size() >= audio::WavRecorder::MinKeptBytes, 5000);
        Form1->SpeedButton38Click();
        QVERIFY(!recOn());
        QCOMPARE(Form1->WavFileOpen, 0);
        QCOMPARE(wavProblem(readAll(last)), QString());
    }

    void unwritableFolderIsReportedOnce()
    {
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        QVERIFY(startWithAudio(fx));
        // A file where the folder should be.
        QTemporaryDir other;
        QFile blocker(other.filePath("Recordings"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        recording::setProgramFolder(other.path());
        const auto restore = qScopeGuard([this] { recording::setProgramFolder(folder.path()); });
        setBusy(fx, true);
        Form1->SpeedButton58Click();
        QTRY_COMPARE_WITH_TIMEOUT(fx.recorder.shown.size(), 1, 3000);
        QVERIFY(fx.recorder.shown[0].contains(QDir::toNativeSeparators(recording::dayFolder(QDate::currentDate()))));
        // Still armed, still trying, not telling again.
        const int before = fx.recorder.shown.size();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer_Start_REC->isActive(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Timer_Start_REC->isActive(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer_Start_REC->isActive(), 2000);
        QVERIFY(recOn());
        QCOMPARE(Form1->WavFileOpen, 0);
        QCOMPARE(fx.recorder.shown.size(), before);
    }

    void playerChannelKeysAndReleases()
    {
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        recording::setPlayerPort(0);
        // A player program that starts and ends at once.
        QFile player(folder.filePath("Sollex"));
        QVERIFY(player.open(QIODevice::WriteOnly));
        player.write("#!/bin/sh\nexit 0\n");
        player.close();
        player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Form1->SpeedButton59Click();
        QVERIFY(Form1->LUDPComponent1);
        QCOMPARE(Form1->LUDPComponent1->state(), QAbstractSocket::BoundState);
        QCOMPARE(Form1->LUDPComponent1->localAddress(), QHostAddress(QHostAddress::LocalHost));
        const quint16 port = Form1->LUDPComponent1->localPort();

        QUdpSocket client;
        QVERIFY(client.bind(QHostAddress::LocalHost, 0));
        QList<QByteArray> answers;
        connect(&client, &QUdpSocket::readyRead, &client, [&] {
            while (client.hasPendingDatagrams())
                answers << client.receiveDatagram().data();
        });
        const auto send = [&](const QByteArray& d) { client.writeDatagram(d, QHostAddress::LocalHost, port); };

        // Keyed and released before the poll has shown the transmission:
        // the answers are what was written, and the release comes last.
        for (const int gapMs : {0, 20, 80}) {
            answers.clear();
            fx.radio.clearLog();
            send("tx1;");
            QTimer::singleShot(gapMs, &client, [&] { send("TX0;"); });
            QTRY_COMPARE(answers, QList<QByteArray>({"TX1;", "TX0;"}));
            const int keyAt = fx.waitForCommand("TX1;");
            QVERIFY(keyAt >= 0);
            QVERIFY(fx.waitForCommand("TX0;", keyAt) > keyAt);
            QVERIFY(fx.waitForPolls(3, 3000));
            QVERIFY(!fx.radio.state().transmitting());
            QCOMPARE(fx.radio.loggedCommands().count("TX1;"), 1);
            QVERIFY(!Form1->SpeedButton43->isOn());
        }

        // Keyed, shown, a second TX1 only echoes, TX0 releases.
        answers.clear();
        send("TX1;");
        // Shown at once; its seconds come with the poll answer that shows it.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton43->isOn() && !Form1->Label2->isHidden(), 3000);
        fx.radio.clearLog();
        send("TX1;");
        send("tx0;");
        QTRY_COMPARE(answers, QList<QByteArray>({"TX1;", "TX1;", "TX0;"}));
        QVERIFY(fx.waitForCommand("TX0;") >= 0);
        QVERIFY(!fx.radio.loggedCommands().contains("TX1;"));
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->SpeedButton43->isOn(), 3000);

        // Not commands: no answer, nothing sent.
        answers.clear();
        fx.radio.clearLog();
        send("PS;");
        send(QByteArray(2048, 'T'));
        send("TX1; ");
        const int polls = fx.radio.loggedCommands().size();
        QTRY_VERIFY(fx.radio.loggedCommands().size() > polls + 3);
        QVERIFY(answers.isEmpty());
        QVERIFY(!fx.radio.loggedCommands().contains("TX1;"));

        // Nothing can be keyed with the port closed: the player hears so.
        Form1->Button4Click();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->RadioConnected, 5000);
        send("TX1;");
        QTRY_COMPARE(answers, QList<QByteArray>({"TX0;"}));
    }

    void showFindsTheRunningPlayerAndCloseAsksItToGo()
    {
        const QByteArray oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", qgetenv("CORVANE_TEST_DISPLAY"));
        const auto restore = qScopeGuard([&] { qputenv("DISPLAY", oldDisplay); });
        X11TestWindow window;
        if (!window.create("Sollex - recordings corvane"))
            QSKIP("no X display");
        AppFixture app;
        app.start();
        recording::setPlayerPort(0);
        QVERIFY(!Form1->FindPlayerWindow());
        window.map();
        QTRY_VERIFY(Form1->FindPlayerWindow());
        // No player program here: a running player is all the channel needs.
        QFile::remove(folder.filePath("Sollex"));
        Form1->SpeedButton59Click();
        QCOMPARE(Form1->PlayerWindowFound, 1);
        QVERIFY(Form1->LUDPComponent1 && Form1->LUDPComponent1->state() == QAbstractSocket::BoundState);
        QVERIFY(!window.closeRequested());
        Form1->CloseRecordingPlayerWindow();
        QCOMPARE(Form1->PlayerWindowFound, 0);
        QTRY_VERIFY(window.closeRequested());
    }

    void playerChannelBindFailureIsReported()
    {
        QUdpSocket squatter;
        QVERIFY(squatter.bind(QHostAddress::LocalHost, 0));
        recording::setPlayerPort(squatter.localPort());
        QFile player(folder.filePath("Sollex"));
        QVERIFY(player.open(QIODevice::WriteOnly));
        player.write("#!/bin/sh\nexit 0\n");
        player.close();
        player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppFixture app;
        app.start();
        Form1->SpeedButton59Click();
        QCOMPARE(app.recorder.shown.size(), 1);
        QVERIFY(app.recorder.shown[0].contains(QString::number(squatter.localPort())));
        squatter.close();
        Form1->SpeedButton59Click();
        QCOMPARE(app.recorder.shown.size(), 1);
        QCOMPARE(Form1->LUDPComponent1->state(), QAbstractSocket::BoundState);
    }

    // Without the player beside the program, a click on "Show" says where
    // it was looked for, and nothing is listening for it.
    void showWithoutThePlayerSaysWhere()
    {
        QFile::remove(folder.filePath("Sollex"));
        recording::setPlayerPort(0);
        // The stand-in player an earlier test started may still be ending on
        // a busy machine; a player still running would rightly be used.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::runningProcessNames().contains(QLatin1String(recording::PlayerProgram)),
                                 10000);
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_VERIFY(Form1->SpeedButton59->isEnabled());
        QTest::mouseClick(Form1->SpeedButton59, Qt::LeftButton);
        QCOMPARE(fx.recorder.shown.size(), 1);
        QVERIFY(fx.recorder.shown[0].contains(QStringLiteral("\"Sollex\" was not found in ")
                                              + QDir::toNativeSeparators(folder.path())));
        QVERIFY(!Form1->LUDPComponent1);
    }

    void dtmfKeysPlayOnTheChosenDevice()
    {
        REQUIRE_SOUND_SERVER(server);
        AppFixture app;
        app.start();
        // The keypad plays on "trx".
        QVERIFY(AudioLib::load() == AudioLib::LoadResult::Loaded);
        AudioLib::DeviceInfo info;
        for (int n = 1; AudioLib::GetDeviceInfo(n, &info); ++n)
            if (info.name.contains("Radio-TX"))
                Form1->DtmfDeviceName = info.name;
        AudioLib::unload();
        QVERIFY(!Form1->DtmfDeviceName.isEmpty());
        Form1->SpeedButton38Click();
        QVERIFY(Form1->SpeedButton38->isOn());
        Form1->Label74Click();
        QVERIFY(!Form1->Panel11->isHidden());
        QCOMPARE(Form1->DtmfMode, 1);

        SoundServerFixture::Recording trx("trx.monitor");
        QTRY_VERIFY(trx.samples().size() > 4410);
        const std::size_t before = trx.samples().size();
        Form1->B_30m1Click(); // "5"
        QTRY_VERIFY_WITH_TIMEOUT(trx.samples().size() > before + 44100, 5000);
        const std::vector<float> five(trx.samples().begin() + long(before), trx.samples().end());
        float peak = 0;
        std::size_t start = five.size();
        for (std::size_t i = 0; i < five.size(); ++i) {
            peak = std::max(peak, std::abs(five[i]));
            if (start == five.size() && std::abs(five[i]) > 0.1f)
                start = i;
        }
        QVERIFY(start < five.size());
        QVERIFY(peak <= 1.0f);
        // 100 ms from inside the 200 ms tone.
        const float* tone = five.data() + start + 44100 / 25;
        QVERIFY(start + 44100 / 25 + 4410 < five.size());
        const double low = SoundServerFixture::level(tone, 4410, 770);
        const double high = SoundServerFixture::level(tone, 4410, 1336);
        QVERIFY2(low > 0.3 && high > 0.3 && std::abs(low - high) < 0.1,
                 qPrintable(QString("%1 %2").arg(low).arg(high)));
        for (double f : {697.0, 852.0, 941.0, 1209.0, 1477.0, 1633.0})
            QVERIFY2(SoundServerFixture::level(tone, 4410, f) < low / 31.6, qPrintable(QString::number(f)));

        // "1" and "2" pressed quickly: in order, with silence between.
        const std::size_t second = trx.samples().size();
        QTimer::singleShot(20, Form1, [] { Form1->B_80m1Click(); });
        Form1->B_160m1Click();
        QTRY_VERIFY_WITH_TIMEOUT(trx.samples().size() > second + 44100, 5000);
        const std::vector<float> pair(trx.samples().begin() + long(second), trx.samples().end());
        const int step = 441; // 10 ms
        const int span = 2205; // 50 ms windows
        int oneAt = -1, twoAt = -1, gapAt = -1;
        for (int i = 0; i + span < int(pair.size()); i += step) {
            const double one = SoundServerFixture::level(pair.data() + i, span, 1209);
            const double two = SoundServerFixture::level(pair.data() + i, span, 1336);
            if (oneAt < 0 && one > 0.2)
                oneAt = i;
            if (oneAt >= 0 && twoAt < 0 && gapAt < 0 && one < 0.02 && two < 0.02)
                gapAt = i;
            if (gapAt >= 0 && twoAt < 0 && two > 0.2)
                twoAt = i;
        }
        QVERIFY2(oneAt >= 0 && gapAt > oneAt && twoAt > gapAt,
                 qPrintable(QString("%1 %2 %3").arg(oneAt).arg(gapAt).arg(twoAt)));

        // Audio off in the middle of a tone.
        QTimer::singleShot(50, Form1, [] { Form1->SpeedButton38Click(); });
        Form1->B_6m1Click();
        QVERIFY(!Form1->SpeedButton38->isOn());
        QVERIFY(Form1->Panel11->isHidden());
        QCOMPARE(Form1->DtmfMode, 0);
        app.recorder.shown.clear();
        Form1->B_6m1Click();
        QCOMPARE(app.recorder.shown, QStringList{"Failed to create DTMF stream."});
    }
};

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
