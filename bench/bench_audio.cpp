// Audio: what one FFT frame of the spectrum capture costs, and what the
// whole program costs with audio on while the simulated radio's received
// audio plays into a private sound server: the monitor and the mini
// spectrum, and the same with the Rx Audio window and its waterfall open.
// Each in three arrangements of the server: the program's input and output
// on one shared sink; on two (the radio's and the speakers') with nothing
// else playing, as at a station; and on two with another stream playing on
// every sink.

#include "bench/bench.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <vector>

#include "bench/program_process.h"
#include "platform/hann_fft.h"
#include "sim/radio_sim.h"
#include "support/sound_server_fixture.h"

namespace {

// Seconds measured, after the audio has been flowing for a few.
constexpr int Seconds = 30;

void audioProgram(const QString& figure, bool rxAudioWindow, SoundServerFixture::Arrangement arrangement)
{
    const QString error = figure + QStringLiteral("_error");
    if (!bench::haveDisplay(error))
        return;
    SoundServerFixture server;
    if (!server.start(arrangement)) {
        bench::report(error, QStringLiteral("no sound server"));
        return;
    }
    QTemporaryDir dir;
    radiosim::RadioSim radio;
    radio.setPaced(true);
    radio.withState([](radiosim::RadioState& s) { s.busy = true; });
    const QString link = dir.filePath(QStringLiteral("ttyCAT"));
    radiosim::ReceivedAudioOptions rx;
    rx.sink = QStringLiteral("rx");
    if (radio.start(link).isEmpty() || !radio.startReceivedAudio(rx)) {
        bench::report(error, radio.errorString());
        return;
    }
    bench::ProgramProcess program;
    const auto recording = [&server] {
        return !server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
                    .value_or(QByteArray())
                    .trimmed()
                    .isEmpty();
    };
    const auto polling = [&radio] { return radio.loggedCommands().contains("EX141;"); };
    QDeadlineTimer started(20000);
    if (program.start(link, {QStringLiteral("--connect"), rxAudioWindow ? QStringLiteral("--rx-audio") : QStringLiteral("--audio")},
                      rxAudioWindow ? QByteArray("Waterfall=True\n") : QByteArray()))
        while (!(polling() && recording()) && program.running() && !started.hasExpired())
            QThread::msleep(100);
    if (!polling() || !recording()) {
        bench::report(error, QStringLiteral("the program did not poll the radio with audio on"));
        return;
    }
    QThread::sleep(3); // past the connection-type test and the streams' start
    bench::report(figure, bench::cpuMsPerSecond(program.pid(), Seconds));
    if (!program.running() || !recording())
        bench::report(error, QStringLiteral("audio stopped during the measurement"));
}

} // namespace

BENCH_SUITE(audio)
{
    HannFft fft;
    HannFft::Work work;
    std::vector<float> out(HannFft::Bins);
    std::vector<float> signal(HannFft::Size);
    for (int i = 0; i < HannFft::Size; ++i)
        signal[std::size_t(i)] = float(0.5 * std::sin(0.3 * i));
    // The copy stands for taking the latest samples out of the capture's ring.
    const double frameUs = bench::medianUs(1000, [&] {
        std::copy(signal.begin(), signal.end(), work.samples());
        fft.magnitudes(work, out.data());
    });
    bench::report(QStringLiteral("audio_fft_frame_ms"), frameUs / 1000.0);

    using Arrangement = SoundServerFixture::Arrangement;
    const struct
    {
        const char* name;
        Arrangement arrangement;
    } arrangements[] = {{"shared_sink", Arrangement::SharedSink},
                        {"two_devices", Arrangement::TwoDevices},
                        {"others_playing", Arrangement::KeepAlive}};
    for (const auto& a : arrangements) {
        const QString name = QLatin1String(a.name);
        audioProgram(QStringLiteral("audio_on_%1_cpu_ms_per_s").arg(name), false, a.arrangement);
        audioProgram(QStringLiteral("rx_audio_%1_cpu_ms_per_s").arg(name), true, a.arrangement);
    }
}
