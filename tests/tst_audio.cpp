// The Audio button and what hangs on it, against a private sound server: the
// RX monitor with its mute, the capture volume, the failures and their
// messages, audio off from the radio and at close, and the Audio config window.

#include <QtTest>

#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/forms.h"
#include "app/main_window.h"
#include "audio/audio_config_window.h"
#include "audio/monitor.h"
#include "platform/audio_lib.h"
#include "platform/sound_calls.h"
#include "platform/sound_server.h"
#include "support/app_fixture.h"
#include "support/child_processes.h"
#include "support/sim_fixture.h"
#include "support/sound_server_fixture.h"
#include "widgets/fluent_slider.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The entries drawn in bold: the devices in use.
QStringList boldEntries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->font().bold())
            texts << list->item(i)->text();
    return texts;
}

bool audioOn() { return Form1->SpeedButton38->isOn(); }

// Opens the Audio config window as its menu item does and runs `check`
// once it is up (opening it switches audio off, which keeps the window's
// events going), then closes it.
void whileAudioConfigShown(const std::function<void()>& check)
{
    QTimer shown;
    shown.setInterval(10);
    shown.callOnTimeout(Form3, [&] {
        if (!Form3->isVisible())
            return;
        shown.stop();
        const auto closeAtEnd = qScopeGuard([] { Form3->close(); });
        check();
    });
    shown.start();
    Form1->MenuItem11Click();
}

// Nothing of either engine is left running or loaded.
bool enginesOff()
{
    return Form1->MonitorStreamOpen == 0 && !Form1->PortAudioLib.handle && !AudioLib::isLoaded()
        && Form1->BassRecordChannel == 0 && !Form1->Timer_audio->isActive();
}

// A tone on FFT bin 372 of the spectrum (about 1001 Hz).
constexpr int ToneBin = 372;
constexpr double ToneHz = ToneBin * 22050.0 / AudioLib::FftSize;
// A tone of amplitude 0.5 as captured at 75 % capture volume (0.75³ of full scale).
constexpr double PassedLevel = 0.5 * 0.75 * 0.75 * 0.75;

// How long a test waits for played audio to come through the sound server
// and the program: only a guard against a hang, so generous enough for a
// busy machine, where a stream can take seconds to start or to run clean.
constexpr int AudioFlowMs = 20000;

// The spectrum capture's reading at the tone's bin, 0 without a capture.
double spectrumLevel()
{
    std::vector<float> bins(AudioLib::FftBinCount);
    if (AudioLib::ChannelGetData(Form1->BassRecordChannel, bins.data(), AudioLib::DataFft8192) <= 0)
        return 0.0;
    return bins[ToneBin];
}

// What the program wrote to its standard error while a stretch of code ran.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        if (m_file.open())
            ::dup2(m_file.handle(), 2);
    }
    ~StandardErrorCapture() { restore(); }
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// CPU time of this process (every thread) so far, in milliseconds.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Threads that keep cores busy until stopped: a loaded machine.
class BusyLoad
{
public:
    explicit BusyLoad(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                while (m_busy.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoad() { stop(); }
    void stop()
    {
        m_busy = false;
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    std::atomic<bool> m_busy{true};
    std::vector<std::thread> m_threads;
};

// Runs a stretch of code with PULSE_SERVER pointing elsewhere.
struct ServerAddress
{
    explicit ServerAddress(const QByteArray& address) : old(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address);
    }
    ~ServerAddress() { qputenv("PULSE_SERVER", old); }
    QByteArray old;
};

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT

    SoundServerFixture server;

    int recordingStreams() const
    {
        // The program's, not the test's own recorders.
        const auto list = server.pactl({"list", "source-outputs"});
        return list ? int(list->count("application.name = \"ALSA plug-in")) : -1;
    }

    double serverCaptureVolume()
    {
        Form1->CaptureVolumeSetter->flush();
        return soundserver::readCaptureVolume();
    }

private slots:
    void initTestCase() { server.start(); }

    void monitorPassesReceivedAudioAndMutes()
    {
        REQUIRE_SOUND_SERVER(server);
        QVERIFY(server.pactl({"set-source-volume", "@DEFAULT_SOURCE@", "75%"}));
        AppFixture app;
        app.start();
        {
            // The sound libraries' probing of devices that are not there
            // stays off the terminal.
            StandardErrorCapture terminal;
            Form1->SpeedButton38Click();
            const QByteArray said = terminal.text();
            QVERIFY2(!said.contains("ALSA") && !said.contains("jack") && !said.contains("Jack"), said.constData());
        }
        QVERIFY(audioOn());
        QVERIFY(app.recorder.shown.isEmpty());
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        QVERIFY(Form1->BassRecordChannel != 0);
        QVERIFY(Form1->Timer_audio->isActive());
        QCOMPARE(Form1->AudioDeviceName, QStringLiteral("No sound"));
        QVERIFY(Form1->Cont5->isEnabled() && Form1->SpeedButton55->isEnabled() && Form1->SpeedButton56->isEnabled());
        QCOMPARE(Form1->SpeedButton56->text(), QStringLiteral("■"));
        QCOMPARE(Form1->SpectrumLive, 1);

        SoundServerFixture::Recording speaker(QStringLiteral("spk.monitor"));
        const auto tone = server.play(QStringLiteral("rx"), {{ToneHz, 0.5}}, 60000);
        QVERIFY(tone);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(speaker.levelAt(ToneHz, 200) - PassedLevel) < 0.03, AudioFlowMs);
        // The received audio is captured once: the monitor's input feeds
        // the spectrum, which reads the tone at its level.
        QCOMPARE(recordingStreams(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(spectrumLevel() - PassedLevel) < 0.03, AudioFlowMs);

        Form1->SpeedButton57Click();
        QCOMPARE(Form1->SpeedButton57->text(), QStringLiteral("🔈⨯"));
        QCOMPARE(Form1->MonitorMuted.load(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.levelAt(ToneHz, 200) < 0.01, AudioFlowMs);
        // Muted, the spectrum still reads the tone. One reading covers the
        // last 8192 samples only, and a busy machine can drop input in
        // them: the check waits for a clean one.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(spectrumLevel() - PassedLevel) < 0.03, AudioFlowMs);
        Form1->SpeedButton57Click();
        QCOMPARE(Form1->SpeedButton57->text(), QStringLiteral("🔈"));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(speaker.levelAt(ToneHz, 200) - PassedLevel) < 0.03, AudioFlowMs);

        Form1->SpeedButton38Click();
        QVERIFY(!audioOn());
        QVERIFY(enginesOff());
        QVERIFY(!Form1->Cont5->isEnabled() && !Form1->SpeedButton55->isEnabled()
                && !Form1->SpeedButton56->isEnabled());
        QCOMPARE(Form1->SpeedButton56->text(), QStringLiteral("▶"));
        QCOMPARE(Form1->SpectrumLive, 0);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.levelAt(ToneHz, 200) < 0.01, AudioFlowMs);
        QVERIFY(app.recorder.shown.isEmpty());
    }

    // A station's arrangement: the radio's sound device in, the speakers
    // out, nothing else playing on either. One duplex stream over two such
    // devices polled without pause on the sound server's plugin, taking a
    // whole core; a working monitor takes a few per cent. A quarter of the
    // wall time cannot be reached by a working monitor on a loaded machine,
    // and a spinning thread passes it on any.
    void monitorOnTwoDevicesPassesAudioWithoutSpinning()
    {
        SoundServerFixture station;
        if (!SoundServerFixture::installed())
            QSKIP("pulseaudio is not installed");
        QVERIFY2(station.start(SoundServerFixture::Arrangement::TwoDevices), "the private sound server did not start");
        QVERIFY(station.pactl({"set-source-volume", "@DEFAULT_SOURCE@", "75%"}));
        AppFixture app;
        app.start();
        const auto radio = station.play(QStringLiteral("rx"), {{ToneHz, 0.5}}, 120000);
        QVERIFY(radio);
        const unsigned blocksBefore = audio::monitorBlocks();
        Form1->SpeedButton38Click();
        QVERIFY(audioOn());
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        QVERIFY(app.recorder.shown.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(audio::monitorBlocks() > blocksBefore + 10, AudioFlowMs);

        // Measured before anything records the speakers: a recording of a
        // sink's monitor sets the pace of the sink as a stream playing on it would.
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = processCpuMs();
        while (wall.elapsed() < 3000)
            QTest::qWait(int(3000 - wall.elapsed()));
        const double cpuMs = processCpuMs() - cpuBefore;
        QVERIFY2(cpuMs < wall.elapsed() / 4.0,
                 qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpuMs).arg(wall.elapsed())));

        SoundServerFixture::Recording speaker(QStringLiteral("spk.monitor"));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(speaker.levelAt(ToneHz, 200) - PassedLevel) < 0.03, AudioFlowMs);

        Form1->SpeedButton38Click();
        QVERIFY(enginesOff());
        QVERIFY(app.recorder.shown.isEmpty());
    }

    // A monitor whose last owner lets go while its streams run is kept for
    // them: they go on calling it (under the address sanitizer, a freed one
    // is caught here).
    void monitorLetGoWhileOpenIsKeptForItsStreams()
    {
        REQUIRE_SOUND_SERVER(server);
        static std::atomic<int> muted{0};
        pa::forbidJackServerStart();
        pa::Api api;
        QCOMPARE(pa::load(audio::portAudioFileName(), api), pa::LoadResult::Loaded);
        QCOMPARE(api.Pa_Initialize(), pa::paNoError);
        std::shared_ptr<audio::Monitor> monitor = audio::Monitor::create(&muted);
        audio::Monitor* kept = monitor.get();
        const auto tidy = qScopeGuard([&] {
            kept->close();
            if (monitor)
                monitor.reset(); // closed: freed by its owner
            else
                delete kept;
            api.Pa_Terminate();
            pa::unload(api);
        });
        QCOMPARE(monitor->open(api), pa::paNoError);
        QCOMPARE(monitor->start(), pa::paNoError);
        monitor.reset();
        const unsigned blocksBefore = audio::monitorBlocks();
        QTRY_VERIFY_WITH_TIMEOUT(audio::monitorBlocks() > blocksBefore + 5, AudioFlowMs);
    }

    void captureVolume_data()
    {
        QTest::addColumn<int>("sliderBefore");
        QTest::addColumn<int>("serverPercent");
        QTest::addColumn<int>("slider");
        QTest::newRow("above the slider's range") << 37 << 90 << 75;
        // The slider already shows 75: no change event, yet the server must follow.
        QTest::newRow("above the range, slider at its top") << 75 << 90 << 75;
        QTest::newRow("inside the range") << 37 << 20 << 20;
    }
    void captureVolume()
    {
        REQUIRE_SOUND_SERVER(server);
        QFETCH(int, sliderBefore);
        QFETCH(int, serverPercent);
        QFETCH(int, slider);
        AppFixture app;
        app.start();
        Form1->Cont5->setValue(sliderBefore);
        Form1->CaptureVolumeSetter->flush();
        QVERIFY(server.pactl({"set-source-volume", "@DEFAULT_SOURCE@", QString::number(serverPercent) + "%"}));

        Form1->SpeedButton38Click();
        QCOMPARE(Form1->Cont5->value(), slider);
        QCOMPARE(Form1->Label64->text(), QString::number(slider) + "%");
        QCOMPARE(serverCaptureVolume(), slider / 100.0);

        Form1->Cont5->setValue(20);
        QCOMPARE(Form1->Label64->text(), QStringLiteral("20%"));
        QCOMPARE(serverCaptureVolume(), 0.20);
    }

    void noSoundServer()
    {
        REQUIRE_SOUND_SERVER(server);
        ServerAddress nowhere("unix:/nonexistent");
        AppFixture app;
        app.start();
        Form1->SpeedButton38Click();
        QCOMPARE(app.recorder.shown,
                 (QStringList{"Failed to open the audio stream.", "Check audio settings"}));
        // What went before the failure stays done: the button shows on.
        QVERIFY(audioOn());
        QCOMPARE(Form1->Cont5->value(), 37);
        Form1->SpeedButton38Click();
        QVERIFY(!audioOn());
        QVERIFY(enginesOff());
        QCOMPARE(app.recorder.shown.size(), 2);
    }

    void missingPortAudioLeavesTheCapture()
    {
        REQUIRE_SOUND_SERVER(server);
        const QString real = audio::portAudioFileName();
        audio::setPortAudioFileName(QStringLiteral("libportaudio-missing.so.2"));
        const auto restore = qScopeGuard([&] { audio::setPortAudioFileName(real); });
        QVERIFY(server.pactl({"set-source-volume", "@DEFAULT_SOURCE@", "75%"}));
        AppFixture app;
        app.start();
        Form1->SpeedButton38Click();
        QCOMPARE(app.recorder.shown, (QStringList{"Unable to load the \"libportaudio-missing.so.2\" library.",
                                                  "Failed to initialize libportaudio-missing.so.2."}));
        QVERIFY(audioOn());
        QCOMPARE(Form1->MonitorStreamOpen, 0);
        QVERIFY(Form1->BassRecordChannel != 0);
        QVERIFY(Form1->Timer_audio->isActive());
        // Without the monitor the spectrum captures on its own.
        QCOMPARE(recordingStreams(), 1);
        const auto tone = server.play(QStringLiteral("rx"), {{ToneHz, 0.5}}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(spectrumLevel() - PassedLevel) < 0.03, AudioFlowMs);
        Form1->SpeedButton38Click();
        QVERIFY(enginesOff());
        QCOMPARE(app.recorder.shown.size(), 2);
    }

    void pressDuringSwitchOn_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("Audio pressed again") << false;
        QTest::newRow("window closed") << true;
    }
    void pressDuringSwitchOn()
    {
        REQUIRE_SOUND_SERVER(server);
        QFETCH(bool, closeWindow);
        AppFixture app;
        app.start();
        // Runs inside the handler's own message processing.
        QTimer::singleShot(0, Form1, [closeWindow] {
            if (closeWindow)
                Form1->FormClose();
            else
                Form1->SpeedButton38Click();
        });
        Form1->SpeedButton38Click();
        QVERIFY(!audioOn());
        QVERIFY(enginesOff());
        QVERIFY(app.recorder.shown.isEmpty());
        if (!closeWindow) {
            Form1->SpeedButton38Click();
            QVERIFY(audioOn());
            QCOMPARE(Form1->MonitorStreamOpen, 1);
        }
    }

    // A user who presses Audio on and off quickly, on a server that answers
    // but takes its time (more so on a loaded machine): no call counts as
    // stuck, and Audio ends as the last press asked, the engines with it.
    void fastTogglingNeverLocksAudio_data()
    {
        QTest::addColumn<int>("busyThreads");
        QTest::newRow("quiet machine") << 0;
        QTest::newRow("loaded machine") << std::max(2, QThread::idealThreadCount());
    }
    void fastTogglingNeverLocksAudio()
    {
        QFETCH(int, busyThreads);
        // As at a station: nothing else plays on the speakers, whose
        // stream then takes longest to stop.
        SoundServerFixture station;
        if (!SoundServerFixture::installed())
            QSKIP("pulseaudio is not installed");
        QVERIFY2(station.start(SoundServerFixture::Arrangement::TwoDevices), "the private sound server did not start");
        AppFixture app;
        app.start();
        BusyLoad load(busyThreads);

        // The presses come every 300 ms whatever the handler is doing, so
        // most land inside its waits, as a user's would. Each shows on the
        // button at once: the next press finds it shown. (A timer is not
        // fired again while its own handler runs: each press goes through a
        // timer of its own.)
        constexpr int Presses = 30;
        int asked = 0;
        int pressed = 0;
        int shownAsPressed = 0;
        QTimer presser;
        presser.setInterval(300);
        presser.callOnTimeout(Form1, [&] {
            if (++asked == Presses)
                presser.stop();
            QTimer::singleShot(0, Form1, [&] {
                shownAsPressed += audioOn() == (pressed % 2 == 1);
                ++pressed;
                QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
            });
        });
        presser.start();
        QTRY_COMPARE_WITH_TIMEOUT(pressed, Presses, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->AudioSwitchRunning, 60000);
        load.stop();
        QCOMPARE(shownAsPressed, Presses);
        QCOMPARE(app.recorder.shown, QStringList());
        // An even number of presses from off: off.
        QVERIFY(!audioOn());
        QVERIFY(enginesOff());

        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(audioOn());
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        SoundServerFixture::Recording speaker(QStringLiteral("spk.monitor"));
        const auto tone = station.play(QStringLiteral("rx"), {{ToneHz, 0.5}}, 60000);
        QVERIFY(tone);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.levelAt(ToneHz, 200) > 0.05, AudioFlowMs);
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(enginesOff());
        QCOMPARE(app.recorder.shown, QStringList());
    }

    // The sound server stopped (as by a debugger, or a frozen session) while
    // Audio is on: the watch switches Audio off, and the stop's call, which
    // waits on the server, is given up at its bound; told once. Asked for
    // meanwhile, Audio stays off, saying why. Once the server goes on, the
    // call returns and lets go of the streams: Audio can be switched on
    // again, without a restart, and passes audio.
    void audioComesBackWithTheServer()
    {
        REQUIRE_SOUND_SERVER(server);
        const QString stuck = QStringLiteral("The sound system stopped answering: Audio is off until it answers again.");
        const QString stillStuck = QStringLiteral(
            "The sound system still does not answer: Audio stays off until it does, or until Corvane is restarted.");
        AppFixture app;
        app.start();
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(audioOn());
        QCOMPARE(Form1->MonitorStreamOpen, 1);

        auto stopped = std::make_unique<SoundServerFixture::Stopped>(server);
        QTRY_COMPARE_WITH_TIMEOUT(app.recorder.shown, QStringList{stuck}, 30000);
        QVERIFY(!audioOn());
        QVERIFY(platform::soundcalls::stuck());
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(!audioOn());
        QCOMPARE(app.recorder.shown, (QStringList{stuck, stillStuck}));

        stopped.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!platform::soundcalls::stuck() && !platform::soundcalls::busy(), 30000);
        QVERIFY(enginesOff());
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(audioOn());
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        SoundServerFixture::Recording speaker(QStringLiteral("spk.monitor"));
        const auto tone = server.play(QStringLiteral("rx"), {{ToneHz, 0.5}}, 60000);
        QVERIFY(tone);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.levelAt(ToneHz, 200) > PassedLevel / 2, AudioFlowMs);
        QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
        QVERIFY(enginesOff());
        QCOMPARE(app.recorder.shown.size(), 2);
    }

    void memoryTransferBlocksTheButtonsButNotClose()
    {
        REQUIRE_SOUND_SERVER(server);
        AppFixture app;
        app.start();
        Form1->SpeedButton38Click();
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        Form1->Memory_progress->show();
        Form1->SpeedButton38Click();
        Form1->SpeedButton57Click();
        QVERIFY(audioOn());
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        QCOMPARE(Form1->SpeedButton57->text(), QStringLiteral("🔈"));

        app.stop();
        QVERIFY(!AudioLib::isLoaded());
        // Neither the monitor nor the capture records any more.
        QTRY_COMPARE(server.pactl({"list", "short", "source-outputs"}).value_or("?").trimmed(), QByteArray());
    }

    void radioSwitchedOffEndsAudio()
    {
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        Form1->SpeedButton38Click();
        QCOMPARE(Form1->MonitorStreamOpen, 1);
        fx.radio.setPower(false);
        QTRY_VERIFY_WITH_TIMEOUT(!audioOn(), 5000);
        QVERIFY(enginesOff());
    }

    void audioConfigWindow()
    {
        REQUIRE_SOUND_SERVER(server);
        AppFixture app;
        app.start();
        // Stored by name and by a position that no longer matches it.
        Form1->DtmfDeviceName = QStringLiteral("Radio-TX (trx)");
        Form1->DtmfDeviceIndex = 0;
        Form1->SpeedButton38Click();
        int module = -1;
        const auto cleanUp = qScopeGuard([&] {
            server.pactl({"set-default-sink", "spk"});
            if (module >= 0)
                server.pactl({"unload-module", QString::number(module)});
        });

        bool checked = false;
        whileAudioConfigShown([&] {
            QVERIFY(!audioOn()); // the opener switched audio off first
            QVERIFY(!AudioLib::isLoaded());
            // Filled once the read has returned.
            QTRY_COMPARE_WITH_TIMEOUT(entries(Form3->ListBox5),
                                      (QStringList{"Radio-RX (rx)", "Speaker (spk)", "Radio-TX (trx)"}), 5000);
            QCOMPARE(entries(Form3->ListBox6), entries(Form3->ListBox5));
            // The devices in use, the server's defaults, are the ones shown
            // selected and in bold; the window says what "Set" changes.
            QCOMPARE(Form3->ListBox1->currentItem()->text(), QStringLiteral("Monitor of Radio-RX (rx.monitor)"));
            QCOMPARE(boldEntries(Form3->ListBox1), QStringList{"Monitor of Radio-RX (rx.monitor)"});
            QCOMPARE(Form3->ListBox5->currentItem()->text(), QStringLiteral("Speaker (spk)"));
            QCOMPARE(boldEntries(Form3->ListBox5), QStringList{"Speaker (spk)"});
            QVERIFY(boldEntries(Form3->ListBox6).isEmpty());
            QVERIFY(Form3->Label23->isVisible());
            QVERIFY(Form3->Label23->text().contains(QLatin1String("the default for every program")));
            QCOMPARE(Form3->ListBox6->currentRow(), 2);
            QCOMPARE(Form1->DtmfDeviceIndex, 2);

            module = server.loadNullSink(QStringLiteral("extra"), QStringLiteral("Extra-Sink"));
            QVERIFY(module >= 0);
            QTRY_COMPARE_WITH_TIMEOUT(Form3->ListBox5->count(), 4, 5000);
            QCOMPARE(Form3->ListBox5->item(3)->text(), QStringLiteral("Extra-Sink (extra)"));
            QCOMPARE(Form3->ListBox6->count(), 4);
            QCOMPARE(Form3->ListBox6->currentItem()->text(), QStringLiteral("Radio-TX (trx)"));

            QCOMPARE(Form3->ListBox5->currentItem()->text(), QStringLiteral("Speaker (spk)"));
            QCOMPARE(boldEntries(Form3->ListBox5), QStringList{"Speaker (spk)"});

            Form3->ListBox5->setCurrentRow(3);
            QTest::mouseClick(Form3->SpeedButton7, Qt::LeftButton);
            QTRY_COMPARE(server.defaultSink(), QStringLiteral("extra"));
            // The mark follows the device in use; the selection stays.
            QTRY_COMPARE_WITH_TIMEOUT(boldEntries(Form3->ListBox5), QStringList{"Extra-Sink (extra)"}, 5000);
            QCOMPARE(Form3->ListBox5->currentRow(), 3);

            Form3->ListBox6->setCurrentRow(1);
            Form3->SpeedButton8Click();
            QCOMPARE(Form1->DtmfDeviceIndex, 1);
            QCOMPARE(Form1->DtmfDeviceName, QStringLiteral("Speaker (spk)"));
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(!Form3->Timer_odswiez_liste->isActive());
        QVERIFY(!audioOn());
        QVERIFY(!AudioLib::isLoaded());
    }

    // With the server stopped the window comes up with its lists empty and
    // stays so, one read at a time under way, through the refreshes; once
    // the server answers again the lists fill in.
    void audioConfigWindowWithTheServerStopped()
    {
        REQUIRE_SOUND_SERVER(server);
        AppFixture app;
        app.start();
        auto stopped = std::make_unique<SoundServerFixture::Stopped>(server);
        bool checked = false;
        whileAudioConfigShown([&] {
            QSignalSpy refreshes(Form3->Timer_odswiez_liste, &QTimer::timeout);
            qsizetype reads = 0;
            QTRY_VERIFY_WITH_TIMEOUT((reads = std::max(reads, childProcesses(::getpid(), "pactl").size()),
                                      refreshes.count() >= 3),
                                     20000);
            QCOMPARE(reads, 1);
            QCOMPARE(Form3->ListBox5->count(), 0);
            QCOMPARE(Form3->ListBox1->count(), 0);

            stopped.reset();
            QTRY_COMPARE_WITH_TIMEOUT(entries(Form3->ListBox5),
                                      (QStringList{"Radio-RX (rx)", "Speaker (spk)", "Radio-TX (trx)"}), 10000);
            QVERIFY(entries(Form3->ListBox1).contains(QStringLiteral("Monitor of Radio-RX (rx.monitor)")));
            QCOMPARE(Form3->ListBox5->currentItem()->text(), QStringLiteral("Speaker (spk)"));
            checked = true;
        });
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestAudio)
#include "tst_audio.moc"
