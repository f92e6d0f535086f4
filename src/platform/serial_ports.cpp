/*
 * Builds the serial port list from Qt's enumeration plus the paths named in CORVANE_EXTRA_PORTS,
 * one entry per device path, sorted by path. SerialPortScanner keeps the last enumeration and
 * enumerates again only when a hash over the names and inode numbers in its folders differs from
 * the stored one; the extra paths are merged in afresh on every call. friendlyPortName builds
 * display text from the enumerated fields, and userMayOpen checks read and write permission.
 */
#include "platform/serial_ports.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

namespace platform {

QStringList extraPortPaths()
{
    const QString env = qEnvironmentVariable("CORVANE_EXTRA_PORTS");
    QStringList out;
    // Pieces are trimmed and repeats dropped, keeping the first order: "/tmp/a::/tmp/b: /tmp/a"
    // gives ["/tmp/a", "/tmp/b"]; a piece of only spaces trims to empty and is dropped too.
    for (const QString& piece : env.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString p = piece.trimmed();
        if (!p.isEmpty() && !out.contains(p))
            out << p;
    }
    return out;
}

QList<SerialPortDescription> systemSerialPorts()
{
    QList<SerialPortDescription> ports;
    QSet<QString> seen;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortDescription d;
        d.path = info.systemLocation();
        // A port with no system location is skipped, and of two with the same path the first
        // enumerated wins.
        if (d.path.isEmpty() || seen.contains(d.path))
            continue;
        d.shortName = info.portName();
        d.description = info.description();
        d.manufacturer = info.manufacturer();
        d.serialNumber = info.serialNumber();
        // The ids are kept only when both are known; otherwise both stay 0 and friendlyPortName
        // leaves out the USB part.
        d.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        if (d.hasIds) {
            d.vendorId = info.vendorIdentifier();
            d.productId = info.productIdentifier();
        }
        seen.insert(d.path);
        ports << d;
    }
    return ports;
}

namespace {

// The system's ports plus the extra paths present now, sorted by path.
QList<SerialPortDescription> withExtraPorts(QList<SerialPortDescription> ports)
{
    QSet<QString> seen;
    for (const SerialPortDescription& d : ports)
        seen.insert(d.path);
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
    // Plain text order, not numeric: "/dev/ttyUSB10" sorts before "/dev/ttyUSB2".
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortDescription& a, const SerialPortDescription& b) { return a.path < b.path; });
    return ports;
}

QStringList pathsOf(const QList<SerialPortDescription>& ports)
{
    QStringList names;
    for (const SerialPortDescription& d : ports)
        names << d.path;
    return names;
}

// FNV-1a, 64 bits.
void mix(std::uint64_t& hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
}

} // namespace

QList<SerialPortDescription> availableSerialPorts()
{
    return withExtraPorts(systemSerialPorts());
}

QStringList SerialPortScanner::deviceFolders()
{
    return {QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")};
}

SerialPortScanner::SerialPortScanner(QStringList folders, Enumerate systemPorts)
    : m_folders(std::move(folders)), m_systemPorts(std::move(systemPorts))
{
}

QStringList SerialPortScanner::names()
{
    const std::uint64_t signature = folderSignature();
    // The first call always enumerates; later calls reuse m_system until the signature changes.
    if (!m_scanned || signature != m_signature) {
        m_system = m_systemPorts();
        m_signature = signature;
        m_scanned = true;
    }
    return pathsOf(withExtraPorts(m_system));
}

std::uint64_t SerialPortScanner::folderSignature() const
{
    // Names and inode numbers: a device plugged out and in again between
    // two looks comes back under its old name with a new inode.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const QString& folder : m_folders) {
        const QByteArray path = QFile::encodeName(folder);
        // The terminating zero is hashed too, so that neighbouring names cannot run together: "/a"
        // then "b" differs from "/ab".
        mix(hash, path.constData(), size_t(path.size()) + 1);
        DIR* dir = ::opendir(path.constData());
        if (!dir) {
            // A missing folder still changes the hash, so a folder appearing or vanishing counts
            // as a change.
            mix(hash, "-", 1);
            continue;
        }
        // Entries are hashed in readdir's order, so the same listing returned in another order
        // also triggers an enumeration.
        while (const dirent* e = ::readdir(dir)) {
            mix(hash, e->d_name, std::strlen(e->d_name) + 1);
            mix(hash, &e->d_ino, sizeof e->d_ino);
        }
        ::closedir(dir);
    }
    return hash;
}

QString friendlyPortName(const SerialPortDescription& port)
{
    QStringList parts;
    if (!port.description.isEmpty())
        parts << port.description;
    // The manufacturer is left out when the description already names it: description "X Serial"
    // with manufacturer "X" gives just "X Serial".
    if (!port.manufacturer.isEmpty() && !port.description.contains(port.manufacturer))
        parts << port.manufacturer;
    if (!port.serialNumber.isEmpty())
        parts << QStringLiteral("S/N ") + port.serialNumber;
    if (port.hasIds)
        parts << QStringLiteral("USB %1:%2")
                     .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(port.productId, 4, 16, QLatin1Char('0'));
    // A port with only a path and short name gets no friendly name.
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" (") + port.shortName + QLatin1Char(')');
}

QString friendlyPortName(const QString& path)
{
    // Matches the full path or the short name, and enumerates the ports again on every call.
    for (const SerialPortDescription& d : availableSerialPorts())
        if (d.path == path || d.shortName == path)
            return friendlyPortName(d);
    return {};
}

bool userMayOpen(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    // access() checks with the process's real user and group ids; it does not tell whether another
    // process has the device open.
    return ::access(p.constData(), R_OK | W_OK) == 0;
}

} // namespace platform
