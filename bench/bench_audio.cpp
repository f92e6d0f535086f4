// Audio: what the program costs with audio on against a private sound
// server, and what one FFT frame of the spectrum capture costs.

#include "bench/bench.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <vector>

#include "app/forms.h"
#include "app/tform1.h"
#include "platform/hann_fft.h"
#include "support/app_fixture.h"
#include "support/sound_server_fixture.h"
#include "widgets/speed_button.h"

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

    SoundServerFixture server;
    if (!server.start()) {
        bench::report(QStringLiteral("audio_on_cpu_percent"), QStringLiteral("no sound server"));
        return;
    }
    AppFixture app;
    app.start();
    {
        QTest::qWait(1000);
        const double c0 = bench::processCpuMs();
        QElapsedTimer t;
        t.start();
        QTest::qWait(10000);
        bench::report(QStringLiteral("audio_off_cpu_percent"), 100.0 * (bench::processCpuMs() - c0) / double(t.elapsed()));
    }
    Form1->SpeedButton38Click();
    if (!Form1->SpeedButton38->isOn() || Form1->MonitorStreamOpen != 1 || Form1->BassRecordChannel == 0) {
        bench::report(QStringLiteral("audio_on_cpu_percent"), QStringLiteral("audio did not start"));
        return;
    }
    // Received audio flows the whole time, as with a busy receiver.
    const auto tone = server.play(QStringLiteral("rx"), {{1000.0, 0.3}}, 40000);
    QTest::qWait(1000);
    const double cpu0 = bench::processCpuMs();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(30000);
    const double cpuMs = bench::processCpuMs() - cpu0;
    bench::report(QStringLiteral("audio_on_cpu_percent"), 100.0 * cpuMs / double(clock.elapsed()));
    Form1->SpeedButton38Click();
}
