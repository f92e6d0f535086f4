#pragma once
// The sound server (PulseAudio, or PipeWire speaking its protocol), reached
// through `pactl`: the lists of playback and recording devices, the default
// devices, and the master volume of the default recording device. pactl is
// started with an argument list (never a shell) and each call is bounded, so
// a hung server never freezes the window for long.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QProcess;

namespace soundserver {

// How long one pactl call may take before it counts as failed.
inline constexpr int CallTimeoutMs = 2000;

struct Device
{
    QString name;        // the server's name, e.g. "alsa_output.pci-0000_00_1f.3.analog-stereo"
    QString description; // what people read, e.g. "Built-in Audio Analog Stereo"
};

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

// Makes a listed device the server's default. The name must equal the name of
// a device the server lists and must not look like an option ("-..."); else
// nothing is run and false is returned. pactl runs detached: the caller
// does not wait for it.
bool setDefaultSink(const QString& name);
bool setDefaultSource(const QString& name);

// The first "N%" in pactl's volume text, as N; nothing when there is none.
std::optional<int> parseVolumePercent(const QString& text);

// The master volume of the default recording device, 0..1 and above (a
// server allows more than 100 %); -1.0 when it cannot be read.
double readCaptureVolume();

// Sets the capture volume without blocking the window: while one pactl call
// runs, further levels wait, and only the latest of them is sent next.
class CaptureVolume : public QObject
{
    Q_OBJECT
public:
    explicit CaptureVolume(QObject* parent = nullptr);
    ~CaptureVolume() override;

    // Level 0..1 of full scale (rounded to whole percent).
    void set(double level);
    // Waits (bounded) until every level asked for has been sent.
    void flush();
    bool busy() const { return m_running != nullptr; }

private:
    void startNext();
    void finished();
    QProcess* m_running = nullptr;
    std::optional<int> m_pending;
};

} // namespace soundserver
