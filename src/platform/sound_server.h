#pragma once
// The sound server (PulseAudio, or PipeWire speaking its protocol), reached
// through `pactl`: the lists of playback and recording devices, the default
// devices, and the master volume of the default recording device. pactl is
// started with an argument list (never a shell), each call is bounded, and
// none outlives the program: it is killed when the program dies, however
// that happens.
//
// A stopped or hung server holds each call for its whole bound, so the
// window thread never makes one: the calls below that wait are for a
// thread of their own (runInBackground, or a sound call).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace soundserver {

// How long one pactl call may take before it counts as failed.
inline constexpr int CallTimeoutMs = 2000;

struct Device
{
    QString name;        // the server's name, e.g. "alsa_output.pci-0000_00_1f.3.analog-stereo"
    QString description; // what people read, e.g. "Built-in Audio Analog Stereo"
};

// Runs `work`, which waits on the server, on a thread of its own, then
// `then` on `context`'s thread, unless `context` has gone by then. From the
// window thread. At the program's normal end the calls still running are
// ended and these threads waited for.
void runInBackground(std::function<void()> work, QObject* context = nullptr, std::function<void()> then = {});

// The same with a result: `done(result)` on `context`'s thread.
template <typename Result, typename Work, typename Done>
void inBackground(QObject* context, Work work, Done done)
{
    auto result = std::make_shared<Result>();
    runInBackground([result, work = std::move(work)]() mutable { *result = work(); }, context,
                    [result, done = std::move(done)]() mutable { done(*result); });
}

// Parses the JSON printed by `pactl -f json list sinks|sources`; anything
// that is not such a list gives an empty one.
QList<Device> parseDeviceList(const QByteArray& json);
// The server's sinks / sources, in the server's order; empty when the server
// cannot be reached.
QList<Device> listSinks();
QList<Device> listSources();

// The text a device list shows for a device: its description with "(" and
// ")" turned into "[" and "]" (so the only parentheses are ours), then
// " (" + the server's name + ")".
QString entryText(const Device& device);
// The server's name inside an entry text: the text between the first "(" and
// the first ")" after a " )" was closed up; nothing when there is no such pair.
std::optional<QString> entryServerName(const QString& entryText);

// The server's name of its default sink / source, the devices every program
// plays to and records from unless it chooses another; nothing when the
// server cannot be reached. Waits for pactl (bounded).
std::optional<QString> defaultSinkName();
std::optional<QString> defaultSourceName();

// Makes a listed device the server's default. The name must equal the name of
// a device the server lists and must not look like an option ("-..."); else
// nothing is run and false is returned. Waits for pactl (bounded).
bool setDefaultSink(const QString& name);
bool setDefaultSource(const QString& name);

// The first "N%" in pactl's volume text, as N; nothing when there is none.
std::optional<int> parseVolumePercent(const QString& text);

// The master volume of the default recording device, 0..1 and above (a
// server allows more than 100 %); -1.0 when it cannot be read. Waits for
// pactl (bounded).
double readCaptureVolume();

// Sets the capture volume off the window thread: while one level is being
// sent, further levels wait, and only the latest of them is sent next.
class CaptureVolume : public QObject
{
    Q_OBJECT
public:
    explicit CaptureVolume(QObject* parent = nullptr);

    // Level 0..1 of full scale (rounded to whole percent). From the window
    // thread.
    void set(double level);
    // Waits until every level asked for has been sent, at most `ms`; false
    // when some is still on its way. Any thread.
    bool flush(int ms = 2 * CallTimeoutMs);
    bool busy() const;
    // Reads the volume once the levels asked for so far have been sent
    // (waiting at most CallTimeoutMs for them), so that it reads what the
    // user set. It waits on the server: for a thread of its own; it may
    // outlive this object.
    std::function<double()> reader() const;

private:
    struct Sender;
    std::shared_ptr<Sender> m_sender;
};

} // namespace soundserver
