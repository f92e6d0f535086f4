#pragma once
// The update check: one GET of a small text file whose first line is the
// newest version number and whose other lines are a notice for the user.
//
// The request never blocks the window: it runs in the background with a
// transfer time-out and a deadline, and only a complete HTTP 2xx reply of at
// most MaxReplyBytes counts. Everything else (no network, a refused
// connection, a TLS failure, a redirect to plain http, a reply too large, a
// reply cut short or sent in chunks, a reply whose Content-Length lines
// disagree) ends silently, as a missing update notice is no reason to
// bother the user.
//
// The request itself runs in a short-lived process of this same program
// (see runRequestProcess): the TLS stack it loads, some 6 MB that a library
// once loaded keeps for good, goes with that process instead of staying in
// the program for the rest of its run.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QProcess;

namespace update {

inline constexpr qint64 MaxReplyBytes = 64 * 1024;
// Silence this long ends a request.
inline constexpr int TransferTimeoutMs = 10000;
// A request not done this long after its start has failed, however steadily
// its bytes come: the request process ends itself then.
inline constexpr int RequestDeadlineMs = 60000;
// The request process is killed should it still run this long after its
// start (stopped, or stuck past its own deadline).
inline constexpr int RequestProcessLimitMs = RequestDeadlineMs + 5000;
// Redirects followed before a request counts as failed (a loop ends here).
inline constexpr int MaxRedirects = 50;

// What a newer version's reply announces.
struct Notice
{
    QString version; // line 1 as it stands
    QString text;    // lines 2.. each followed by CR LF
};

// Digits with at most one ".", nothing else: no sign, blank, exponent,
// "nan" or "inf", whatever the user's locale.
bool isVersionNumber(QStringView text);
// Versions compare as texts, character by character; a text that begins
// another is the smaller. For the "d.dd" form this is the numeric order.
bool isNewer(QStringView version, QStringView programVersion);
// The reply's lines (CR LF, LF or CR end a line; a final line break makes no
// empty line of its own).
QStringList replyLines(const QByteArray& reply);
// The notice for a reply, or nothing when the reply names no newer version.
std::optional<Notice> evaluate(const QByteArray& reply, QStringView programVersion);

// An http or https address with a host.
bool isWebAddress(const QUrl& url);
// Where a redirect's Location leads from url (a relative one resolved), or
// nothing when it is no web address or would step down from https to http.
std::optional<QUrl> redirectTarget(const QUrl& url, const QByteArray& location);
// The endpoint to ask: the environment's override when it is set, else the
// built-in one. Only http and https addresses count; anything else, and an
// empty text, means no check.
std::optional<QUrl> endpoint();

// The command line of the request process:
// "<program> --update-request URL TRANSFER_MS DEADLINE_MS PARENT_PID".
inline constexpr const char* RequestProcessOption = "--update-request";
// Called by main() before anything else. Any other command line gives
// nothing and the program starts as usual. Given that command line, it
// fetches the address (transfer time-out TRANSFER_MS, deadline DEADLINE_MS),
// writes the reply's body to standard output and ends the process: exit code
// 0 for a complete HTTP 2xx reply of at most MaxReplyBytes, 1 otherwise. It
// ends at once, asking nothing, when PARENT_PID is no longer its parent, and
// it is killed when its parent dies: a request never outlives the program.
std::optional<int> runRequestProcess(int argc, char* argv[]);
// The program started for a request: this one, unless another is named
// (the tests, which run in programs of their own, name the program's).
void setRequestProgram(const QString& path);
QString requestProgram();

// The GET itself, inside the request process, through Qt's network access
// manager (so a proxy named in https_proxy or http_proxy is used; TLS always
// verifies the peer and its host name). Redirects follow redirectTarget(),
// at most MaxRedirects of them. One request at a time; finished() is emitted
// once per started request, from the event loop.
class Fetch : public QObject
{
    Q_OBJECT
public:
    explicit Fetch(QObject* parent = nullptr);
    ~Fetch() override;
    // False (and no signal) when one is running already or the address is
    // not http(s).
    bool start(const QUrl& url, int transferTimeoutMs, int deadlineMs);

signals:
    // ok: an HTTP 2xx reply of at most MaxReplyBytes arrived whole.
    void finished(bool ok, const QByteArray& body);

private:
    void ask(const QUrl& url);
    void onDownloadProgress(qint64 received, qint64 total);
    void onReplyFinished();
    void finish(bool ok, const QByteArray& body = {});
    void dropReply();

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QUrl m_url;
    int m_transferTimeoutMs = TransferTimeoutMs;
    int m_redirects = 0;
    bool m_running = false;
};

} // namespace update

// The check as the program runs it (and the station position's look-up):
// the request process started, its reply read (never more than
// MaxReplyBytes of it) and judged. One request at a time. finished() is
// always emitted once per started request, from the event loop (never from
// inside start()).
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit UpdateCheck(QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts a GET; false (and no signal) when one is running already or
    // the address is not http(s).
    bool start(const QUrl& url);
    bool pending() const { return m_pending; }
    // Ends a running request; finished() reports it as failed.
    void abort();
    void setTransferTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    // ok: an HTTP 2xx reply of at most MaxReplyBytes arrived whole.
    void finished(bool ok, const QByteArray& body);

private:
    void onOutput();
    void onProcessEnded(bool ok);
    void report(bool ok, const QByteArray& body);

    QPointer<QProcess> m_process;
    QTimer m_limit;
    QByteArray m_body;
    bool m_pending = false;
    bool m_tooLarge = false;
    int m_timeoutMs = update::TransferTimeoutMs;
};
