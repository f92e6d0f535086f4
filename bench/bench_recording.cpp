// Recording: ten minutes of monitor blocks fed to the WAV recorder at four
// times real time, as the audio thread would. Counts the blocks the ring
// could not take and the longest time one hand-over took on the feeding
// side. Then what keeping the last seconds costs while REC waits for an
// over: a monitor block kept on the audio thread, and the window thread's
// search for an over's beginning in the kept audio when a file starts.

#include "bench/bench.h"

#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/over_start.h"
#include "audio/wav_recorder.h"

BENCH_SUITE(recording)
{
    using Clock = std::chrono::steady_clock;
    constexpr int BlockFrames = 441;            // 10 ms, a typical monitor block
    constexpr int Blocks = 10 * 60 * 100;        // ten minutes
    constexpr auto Period = std::chrono::microseconds(2500); // four times real time

    QTemporaryDir dir;
    audio::WavRecorder recorder;
    recorder.setArmed(true);
    if (recorder.start(dir.filePath(QStringLiteral("bench.wav"))) != audio::WavRecorder::StartResult::Started) {
        bench::report(QStringLiteral("recording_lost_blocks"), QStringLiteral("file not created"));
        return;
    }
    std::vector<float> block(BlockFrames);
    for (int i = 0; i < BlockFrames; ++i)
        block[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * i / 44100.0));

    double longestUs = 0;
    auto due = Clock::now();
    for (int n = 0; n < Blocks; ++n) {
        std::this_thread::sleep_until(due);
        due += Period;
        const auto t0 = Clock::now();
        recorder.feed(block.data(), BlockFrames);
        const auto t1 = Clock::now();
        longestUs = std::max(longestUs, std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const auto stopStart = Clock::now();
    recorder.stop();
    const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopStart).count();
    bench::report(QStringLiteral("recording_lost_blocks"), double(recorder.lostBlocks()));
    bench::report(QStringLiteral("recording_longest_feed_us"), longestUs);
    bench::report(QStringLiteral("recording_stop_ms"), stopMs);

    audio::WavRecorder waiting;
    waiting.setArmed(true);
    const std::vector<float> monitorBlock(1024, 0.0f);
    bench::report(QStringLiteral("recording_kept_block_us"),
                  bench::medianUs(20000, [&] { waiting.feed(monitorBlock.data(), 1024); }));
    // The longest search (the writer's, as a file starts, again each 20 ms
    // while the over's sound has not come): all the kept audio and the
    // search's time past the busy report, the over at its end.
    std::vector<float> kept(std::size_t(audio::WavRecorder::KeptSamples) + 44100 * recording::OnsetLateMs / 1000, 0.0f);
    std::copy(block.begin(), block.end(), kept.end() - BlockFrames);
    bench::report(QStringLiteral("recording_over_search_us"),
                  bench::medianUs(50, [&] { recording::overStart(kept.data(), kept.size(), 44100); }));
}
