#include "platform/serial_ports.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

#include <algorithm>
#include <unistd.h>

namespace platform {

QStringList extraPortPaths()
{
    const QString env = qEnvironmentVariable("CORVANE_EXTRA_PORTS");
    QStringList out;
    for (const QString& piece : env.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString p = piece.trimmed();
        if (!p.isEmpty() && !out.contains(p))
            out << p;
    }
    return out;
}

QList<SerialPortDescription> availableSerialPorts()
{
    QList<SerialPortDescription> ports;
    QSet<QString> seen;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortDescription d;
        d.path = info.systemLocation();
        if (d.path.isEmpty() || seen.contains(d.path))
            continue;
        d.shortName = info.portName();
        d.description = info.description();
        d.manufacturer = info.manufacturer();
        d.serialNumber = info.serialNumber();
        d.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        if (d.hasIds) {
            d.vendorId = info.vendorIdentifier();
            d.productId = info.productIdentifier();
        }
        seen.insert(d.path);
        ports << d;
    }
    for (const QString& path : extraPortPaths()) {
        // exists() follows links: a simulator's link whose terminal is gone
        // counts as a removed port.
        if (seen.contains(path) || !QFileInfo::exists(path))
            continue;
        SerialPortDescription d;
        d.path = path;
        d.shortName = QFileInfo(path).fileName();
        d.fromEnvironment = true;
        seen.insert(path);
        ports << d;
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortDescription& a, const SerialPortDescription& b) { return a.path < b.path; });
    return ports;
}

QStringList serialPortNames()
{
    QStringList names;
    for (const SerialPortDescription& d : availableSerialPorts())
        names << d.path;
    return names;
}

QString friendlyPortName(const SerialPortDescription& port)
{
    QStringList parts;
    if (!port.description.isEmpty())
        parts << port.description;
    if (!port.manufacturer.isEmpty() && !port.description.contains(port.manufacturer))
        parts << port.manufacturer;
    if (!port.serialNumber.isEmpty())
        parts << QStringLiteral("S/N ") + port.serialNumber;
    if (port.hasIds)
        parts << QStringLiteral("USB %1:%2")
                     .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(port.productId, 4, 16, QLatin1Char('0'));
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" (") + port.shortName + QLatin1Char(')');
}

QString friendlyPortName(const QString& path)
{
    for (const SerialPortDescription& d : availableSerialPorts())
        if (d.path == path || d.shortName == path)
            return friendlyPortName(d);
    return {};
}

bool userMayOpen(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    return ::access(p.constData(), R_OK | W_OK) == 0;
}

} // namespace platform
