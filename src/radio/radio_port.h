#pragma once
// The serial link to the radio, bytes only. QSerialPort opens, configures,
// writes and closes the device; what comes in is read here, straight from
// the device, so that the port is watched only when news is expected (see
// gatherNextArrival). Operations: open at a rate with 8N1 and no flow
// control, whole-command writes, "read everything buffered" and a close that
// lets what was written drain and discards only what was not read. A pulled
// cable ends the opening at the first failed read, said once.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSerialPort;
class QSocketNotifier;

class RadioPort : public QObject
{
    Q_OBJECT
public:
    explicit RadioPort(QObject* parent = nullptr);
    ~RadioPort() override;

    void setDevice(const QString& device) { m_device = device; }
    QString device() const { return m_device; }
    // Applies at once to an open port.
    bool setBaudRate(qint32 baud);
    qint32 baudRate() const { return m_baud; }

    // Opens the device at the current rate; false with errorString() set.
    bool open();
    bool isOpen() const;
    // Lets written bytes leave (for at most CloseDrainMs), discards unread
    // input and closes. Safe on a closed port.
    void close();
    static constexpr int CloseDrainMs = 500;
    // Writes the whole command and waits until it has left; does nothing
    // on a closed port. Returns false when the write failed.
    bool writeCommand(const QByteArray& bytes);
    // Everything received so far, pulling from the operating system first.
    QByteArray readAllBuffered();
    // Bytes received and not read yet (without asking the operating system).
    qsizetype bytesWaiting() const;
    // Discards what has been received and not read yet.
    void discardInput();
    QString errorString() const { return m_error; }
    // After a command, and after an arrival that ended inside an answer,
    // the next arrival is reported at the earliest this much later, with
    // everything that came in meanwhile. After a command the moment is
    // stretched to the time the answer to the previous command took on the
    // line (as long again is likely), up to AnswerGatherMaxMs. While
    // commands keep coming the port is looked at only then; it is watched
    // again at once when an answer is late, and WatchAgainMs after a
    // complete answer when no command follows.
    static constexpr int ArrivalGatherMs = 50;
    static constexpr int AnswerGatherMaxMs = 100;
    static constexpr int WatchAgainMs = 250;

    // What must reach the radio however the program ends (a second
    // termination signal, a crash, the display gone): the release of a
    // keyed transmitter.
    // `bytes` must live for the whole run (a literal); nullptr for nothing.
    // Kept for later openings of this port.
    void setFinalWrite(const char* bytes);

    QSerialPort* serial() const { return m_port; }
    // How long the previous command's answer takes on the line at the
    // current rate, plus the radio's moment to start answering.
    int answerGatherMs() const;

signals:
    // New bytes are waiting (the receive event). Always delivered from the
    // event loop, never from inside writeCommand, readAllBuffered or close.
    void dataReceived();
    // The device went away under an open port (cable pulled); the port is closed.
    void lost();
    // A command has gone to the device, told from inside writeCommand: the
    // moment a pause between two commands was made can be seen here, where
    // the radio's side of the line sees it only when it gets to reading.
    void commandWritten(const QByteArray& bytes);

private:
    void onError(int error);
    void gatherNextArrival(int ms = ArrivalGatherMs);
    // Takes what QSerialPort holds and what the device has into m_inbox:
    // how many bytes came, or -1 when the device failed (the opening is
    // then over).
    qsizetype pull();
    void onArrival();
    // Reports what was just pulled (dataReceived), from the event loop.
    void deliver();
    void onGatherTimeout();
    void portGone(const QString& why);
    void endOpening();
    void quietSerialWatch();

    void registerFinalWrite();

    QSerialPort* m_port = nullptr;
    const char* m_finalWrite = nullptr;
    bool m_finalRegistered = false;
    QString m_device;
    qint32 m_baud = 19200;
    QString m_error;
    bool m_notifyQueued = false;
    // The event loop has just read what the operating system held and
    // nothing has been taken since.
    bool m_fresh = false;
    // The last read ended inside an answer (every answer ends with ";").
    bool m_answerOpen = false;
    // Bytes read since the last command, and the count the previous command got.
    qsizetype m_sinceCommand = 0;
    qsizetype m_lastAnswer = 0;
    // Received and not read yet.
    QByteArray m_inbox;
    // Our watch on the device (QSerialPort's own stays off), and the
    // moments when the device is looked at instead of watched.
    QSocketNotifier* m_watch = nullptr;
    QTimer m_gather;
    QTimer m_watchAgain;
};
