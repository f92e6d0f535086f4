#pragma once
// The serial ports of the computer: what the system enumerates plus the
// paths listed in CORVANE_EXTRA_PORTS (colon-separated), which is how a
// pseudo-terminal such as a simulated radio is offered; the system never
// enumerates those. Ports are named by their device path.

#include <QList>
#include <QString>
#include <QStringList>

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

// Just the paths of availableSerialPorts(), sorted as text.
QStringList serialPortNames();

// "description (ttyUSB0)" with the manufacturer, serial number and USB ids
// where the system knows them; empty when it knows nothing about the port.
QString friendlyPortName(const QString& path);
QString friendlyPortName(const SerialPortDescription& port);

// Whether this user may open the device for reading and writing.
bool userMayOpen(const QString& path);

} // namespace platform
