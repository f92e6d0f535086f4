#pragma once

// A simulated FT-991 / FT-991A on a pseudo-terminal.
//
// The radio runs in its own thread on the master side of a pty; the program
// (or a test) opens the slave path with QSerialPort like any serial port:
//
//     radiosim::RadioSim radio;
//     const QString path = radio.start();          // "/dev/pts/N"
//     QSerialPort port;  port.setPortName(path);  port.setBaudRate(38400); ...
//     port.write("PS;ID;");                        // -> "PS1;ID0670;"
//
// State: RadioState (radio_state.h) under one mutex; read a copy with
// state(), change it with withState([](radiosim::RadioState& s) { ... }).
// Commands: the table in radio_commands.cpp.
//
// The radio answers only while the port's speed (as set on the slave and
// read from the master) equals its CAT RATE; otherwise it sends garbage.
// Every received command goes into a timestamped log. Faults (delays, lost,
// fragmented, split, rejected or garbled answers, a byte hit by line noise,
// the cable pulled and plugged back) are switched on with the setters below.
// All methods are thread-safe.
//
// Line pacing (setPaced) makes the pty behave like the serial line at the
// CAT RATE, ten bits a byte in each direction: a command runs when its last
// byte would have arrived, and answers leave no faster than the line
// carries them. Unpaced, everything moves at once. Either way the radio's
// thread sleeps until the program writes, an answer falls due or a caller
// changes something.

#include "sim/radio_commands.h"
#include "sim/radio_state.h"
#include "sim/received_audio.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace radiosim {

// A fault that strikes the n-th command (counted from when the rule was
// added) whose text starts with a prefix ("MT0", "CN0", "SPR", "SPW", ...;
// an empty prefix matches every command), and `times` matching commands
// from there on (0: every one). Several rules may strike one command.
struct FaultRule {
    enum class Action {
        Delay,      // the answer leaves delayMs later (the answers after it wait for it)
        Drop,       // the command runs, its answer is lost
        Refuse,     // the command does not run and is answered "?;"
        PullCable,  // the cable comes out as the command arrives: it never runs
        Noise,      // the command runs; line noise turns byte noiseAt of its answer into noiseByte
        Split,      // the answer's first splitAt bytes leave as usual, the rest delayMs later
        Ignore,     // the command is logged but neither runs nor is answered (garbled on the way in)
    };
    QByteArray prefix;
    int nth = 1;
    Action action = Action::Drop;
    int delayMs = 0;
    int times = 1;
    int noiseAt = 0;  // from 0; an answer that short arrives untouched
    char noiseByte = '\x01';
    int splitAt = 0;  // an answer no longer than this arrives whole
};

struct LogEntry {
    QByteArray command;     // one whole command as received, ";" included
    qint64 msSinceStart;    // since start()
    bool garbled = false;   // bytes received at a wrong port speed
};

class RadioSim {
public:
    RadioSim();
    ~RadioSim();
    RadioSim(const RadioSim&) = delete;
    RadioSim& operator=(const RadioSim&) = delete;

    // Creates the pty and starts the radio. With a link path, also keeps a
    // symlink there that points at the current slave (an existing symlink is
    // replaced; any other file there makes start() fail). Returns the slave
    // path, or an empty string on failure (see errorString()).
    QString start(const QString& linkPath = QString());
    void stop();
    bool isRunning() const;
    QString slavePath() const;
    QString linkPath() const;
    QString errorString() const;

    // State.
    RadioState state() const;
    void withState(const std::function<void(RadioState&)>& change);
    void setModel(const QByteArray& model);      // "0670" or "0570"
    void setPower(bool on);                      // switches the radio on or off
    void setBaud(int baud);                      // the radio's CAT RATE
    void setConnection(Connection connection);

    // Log of received commands.
    std::vector<LogEntry> log() const;
    QList<QByteArray> loggedCommands() const;    // the commands alone, in order
    void clearLog();
    qint64 msSinceStart() const;
    // Called on the radio's thread for every received command.
    void setCommandObserver(std::function<void(const LogEntry&)> observer);

    // Line pacing at the CAT RATE (off by default).
    void setPaced(bool on);
    bool paced() const;

    // A stopped radio: nothing moves on the line. What the program writes
    // stays in the device's buffer, and once that is full its writes wait;
    // nothing is answered. Moving again, the radio takes it all in.
    void setStalled(bool stalled);

    // Faults.
    void setAnswerDelayMs(int ms);       // every answer waits this long
    void setDropAnswers(bool drop);      // commands run, answers are lost
    void setFragmentAnswers(bool on);    // answers arrive in random pieces
    void setAnswerError(bool on);        // every command is refused with "?;"
    void setGarbleDigits(bool on);       // one digit of each answer turns into a letter
    void setRandomSeed(quint32 seed);
    void addFaultRule(const FaultRule& rule);
    void clearFaultRules();

    // Received audio into a PulseAudio sink while the receiver reports busy
    // (busy schedule, band activity or `busy`; silent while transmitting or
    // switched off). False with errorString() when pacat cannot start.
    bool startReceivedAudio(const ReceivedAudioOptions& options);
    void stopReceivedAudio();
    bool receivedAudioRunning() const;

    // The cable: pulling closes the master (the port sees an error) and
    // removes the symlink; plugging creates a new pty behind the same symlink
    // and returns its slave path.
    void pullCable();
    QString plugCable();
    bool cablePlugged() const;

private:
    // An answer on its way out: byte i may be written at firstDueUs + i * perByteUs.
    struct Outgoing {
        QByteArray bytes;
        qint64 firstDueUs = 0;
        qint64 perByteUs = 0;
        int sent = 0;
    };
    struct ActiveRule {
        FaultRule rule;
        int seen = 0;  // matching commands so far
    };
    // What the fault rules do to one command.
    struct Strike {
        qint64 delayUs = 0;
        bool drop = false;
        bool refuse = false;
        bool pull = false;
        bool ignore = false;
        int noiseAt = -1;
        char noiseByte = 0;
        int splitAt = 0;
        qint64 splitDelayUs = 0;
    };

    // A complete command waiting for its last byte to arrive.
    struct Incoming {
        QByteArray command;
        qint64 atUs = 0;
    };

    void run();
    void handlePullRequest();            // with mutex_ held
    void receive(const QByteArray& bytes, int portBaud, std::vector<LogEntry>& entries);  // with mutex_ held
    void runDueCommands(qint64 nowUs, std::vector<LogEntry>& entries);  // with mutex_ held
    Strike strike(const QByteArray& command);  // with mutex_ held
    void queueAnswer(const QByteArray& answer, qint64 readyUs);  // with mutex_ held
    void writeDue(qint64 nowUs);         // with mutex_ held
    qint64 nextWakeUs() const;           // with mutex_ held; -1: nothing to do but wait
    qint64 byteTimeUs() const;           // with mutex_ held; 0 when unpaced
    qint64 nowUs() const;
    void wakeThread();                   // with or without mutex_
    bool onRadioThread() const;
    bool openPty(QString* error);         // with mutex_ held
    void closePty();                      // with mutex_ held
    bool updateLink(QString* error);      // with mutex_ held
    void removeLink();                    // with mutex_ held
    QByteArray garble(const QByteArray& answer);  // with mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable changed_;     // a pull request was carried out
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
    bool pullRequested_ = false;
    int wakeFd_ = -1;                     // eventfd that ends the thread's sleep
    int notifyFd_ = -1;                   // inotify: someone opened the slave
    int watch_ = -1;

    RadioState state_;
    std::vector<LogEntry> log_;
    std::function<void(const LogEntry&)> observer_;
    QElapsedTimer clock_;

    // Only the radio's thread reads, writes or closes masterFd_ while it runs;
    // other threads ask it to (pullCable) so that no descriptor is closed
    // under a poll.
    int masterFd_ = -1;
    std::uint64_t generation_ = 0;        // bumped whenever the pty comes or goes
    bool slaveGone_ = false;              // nobody has the slave open: wait for an opener
    bool lineFull_ = false;               // the program does not read: wait until it does
    qint64 lastWriteUs_ = -1000000;
    qint64 holdUntilUs_ = 0;              // a fragmented answer's next piece waits until then
    qsizetype streamBytes_ = 0;           // written since the line was last idle
    QString slavePath_;
    QString linkPath_;
    QString error_;
    QByteArray input_;
    std::deque<Incoming> incoming_;
    std::deque<Outgoing> outgoing_;
    qint64 lineInFreeUs_ = 0;             // when the inbound line is idle again
    qint64 lineOutFreeUs_ = 0;            // when the outbound line is idle again
    qint64 lastDueUs_ = 0;                // answers leave in order

    bool paced_ = false;
    bool stalled_ = false;
    int answerDelayMs_ = 0;
    bool dropAnswers_ = false;
    bool fragmentAnswers_ = false;
    bool answerError_ = false;
    bool garbleDigits_ = false;
    std::mt19937 random_{12345u};
    std::vector<ActiveRule> rules_;

    // Apart from mutex_: the audio thread takes mutex_ to ask for the busy
    // state, and stopping it waits for that thread.
    mutable std::mutex audioMutex_;
    std::unique_ptr<ReceivedAudio> audio_;
};

}  // namespace radiosim
