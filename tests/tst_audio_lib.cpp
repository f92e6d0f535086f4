// AudioLib and the sound-server helpers: FFT magnitudes, device lists and
// names, captures and streams against a private sound server, the capture
// volume, and the DTMF device choice.

#include <QtTest>

#include <QScopeGuard>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio_devices.h"
#include "platform/audio_lib.h"
#include "platform/hann_fft.h"
#include "platform/latest_samples.h"
#include "platform/sound_server.h"
#include "support/sound_server_fixture.h"

namespace {

// Captures and the sine stream run at this rate. The bin width is CaptureRate / FftSize.
constexpr double CaptureRate = 22050.0;

// Centre frequency of a spectrum bin: for an 8192-sample frame, bin 372 gives 372 × 22050 / 8192 ≈
// 1001.3 Hz.
double binFrequency(int bin) { return bin * CaptureRate / AudioLib::FftSize; }

// What the record procedure saw, written on the capture thread.
struct CaptureProbe
{
    // Number of procedure calls, one per block handed to the procedure.
    std::atomic<int> calls{0};
    // Overwritten on every call, so it reflects only the latest one.
    std::atomic<bool> onOtherThread{false};
    std::atomic<float> peak{0.0f};
    // Reading ten bins above peakBin: it stays near zero when the tone sits alone on its bin.
    std::atomic<float> aside{0.0f};
    // Taken when the probe is built, so the probe must be made on the test's thread.
    std::thread::id mainThread = std::this_thread::get_id();
    // A plain int that the capture thread reads, so it is set before RecordStart and never after.
    int peakBin = 0;
};

// Readings are stored only when ChannelGetData returns the whole bin array. A failed (-1) or short
// read leaves the previous peak and aside in place.
bool probeProc(AudioLib::Handle handle, const void*, std::uint32_t, void* user)
{
    auto* probe = static_cast<CaptureProbe*>(user);
    float bins[AudioLib::FftBinCount];
    if (AudioLib::ChannelGetData(handle, bins, AudioLib::DataFft8192) == int(sizeof bins)) {
        probe->peak = bins[probe->peakBin];
        probe->aside = bins[probe->peakBin + 10];
    }
    probe->onOtherThread = std::this_thread::get_id() != probe->mainThread;
    ++probe->calls;
    return true;
}

// A sine stream: the phase goes on from call to call.
struct SineSource
{
    double frequency = 700.0;
    double phase = 0.0;
};

// Fills the buffer of `length` bytes with half-scale floats. Each sample advances the phase by
// 2π·f/CaptureRate, about 0.1995 rad at 700 Hz. It reports the whole length as written.
std::uint32_t sineProc(AudioLib::Handle, void* buffer, std::uint32_t length, void* user)
{
    auto* s = static_cast<SineSource*>(user);
    auto* out = static_cast<float*>(buffer);
    for (std::uint32_t i = 0; i < length / sizeof(float); ++i) {
        out[i] = float(0.5 * std::sin(s->phase));
        s->phase += 2.0 * M_PI * s->frequency / CaptureRate;
    }
    // Wrapping the phase keeps it small during long playback, and sin stays continuous because it
    // is periodic.
    s->phase = std::fmod(s->phase, 2.0 * M_PI);
    return length;
}

// Asks for device 0, 1, 2, … until the first index the call rejects, so the list ends at the first
// gap.
QStringList deviceNames(bool (*deviceInfo)(int, AudioLib::DeviceInfo*))
{
    QStringList names;
    AudioLib::DeviceInfo info;
    for (int n = 0; deviceInfo(n, &info); ++n)
        names << info.name;
    return names;
}

QStringList outputNames() { return deviceNames(AudioLib::GetDeviceInfo); }
QStringList recordNames() { return deviceNames(AudioLib::RecordGetDeviceInfo); }

} // namespace

class TestAudioLib : public QObject
{
    Q_OBJECT

    SoundServerFixture server;

private slots:
    void initTestCase() { server.start(); }

    // Runs after every test, so each test starts with the library unloaded. Tests that load it do
    // not unload it themselves, and unloadedLibraryFailsCleanly depends on this.
    void cleanup() { AudioLib::unload(); }

    void fftMagnitudes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("bin");
        QTest::addColumn<double>("amplitude");
        // The expected reading equals the sine's amplitude: a tone of amplitude A reads A on its
        // own bin.
        QTest::newRow("half scale on bin 372") << HannFft::Size << 372 << 0.5;
        QTest::newRow("full scale on bin 1000") << HannFft::Size << 1000 << 1.0;
        // Twice the samples at twice the rate: the same bins, read alike.
        QTest::newRow("twice the size, bin 372") << 2 * HannFft::Size << 372 << 0.5;
    }
    void fftMagnitudes()
    {
        QFETCH(int, size);
        QFETCH(int, bin);
        QFETCH(double, amplitude);
        HannFft fft(size);
        HannFft::Work work(size);
        // Exactly `bin` whole cycles fit in the frame, so the energy falls on one bin. The Hann
        // window spreads it only to near neighbours, which is why bins ±10 must read below 0.001.
        for (int i = 0; i < size; ++i)
            work.samples()[i] = float(amplitude * std::sin(2.0 * M_PI * bin * i / size));
        std::vector<float> out(HannFft::Bins);
        fft.magnitudes(work, out.data(), HannFft::Bins);
        QVERIFY(std::abs(out[std::size_t(bin)] - amplitude) <= 0.01);
        QVERIFY(out[std::size_t(bin - 10)] < 0.001);
        QVERIFY(out[std::size_t(bin + 10)] < 0.001);
    }

    void fftTurnsNonFiniteIntoZero()
    {
        HannFft fft;
        HannFft::Work work;
        std::fill_n(work.samples(), HannFft::Size, 0.25f);
        // One NaN among 8192 finite samples.
        work.samples()[100] = std::numeric_limits<float>::quiet_NaN();
        // Every bin starts at -1, so a bin the call leaves untouched fails the all-zero check.
        std::vector<float> out(HannFft::Bins, -1.0f);
        fft.magnitudes(work, out.data());
        QVERIFY(std::all_of(out.begin(), out.end(), [](float m) { return m == 0.0f; }));
    }

    void latestSamples_data()
    {
        QTest::addColumn<QList<int>>("blocks"); // sizes pushed in turn; negative: silence
        QTest::addColumn<bool>("enough");
        // Five samples is fewer than the eight kept: copyLatest returns false and leaves `out` at
        // -1.
        QTest::newRow("fewer than kept") << QList<int>{3, 2} << false;
        QTest::newRow("exactly kept") << QList<int>{8} << true;
        // 52 samples in all, pushed in blocks that cross the eight-slot wrap at different points.
        QTest::newRow("wrapped many times") << QList<int>{5, 7, 3, 16, 9, 1, 11} << true;
        // A null block of 3 counts as three zeros: samples 1..9 then 0,0,0, of which the latest
        // eight are 5,6,7,8,9,0,0,0.
        QTest::newRow("ending in silence") << QList<int>{9, -3} << true;
    }
    void latestSamples()
    {
        QFETCH(QList<int>, blocks);
        QFETCH(bool, enough);
        LatestSamples store(8);
        std::vector<float> all;
        for (int n : blocks) {
            std::vector<float> block;
            for (int i = 0; i < std::abs(n); ++i)
                block.push_back(n < 0 ? 0.0f : float(all.size() + block.size() + 1));
            store.push(n < 0 ? nullptr : block.data(), block.size());
            all.insert(all.end(), block.begin(), block.end());
        }
        // Silence counts toward the total: {9, -3} gives 12.
        QCOMPARE(store.received(), std::uint64_t(all.size()));
        std::vector<float> out(8, -1.0f);
        QCOMPARE(store.copyLatest(out.data()), enough);
        if (enough)
            QCOMPARE(out, std::vector<float>(all.end() - 8, all.end()));
        else
            QCOMPARE(out, std::vector<float>(8, -1.0f));
    }

    // A reader never gets a torn stretch while the writer keeps pushing.
    void latestSamplesWhileWriting()
    {
        LatestSamples store(4096);
        std::atomic<bool> stop{false};
        // Sample k holds k modulo Wrap (exact in a float).
        constexpr int Wrap = 1 << 20;
        std::thread writer([&] {
            std::vector<float> block(1000);
            int next = 0;
            // Block sizes cycle 1, 2, …, 999, 1, …, so each push ends at a different point of the
            // 4096-sample ring.
            for (std::size_t n = 1; !stop; n = n % 999 + 1) {
                for (std::size_t i = 0; i < n; ++i, next = (next + 1) % Wrap)
                    block[i] = float(next);
                store.push(block.data(), n);
            }
        });
        std::vector<float> out(4096);
        int copies = 0;
        bool consecutive = true;
        const QDeadlineTimer until(1000);
        while (!until.hasExpired() && consecutive) {
            // This returns false until 4096 samples have arrived, and the loop simply polls again.
            if (!store.copyLatest(out.data()))
                continue;
            ++copies;
            for (std::size_t i = 1; i < out.size() && consecutive; ++i)
                consecutive = out[i] == float((int(out[i - 1]) + 1) % Wrap);
        }
        stop = true;
        writer.join();
        QVERIFY(consecutive);
        // More than ten whole copies in the second show that the check actually ran against the
        // writer.
        QVERIFY(copies > 10);
    }

    void deviceListFromPactl()
    {
        // The third entry has neither name nor description and is dropped. The second's empty
        // description falls back to its name.
        const QByteArray json = R"json([{"index":0,"name":"alsa_output.usb","description":"USB Audio (CODEC)"},
                                    {"index":1,"name":"spk","description":""},{"index":2}])json";
        const QList<soundserver::Device> devices = soundserver::parseDeviceList(json);
        QCOMPARE(devices.size(), 2);
        // Parentheses inside the description become brackets, so the only parentheses left in the
        // entry enclose the server name.
        QCOMPARE(soundserver::entryText(devices[0]), QStringLiteral("USB Audio [CODEC] (alsa_output.usb)"));
        QCOMPARE(soundserver::entryText(devices[1]), QStringLiteral("spk (spk)"));
        // Malformed JSON yields an empty list.
        QVERIFY(soundserver::parseDeviceList("not json").isEmpty());
    }

    void serverNameOfEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name"); // null: none
        QTest::newRow("ours") << "USB Audio [CODEC] (alsa_output.usb)" << "alsa_output.usb";
        // The text inside the parentheses is trimmed: "My Device " gives "My Device".
        QTest::newRow("blank before the closing") << "Speakers (My Device )" << "My Device";
        QTest::newRow("no parentheses") << "Speakers" << QString();
        // A ')' that comes before the '(' gives no name.
        QTest::newRow("closing first") << "Speakers ) x (y" << QString();
        QTest::newRow("no selection") << "" << QString();
    }
    void serverNameOfEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        const std::optional<QString> found = soundserver::entryServerName(entry);
        QCOMPARE(found.has_value(), !name.isNull());
        if (found)
            QCOMPARE(*found, name);
    }

    void volumePercent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent"); // -1: none
        // The first percentage, 90, is taken. Both channels are equal here.
        QTest::newRow("stereo") << "Volume: front-left: 58982 /  90% / -2.75 dB,   front-right: 58982 /  90% / -2.75 dB"
                                << 90;
        // Values above 100 % pass through unclamped.
        QTest::newRow("mono above full") << "Volume: mono: 98304 / 150% / 10.57 dB" << 150;
        // Text without a volume gives no value, read here as -1.
        QTest::newRow("none") << "Failure: No such entity" << -1;
    }
    void volumePercent()
    {
        QFETCH(QString, text);
        QFETCH(int, percent);
        QCOMPARE(soundserver::parseVolumePercent(text).value_or(-1), percent);
    }

    void dtmfDeviceChoice_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<int>("device");
        const QStringList three = {"A (a)", "B (b)", "C (c)"};
        // A name found in the list wins over the stored index: "C (c)" is row 2, and the index
        // becomes 2. In every row `device` is newIndex + 1, and a negative index gives 0.
        QTest::newRow("name wins over index") << three << "C (c)" << 0 << 2 << 2 << 3;
        QTest::newRow("unknown name, index kept") << three << "X (x)" << 1 << 1 << 1 << 2;
        // An index past the end selects row 0 but stays stored as 7, and maps to device 8.
        QTest::newRow("index beyond the list") << three << "" << 7 << 0 << 7 << 8;
        QTest::newRow("negative index") << three << "" << -1 << 0 << -1 << 0;
        // With no entries no row is selected (-1). The stored index survives even though a name
        // was given.
        QTest::newRow("empty list") << QStringList() << "C (c)" << 1 << -1 << 1 << 2;
    }
    void dtmfDeviceChoice()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, row);
        QFETCH(int, newIndex);
        QFETCH(int, device);
        const audio::DtmfSelection s = audio::chooseDtmfEntry(entries, name, index);
        QCOMPARE(s.row, row);
        QCOMPARE(s.index, newIndex);
        QCOMPARE(audio::dtmfOutputDevice(entries, name, index), device);
    }

    // With nothing loaded, every entry point reports failure (false, a 0 handle or -1) instead of
    // calling into the library.
    void unloadedLibraryFailsCleanly()
    {
        float bins[AudioLib::FftBinCount];
        AudioLib::DeviceInfo info;
        QVERIFY(!AudioLib::isLoaded());
        QVERIFY(!AudioLib::Init(1, 22050, AudioLib::SampleFloat, nullptr, nullptr));
        QVERIFY(!AudioLib::RecordInit(-1));
        QCOMPARE(AudioLib::RecordStart(22050, 1, AudioLib::SampleFloat, probeProc, nullptr), 0u);
        QCOMPARE(AudioLib::ChannelGetData(1, bins, AudioLib::DataFft8192), -1);
        QVERIFY(!AudioLib::GetDeviceInfo(0, &info));
        QVERIFY(!AudioLib::ChannelPlay(1, true));
        QVERIFY(!AudioLib::StreamFree(1));
        QVERIFY(!AudioLib::Free());

        // A library file that is not there: nothing loads.
        const QString real = AudioLib::libraryFileName();
        AudioLib::setLibraryFileName(QStringLiteral("libportaudio-missing.so.2"));
        // A file that cannot be found is reported as FileMissing, and the library stays unloaded.
        QCOMPARE(AudioLib::load(), AudioLib::LoadResult::FileMissing);
        AudioLib::setLibraryFileName(real);
        QVERIFY(!AudioLib::isLoaded());
    }

    void devicesOfTheServer()
    {
        REQUIRE_SOUND_SERVER(server);
        QCOMPARE(AudioLib::load(), AudioLib::LoadResult::Loaded);
        // "No sound" sits at position 0 ahead of the server's three sinks, so device numbers are
        // positions in this list.
        QCOMPARE(outputNames(), (QStringList{"No sound", "Radio-RX (rx)", "Speaker (spk)", "Radio-TX (trx)"}));
        QVERIFY(recordNames().contains(QStringLiteral("Monitor of Radio-RX (rx.monitor)")));
        // Device 5 is past the four listed outputs, so Init refuses it.
        QVERIFY(!AudioLib::Init(5, 22050, AudioLib::SampleFloat, nullptr, nullptr));
        // An index equal to the list's size is one past its end.
        QVERIFY(!AudioLib::RecordInit(recordNames().size()));
    }

    // The window's audio timer reads the device information while a sound
    // call loads or unloads the library: every read finds a whole list
    // or none. (Unguarded lists freed under a reader crash, or show
    // under the sanitizers.)
    void deviceInformationWhileLoadingElsewhere()
    {
        REQUIRE_SOUND_SERVER(server);
        const QStringList outputs{"No sound", "Radio-RX (rx)", "Speaker (spk)", "Radio-TX (trx)"};
        std::atomic<bool> done{false};
        // Loads and unloads twenty times on another thread while the loop below reads.
        std::thread soundCall([&done] {
            for (int i = 0; i < 20; ++i) {
                AudioLib::load();
                AudioLib::unload();
            }
            done = true;
        });
        int seen = 0;
        QStringList wrong;
        while (!done) {
            AudioLib::DeviceInfo info;
            for (int n = 0; n < outputs.size(); ++n)
                if (AudioLib::isLoaded() && AudioLib::GetDeviceInfo(n, &info)) {
                    if (info.name != outputs[n])
                        wrong << info.name;
                    ++seen;
                }
            // This read has no isLoaded check. Success with an empty name would mean a torn entry.
            if (AudioLib::RecordGetDeviceInfo(0, &info) && info.name.isEmpty())
                wrong << info.name;
        }
        soundCall.join();
        QCOMPARE(wrong, QStringList());
        // Proves that some reads landed while the library was loaded.
        QVERIFY(seen > 0);
    }

    // A capture of the default device on lent input opens no stream: it
    // measures the lender's blocks (twice the samples at twice the rate),
    // calls its procedure with them, and lets go of them when stopped or
    // when the loan ends. A rate the lender's does not divide, or a capture
    // started without a loan, keeps a stream of its own.
    void captureOnLentInput()
    {
        REQUIRE_SOUND_SERVER(server);
        QCOMPARE(AudioLib::load(), AudioLib::LoadResult::Loaded);
        // -1 asks for the default recording device.
        QVERIFY(AudioLib::RecordInit(-1));
        // pactl failing gives "?", which counts as zero streams.
        const auto lentStreams = [this] {
            return int(server.pactl({"list", "source-outputs"}).value_or("?").count("ALSA plug-in"));
        };
        // Lends input at 44100, which the capture's 22050 divides by two.
        AudioLib::lendInput(2 * CaptureRate);
        const auto endLoan = qScopeGuard([] { AudioLib::endInputLoan(); });
        CaptureProbe probe;
        probe.peakBin = 372;
        const AudioLib::Handle rec = AudioLib::RecordStart(22050, 1, AudioLib::SampleFloat, probeProc, &probe);
        QVERIFY(rec != 0);
        QCOMPARE(lentStreams(), 0);

        // Over 2 × 8192 samples of a tone on bin 372, in blocks of 1000.
        double phase = 0.0;
        std::vector<float> block(1000);
        int blocks = 0;
        // Runs while blocks × 1000 < 16384: 17 blocks, or 17000 lender samples, which become 8500
        // capture samples, more than one 8192-sample frame.
        for (; blocks * 1000 < 2 * AudioLib::FftSize; ++blocks) {
            for (float& v : block) {
                v = float(0.5 * std::sin(phase));
                // The step uses the lender's rate, so after halving the tone lands on bin 372 of
                // the capture's spectrum.
                phase += 2.0 * M_PI * binFrequency(372) / (2 * CaptureRate);
            }
            AudioLib::feedInput(block.data(), block.size());
        }
        float bins[AudioLib::FftBinCount];
        QCOMPARE(AudioLib::ChannelGetData(rec, bins, AudioLib::DataFft8192), int(sizeof bins));
        QVERIFY(std::abs(bins[372] - 0.5f) < 0.01f);
        QVERIFY(bins[382] < 0.001f);
        // One procedure call per fed block, 17 here.
        QCOMPARE(probe.calls.load(), blocks);
        QVERIFY(std::abs(probe.peak - 0.5f) < 0.01f);

        // Stopped, it takes nothing more; a second capture is not lent the
        // input at a rate that does not divide it.
        QVERIFY(AudioLib::ChannelStop(rec));
        AudioLib::feedInput(block.data(), block.size());
        QCOMPARE(probe.calls.load(), blocks);
        // 44100 / 16000 is not a whole number, so this capture opens a stream of its own. The
        // server's list can lag, hence the retrying compare.
        const AudioLib::Handle own = AudioLib::RecordStart(16000, 1, AudioLib::SampleFloat, nullptr, nullptr);
        QVERIFY(own != 0);
        QTRY_COMPARE(lentStreams(), 1);
        QVERIFY(AudioLib::ChannelStop(own));

        // Once the loan ends, a lent capture keeps what it had and takes no more.
        const AudioLib::Handle again = AudioLib::RecordStart(22050, 1, AudioLib::SampleFloat, probeProc, &probe);
        QVERIFY(again != 0);
        AudioLib::endInputLoan();
        // The count once the loan has ended: feeding afterwards must leave it unchanged.
        const int calls = probe.calls;
        AudioLib::feedInput(block.data(), block.size());
        QCOMPARE(probe.calls.load(), calls);
        QVERIFY(AudioLib::ChannelStop(again));
    }

    void captureGivesTheSpectrumOnItsThread()
    {
        REQUIRE_SOUND_SERVER(server);
        QCOMPARE(AudioLib::load(), AudioLib::LoadResult::Loaded);
        QVERIFY(AudioLib::RecordInit(-1));
        CaptureProbe probe;
        probe.peakBin = 372;
        const AudioLib::Handle rec = AudioLib::RecordStart(22050, 1, AudioLib::SampleFloat, probeProc, &probe);
        QVERIFY(rec != 0);
        auto tone = server.play(QStringLiteral("rx"), {{binFrequency(372), 0.5}}, 20000);
        QVERIFY(tone);
        // The tone passes the server's resampler on its way: a little off the ideal.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(probe.peak - 0.5f) < 0.05f && probe.aside < 0.01f, 5000);
        // The procedure runs on a thread other than the test's.
        QVERIFY(probe.onOtherThread);

        // From another thread (here the test's) the same frame is there too
        // (a busy machine can drop input in the latest one: wait for a clean one).
        float bins[AudioLib::FftBinCount];
        QTRY_VERIFY_WITH_TIMEOUT(AudioLib::ChannelGetData(rec, bins, AudioLib::DataFft8192) == int(sizeof bins)
                                     && bins[372] > 0.4f,
                                 5000);
        // Only the DataFft8192 request is accepted; 1024 gives -1.
        QCOMPARE(AudioLib::ChannelGetData(rec, bins, 1024), -1);

        // A stopped capture is gone: its handle is stale.
        QVERIFY(AudioLib::ChannelStop(rec));
        // The count at stop: after 200 ms it must not have grown.
        const int calls = probe.calls;
        QCOMPARE(AudioLib::ChannelGetData(rec, bins, AudioLib::DataFft8192), -1);
        // A second stop on the same handle fails because the handle is stale.
        QVERIFY(!AudioLib::ChannelStop(rec));
        QTest::qWait(200);
        QCOMPARE(probe.calls.load(), calls);
    }

    void streamPlaysOnTheChosenDevice()
    {
        REQUIRE_SOUND_SERVER(server);
        QCOMPARE(AudioLib::load(), AudioLib::LoadResult::Loaded);
        // Position 3, counting "No sound" at 0.
        const int trx = int(outputNames().indexOf(QStringLiteral("Radio-TX (trx)")));
        QVERIFY(AudioLib::Init(trx, 22050, AudioLib::SampleFloat, nullptr, nullptr));
        // Init fails while the device is already open.
        QVERIFY(!AudioLib::Init(trx, 22050, AudioLib::SampleFloat, nullptr, nullptr)); // open already
        // Recording both sinks' monitors shows where the stream actually plays.
        SoundServerFixture::Recording onTrx(QStringLiteral("trx.monitor"));
        SoundServerFixture::Recording onSpk(QStringLiteral("spk.monitor"));
        SineSource sine;
        const AudioLib::Handle stream = AudioLib::StreamCreate(22050, 1, AudioLib::SampleFloat, sineProc, &sine);
        QVERIFY(stream != 0);
        QVERIFY(AudioLib::ChannelPlay(stream, true));
        // 700 Hz at half scale, SineSource's defaults, reads above 0.4 on trx and nothing on spk.
        QTRY_VERIFY_WITH_TIMEOUT(onTrx.levelAt(700, 300) > 0.4, 5000);
        QVERIFY(onSpk.levelAt(700, 300) < 0.01);

        QVERIFY(AudioLib::StreamFree(stream));
        // A handle that has been freed is refused by both StreamFree and ChannelPlay.
        QVERIFY(!AudioLib::StreamFree(stream));
        QVERIFY(!AudioLib::ChannelPlay(stream, true));
        QTRY_VERIFY_WITH_TIMEOUT(onTrx.levelAt(700, 300) < 0.01, 5000);

        // Free ends every stream and closes the device, so it can be opened again.
        const AudioLib::Handle second = AudioLib::StreamCreate(22050, 1, AudioLib::SampleFloat, sineProc, &sine);
        QVERIFY(AudioLib::ChannelPlay(second, false));
        QVERIFY(AudioLib::Free());
        // Free ended this stream too, so it can no longer be played.
        QVERIFY(!AudioLib::ChannelPlay(second, true));
        QVERIFY(AudioLib::Init(trx, 22050, AudioLib::SampleFloat, nullptr, nullptr));
        // "No sound" has nowhere to play.
        QVERIFY(AudioLib::Free());
        QVERIFY(AudioLib::Init(0, 22050, AudioLib::SampleFloat, nullptr, nullptr));
        // Init on "No sound" succeeds, but creating a stream there returns a 0 handle.
        QCOMPARE(AudioLib::StreamCreate(22050, 1, AudioLib::SampleFloat, sineProc, &sine), 0u);
    }

    void defaultDeviceOnlyByListedName()
    {
        REQUIRE_SOUND_SERVER(server);
        // A name that is not among the server's sinks is refused, "-h" included.
        QVERIFY(!soundserver::setDefaultSink(QStringLiteral("-h")));
        QVERIFY(!soundserver::setDefaultSink(QStringLiteral("nonexistent")));
        QVERIFY(!soundserver::setDefaultSource(QStringLiteral("spk"))); // a sink, not a source
        QVERIFY(soundserver::setDefaultSink(QStringLiteral("trx")));
        // The server takes the new default asynchronously, so the compare retries.
        QTRY_COMPARE(server.defaultSink(), QStringLiteral("trx"));
        // Puts spk back as the default that later tests expect.
        QVERIFY(soundserver::setDefaultSink(QStringLiteral("spk")));
        QTRY_COMPARE(server.defaultSink(), QStringLiteral("spk"));
    }

    void captureVolumeLatestWins()
    {
        REQUIRE_SOUND_SERVER(server);
        soundserver::CaptureVolume volume;
        // Four levels set in quick succession: after flush only the last, 0.55, is on the server.
        for (double level : {0.2, 0.3, 0.4, 0.55})
            volume.set(level);
        volume.flush();
        // After flush nothing is left pending.
        QVERIFY(!volume.busy());
        QCOMPARE(soundserver::readCaptureVolume(), 0.55);

        const QByteArray address = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent");
        const double unreachable = soundserver::readCaptureVolume();
        qputenv("PULSE_SERVER", address);
        // A server that cannot be reached reads as -1.
        QCOMPARE(unreachable, -1.0);
    }
};

QTEST_GUILESS_MAIN(TestAudioLib)
#include "tst_audio_lib.moc"
