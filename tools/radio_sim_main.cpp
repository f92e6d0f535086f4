// corvane-radio-sim: a simulated FT-991 / FT-991A on a pseudo-terminal, to
// try Corvane without a radio. Prints the device path on standard output and
// runs until interrupted (Ctrl+C) or terminated. SIGUSR1 pulls the cable,
// SIGUSR2 plugs it back; the radio keeps its state meanwhile.
//
//   corvane-radio-sim --link /tmp/ft991 &
//   CORVANE_EXTRA_PORTS=/tmp/ft991 corvane

#include "sim/radio_sim.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <pthread.h>
#include <unistd.h>

namespace {

// Escapes each byte outside printable ASCII, and the backslash itself, as \x with two lowercase
// hex digits, so "FA;\r" prints as "FA;\x0d" and a literal backslash cannot be mistaken for an
// escape.
QByteArray printable(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// Reports the message on standard error and returns 2, which main passes on as its exit status.
int fail(const QString& message)
{
    std::fprintf(stderr, "corvane-radio-sim: %s\n", qPrintable(message));
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The application object exists so that the parser can read the arguments, but its event loop
    // is never run: the main thread only waits for signals further down.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-radio-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated Yaesu FT-991/FT-991A on a pseudo-terminal. Prints the device path "
        "and answers CAT commands on it until interrupted."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"),
        QStringLiteral("Radio model: FT-991A (ID 0670, default) or FT-991 (ID 0570)."),
        QStringLiteral("model"), QStringLiteral("FT-991A"));
    const QCommandLineOption offOption(QStringLiteral("off"),
        QStringLiteral("Start with the radio switched off (it answers \"PS0;\" only)."));
    const QCommandLineOption baudOption(QStringLiteral("baud"),
        QStringLiteral("The radio's CAT RATE: 4800, 9600, 19200 or 38400 (default)."),
        QStringLiteral("rate"), QStringLiteral("38400"));
    const QCommandLineOption connectionOption(QStringLiteral("connection"),
        QStringLiteral("usb (default) or rs232; the RS-232 port refuses radio-memory access."),
        QStringLiteral("kind"), QStringLiteral("usb"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Keep a symbolic link to the device at this path "
                       "(an existing link there is replaced, any other file is left alone)."),
        QStringLiteral("path"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
        QStringLiteral("Delay every answer by this many milliseconds."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption fragmentOption(QStringLiteral("fragment"),
        QStringLiteral("Deliver answers in random pieces."));
    const QCommandLineOption pacedOption(QStringLiteral("paced"),
        QStringLiteral("Carry commands and answers at the CAT RATE (ten bits a byte), "
                       "as the real serial line does."));
    const QCommandLineOption channelsOption(QStringLiteral("all-channels"),
        QStringLiteral("Store all 100 memory channels (varied frequencies, modes, tones, names "
                       "and skip flags) instead of three."));
    const QCommandLineOption activityOption(QStringLiteral("band-activity"),
        QStringLiteral("The receiver hears stations: busy periods with a slowly varying S-meter."));
    const QCommandLineOption busyOption(QStringLiteral("busy"),
        QStringLiteral("Busy for ON_MS, quiet for OFF_MS, over and over; while busy the S-meter "
                       "reads SMETER (0..255, default 120)."),
        QStringLiteral("ON_MS,OFF_MS[,SMETER]"));
    const QCommandLineOption rxAudioOption(QStringLiteral("rx-audio"),
        QStringLiteral("While the receiver is busy, play its audio into this PulseAudio sink "
                       "(the server of PULSE_SERVER, or the default one)."),
        QStringLiteral("sink"));
    const QCommandLineOption rxTonesOption(QStringLiteral("rx-tones"),
        QStringLiteral("The tones of the received audio in Hz (default 1000)."),
        QStringLiteral("HZ[,HZ...]"), QStringLiteral("1000"));
    const QCommandLineOption ctcssOption(QStringLiteral("ctcss"),
        QStringLiteral("Add a CTCSS tone of this frequency (Hz) to the received audio."),
        QStringLiteral("HZ"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
        QStringLiteral("Print every received command on standard error."));
    parser.addOptions({modelOption, offOption, baudOption, connectionOption, linkOption,
                       delayOption, fragmentOption, pacedOption, channelsOption, activityOption, busyOption,
                       rxAudioOption, rxTonesOption, ctcssOption, verboseOption});
    // process handles --help and ends the program on unknown options or missing option values.
    parser.process(app);

    QByteArray model;
    // The model is matched case-insensitively, by name or by its ID: "ft-991" and "0570" both
    // select 0570.
    const QString modelName = parser.value(modelOption).toUpper();
    if (modelName == QLatin1String("FT-991A") || modelName == QLatin1String("0670"))
        model = "0670";
    else if (modelName == QLatin1String("FT-991") || modelName == QLatin1String("0570"))
        model = "0570";
    else
        return fail(QStringLiteral("unknown model %1 (FT-991A or FT-991)").arg(modelName));

    bool ok = false;
    const int baud = parser.value(baudOption).toInt(&ok);
    // The rate must be one of the four CAT rates. Text that is not a number fails through ok.
    if (!ok || (baud != 4800 && baud != 9600 && baud != 19200 && baud != 38400))
        return fail(QStringLiteral("baud rate must be 4800, 9600, 19200 or 38400"));

    // Both "rs232" and "rs-232" are accepted, in any case.
    const QString connectionName = parser.value(connectionOption).toLower();
    radiosim::Connection connection;
    if (connectionName == QLatin1String("usb"))
        connection = radiosim::Connection::Usb;
    else if (connectionName == QLatin1String("rs232") || connectionName == QLatin1String("rs-232"))
        connection = radiosim::Connection::Rs232;
    else
        return fail(QStringLiteral("connection must be usb or rs232"));

    // ok is reused here, and every failing check ends the program before any radio exists.
    const int delay = parser.value(delayOption).toInt(&ok);
    if (!ok || delay < 0 || delay > 60000)
        return fail(QStringLiteral("delay must be 0..60000 ms"));

    radiosim::RadioState::BusySchedule busy;
    if (parser.isSet(busyOption)) {
        // "500,1500" gives 500 ms busy, 1500 ms quiet and the default S-meter of 120. parts.value
        // returns an empty string for a missing part, whose conversion fails, so "500" alone is
        // refused, and so is an ON_MS of 0.
        const QStringList parts = parser.value(busyOption).split(QLatin1Char(','));
        bool okOn = false, okOff = false, okS = true;
        busy.onMs = parts.value(0).toInt(&okOn);
        busy.offMs = parts.value(1).toInt(&okOff);
        busy.sMeter = parts.size() > 2 ? parts.value(2).toInt(&okS) : 120;
        if (parts.size() < 2 || parts.size() > 3 || !okOn || !okOff || !okS || busy.onMs < 1
            || busy.onMs > 3600000 || busy.offMs < 0 || busy.offMs > 3600000 || busy.sMeter < 0
            || busy.sMeter > 255)
            return fail(QStringLiteral("--busy takes ON_MS,OFF_MS[,SMETER] (1..3600000, 0..3600000, 0..255)"));
    }

    radiosim::ReceivedAudioOptions audio;
    audio.sink = parser.value(rxAudioOption);
    // The list is cleared so that only the given tones remain. The option defaults to "1000", so
    // the list holds at least one tone.
    audio.tonesHz.clear();
    for (const QString& tone : parser.value(rxTonesOption).split(QLatin1Char(','))) {
        const double hz = tone.toDouble(&ok);
        if (!ok || hz < 10 || hz > 20000)
            return fail(QStringLiteral("--rx-tones takes frequencies of 10..20000 Hz"));
        audio.tonesHz.append(hz);
    }
    if (parser.isSet(ctcssOption)) {
        // The CTCSS tone is set only when the option is given, and must lie between 60 and 260 Hz.
        audio.ctcssHz = parser.value(ctcssOption).toDouble(&ok);
        if (!ok || audio.ctcssHz < 60 || audio.ctcssHz > 260)
            return fail(QStringLiteral("--ctcss takes a tone of 60..260 Hz"));
    }

    // The radio's thread must not take the termination stopSignals: they are
    // waited for below, so that the link is removed on the way out.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigaddset(&stopSignals, SIGUSR1);
    sigaddset(&stopSignals, SIGUSR2);
    // The mask is set before the simulator is created, so the threads it starts later inherit it.
    // sigwait can then receive all five signals synchronously in this thread, including USR1 and
    // USR2, so the cable is pulled and plugged here rather than in a signal handler.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    radiosim::RadioSim radio;
    // The state is configured before start, so the first command a client sends already sees the
    // chosen model, rate, connection, channels and busy schedule.
    radio.withState([&](radiosim::RadioState& s) {
        s.model = model;
        s.catBaud = baud;
        s.connection = connection;
        if (parser.isSet(channelsOption))
            s.storeSampleChannels();
        s.bandActivity = parser.isSet(activityOption);
        s.busySchedule = busy;
    });
    radio.setPower(!parser.isSet(offOption));
    radio.setAnswerDelayMs(delay);
    radio.setFragmentAnswers(parser.isSet(fragmentOption));
    radio.setPaced(parser.isSet(pacedOption));
    if (parser.isSet(verboseOption)) {
        // Each command is printed with its milliseconds since start, marked when it arrived
        // garbled, escaped by printable, and flushed at once.
        radio.setCommandObserver([](const radiosim::LogEntry& e) {
            std::fprintf(stderr, "%8lld ms %s%s\n", static_cast<long long>(e.msSinceStart),
                         e.garbled ? "(wrong baud rate) " : "", printable(e.command).constData());
            std::fflush(stderr);
        });
    }

    // start returns the device path, or an empty string with the reason in errorString. An empty
    // link option means no link is kept.
    const QString path = radio.start(parser.value(linkOption));
    if (path.isEmpty())
        return fail(radio.errorString());

    // Received audio starts only when a sink was named, and a failure to start it ends the program
    // with status 2.
    if (parser.isSet(rxAudioOption) && !radio.startReceivedAudio(audio))
        return fail(radio.errorString());

    // Standard output carries only the device path, flushed at once, so a script reading the first
    // line gets it immediately. Everything else goes to standard error.
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
    std::fprintf(stderr, "Simulated %s (ID %s) at %d baud%s, %s connection, radio %s.\n",
                 model == "0670" ? "FT-991A" : "FT-991", model.constData(), baud,
                 parser.isSet(pacedOption) ? " (paced)" : "",
                 connection == radiosim::Connection::Usb ? "USB" : "RS-232",
                 parser.isSet(offOption) ? "off" : "on");
    if (!radio.linkPath().isEmpty())
        std::fprintf(stderr, "Link: %s -> %s\n", qPrintable(radio.linkPath()), qPrintable(path));
    std::fprintf(stderr, "Press Ctrl+C to stop; kill -USR1 %lld pulls the cable, -USR2 plugs it.\n",
                 static_cast<long long>(::getpid()));

    for (;;) {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (received == SIGUSR1) {
            radio.pullCable();
            std::fprintf(stderr, "Cable pulled.\n");
        } else if (received == SIGUSR2) {
            // plugCable returns the new device path, or an empty string when plugging fails.
            const QString plugged = radio.plugCable();
            if (plugged.isEmpty())
                std::fprintf(stderr, "Cable not plugged: %s\n", qPrintable(radio.errorString()));
            else
                std::fprintf(stderr, "Cable plugged: %s\n", qPrintable(plugged));
        } else {
            // SIGINT, SIGTERM and SIGHUP end the loop.
            break;
        }
    }
    // The received audio is stopped before the radio itself.
    radio.stopReceivedAudio();
    radio.stop();
    return 0;
}
