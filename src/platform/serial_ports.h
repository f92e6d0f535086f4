#pragma once
// The serial ports of the computer: what the system enumerates plus the
// paths listed in CORVANE_EXTRA_PORTS (colon-separated), which is how a
// pseudo-terminal such as a simulated radio is offered; the system never
// enumerates those. Ports are named by their device path.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace platform {

struct SerialPortDescription
{
    QString path;          // "/dev/ttyUSB0"; the name the program stores and opens
    QString shortName;     // "ttyUSB0"
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool hasIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool fromEnvironment = false;
};

// The extra paths of CORVANE_EXTRA_PORTS, empty pieces dropped.
QStringList extraPortPaths();

// Every present port, sorted by path as text. An extra path is present only
// while it resolves to an existing file (a dangling link is a removed port).
QList<SerialPortDescription> availableSerialPorts();

// The ports the system enumerates, without the extra paths.
QList<SerialPortDescription> systemSerialPorts();

// The port list for a watch that asks every few seconds. The system's
// enumeration looks at every tty through udev, far too dear for that; it
// runs again only when the listing of the device folders changed (a device
// came or went, or udev named one). The extra paths are looked at every time.
class SerialPortScanner
{
public:
    using Enumerate = std::function<QList<SerialPortDescription>()>;
    static QStringList deviceFolders();  // /dev and /dev/serial/by-id

    explicit SerialPortScanner(QStringList folders = deviceFolders(), Enumerate systemPorts = systemSerialPorts);
    // The paths of every present port, sorted as text.
    QStringList names();

private:
    std::uint64_t folderSignature() const;

    QStringList m_folders;
    Enumerate m_systemPorts;
    std::uint64_t m_signature = 0;
    bool m_scanned = false;
    QList<SerialPortDescription> m_system;
};

// "description (ttyUSB0)" with the manufacturer, serial number and USB ids
// where the system knows them; empty when it knows nothing about the port.
QString friendlyPortName(const QString& path);
QString friendlyPortName(const SerialPortDescription& port);

// Whether this user may open the device for reading and writing.
bool userMayOpen(const QString& path);

} // namespace platform
