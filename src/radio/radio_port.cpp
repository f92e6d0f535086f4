#include "radio/radio_port.h"

#include "platform/final_release.h"
#include "radio/line_ledger.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

RadioPort::RadioPort(QObject* parent) : QObject(parent), m_port(new QSerialPort(this))
{
    // QSerialPort reads on its own only inside waitForBytesWritten, which
    // looks at both directions, that is inside a write of our own. The
    // receive handler must never run nested in it: such news is passed on
    // from the event loop, once per burst.
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        if (m_notifyQueued)
            return;
        m_notifyQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_notifyQueued = false;
            emit dataReceived();
        }, Qt::QueuedConnection);
    });
    m_gather.setSingleShot(true);
    connect(&m_gather, &QTimer::timeout, this, &RadioPort::onGatherTimeout);
    m_watchAgain.setSingleShot(true);
    m_watchAgain.setInterval(WatchAgainMs);
    connect(&m_watchAgain, &QTimer::timeout, this, [this] {
        if (m_watch)
            m_watch->setEnabled(true);
    });
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
    // From the first command on, what is still owed on the line is known.
    LineLedger::of(this);
}

RadioPort::~RadioPort()
{
    close();
}

bool RadioPort::setBaudRate(qint32 baud)
{
    m_baud = baud;
    if (m_port->isOpen())
        return m_port->setBaudRate(baud);
    return true;
}

bool RadioPort::open()
{
    if (m_port->isOpen())
        return true;
    m_error.clear();
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_error = m_port->errorString();
        return false;
    }
    const bool ok = m_port->setBaudRate(m_baud) && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop)
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        m_error = m_port->errorString();
        m_port->close();
        return false;
    }
    m_port->clear(QSerialPort::AllDirections);
    quietSerialWatch();
    m_inbox.clear();
    m_answerOpen = false;
    m_sinceCommand = m_lastAnswer = 0;
    m_watch = new QSocketNotifier(m_port->handle(), QSocketNotifier::Read, this);
    connect(m_watch, &QSocketNotifier::activated, this, &RadioPort::onArrival);
    registerFinalWrite();
    return true;
}

void RadioPort::setFinalWrite(const char* bytes)
{
    if (bytes == m_finalWrite)
        return;
    m_finalWrite = bytes;
    registerFinalWrite();
}

void RadioPort::registerFinalWrite()
{
    const bool open = m_port->isOpen() && m_watch;
    if (open && m_finalWrite) {
        platform::finalrelease::set(int(m_port->handle()), m_finalWrite);
        m_finalRegistered = true;
    } else if (m_finalRegistered) {
        // Closed with the release still owed, or nothing owed any more.
        platform::finalrelease::set(-1, m_finalWrite);
        m_finalRegistered = false;
    }
}

bool RadioPort::isOpen() const { return m_port->isOpen(); }

void RadioPort::close()
{
    endOpening();
    if (!m_port->isOpen())
        return;
    // What was written goes out (a release written just before the close
    // above all); only what came in unread is thrown away. Flushing the
    // output would also discard whatever the line still holds, and on a
    // pseudo-terminal whatever the other end has not read yet.
    QDeadlineTimer deadline(CloseDrainMs);
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(int(deadline.remainingTime()));
    m_port->clear(QSerialPort::Input);
    const int fd = int(m_port->handle());
    int queued = 0;
    while (fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired())
        QThread::msleep(2);
    m_port->close();
}

bool RadioPort::writeCommand(const QByteArray& bytes)
{
    if (!m_port->isOpen() || bytes.isEmpty())
        return false;
    // Straight to the device when nothing of ours is still queued before
    // it: QSerialPort's own write goes through its buffer and its write
    // watch, two more turns of the event loop for every command. What the
    // device does not take at once (a full line, an error) goes the usual
    // way, in order, and a failing device is reported from there.
    qsizetype direct = 0;
    if (m_port->bytesToWrite() == 0) {
        const int fd = int(m_port->handle());
        while (direct < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + direct, size_t(bytes.size() - direct));
            if (n > 0)
                direct += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    bool written = direct == bytes.size();
    if (!written) {
        const QByteArray rest = bytes.mid(direct);
        if (m_port->write(rest) != rest.size())
            return false;
        // Pseudo-terminals and USB ports drain quickly; a stuck line must
        // not freeze the window for long.
        written = m_port->waitForBytesWritten(1000) || m_port->bytesToWrite() == 0;
        quietSerialWatch();
    }
    // The radio's answer starts at once and comes in pieces: it is taken
    // together when it is likely complete rather than piece by piece.
    m_lastAnswer = m_sinceCommand;
    m_sinceCommand = 0;
    if (written) {
        gatherNextArrival(answerGatherMs());
        emit commandWritten(bytes);
    }
    return written;
}

QByteArray RadioPort::readAllBuffered()
{
    // Pull what the operating system holds before taking it, unless the
    // arrival being handled has just done so; whatever a pull leaves comes
    // with the next arrival.
    if (!m_fresh)
        pull();
    m_fresh = false;
    if (!m_port->isOpen()) {
        m_inbox.clear();
        return {};
    }
    QByteArray bytes;
    bytes.swap(m_inbox);
    if (!bytes.isEmpty())
        m_answerOpen = !bytes.endsWith(';');
    return bytes;
}

qsizetype RadioPort::bytesWaiting() const
{
    return m_inbox.size() + (m_port->isOpen() ? m_port->bytesAvailable() : 0);
}

qsizetype RadioPort::pull()
{
    if (!m_port->isOpen())
        return -1;
    const qsizetype before = m_inbox.size();
    // What QSerialPort took in during a write of ours came first.
    if (const qint64 held = m_port->bytesAvailable(); held > 0) {
        const QByteArray bytes = m_port->read(held);
        m_inbox += bytes;
        m_sinceCommand += bytes.size();
        quietSerialWatch();
    }
    const int fd = int(m_port->handle());
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            m_inbox.append(chunk, qsizetype(n));
            m_sinceCommand += n;
            if (std::size_t(n) < sizeof chunk)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n == 0) {
            // Nothing to read (the port does not wait for bytes), unless
            // the device has hung up.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL)))
                break;
            portGone(QStringLiteral("The device has hung up."));
            return -1;
        }
        portGone(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    return m_inbox.size() - before;
}

void RadioPort::onArrival()
{
    // From the event loop: the handler may read at once, without a second pull.
    if (pull() <= 0)
        return;
    deliver();
    if (m_answerOpen)
        gatherNextArrival();
}

void RadioPort::deliver()
{
    // The bytes have just been pulled: the handler's read need not ask the
    // device again, and its read tells whether an answer was cut short.
    m_fresh = true;
    m_answerOpen = false;
    emit dataReceived();
    m_fresh = false;
}

void RadioPort::onGatherTimeout()
{
    if (!m_watch)
        return;
    const qsizetype got = pull();
    if (got < 0)
        return;
    if (got == 0) {
        // Nothing yet: the answer is late, watch for it.
        m_watch->setEnabled(true);
        return;
    }
    deliver();
    if (!m_watch)
        return;
    // Still coming in (cut mid-answer, or short of what the previous
    // command got): look again a moment later. Otherwise nothing more is
    // expected until the next command, which looks again itself; the
    // device is watched again if none comes.
    if (m_answerOpen || m_sinceCommand < m_lastAnswer)
        gatherNextArrival();
    else
        m_watchAgain.start();
}

int RadioPort::answerGatherMs() const
{
    // Ten bits a byte on the line (start, eight data bits, stop).
    constexpr qsizetype StartMs = 10;
    const qsizetype lineMs = m_baud > 0 ? m_lastAnswer * 10 * 1000 / m_baud : 0;
    return int(std::clamp<qsizetype>(lineMs + StartMs, ArrivalGatherMs, AnswerGatherMaxMs));
}

void RadioPort::gatherNextArrival(int ms)
{
    // The radio's answers come in many small pieces (a USB bridge hands
    // them over every few milliseconds), and waking for each piece costs
    // more than handling it. After a command and while an answer is still
    // coming in, the device is not watched but looked at a moment later,
    // so that what follows is taken in one read. Reads of our own ask the
    // device directly all the same.
    if (!m_watch || m_gather.isActive())
        return;
    m_watchAgain.stop();
    m_watch->setEnabled(false);
    m_gather.start(ms);
}

void RadioPort::quietSerialWatch()
{
    // QSerialPort watches the device for reading after opening and after
    // some of its calls; what comes in is ours to read.
    const auto watchers = m_port->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* watcher : watchers)
        if (watcher->type() == QSocketNotifier::Read && watcher->isEnabled())
            watcher->setEnabled(false);
}

void RadioPort::portGone(const QString& why)
{
    // The first failure ends the opening; clearing the buffers of a
    // vanished device would only raise more of them.
    m_error = why;
    endOpening();
    m_port->close();
    emit lost();
}

void RadioPort::endOpening()
{
    // The watch and what came in unread belong to one opening only. The
    // watch may be the one reporting right now: it goes once control is back.
    m_gather.stop();
    m_watchAgain.stop();
    if (m_watch) {
        m_watch->setEnabled(false);
        m_watch->deleteLater();
        m_watch = nullptr;
    }
    // The descriptor is about to go; nothing may be written to it later.
    registerFinalWrite();
    m_inbox.clear();
    m_answerOpen = false;
    m_sinceCommand = m_lastAnswer = 0;
}

void RadioPort::discardInput()
{
    while (!readAllBuffered().isEmpty()) {
    }
}

void RadioPort::onError(int error)
{
    const auto e = QSerialPort::SerialPortError(error);
    if (e == QSerialPort::NoError)
        return;
    // Reading everything buffered can empty the line before Qt's own read
    // notification runs; that notification then reads nothing and reports
    // an error although the device is fine: a ReadError, or a ResourceError
    // when some other call left EAGAIN behind (Xlib's reads do). Only a
    // hung-up or failed handle means the cable is gone.
    if ((e == QSerialPort::ReadError || e == QSerialPort::ResourceError) && m_port->isOpen()) {
        pollfd p{int(m_port->handle()), POLLIN, 0};
        if (::poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            m_port->clearError();
            return;
        }
    }
    if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
        // The first error of the storm closes the port; clearing the
        // buffers of a vanished device would only raise more of them.
        if (m_port->isOpen())
            portGone(m_port->errorString());
    }
}
