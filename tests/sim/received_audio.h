#pragma once

// The simulated radio's received audio: while the receiver is busy, the
// chosen tones (and a CTCSS tone, if any) play into a PulseAudio sink;
// while it is quiet, silence, so the stream keeps its timing. The samples
// go through `pacat` (fixed path, argument list, no shell), 44.1 kHz mono
// float, in 10 ms blocks through a small pipe, so a change of the busy
// state is heard within a few tens of milliseconds.
//
// The server is the one PULSE_SERVER names in the environment unless the
// options name another; a test gives each program its own.

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/types.h>

namespace radiosim {

struct ReceivedAudioOptions {
    QString sink;                    // empty: the server's default sink
    QString server;                  // empty: PULSE_SERVER of the environment
    QList<double> tonesHz{1000.0};
    double toneLevel = 0.25;         // peak of each tone
    double ctcssHz = 0;              // 0: no CTCSS tone
    double ctcssLevel = 0.1;
};

class ReceivedAudio {
public:
    // `busy` is asked once a block, on the audio thread.
    explicit ReceivedAudio(std::function<bool()> busy);
    ~ReceivedAudio();
    ReceivedAudio(const ReceivedAudio&) = delete;
    ReceivedAudio& operator=(const ReceivedAudio&) = delete;

    // Starts pacat and the feeding thread; false with a message when pacat
    // cannot be started. A pacat that ends later (no server, no such sink)
    // ends the feed; running() then turns false.
    bool start(const ReceivedAudioOptions& options, QString* error);
    void stop();
    bool running() const { return feeding_.load(); }

private:
    void run();

    std::function<bool()> busy_;
    ReceivedAudioOptions options_;
    std::thread thread_;
    int pipeFd_ = -1;    // pacat's standard input
    int wakeFd_ = -1;    // ends the thread's wait for room in the pipe
    pid_t pid_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> feeding_{false};
};

}  // namespace radiosim
