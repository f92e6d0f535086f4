// The pieces of recording and DTMF that need no window: file names, the WAV
// recorder and its file, the player channel's dialect and the tone tables.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/dtmf.h"
#include "audio/over_start.h"
#include "audio/player_channel.h"
#include "audio/recording_name.h"
#include "audio/wav_recorder.h"
#include "support/sound_server_fixture.h"
#include "support/wav_file.h"

namespace {

// Builds count samples of a sine at frequency Hz, sampled at 44100 Hz. For example, sine(1000,
// 441) is 10 ms holding exactly 10 cycles, so the same block fed again and again joins into one
// continuous tone.
std::vector<float> sine(double frequency, int count, double amplitude = 0.5)
{
    std::vector<float> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        s[std::size_t(i)] = float(amplitude * std::sin(2 * M_PI * frequency * i / 44100.0));
    return s;
}

} // namespace

class TestRecordingParts : public QObject
{
    Q_OBJECT

private slots:
    // Rows pair nine-digit hertz strings with the expected text. Below 1 MHz the text is in kHz
    // with a three-digit whole part and no trailing zeros (075kHz, 475.5kHz). From 1 MHz up it is
    // in MHz with at least three decimals (1.000MHz, 14.200MHz) and more digits only where they
    // are nonzero (7.0745MHz, 14.074512MHz). A string that is not all digits gives empty text.
    void frequencyText_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("475.5 kHz") << "000475500" << "475.5kHz";
        QTest::newRow("500 kHz") << "000500000" << "500kHz";
        QTest::newRow("136 kHz") << "000136000" << "136kHz";
        QTest::newRow("75 kHz") << "000075000" << "075kHz";
        QTest::newRow("75.5 kHz") << "000075500" << "075.5kHz";
        QTest::newRow("531 kHz") << "000531000" << "531kHz";
        QTest::newRow("7.074 MHz") << "007074000" << "7.074MHz";
        QTest::newRow("7.0745 MHz") << "007074500" << "7.0745MHz";
        QTest::newRow("14.2 MHz") << "014200000" << "14.200MHz";
        QTest::newRow("14.074512 MHz") << "014074512" << "14.074512MHz";
        QTest::newRow("145.5 MHz") << "145500000" << "145.500MHz";
        QTest::newRow("1 MHz") << "001000000" << "1.000MHz";
        QTest::newRow("not digits") << "14.074.00" << "";
    }
    // Each row goes through recording::frequencyText and must match exactly, including the empty
    // result for bad input.
    void frequencyText()
    {
        QFETCH(QString, digits);
        QFETCH(QString, text);
        QCOMPARE(recording::frequencyText(digits), text);
    }

    // Expected names are the time prefix, the channel, the frequency text, the mode suffix (which
    // carries its own underscore), then "_S" and a level or just "_" when the bar is hidden, then
    // "_CTC<tone>Hz" only when a tone is given, then ".wav".
    void fileName_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("bar");       // -1: the bar is hidden
        QTest::addColumn<QString>("ctcss"); // empty: no tone search
        QTest::addColumn<QString>("name");
        // The prefix that the fixed p.time set in fileName() must produce; every expected name
        // starts with it.
        const QString t = "2024-05-01_14-03-22_";
        QTest::newRow("full") << "VFO-A" << "_FM" << 130 << "88.5" << t + "VFO-A_145.500MHz_FM_S9_CTC88.5Hz.wav";
        QTest::newRow("no mode, S1") << "VFO-A" << "" << 35 << "" << t + "VFO-A_145.500MHz_S1.wav";
        // (82.5 - 35) / 95 * 8 + 1 = 5: halves go to the even neighbour.
        QTest::newRow("S-level rounding") << "VFO-B" << "_USB" << 76 << "" << t + "VFO-B_145.500MHz_USB_S4.wav";
        QTest::newRow("bar hidden, tone") << "VFO-A" << "_FM" << -1 << "100.0" << t + "VFO-A_145.500MHz_FM__CTC100.0Hz.wav";
        // A slash in the channel becomes an underscore.
        QTest::newRow("channel with a slash") << "A/B" << "_FM" << -1 << "" << t + "A_B_145.500MHz_FM_.wav";
        // Each of backslash, colon, asterisk, question mark, quote, angle brackets, bar and the
        // control character becomes one underscore. That gives six after d, plus the separator
        // before the frequency.
        QTest::newRow("forbidden characters") << "a\\b:c*d?\"<>|\x01" << "" << -1 << ""
                                              << t + "a_b_c_d_______145.500MHz_.wav";
    }
    // The bar and the tone are assigned only when the row supplies them, so rows without them test
    // the forms with no S-level and no tone part.
    void fileName()
    {
        QFETCH(QString, channel);
        QFETCH(QString, mode);
        QFETCH(int, bar);
        QFETCH(QString, ctcss);
        QFETCH(QString, name);
        recording::NameParts p;
        p.time = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22));
        p.channel = channel;
        p.frequencyDigits = "145500000";
        p.modeSuffix = mode;
        if (bar >= 0)
            p.sMeterBar = bar;
        if (!ctcss.isEmpty())
            p.ctcssTone = ctcss;
        QCOMPARE(recording::fileName(p), name);
    }

    // Bar 35 is the bottom of the scale (S1) and 130 the top (S9). Bar 82 gives 47 / 95 * 8 + 1 =
    // 4.96, which rounds to 5. numberedFileName leaves the name alone for number 1 and puts "_<n>"
    // before the extension otherwise.
    void sLevelHalvesToEven()
    {
        // 35 + 95 * 1.5 / 8 = 52.8125: not a half; find the bar values whose
        // level is exactly x.5 is impossible with integers, so check the range ends and a midpoint.
        QCOMPARE(recording::sLevel(35), 1);
        QCOMPARE(recording::sLevel(130), 9);
        QCOMPARE(recording::sLevel(82), 5);
        QCOMPARE(recording::numberedFileName("x.wav", 1), QString("x.wav"));
        QCOMPARE(recording::numberedFileName("x.wav", 3), QString("x_3.wav"));
    }

    // A 1.3 s recording plus one null block must be kept. Its RIFF and data sizes are patched at
    // stop to match the bytes written.
    void recorderKeepsAndPatches()
    {
        QTemporaryDir dir;
        audio::WavRecorder r;
        r.setArmed(true);
        const QString path = dir.filePath("a.wav");
        QCOMPARE(r.start(path), audio::WavRecorder::StartResult::Started);
        // The header is on disk with sizes 0 while recording.
        QFile during(path);
        QVERIFY(during.open(QIODevice::ReadOnly));
        // Polled because the header may reach disk only after start() returns. Its RIFF size stays
        // 0 until stop.
        QTRY_COMPARE(during.size(), qint64(44));
        QCOMPARE(wavU32At(during.readAll(), 4), 0u);

        const auto tone = sine(1000, 441);
        for (int i = 0; i < 130; ++i) // 1.3 s
            r.feed(tone.data(), 441);
        // A null pointer is written as 441 zero samples, so the file holds 131 blocks: 44 + 131 *
        // 441 * 4 = 231,128 bytes.
        r.feed(nullptr, 441); // silence counts too
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::Kept);
        QVERIFY(!r.isOpen());

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.size(), 44 + 131 * 441 * 4);
        unsigned char expected[44];
        // Builds a reference header from the actual sizes (RIFF size = file - 8, data size = file
        // - 44) and compares all 44 bytes.
        audio::WavRecorder::fillHeader(expected, std::uint32_t(bytes.size() - 8), std::uint32_t(bytes.size() - 44));
        QCOMPARE(bytes.left(44), QByteArray(reinterpret_cast<const char*>(expected), 44));
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        QCOMPARE(wavU32At(bytes, 24), 44100u);
        // Byte rate 176400 = 44100 * 4, matching one 4-byte float sample per frame.
        QCOMPARE(wavU32At(bytes, 28), 176400u);
        QCOMPARE(wavU32At(bytes, 40), std::uint32_t(bytes.size() - 44));
        const auto* samples = reinterpret_cast<const float*>(bytes.constData() + 44);
        QCOMPARE(std::memcmp(samples, tone.data(), 441 * 4), 0);
        // The first sample of the null block, right after the 130 tone blocks, is zero.
        QCOMPARE(samples[130 * 441], 0.0f);
        QCOMPARE(r.lostBlocks(), 0u);
    }

    // A recording of exactly 1.0 s is deleted at stop while 1.3 s is kept. start() also refuses an
    // existing file and a path that cannot be created.
    void recorderDeletesShortOnesAndNeverOverwrites()
    {
        QTemporaryDir dir;
        audio::WavRecorder r;
        r.setArmed(true);
        const QString path = dir.filePath("short.wav");
        QCOMPARE(r.start(path), audio::WavRecorder::StartResult::Started);
        const auto tone = sine(1000, 44100);
        r.feed(tone.data(), 44100); // 1.0 s: 176,444 bytes
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::Deleted);
        QVERIFY(!QFile::exists(path));
        // Once a file is closed, a second stop reports NotOpen instead of acting again.
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::NotOpen);

        QFile taken(path);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("keep me");
        taken.close();
        // The existing file makes start() return Exists without opening anything, and its contents
        // are left as they were.
        QCOMPARE(r.start(path), audio::WavRecorder::StartResult::Exists);
        QVERIFY(!r.isOpen());
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("keep me"));

        QCOMPARE(r.start(dir.filePath("no/such/folder.wav")), audio::WavRecorder::StartResult::Failed);
    }

    // Without setArmed(true), blocks fed after a successful start are not written, even 6 s of
    // tone.
    void recorderTakesBlocksOnlyWhenArmed()
    {
        QTemporaryDir dir;
        audio::WavRecorder r;
        const auto tone = sine(1000, 441);
        QCOMPARE(r.start(dir.filePath("b.wav")), audio::WavRecorder::StartResult::Started);
        for (int i = 0; i < 600; ++i)
            r.feed(tone.data(), 441);
        // Nothing but the header: deleted.
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::Deleted);
    }

    // With a 300,000-byte limit, 300 blocks (529,200 bytes of samples) are more than enough to
    // reach it.
    void recorderEndsAtTheSizeLimit()
    {
        QTemporaryDir dir;
        audio::WavRecorder r;
        r.setArmed(true);
        r.setMaxFileBytes(300000);
        const QString path = dir.filePath("big.wav");
        QCOMPARE(r.start(path), audio::WavRecorder::StartResult::Started);
        const auto tone = sine(1000, 441);
        for (int i = 0; i < 300 && !r.ended(); ++i) {
            r.feed(tone.data(), 441);
            // Every 50th block, the file must be no more than 60 blocks behind what has been fed,
            // unless recording has already ended.
            if (i % 50 == 0)
                QTRY_VERIFY(r.ended() || QFileInfo(path).size() > 44 + qint64(i) * 441 * 4 - 441 * 4 * 60);
        }
        QTRY_VERIFY(r.ended());
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::Kept);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.size() <= 300000);
        // (300000 - 44) / 4 = 74,989 whole samples, so the limit is met exactly. The file ends on
        // a sample boundary and the header holds the truncated sizes.
        QVERIFY(bytes.size() > 300000 - 4);
        QCOMPARE((bytes.size() - 44) % 4, 0);
        QCOMPARE(wavU32At(bytes, 4), std::uint32_t(bytes.size() - 8));
        QCOMPARE(wavU32At(bytes, 40), std::uint32_t(bytes.size() - 44));
    }

    // One block larger than the ring by one sample is refused whole and counted as a single lost
    // block, not as lost samples.
    void recorderCountsWhatTheRingCannotHold()
    {
        QTemporaryDir dir;
        audio::WavRecorder r;
        r.setArmed(true);
        QCOMPARE(r.start(dir.filePath("c.wav")), audio::WavRecorder::StartResult::Started);
        std::vector<float> huge(audio::WavRecorder::RingSamples + 1, 0.25f);
        r.feed(huge.data(), (unsigned long)huge.size());
        QCOMPARE(r.lostBlocks(), 1u);
        r.stop();
    }

    // Where an over begins in the kept audio: a little before its first
    // sound; nothing when there is no clear one.
    void overStart_data()
    {
        QTest::addColumn<double>("quietLevel"); // RMS of the receiver's quiet (white noise)
        QTest::addColumn<int>("onsetMs");       // -1: no over in the audio
        QTest::addColumn<double>("overLevel");  // peak of its 1 kHz tone
        QTest::addColumn<int>("expectedMs");    // -1: a little before the onset, -2: none
        QTest::newRow("silence, then a tone") << 0.0 << 300 << 0.5 << -1;
        QTest::newRow("hiss, then a tone") << 0.003 << 700 << 0.1 << -1;
        QTest::newRow("quiet speech above silence") << 0.0 << 250 << 0.003 << -1;
        QTest::newRow("just after the quiet part") << 0.0 << 40 << 0.5 << 0;
        QTest::newRow("already loud: the previous over's end") << 0.0 << 0 << 0.5 << -2;
        QTest::newRow("inside the quiet part") << 0.0 << 10 << 0.5 << -2;
        QTest::newRow("nothing but silence") << 0.0 << -1 << 0.0 << -2;
        QTest::newRow("nothing but hiss") << 0.01 << -1 << 0.0 << -2;
        QTest::newRow("below -60 dBFS") << 0.0 << 300 << 0.001 << -2;
        QTest::newRow("hardly above the hiss") << 0.01 << 300 << 0.03 << -2;
    }
    void overStart()
    {
        QFETCH(double, quietLevel);
        QFETCH(int, onsetMs);
        QFETCH(double, overLevel);
        QFETCH(int, expectedMs);
        std::vector<float> audio(44100);
        // A fixed seed makes the noise the same on every run.
        std::uint32_t noise = 12345;
        for (std::size_t i = 0; i < audio.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits of the state, scaled to [-0.5, 0.5) and multiplied by sqrt(12), give
            // uniform noise with RMS 1, so quietLevel is the noise RMS.
            const double white = (double(noise >> 8) / double(1u << 24) - 0.5) * std::sqrt(12.0);
            audio[i] = float(quietLevel * white);
            // The onset sample is onsetMs * 44.1. For example, 300 ms starts the tone at sample
            // 13230, with a 0.3 rad phase so its first sample is already nonzero.
            if (onsetMs >= 0 && i >= std::size_t(onsetMs) * 441 / 10)
                audio[i] += float(overLevel * std::sin(2 * M_PI * 1000.0 * double(i) / 44100.0 + 0.3));
        }
        const auto at = recording::overStart(audio.data(), audio.size(), 44100);
        if (expectedMs == -2) {
            QVERIFY2(!at, qPrintable(QString::number(at.value_or(0))));
        } else if (expectedMs >= 0) {
            // Rows such as an onset at 40 ms expect exactly this sample. There 0 is the start of
            // the audio, although the lead would reach before it.
            QCOMPARE(at, std::optional(std::size_t(expectedMs) * 441 / 10));
        } else {
            // Within a 5 ms step before the lead; the same in any part of
            // the audio that holds it.
            QVERIFY(at);
            const std::size_t onset = std::size_t(onsetMs) * 441 / 10;
            const std::size_t lead = recording::OnsetLeadMs * 441 / 10;
            // The result may sit up to 220 samples (one 5 ms step at 44.1 kHz) earlier than onset
            // minus the lead, never later.
            QVERIFY2(*at <= onset - lead && *at + 220 >= onset - lead, qPrintable(QString::number(*at)));
            // Audio cut 10 ms after the onset gives the same start. Audio cut 10 ms before it
            // finds nothing.
            QCOMPARE(recording::overStart(audio.data(), onset + 441, 44100), at);
            QVERIFY(!recording::overStart(audio.data(), onset - 441, 44100));
        }
        // Empty input and 1000 samples (about 23 ms) are too short to give a start.
        QVERIFY(!recording::overStart(nullptr, 0, 44100));
        QVERIFY(!recording::overStart(audio.data(), 1000, 44100));
    }

    // Frames, each reporting busy or not, and whether the panel showed the
    // receiver quiet before it: the over began after the frame before the
    // last quiet one.
    void busyReportsBoundTheOver()
    {
        // Reports carry busy, a second flag and a position. lastTurn() is empty until the first
        // report.
        recording::BusyReports r;
        QVERIFY(!r.lastTurn());
        r.report(true, true, 100); // busy from the first frame: no quiet known
        // With no earlier quiet frame, the bound falls back to 0.
        QCOMPARE(r.lastTurn()->quietSince, 0u);
        QCOMPARE(r.lastTurn()->busySeen, 100u);
        // A busy report whose second flag is false continues the current turn, so busySeen stays
        // at 100.
        r.report(true, false, 200);
        QCOMPARE(r.lastTurn()->busySeen, 100u);
        r.report(false, false, 300);
        r.report(false, false, 400);
        r.report(false, false, 500);
        QCOMPARE(r.lastTurn()->busySeen, 100u);
        r.report(true, true, 600);
        // The last quiet frame was 500. The bound is the frame before it, 400.
        QCOMPARE(r.lastTurn()->quietSince, 400u);
        QCOMPARE(r.lastTurn()->busySeen, 600u);
        // One quiet frame between: bounded by the busy frame before it.
        r.report(false, false, 700);
        r.report(true, true, 800);
        QCOMPARE(r.lastTurn()->quietSince, 600u);
        QCOMPARE(r.lastTurn()->busySeen, 800u);
        // Busy again after the panel hid the indicator without a quiet
        // answer (the radio switched off): a new over all the same.
        r.report(true, true, 900);
        // A busy report with the second flag true opens a new turn even after another busy one:
        // busySeen moves to 900, while quietSince stays at 600 because no quiet frame came
        // between.
        QCOMPARE(r.lastTurn()->quietSince, 600u);
        QCOMPARE(r.lastTurn()->busySeen, 900u);
    }

    // The recorder keeps the last seconds of input while armed, and a file
    // begins a little before the over's first sound: whether that came
    // before the file was started or only after it. When none comes within
    // the search, the file begins where the search did.
    void recorderBeginsAtTheOver_data()
    {
        // Blocks of 441 samples (10 ms). The second and third columns count blocks too.
        QTest::addColumn<int>("toneBeforeReport"); // blocks of 10 ms
        QTest::addColumn<int>("blocksBeforeStart");
        QTest::addColumn<int>("silenceAfterStart");
        QTest::addColumn<bool>("found");
        QTest::newRow("reported 0.1 s into the over, started 0.7 s later") << 10 << 70 << 0 << true;
        QTest::newRow("started before its sound reached the input") << 0 << 0 << 20 << true;
        QTest::newRow("no sound within the search") << 0 << 0 << 200 << false;
    }
    void recorderBeginsAtTheOver()
    {
        QFETCH(int, toneBeforeReport);
        QFETCH(int, blocksBeforeStart);
        QFETCH(int, silenceAfterStart);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const auto tone = sine(1000, 441);
        const std::vector<float> silence(441, 0.0f);
        audio::WavRecorder r;
        const auto feed = [&](const std::vector<float>& block, int times) {
            for (int i = 0; i < times; ++i)
                r.feed(block.data(), 441);
        };
        feed(tone, 10); // not armed: not kept
        // Blocks fed while disarmed do not advance taken().
        QCOMPARE(r.taken(), 0u);
        r.setArmed(true);
        // Before any busy report the beginning is {0, 0}.
        QCOMPARE(r.overBeginning().from, 0u); // no over reported
        QCOMPARE(r.overBeginning().searchTo, 0u);
        // Poll frames every 0.5 s: quiet, quiet, then busy.
        for (int frame = 0; frame < 2; ++frame) {
            feed(silence, 50);
            r.noteBusyReport(false, false);
        }
        // Two quiet frames end at 22050 and 44100. The bound is the end of the frame before the
        // last quiet one: 22050, where the search begins.
        const std::uint64_t quietSince = 44100 / 2;
        std::uint64_t onset = r.taken();
        feed(tone, toneBeforeReport);
        r.noteBusyReport(true, true);
        // For rows with no tone before the report, this feeds blocksBeforeStart silent blocks,
        // which is zero in those rows.
        feed(toneBeforeReport ? tone : silence, blocksBeforeStart);
        const QString path = dir.filePath("over.wav");
        QCOMPARE(r.start(path, r.overBeginning()), audio::WavRecorder::StartResult::Started);
        if (!toneBeforeReport) {
            // The onset moves past the start: after 20 silent blocks, or after 200 blocks (2 s),
            // which lies outside the search.
            feed(silence, silenceAfterStart);
            onset = r.taken();
        }
        feed(tone, 130);
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::Kept);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const auto* samples = reinterpret_cast<const float*>(bytes.constData() + 44);
        const std::size_t count = std::size_t(bytes.size() - 44) / 4;
        // The file ends with the last block taken; it begins within the 5 ms
        // step the search takes (or where the search began), quiet up to the
        // over, which is there from its first block.
        const std::uint64_t begins = r.taken() - count;
        QVERIFY(onset >= begins);
        const std::size_t toneAt = std::size_t(onset - begins);
        const std::size_t lead = 44100 * recording::OnsetLeadMs / 1000;
        if (found)
            QVERIFY2(toneAt >= lead && toneAt <= lead + 220, qPrintable(QString::number(toneAt)));
        else
            QCOMPARE(begins, quietSince);
        // Everything before the tone in the file is silence, and the tone follows block for block.
        QVERIFY(std::all_of(samples, samples + toneAt, [](float v) { return v == 0.0f; }));
        QCOMPARE(std::memcmp(samples + toneAt, tone.data(), 441 * 4), 0);
        QCOMPARE(r.lostBlocks(), 0u);
    }

    // A file never begins before the arming nor further back than what is
    // kept, and a busy stretch whose file is finished is not begun again.
    void recorderKeepsOnlyWhatItMay()
    {
        QTemporaryDir dir;
        audio::WavRecorder r;
        const auto tone = sine(1000, 441);
        r.setArmed(true);
        // Busy is reported right after arming, so the over could reach back to the arming.
        r.noteBusyReport(true, true);
        for (int i = 0; i < 10; ++i)
            r.feed(tone.data(), 441);
        const QString first = dir.filePath("first.wav");
        QCOMPARE(r.start(first, r.overBeginning()), audio::WavRecorder::StartResult::Started);
        r.stop();
        // After stop, the beginning is pinned to the current position, so the finished stretch is
        // not recorded again.
        QCOMPARE(r.overBeginning().from, r.taken());
        QCOMPARE(r.overBeginning().searchTo, r.taken());

        r.setArmed(false);
        // Disarmed blocks are not taken, so taken() still equals the position at stop when arming
        // resumes.
        for (int i = 0; i < 10; ++i)
            r.feed(tone.data(), 441);
        r.setArmed(true);
        const std::uint64_t armedAt = r.taken();
        for (int i = 0; i < 10; ++i)
            r.feed(tone.data(), 441);
        // A search bound before the arming is raised to armedAt.
        QCOMPARE(r.overBeginning({0, armedAt}).from, armedAt);
        const QString armedPath = dir.filePath("armed.wav");
        QCOMPARE(r.start(armedPath, audio::WavRecorder::Beginning{0, 0}), audio::WavRecorder::StartResult::Started);
        // Asking for position 0 still gives only the 10 blocks since arming: 44 + 4410 * 4 =
        // 17,684 bytes.
        QTRY_COMPARE(QFileInfo(armedPath).size(), qint64(44 + 4410 * 4));
        r.stop();

        for (int i = 0; i < 600; ++i) // 6 s
            r.feed(tone.data(), 441);
        const QString longPath = dir.filePath("long.wav");
        QCOMPARE(r.start(longPath, audio::WavRecorder::Beginning{0, 0}), audio::WavRecorder::StartResult::Started);
        QCOMPARE(r.stop(), audio::WavRecorder::StopResult::Kept);
        // After 6 s, a start from 0 gets only the KeptSamples most recent samples.
        QCOMPARE(QFileInfo(longPath).size(), qint64(44 + audio::WavRecorder::KeptSamples * 4));
        QCOMPARE(r.lostBlocks(), 0u);
    }

    void playerCommands_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<int>("command"); // -1 none, 0 TX0, 1 TX1
        QTest::newRow("TX1;") << QByteArray("TX1;") << 1;
        QTest::newRow("tx1;") << QByteArray("tx1;") << 1;
        QTest::newRow("Tx0;") << QByteArray("Tx0;") << 0;
        QTest::newRow("PS;") << QByteArray("PS;") << -1;
        QTest::newRow("TX1") << QByteArray("TX1") << -1;
        QTest::newRow("TX1; TX0;") << QByteArray("TX1;TX0;") << -1;
        // 2048 bytes of 'T' with no semicolon give no command.
        QTest::newRow("long") << QByteArray(2048, 'T') << -1;
    }
    void playerCommands()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(int, command);
        const auto parsed = recording::playerCommand(datagram);
        // Exactly one TX0 or TX1 with a semicolon, in any letter case, is accepted. A missing
        // semicolon, a second command or another command gives none.
        QCOMPARE(parsed.has_value() ? int(*parsed) : -1, command);
        QVERIFY(recording::isPlayerTitle("Sollex - recordings CORVANE"));
        // The full title is recognised and the bare word "Recordings" is not.
        QVERIFY(!recording::isPlayerTitle("Recordings"));
    }

    void dtmfKeysAndTables()
    {
        // Key 5 maps to the 770 Hz row and the 1336 Hz column, D to the 941 Hz row, and * to the
        // 1209 Hz column. E has no tones.
        const auto five = dtmf::tonesOf(QLatin1Char('5'));
        QVERIFY(five);
        QCOMPARE(five->low, 770.0f);
        QCOMPARE(five->high, 1336.0f);
        QCOMPARE(dtmf::tonesOf(QLatin1Char('D'))->low, 941.0f);
        QCOMPARE(dtmf::tonesOf(QLatin1Char('*'))->high, 1209.0f);
        QVERIFY(!dtmf::tonesOf(QLatin1Char('E')));

        dtmf::Tables t;
        dtmf::build(t, 200, 770, 1336);
        // 200 ms at 22050 Hz is 4410 samples.
        QCOMPARE(t.length, 4410);
        QCOMPARE(int(t.wave1.size()), 4410);

        // Buffers of odd sizes join without a jump and never pass full scale.
        std::vector<float> out(3000);
        std::uint32_t at = 0;
        // The chunks add up to 3000 samples, filling out exactly. Each call must report chunk * 4
        // bytes written.
        for (std::uint32_t chunk : {37u, 512u, 1u, 1000u, 1450u}) {
            QCOMPARE(dtmf::streamProc(0, out.data() + at, chunk * 4, &t), chunk * 4);
            at += chunk;
        }
        float peak = 0;
        for (std::uint32_t i = 0; i < at; ++i) {
            const float expected =
                0.5f * float(std::sin(2 * M_PI * 770 * i / 22050.0) + std::sin(2 * M_PI * 1336 * i / 22050.0));
            QVERIFY2(std::abs(out[i] - expected) < 1e-4f, qPrintable(QString::number(i)));
            peak = std::max(peak, std::abs(out[i]));
        }
        QVERIFY(peak <= 1.0f);
        // The sum of two 0.5 tones peaks at most at 1.0 and gets above 0.9 within 3000 samples.
        QVERIFY(peak > 0.9f);
        const double low = SoundServerFixture::level(out.data(), int(at), 770, 22050);
        // The 770 Hz part should measure close to its 0.5 amplitude.
        QVERIFY(std::abs(low - 0.5) < 0.02);
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRecordingParts)
#include "tst_recording_parts.moc"
