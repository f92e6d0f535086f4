#pragma once
// A private PulseAudio server for one test program, so that tests running
// side by side never hear each other. It lives in its own runtime folder and
// is reached through PULSE_SERVER=unix:<dir>/native, which the program's
// PortAudio (through ALSA's pulse plugin), pactl, pacat and parec all follow.
//
// Three null sinks stand for the sound devices around the radio:
//   "rx"  the radio's received audio; its monitor is the default source,
//   "spk" the speaker, the default sink,
//   "trx" the radio's transmit input.
// By default each sink plays a silent keep-alive stream: without one,
// capture through the pulse plugin spins and loses half its frames. That
// hides what a user meets, who has nothing else playing: the TwoDevices
// arrangement sets that up. A null sink's clock runs about a quarter slow,
// so tests judge content and levels, not counts.

#include <QByteArray>
#include <QTest>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

// In a test function: skips it when pulseaudio is not installed, fails it
// when the fixture's server did not start.
#define REQUIRE_SOUND_SERVER(fixture)                                              \
    do {                                                                           \
        if (!SoundServerFixture::installed())                                      \
            QSKIP("pulseaudio is not installed");                                  \
        QVERIFY2((fixture).running(), "the private sound server did not start");   \
    } while (false)

class SoundServerFixture
{
public:
    // A started pacat or parec; ended (not left behind) when dropped.
    struct ProcessEnder
    {
        void operator()(QProcess* p) const;
    };
    using Process = std::unique_ptr<QProcess, ProcessEnder>;

    static constexpr int Rate = 44100;

    enum class Arrangement {
        KeepAlive,  // a silent stream plays on every sink all the time
        TwoDevices, // as at a station: nothing else plays on any sink
        SharedSink, // nothing else plays, and "rx" is the default sink too
    };

    SoundServerFixture();
    ~SoundServerFixture();
    SoundServerFixture(const SoundServerFixture&) = delete;
    SoundServerFixture& operator=(const SoundServerFixture&) = delete;

    // Whether pulseaudio is installed at all (tests skip only when it is not).
    static bool installed();
    // Starts the server with its sinks and defaults (and keep-alive streams)
    // and points PULSE_SERVER at it. False when pulseaudio is not installed,
    // or (with a warning that says why) when the server could not be started.
    // The sinks run at Rate unless `radioRate` ("rx") or `speakerRate`
    // ("spk") say otherwise: two sound cards need not agree.
    bool start(Arrangement arrangement = Arrangement::KeepAlive, int radioRate = Rate, int speakerRate = Rate);
    bool running() const { return m_started; }
    QString address() const; // "unix:<dir>/native"
    // The server's process, for a test that makes it go away (SIGKILL: it
    // crashes; SIGTERM: it is told to end, as at logout). Waits (bounded)
    // until it has gone.
    qint64 serverPid() const { return m_server.processId(); }
    void endServer(int signalNumber);

    // The server stopped while this lives, as by a debugger or a frozen
    // session: it keeps its socket, and every call waits for an answer that
    // does not come.
    class Stopped
    {
    public:
        explicit Stopped(const SoundServerFixture& server);
        ~Stopped();
        Stopped(const Stopped&) = delete;
        Stopped& operator=(const Stopped&) = delete;

    private:
        qint64 m_pid;
    };

    // Runs pactl against this server; its output, or nothing on failure.
    std::optional<QByteArray> pactl(const QStringList& arguments) const;
    QString defaultSink() const;
    // Loads one more null sink; returns its module index, or -1.
    int loadNullSink(const QString& name, const QString& description) const;

    struct Tone
    {
        double frequency;
        double amplitude;
    };
    // Plays the sum of the tones into a sink for durationMs (float, mono,
    // Rate Hz). The player runs until its clip ends or it is killed.
    Process play(const QString& sink, const QList<Tone>& tones, int durationMs) const;
    // Plays the samples (float, mono, Rate Hz) into a sink, as play() does,
    // asking the server for `latencyMs` (a player that must not run dry on
    // a busy machine asks for more).
    Process playSamples(const QString& sink, const std::vector<float>& samples, int latencyMs = 20) const;

    // Records a source (a sink's monitor is "<sink>.monitor") as float mono at Rate.
    class Recording
    {
    public:
        Recording(const QString& source);
        ~Recording();
        // Everything recorded so far (reads what parec has written).
        const std::vector<float>& samples();
        // The level at a frequency over the last `ms` of the recording (0
        // when less has been recorded).
        double levelAt(double frequency, int ms);

    private:
        QProcess m_parec;
        QByteArray m_partial;
        std::vector<float> m_samples;
    };

    // Amplitude of the frequency's sine in the samples (Goertzel over a Hann
    // window, so a sine of amplitude A reads A and neighbours leak little).
    static double level(const float* samples, int count, double frequency, int rate = Rate);

private:
    Process startPacat(const QStringList& arguments, const QString& inputFile) const;
    QTemporaryDir m_dir;
    QProcess m_server;
    std::vector<Process> m_keepAlive;
    QByteArray m_oldPulseServer;
    bool m_hadPulseServer = false;
    bool m_started = false;
    mutable int m_clips = 0;
};
