// The update check against a local web server, the new-version notice and
// the Info/Update window.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "app/app_links.h"
#include "app/forms.h"
#include "app/update_check.h"
#include "support/app_fixture.h"
#include "support/http_test_server.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"
#include "widgets/theme_boxes.h"

#include <csignal>

namespace {

// Builds a complete HTTP/1.1 reply whose Content-Length is the body's byte count, so "3.04\r\n"
// gives "Content-Length: 6". Any status other than 200 gets the reason "Not Found", which fits the
// 404 used here. "Connection: close" matches the server dropping each socket once it has answered.
QByteArray httpReply(int status, const QByteArray& body)
{
    const QByteArray reason = status == 200 ? "OK" : "Not Found";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason
        + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers every request with one fixed reply, or never (empty reply). It
// answers as soon as a request's head is in, or at once when the client
// opens with a TLS handshake, which the plain reply then breaks. Standing as
// a proxy, it answers CONNECT with the same reply.
class ReplyServer : public QObject
{
public:
    // The newConnection handler is wired before listen(), so it is in place for the first client.
    explicit ReplyServer(const QByteArray& reply) : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // them all. Each socket is parented to the server and goes away with it.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request head can arrive over several readyRead signals, so bytes are
                    // gathered per socket and the check runs on the whole buffer each time.
                    m_received[s] += s->readAll();
                    const QByteArray& in = m_received[s];
                    // A head counts as in once the blank line that ends HTTP headers has arrived,
                    // or as soon as the first byte is 0x16.
                    const bool headIn = in.contains("\r\n\r\n") || (!in.isEmpty() && in.at(0) == 0x16);
                    // An empty reply leaves every connection open and unanswered, which the
                    // silent-server tests rely on. m_answered keeps later bytes on an answered
                    // socket from producing a second reply.
                    if (!headIn || m_reply.isEmpty() || m_answered.contains(s))
                        return;
                    m_answered.insert(s);
                    // Only plain requests have their first line recorded. "GET /version.txt
                    // HTTP/1.1\r\nHost: …" records "GET /version.txt HTTP/1.1".
                    if (in.at(0) != 0x16)
                        requestLines << in.left(in.indexOf("\r\n"));
                    s->write(m_reply);
                    // The close comes after the reply is queued, so a reply without Content-Length
                    // ends at the close.
                    s->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free port, which url() and port() read back, so tests
        // never collide on a fixed port.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char* scheme = "http") const
    {
        // The scheme only changes the URL text. The server never speaks TLS, so an "https" URL
        // points a TLS client at a plain server.
        return QStringLiteral("%1://127.0.0.1:%2/version.txt").arg(QLatin1String(scheme)).arg(m_server.serverPort());
    }
    quint16 port() const { return m_server.serverPort(); }
    // Counts accepted connections, whether or not they were ever answered.
    int connections = 0;
    // The first line of each request answered.
    QByteArrayList requestLines;

private:
    QTcpServer m_server;
    QByteArray m_reply;
    // Entries are kept for the server's lifetime and keyed by socket pointer.
    QHash<QTcpSocket*, QByteArray> m_received;
    QSet<QTcpSocket*> m_answered;
};

// The notice and the Info/Update window are modal: a watcher looks at each
// when it comes up, notes what it shows and closes it.
struct ModalWatcher
{
    // A modal window runs its own event loop, and timers keep firing inside it. Polling every 10
    // ms is how the test sees windows that block the code that opened them.
    QTimer timer;
    int noticesShown = 0;
    QString version;
    QString notice;
    int infoShown = 0;
    QString infoCaption;
    std::function<void()> onInfo;

    ModalWatcher()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Both forms are checked for null, since they may not exist outside a started fixture.
            if (Form12 && Form12->isVisible()) {
                ++noticesShown;
                // Label and memo text are read before close(), so the test can compare them after
                // the modal call has returned.
                version = Form12->Label69->text();
                notice = Form12->Memo1->toPlainText();
                Form12->close();
            }
            if (Form7 && Form7->isVisible()) {
                ++infoShown;
                infoCaption = Form7->windowTitle();
                // onInfo runs while Form7 is still visible, so a test can read its state and click
                // in it before the watcher closes it.
                if (onInfo)
                    onInfo();
                Form7->close();
            }
        });
        timer.start();
    }
};

// Sets (or, with a null value, removes) environment variables for a scope.
class ScopedEnvironment
{
public:
    // Before each change, it records whether the variable was set and its old value, so the
    // destructor can bring back either the value or its absence.
    explicit ScopedEnvironment(const QList<QPair<const char*, QByteArray>>& values)
    {
        for (const auto& [name, value] : values) {
            m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            // QByteArray() is null and removes the variable. QByteArray("") is empty but not null,
            // and sets it to an empty string.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        // Restoring also undoes later qputenv calls on a listed name made inside the scope, as
        // endpointFromTheEnvironment does.
        for (const Saved& v : std::as_const(m_saved)) {
            if (v.had)
                qputenv(v.name, v.value);
            else
                qunsetenv(v.name);
        }
    }

private:
    struct Saved
    {
        // Only the caller's pointer is kept, so the name string must outlive the object.
        const char* name;
        bool had;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

// Searches this process's Linux memory map for the library name as a plain substring. It returns
// false when the map cannot be opened.
bool loadedInThisProcess(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// Each private slot is one test. A slot ending in _data fills rows for the slot of the same name,
// which reads one row per run through QFETCH.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    // Each row is judged against the installed version "3.04". A newer version needs a first line
    // made only of digits and one point. By the row names, "3.05" and "3.1" are newer while "10.0"
    // is not, and any sign, blank, letter, comma or second point gives no result.
    void evaluatesTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("notice");
        QTest::newRow("newer, CR LF") << QByteArray("3.05\r\nFaster.\r\nGet it.\r\n") << true << "3.05"
                                      << "Faster.\r\nGet it.\r\n";
        // LF ends become CR LF, blank lines are kept, and a last line without an end gets one. So
        // "3.05\nA\n\nB" gives "A\r\n\r\nB\r\n".
        QTest::newRow("newer, LF, empty line kept") << QByteArray("3.05\nA\n\nB") << true << "3.05"
                                                    << "A\r\n\r\nB\r\n";
        QTest::newRow("one line") << QByteArray("3.05") << true << "3.05" << "";
        QTest::newRow("3.1") << QByteArray("3.1\r\n") << true << "3.1" << "";
        QTest::newRow("whole number") << QByteArray("4\r\n") << true << "4" << "";
        QTest::newRow("same") << QByteArray("3.04\r\nx\r\n") << false << "" << "";
        QTest::newRow("prefix is older") << QByteArray("3.0\r\n") << false << "" << "";
        QTest::newRow("compared as text") << QByteArray("10.0\r\n") << false << "" << "";
        QTest::newRow("letter in front") << QByteArray("v3.05\r\n") << false << "" << "";
        QTest::newRow("sign") << QByteArray("+3.05\r\n") << false << "" << "";
        QTest::newRow("exponent") << QByteArray("3.05e0\r\n") << false << "" << "";
        QTest::newRow("nan") << QByteArray("nan\r\n") << false << "" << "";
        QTest::newRow("comma") << QByteArray("3,05\r\n") << false << "" << "";
        QTest::newRow("blank") << QByteArray(" 3.05\r\n") << false << "" << "";
        QTest::newRow("two points") << QByteArray("3.0.5\r\n") << false << "" << "";
        QTest::newRow("point alone") << QByteArray(".\r\n") << false << "" << "";
        QTest::newRow("empty") << QByteArray() << false << "" << "";
        QTest::newRow("empty first line") << QByteArray("\r\n3.05\r\n") << false << "" << "";
    }
    // An empty optional means no notice. Only a result has its version and text compared.
    void evaluatesTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, newer);
        QFETCH(QString, version);
        QFETCH(QString, notice);
        const auto result = update::evaluate(reply, u"3.04");
        QCOMPARE(result.has_value(), newer);
        if (result) {
            QCOMPARE(result->version, version);
            QCOMPARE(result->text, notice);
        }
    }

    // Unset, the built-in endpoint is used and must be https. A local http URL is taken as given.
    // An empty value, file or ftp URLs and unparsable text all give no endpoint, which switches
    // the check off.
    void endpointFromTheEnvironment()
    {
        const ScopedEnvironment unset({{links::UpdateEndpointVariable, QByteArray()}});
        QCOMPARE(update::endpoint(), std::optional<QUrl>(QUrl(QString::fromLatin1(links::UpdateEndpoint))));
        QCOMPARE(update::endpoint()->scheme(), QStringLiteral("https"));
        qputenv(links::UpdateEndpointVariable, "http://127.0.0.1:8080/v.txt");
        QCOMPARE(update::endpoint(), std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:8080/v.txt"))));
        // Each value is tried in turn, and QVERIFY2 prints the failing one.
        for (const char* off : {"", "file:///etc/passwd", "ftp://example.org/v.txt", "not a url"}) {
            qputenv(links::UpdateEndpointVariable, off);
            QVERIFY2(!update::endpoint(), off);
        }
        // The test fixture switches the check off this way.
        {
            // The variable is still changed here and is restored when the outer ScopedEnvironment
            // ends.
            AppFixture app;
            QVERIFY(!update::endpoint());
        }
    }

    // Through the request process, raw replies: what Qt reports as an error
    // fails, and so does a body that cannot be known to be whole.
    void onlyAWholeReplyCounts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");
        // ReplyServer sends each row's bytes once the request head is in, then closes. "cut short"
        // promises 9 bytes but sends 5 before the close, so it fails.
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("content-length") << ok + "Content-Length: 5\r\n\r\n3.05\n" << true << QByteArray("3.05\n");
        QTest::newRow("content-length, cut short") << ok + "Content-Length: 9\r\n\r\n3.05\n" << false << QByteArray();
        QTest::newRow("content-length repeated") << ok + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nok" << true
                                                 << QByteArray("ok");
        // A single header listing two lengths fails. Repeated equal lines pass.
        QTest::newRow("content-lengths differ") << ok + "Content-Length: 2, 3\r\n\r\nok" << false << QByteArray();
        // Qt reads the body by the first line: which one is true is not known.
        QTest::newRow("content-length lines differ")
            << ok + "Content-Length: 4\r\nContent-Length: 5\r\n\r\n3.05\n" << false << QByteArray();
        QTest::newRow("content-length lines differ, the longer first")
            << ok + "Content-Length: 5\r\ncontent-length: 4\r\n\r\n3.05\n" << false << QByteArray();
        // Each non-decimal length gets its own row, named with the value through the addRow
        // format.
        for (const char* bad : {"2a", "-2", "0x2"})
            QTest::addRow("content-length \"%s\"", bad) << ok + "Content-Length: " + bad + "\r\n\r\nok" << false
                                                        << QByteArray();
        QTest::newRow("to the close") << ok + "\r\n3.05\n" << true << QByteArray("3.05\n");
        QTest::newRow("HTTP/1.0, LF line ends") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nok") << true
                                                << QByteArray("ok");
        QTest::newRow("interim reply first")
            << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok" << true << QByteArray("ok");
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << true << QByteArray();
        // 65536 body bytes pass and 65537 fail, with or without a Content-Length, so the limit is
        // on the body itself.
        QTest::newRow("64 KiB") << ok + "Content-Length: 65536\r\n\r\n" + QByteArray(65536, 'x') << true
                                << QByteArray(65536, 'x');
        QTest::newRow("64 KiB and a byte") << ok + "Content-Length: 65537\r\n\r\n" + QByteArray(65537, 'x') << false
                                           << QByteArray();
        QTest::newRow("64 KiB and a byte, to the close") << ok + "\r\n" + QByteArray(65537, 'x') << false
                                                         << QByteArray();
        // A coded body fails even when its length is right.
        QTest::newRow("coded body") << ok + "Content-Encoding: gzip\r\nContent-Length: 2\r\n\r\nok" << false
                                    << QByteArray();
        // A reply that does not open with a status line fails.
        QTest::newRow("not HTTP") << QByteArray("\x01\x02 this is no HTTP\r\n\r\n") << false << QByteArray();
        QTest::newRow("head never ends") << ok + "Content-Length: 2\r\n" << false << QByteArray();
        // Qt 6.4 reads some of these as whole bodies, shorter than sent: no
        // chunked body counts.
        QTest::newRow("chunks, whole") << chunked + "4;name=value\r\n3.05\r\n1\r\n\n\r\n0\r\nX-Trailer: 1\r\n\r\n"
                                       << false << QByteArray();
        QTest::newRow("chunks and a content-length")
            << ok + "Content-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n" << false
            << QByteArray();
        QTest::newRow("no last chunk") << chunked + "4\r\n3.05\r\n" << false << QByteArray();
        QTest::newRow("last chunk, no blank line") << chunked + "4\r\n3.05\r\n0\r\n" << false << QByteArray();
        QTest::newRow("cut inside a chunk") << chunked + "20\r\n3.05\n" << false << QByteArray();
        QTest::newRow("chunk size not hexadecimal") << chunked + "4\r\n3.05\r\nzz\r\nab\r\n0\r\n\r\n" << false
                                                    << QByteArray();
        QTest::newRow("chunk longer than its size") << chunked + "3\r\n3.05\r\n0\r\n\r\n" << false
                                                    << QByteArray();
        QTest::newRow("other transfer coding") << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" << false
                                               << QByteArray();
    }
    // finished carries two arguments. The first is the success flag. The second is the body, which
    // is empty whenever the flag is false.
    void onlyAWholeReplyCounts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);
        AppFixture app; // runs the request in the program's binary
        ReplyServer server(reply);
        UpdateCheck check;
        // Qt waits for the rest of a few of these until the silence ends it.
        check.setTransferTimeoutMs(5000);
        QSignalSpy done(&check, &UpdateCheck::finished);
        QVERIFY(check.start(QUrl(server.url())));
        // The 30 s wait leaves room for the 5 s silence timeout on top of the request's start-up.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
        QCOMPARE(done.first().at(0).toBool(), ok);
        QCOMPARE(done.first().at(1).toByteArray(), body);
    }

    void redirectsNeverStepDown_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("to"); // empty: not followed
        QTest::newRow("absolute path") << "http://h/a/b" << QByteArray("/json") << "http://h/json";
        QTest::newRow("relative path") << "http://h/a/b?q=1" << QByteArray("c") << "http://h/a/c";
        QTest::newRow("other host, https") << "https://h/a" << QByteArray("https://g/x") << "https://g/x";
        QTest::newRow("same scheme, other host") << "https://h/a" << QByteArray("//g/x") << "https://g/x";
        QTest::newRow("up to https") << "http://h/a" << QByteArray("https://h/x") << "https://h/x";
        QTest::newRow("down to http") << "https://h/a" << QByteArray("http://h/x") << "";
        QTest::newRow("not the web") << "http://h/a" << QByteArray("file:///etc/passwd") << "";
        QTest::newRow("no location") << "http://h/a" << QByteArray() << "";
    }
    void redirectsNeverStepDown()
    {
        QFETCH(QString, from);
        QFETCH(QByteArray, location);
        QFETCH(QString, to);
        const auto target = update::redirectTarget(QUrl(from), location);
        // A missing target compares as an empty string, matching rows that must not be followed.
        QCOMPARE(target ? target->toString() : QString(), to);
    }

    // Through the request process: a body cut short or broken in its chunks
    // is a failed request, never a shorter body; a redirect is followed.
    void requestFailsOnACutBody_data()
    {
        // The mode travels as an int and is cast back to HttpTestServer::Mode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("ok");
        using Mode = HttpTestServer::Mode;
        QTest::newRow("whole") << int(Mode::Normal) << false << true;
        QTest::newRow("whole, but in chunks") << int(Mode::Chunked) << false << false;
        QTest::newRow("whole, after a redirect") << int(Mode::Normal) << true << true;
        QTest::newRow("shorter than its length") << int(Mode::CutShort) << false << false;
        QTest::newRow("bad chunk size") << int(Mode::BadChunk) << false << false;
        QTest::newRow("no last chunk") << int(Mode::ChunksUnended) << false << false;
    }
    // server.requests() lists the paths asked for. The moved row expects "/moved" then "/json":
    // one redirect hop, followed.
    void requestFailsOnACutBody()
    {
        QFETCH(int, mode);
        QFETCH(bool, moved);
        QFETCH(bool, ok);
        AppFixture app; // runs the request in the program's binary
        HttpTestServer server;
        const QByteArray body = "3.05\r\nFaster tuning.\r\nGet it now.\r\n";
        server.setJson(body);
        server.setMode(HttpTestServer::Mode(mode));
        UpdateCheck check;
        QSignalSpy done(&check, &UpdateCheck::finished);
        QVERIFY(check.start(QUrl(moved ? server.movedUrl() : server.jsonUrl())));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QCOMPARE(done.first().at(0).toBool(), ok);
        // On failure the body is empty, never the part that did arrive.
        QCOMPARE(done.first().at(1).toByteArray(), ok ? body : QByteArray());
        QCOMPARE(server.requests(), moved ? QStringList({"/moved", "/json"}) : QStringList({"/json"}));
    }

    // Behind a proxy named in the environment the request goes through it:
    // CONNECT for https (and what comes back through it must still be TLS),
    // the whole address for plain http.
    void requestGoesThroughTheProxy_data()
    {
        // For https, the proxy answers CONNECT with its plain 200 reply where the client then
        // expects TLS, so the check fails. For http, the absolute-form GET is answered directly
        // and the body passes through.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://updates.test/corvane/version.txt"
                               << QByteArray("CONNECT updates.test:443 HTTP/1.1") << false;
        QTest::newRow("http") << "http://updates.test/corvane/version.txt"
                              << QByteArray("GET http://updates.test/corvane/version.txt HTTP/1.1") << true;
    }
    void requestGoesThroughTheProxy()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, asked);
        QFETCH(bool, ok);
        AppFixture app;
        ReplyServer proxy(httpReply(200, "3.05\r\n"));
        const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
        // The host has no address here: only the proxy can reach it.
        const ScopedEnvironment environment(
            {{"https_proxy", proxyUrl}, {"http_proxy", proxyUrl}, {"no_proxy", QByteArray()}});
        UpdateCheck check;
        QSignalSpy done(&check, &UpdateCheck::finished);
        QVERIFY(check.start(QUrl(url)));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        // Exactly one request reached the proxy, with the row's first line.
        QCOMPARE(proxy.requestLines, QByteArrayList{asked});
        QCOMPARE(done.first().at(0).toBool(), ok);
        QCOMPARE(done.first().at(1).toByteArray(), ok ? QByteArray("3.05\r\n") : QByteArray());
    }

    // The request process ends by itself: at its deadline, however steadily
    // the bytes come, and at once when the program it was started for is
    // not its parent (any more).
    void requestProcessEndsByItself_data()
    {
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<bool>("parentGone");
        QTest::newRow("deadline, bytes still coming") << 1500 << false;
        QTest::newRow("parent gone before it asked") << 60000 << true;
    }
    // Starts the request program directly with its option, the URL, a fixed 60000, the deadline in
    // milliseconds and a parent process id. The trickling server keeps bytes coming, so only the
    // deadline or the parent check can end it.
    void requestProcessEndsByItself()
    {
        QFETCH(int, deadlineMs);
        QFETCH(bool, parentGone);
        AppFixture app;
        HttpTestServer server;
        server.setMode(HttpTestServer::Mode::Trickle);
        QProcess request;
        // Adding 1 to this process's id names a process that is not the request's parent. The
        // request must notice this before asking, so the server sees 0 requests.
        const qint64 parent = QCoreApplication::applicationPid() + (parentGone ? 1 : 0);
        request.start(update::requestProgram(), {QLatin1String(update::RequestProcessOption), server.jsonUrl(),
                                                 QStringLiteral("60000"), QString::number(deadlineMs),
                                                 QString::number(parent)});
        QVERIFY(request.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(request.state(), QProcess::NotRunning, 20000);
        QCOMPARE(request.exitStatus(), QProcess::NormalExit);
        // Either way it ends as a normal exit with code 1 and writes nothing to standard output.
        QCOMPARE(request.exitCode(), 1);
        QCOMPARE(request.readAllStandardOutput(), QByteArray());
        QCOMPARE(server.requestCount(), parentGone ? 0 : 1);
    }

    // The program killed while its request trickles in: the request process
    // goes with it instead of running on to its deadline.
    void requestEndsWithTheProgram()
    {
        AppFixture app; // a first start: the check is on
        HttpTestServer server;
        server.setMode(HttpTestServer::Mode::Trickle);
        // The variable is set before start(), so the started program inherits the local trickling
        // endpoint.
        qputenv(links::UpdateEndpointVariable, server.jsonUrl().toLatin1());
        QProcess program;
        program.start(update::requestProgram(), {});
        QVERIFY(program.waitForStarted());
        // The guard still kills and reaps the program if an assertion leaves the test early.
        const auto kill = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });
        // Waiting for one open connection makes sure the kill lands while the request is in
        // flight.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, 20000);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 20000);
        QCOMPARE(server.requestCount(), 1);
    }

    // The expected notice is the memo's plain text, with LF ends where the reply had CR LF. "3.1"
    // is newer than the installed version, while "3.04", "3.0" and "v3.05" give no notice.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("version"); // empty: no notice
        QTest::addColumn<QString>("notice");
        QTest::newRow("3.05 with notice") << httpReply(200, "3.05\r\nFaster tuning.\r\nGet it now.\r\n") << false
                                          << "3.05" << "Faster tuning.\nGet it now.\n";
        QTest::newRow("3.04") << httpReply(200, "3.04\r\n") << false << "" << "";
        QTest::newRow("3.0") << httpReply(200, "3.0\r\n") << false << "" << "";
        QTest::newRow("3.1") << httpReply(200, "3.1\r\n") << false << "3.1" << "";
        QTest::newRow("v3.05") << httpReply(200, "v3.05\r\n") << false << "" << "";
        QTest::newRow("one line") << httpReply(200, "3.05") << false << "3.05" << "";
        QTest::newRow("empty") << httpReply(200, "") << false << "" << "";
        QTest::newRow("404") << httpReply(404, "3.05\r\n") << false << "" << "";
        QTest::newRow("larger than 64 KiB") << httpReply(200, "3.05\r\n" + QByteArray(70000, 'x')) << false << ""
                                            << "";
        // A TLS client meets the plain server here. The exchange fails and no notice shows, yet
        // one connection is still counted.
        QTest::newRow("plain server behind https") << httpReply(200, "3.05\r\n") << true << "" << "";
        QTest::newRow("never answers") << QByteArray() << false << "" << "";
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, https);
        QFETCH(QString, version);
        QFETCH(QString, notice);
        // The server exists before the fixture starts the program.
        ReplyServer server(reply);
        AppFixture app;
        app.start();
        qputenv(links::UpdateEndpointVariable, server.url(https ? "https" : "http").toLatin1());
        // A silent server gets a 1.5 s transfer timeout, so the check ends well inside the 20 s
        // wait.
        if (reply.isEmpty())
            Form1->VersionCheck->setTransferTimeoutMs(1500);
        ModalWatcher watcher;
        QSignalSpy done(Form1->VersionCheck, &UpdateCheck::finished);
        int ticksWhilePending = 0;
        QTimer ticker;
        // Counts 10 ms ticks while the check is pending. More than 20 shows the event loop kept
        // running for over about 200 ms while the request waited.
        connect(&ticker, &QTimer::timeout, [&] { ticksWhilePending += Form1->VersionCheck->pending() ? 1 : 0; });
        ticker.start(10);

        // The start timer's handler is called directly, skipping its 1.5 s delay.
        Form1->Timer_UpdateTimer();
        // Already pending right after the call, so the request runs without blocking the caller.
        QVERIFY(Form1->VersionCheck->pending());
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QVERIFY(!Form1->VersionCheck->pending());
        QCOMPARE(server.connections, 1);
        QCOMPARE(watcher.noticesShown, version.isEmpty() ? 0 : 1);
        if (!version.isEmpty()) {
            QCOMPARE(watcher.version, version);
            QCOMPARE(watcher.notice, notice);
        }
        if (reply.isEmpty()) {
            // The window went on living while the server kept silent.
            QVERIFY(ticksWhilePending > 20);
            QCOMPARE(done.first().at(0).toBool(), false);
        }
        // The request ran in a process of its own: the TLS stack it loads
        // for https never stays in the program.
        QVERIFY(!loadedInThisProcess("libssl.so"));
    }

    // With no stored setting, the start check connects once. "Check_Update=1" starts no request at
    // all.
    void checkAtStartFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("connections");
        QTest::newRow("first start checks") << QString() << 1;
        QTest::newRow("Check_Update 1") << QStringLiteral("Check_Update=1\n") << 0;
    }
    void checkAtStartFollowsTheSetting()
    {
        QFETCH(QString, ini);
        QFETCH(int, connections);
        ReplyServer server(httpReply(200, "3.04\r\n"));
        AppFixture app;
        // The settings file is written before start(), so the stored setting is read at start.
        app.writeSettingsFile(QStringLiteral("[General]\n") + ini);
        app.start();
        qputenv(links::UpdateEndpointVariable, server.url().toLatin1());
        QSignalSpy done(Form1->VersionCheck, &UpdateCheck::finished);
        Form1->show();
        QVERIFY(Form1->Timer_Update->isActive());
        // The check at start waits 1500 ms after show(). The timer has stopped by the 5 s mark.
        QCOMPARE(Form1->Timer_Update->interval(), 1500);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer_Update->isActive(), 5000);
        if (connections > 0)
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        else
            QVERIFY(!Form1->VersionCheck->pending()); // no request was ever started
        QCOMPARE(server.connections, connections);
    }

    // The server never answers, so the check is still in flight when the program stops.
    void closingWithARequestInFlightShowsNothing()
    {
        // Braces are used because "ReplyServer server(QByteArray());" would declare a function,
        // not an object.
        ReplyServer server{QByteArray()}; // holds the request
        AppFixture app;
        app.start();
        qputenv(links::UpdateEndpointVariable, server.url().toLatin1());
        ModalWatcher watcher;
        Form1->Timer_UpdateTimer();
        // Waiting for the connection makes sure stop() comes while the request is outstanding.
        QTRY_COMPARE(server.connections, 1);
        app.stop();
        // Any events already queued by the stop are handled before the notice count is read.
        QCoreApplication::processEvents();
        QCOMPARE(watcher.noticesShown, 0);
    }

    // "Go to Info/Update window" opens the window half a second later; its
    // check box and texts switch the check at start, which is stored.
    void noticeLeadsToInfoWindowAndItsSwitch()
    {
        // Label68 in the notice hides it and starts Timer_Info_Show. That timer opens Form7 once,
        // 500 ms later.
        AppFixture app;
        app.start();
        ModalWatcher watcher;
        bool checkedOnShow = false;
        // Runs inside Form7's modal loop. Clicking Label8 unchecks Check_WF, which the later
        // checks show as SkipVersionCheck 1.
        watcher.onInfo = [&] {
            checkedOnShow = Form7->Check_WF->isChecked();
            QTest::mouseClick(Form7->Label8, Qt::LeftButton);
        };
        // Form12 is opened with show(), not modally, so the click below runs without the watcher.
        Form12->show();
        QTest::mouseClick(Form12->Label68, Qt::LeftButton);
        QVERIFY(!Form12->isVisible());
        QVERIFY(Form1->Timer_Info_Show->isActive());
        QCOMPARE(Form1->Timer_Info_Show->interval(), 500);
        QVERIFY(Form1->Timer_Info_Show->isSingleShot());
        QTRY_COMPARE_WITH_TIMEOUT(watcher.infoShown, 1, 3000);
        // The caption carries the installed version.
        QCOMPARE(watcher.infoCaption, QStringLiteral("Info/Update (v3.04)"));
        QVERIFY(checkedOnShow);
        QCOMPARE(Form1->SkipVersionCheck, 1);
        QVERIFY(!Form7->Check_WF->isChecked());
        app.stop();
        // The unchecked box is stored as "1" when the program stops.
        QCOMPARE(app.storedValue("Check_Update"), QStringLiteral("1"));
    }

    void infoWindowSwitchAndLinks()
    {
        AppFixture app;
        app.start();
        // Dark theme is on, so Label9's colour is checked in that theme.
        Form1->DarkTheme = 1;
        // SkipVersionCheck 1 shows as an unchecked box: the box is checked exactly when the value
        // is 0.
        Form1->SkipVersionCheck = 1;
        Form7->show();
        QVERIFY(!Form7->Check_WF->isChecked());
        QCOMPARE(Form7->Label2->text(), QString::fromLatin1(links::ContactEmail));
        QCOMPARE(Form7->Label9->fontColour(), QColor(0x78, 0x9F, 0xD2));

        // Clicking the box sets 0. Clicking Label9 switches it back.
        Form7->Check_WF->click();
        QCOMPARE(Form1->SkipVersionCheck, 0);
        QTest::mouseClick(Form7->Label9, Qt::LeftButton);
        QVERIFY(!Form7->Check_WF->isChecked());
        QCOMPARE(Form1->SkipVersionCheck, 1);

        // The recorder notes URLs instead of opening them. In order: Label2 and MenuItem1 give the
        // mail link, Label4 and Label5 the two download links, and Label7 and Image1 the donation
        // link.
        QTest::mouseClick(Form7->Label2, Qt::LeftButton);
        Form7->MenuItem1->trigger();
        QTest::mouseClick(Form7->Label4, Qt::LeftButton);
        QTest::mouseClick(Form7->Label5, Qt::LeftButton);
        QTest::mouseClick(Form7->Label7, Qt::LeftButton);
        QTest::mouseClick(Form7->Image1, Qt::LeftButton);
        const QUrl mail(QStringLiteral("mailto:") + QString::fromLatin1(links::ContactEmail));
        const QUrl donate(QString::fromLatin1(links::DonationUrl));
        QCOMPARE(app.recorder.openedUrls,
                 QList<QUrl>({mail, mail, QUrl(QString::fromLatin1(links::DownloadUrl1)),
                              QUrl(QString::fromLatin1(links::DownloadUrl2)), donate, donate}));
        // MenuItem2 copies the bare address, without "mailto:".
        Form7->MenuItem2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(links::ContactEmail));

        // Manuals: a message while the folder is missing, the folder once it exists.
        const QString folder = TForm7::manualsFolder();
        // This part runs only when the folder is absent, so a folder already on the machine is
        // left alone. The guard removes only the folder made here.
        if (!QDir(folder).exists()) {
            QTest::mouseClick(Form7->SpeedButton2, Qt::LeftButton);
            // While the folder is missing, the button shows a message instead of opening anything.
            QCOMPARE(app.recorder.shown, QStringList{QStringLiteral("No manuals available.")});
            QVERIFY(QDir().mkpath(folder));
            const auto remove = qScopeGuard([&] { QDir(folder).removeRecursively(); });
            QTest::mouseClick(Form7->SpeedButton2, Qt::LeftButton);
            QCOMPARE(app.recorder.openedUrls.last(), QUrl::fromLocalFile(folder));
        }
        // SpeedButton1 closes the window.
        QTest::mouseClick(Form7->SpeedButton1, Qt::LeftButton);
        QVERIFY(!Form7->isVisible());
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
