#include "radio/radio_port.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

RadioPort::RadioPort(QObject* parent) : QObject(parent), m_port(new QSerialPort(this))
{
    // QSerialPort also reports arrivals from inside waitForBytesWritten and
    // waitForReadyRead, that is from inside a write or a read of our own.
    // The receive handler must never run nested in those: such news is
    // passed on from the event loop, once per burst. News from the event
    // loop itself goes straight on; the bytes have just been taken from
    // the operating system, so the handler's read need not ask it again.
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        if (m_waiting > 0) {
            if (m_notifyQueued)
                return;
            m_notifyQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_notifyQueued = false;
                emit dataReceived();
            }, Qt::QueuedConnection);
            return;
        }
        m_fresh = true;
        m_answerOpen = false;
        emit dataReceived();
        m_fresh = false;
        if (m_answerOpen)
            gatherNextArrival();
    });
    m_resumeWatch.setSingleShot(true);
    connect(&m_resumeWatch, &QTimer::timeout, this, [this] {
        if (m_pausedWatch && m_port->isOpen())
            m_pausedWatch->setEnabled(true);
        m_pausedWatch.clear();
    });
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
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
    return true;
}

bool RadioPort::isOpen() const { return m_port->isOpen(); }

void RadioPort::close()
{
    // A paused read watch belongs to this opening only.
    m_resumeWatch.stop();
    m_pausedWatch.clear();
    m_sinceCommand = m_lastAnswer = 0;
    if (!m_port->isOpen())
        return;
    // What was written goes out (a release written just before the close
    // above all); only what came in unread is thrown away. Flushing the
    // output would also discard whatever the line still holds, and on a
    // pseudo-terminal whatever the other end has not read yet.
    QDeadlineTimer deadline(CloseDrainMs);
    if (m_port->bytesToWrite() > 0) {
        const WaitScope wait(m_waiting);
        m_port->waitForBytesWritten(int(deadline.remainingTime()));
    }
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
        const WaitScope wait(m_waiting);
        written = m_port->waitForBytesWritten(1000) || m_port->bytesToWrite() == 0;
    }
    // The radio's answer starts at once and comes in pieces: it is taken
    // together when it is likely complete rather than piece by piece.
    m_lastAnswer = m_sinceCommand;
    m_sinceCommand = 0;
    if (written)
        gatherNextArrival(answerGatherMs());
    return written;
}

QByteArray RadioPort::readAllBuffered()
{
    if (!m_port->isOpen())
        return {};
    // QSerialPort fills its buffer only from the event loop; pull what the
    // operating system holds before taking it, unless the arrival being
    // handled has just done so.
    if (!m_fresh) {
        // One look is enough: whatever it leaves comes with the next arrival.
        const WaitScope wait(m_waiting);
        m_port->waitForReadyRead(0);
    }
    m_fresh = false;
    if (!m_port->isOpen())
        return {};
    const QByteArray bytes = m_port->readAll();
    if (!bytes.isEmpty())
        m_answerOpen = !bytes.endsWith(';');
    m_sinceCommand += bytes.size();
    return bytes;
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
    // coming in, the port is not watched for a moment, so that what follows
    // is taken in one read. Reads of our own ask the device directly all
    // the same, and QSerialPort watches it again after any of them.
    if (!m_port->isOpen() || m_resumeWatch.isActive())
        return;
    const auto watchers = m_port->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* watcher : watchers) {
        if (watcher->type() != QSocketNotifier::Read || !watcher->isEnabled())
            continue;
        watcher->setEnabled(false);
        m_pausedWatch = watcher;
        m_resumeWatch.start(ms);
        return;
    }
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
        if (m_port->isOpen()) {
            m_error = m_port->errorString();
            m_resumeWatch.stop();
            m_pausedWatch.clear();
            m_port->close();
            emit lost();
        }
    }
}
