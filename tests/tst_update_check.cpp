// The update check against a local web server, the new-version notice and
// the Info/Update window.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "app/app_links.h"
#include "app/forms.h"
#include "app/http_reply.h"
#include "app/update_check.h"
#include "support/app_fixture.h"
#include "support/http_test_server.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"
#include "widgets/theme_boxes.h"

namespace {

QByteArray httpReply(int status, const QByteArray& body)
{
    const QByteArray reason = status == 200 ? "OK" : "Not Found";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason
        + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers every request with one fixed reply, or never (empty reply). It
// answers as soon as a request's head is in, or at once when the client
// opens with a TLS handshake, which the plain reply then breaks.
class ReplyServer : public QObject
{
public:
    explicit ReplyServer(const QByteArray& reply) : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_received[s] += s->readAll();
                    const QByteArray& in = m_received[s];
                    const bool headIn = in.contains("\r\n\r\n") || (!in.isEmpty() && in.at(0) == 0x16);
                    if (!headIn || m_reply.isEmpty() || m_answered.contains(s))
                        return;
                    m_answered.insert(s);
                    s->write(m_reply);
                    s->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2/version.txt").arg(QLatin1String(scheme)).arg(m_server.serverPort());
    }
    int connections = 0;

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QHash<QTcpSocket*, QByteArray> m_received;
    QSet<QTcpSocket*> m_answered;
};

// The notice and the Info/Update window are modal: a watcher looks at each
// when it comes up, notes what it shows and closes it.
struct ModalWatcher
{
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
            if (Form12 && Form12->isVisible()) {
                ++noticesShown;
                version = Form12->Label69->text();
                notice = Form12->Memo1->toPlainText();
                Form12->close();
            }
            if (Form7 && Form7->isVisible()) {
                ++infoShown;
                infoCaption = Form7->windowTitle();
                if (onInfo)
                    onInfo();
                Form7->close();
            }
        });
        timer.start();
    }
};

bool loadedInThisProcess(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void evaluatesTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("notice");
        QTest::newRow("newer, CR LF") << QByteArray("3.05\r\nFaster.\r\nGet it.\r\n") << true << "3.05"
                                      << "Faster.\r\nGet it.\r\n";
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

    void endpointFromTheEnvironment()
    {
        const QByteArray old = qgetenv(links::UpdateEndpointVariable);
        const bool had = qEnvironmentVariableIsSet(links::UpdateEndpointVariable);
        const auto restore = qScopeGuard([&] {
            if (had)
                qputenv(links::UpdateEndpointVariable, old);
            else
                qunsetenv(links::UpdateEndpointVariable);
        });
        qunsetenv(links::UpdateEndpointVariable);
        QCOMPARE(update::endpoint(), std::optional<QUrl>(QUrl(QString::fromLatin1(links::UpdateEndpoint))));
        QCOMPARE(update::endpoint()->scheme(), QStringLiteral("https"));
        qputenv(links::UpdateEndpointVariable, "http://127.0.0.1:8080/v.txt");
        QCOMPARE(update::endpoint(), std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:8080/v.txt"))));
        for (const char* off : {"", "file:///etc/passwd", "ftp://example.org/v.txt", "not a url"}) {
            qputenv(links::UpdateEndpointVariable, off);
            QVERIFY2(!update::endpoint(), off);
        }
        // The test fixture switches the check off this way.
        {
            AppFixture app;
            QVERIFY(!update::endpoint());
        }
    }

    // The reply is read from its bytes, whichever way they are split; only
    // a body whose framing says it is whole counts.
    void readsOnlyWholeReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("state"); // "done", "failed" or "reading"
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("content-length") << ok + "Content-Length: 5\r\n\r\n3.05\n" << false << "done" << 200
                                        << QByteArray("3.05\n");
        QTest::newRow("content-length, still coming") << ok + "Content-Length: 9\r\n\r\n3.05\n" << false
                                                      << "reading" << 200 << QByteArray();
        QTest::newRow("content-length, cut short") << ok + "Content-Length: 9\r\n\r\n3.05\n" << true << "failed"
                                                   << 200 << QByteArray();
        QTest::newRow("content-length repeated") << ok + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nok"
                                                 << false << "done" << 200 << QByteArray("ok");
        QTest::newRow("content-lengths differ") << ok + "Content-Length: 2, 3\r\n\r\nok" << true << "failed"
                                                << 200 << QByteArray();
        for (const char* bad : {"2a", "-2", "+2", "0x2", ""})
            QTest::addRow("content-length \"%s\"", bad)
                << ok + "Content-Length: " + bad + "\r\n\r\nok" << true << "failed" << 200 << QByteArray();
        QTest::newRow("to the close") << ok + "\r\n3.05\n" << true << "done" << 200 << QByteArray("3.05\n");
        QTest::newRow("LF line ends") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nok") << false << "done"
                                      << 200 << QByteArray("ok");
        QTest::newRow("chunks, extension, trailer")
            << chunked + "4;name=value\r\n3.05\r\n1\r\n\n\r\n0\r\nX-Trailer: 1\r\n\r\n" << false << "done" << 200
            << QByteArray("3.05\n");
        QTest::newRow("chunks win over content-length")
            << ok + "Content-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n" << true
            << "done" << 200 << QByteArray("ok");
        QTest::newRow("no last chunk") << chunked + "4\r\n3.05\r\n" << true << "failed" << 200 << QByteArray();
        QTest::newRow("last chunk, no blank line") << chunked + "4\r\n3.05\r\n0\r\n" << true << "failed" << 200
                                                   << QByteArray();
        QTest::newRow("cut inside a chunk") << chunked + "20\r\n3.05\n" << true << "failed" << 200 << QByteArray();
        QTest::newRow("chunk size not hexadecimal") << chunked + "4\r\n3.05\r\nzz\r\nab\r\n0\r\n\r\n" << false
                                                    << "failed" << 200 << QByteArray();
        QTest::newRow("chunk size 0x") << chunked + "0x4\r\n3.05\r\n0\r\n\r\n" << false << "failed" << 200
                                       << QByteArray();
        QTest::newRow("chunk longer than its size") << chunked + "3\r\n3.05\r\n0\r\n\r\n" << false << "failed"
                                                    << 200 << QByteArray();
        QTest::newRow("other transfer coding") << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" << true
                                               << "failed" << 200 << QByteArray();
        QTest::newRow("interim reply first")
            << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok" << false << "done" << 200
            << QByteArray("ok");
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << "done" << 204
                                    << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("\x01\x02 this is no HTTP\r\n\r\n") << true << "failed" << 0
                                  << QByteArray();
        QTest::newRow("head never ends") << ok + "Content-Length: 2\r\n" << true << "failed" << 200 << QByteArray();
        // The reader below takes at most 16 bytes of body.
        QTest::newRow("16 bytes") << ok + "\r\n" + QByteArray(16, 'x') << true << "done" << 200 << QByteArray(16, 'x');
        QTest::newRow("too large, by its length") << ok + "Content-Length: 17\r\n\r\n" << false << "failed" << 200
                                                  << QByteArray();
        QTest::newRow("too large, in chunks") << chunked + "9\r\n123456789\r\n8\r\n" << false << "failed" << 200
                                              << QByteArray();
        QTest::newRow("too large, to the close") << ok + "\r\n" + QByteArray(17, 'x') << false << "failed" << 200
                                                 << QByteArray();
    }
    void readsOnlyWholeReplies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, close);
        QFETCH(QString, state);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const auto stateName = [](http::ReplyReader::State s) {
            return QString::fromLatin1(s == http::ReplyReader::State::Done     ? "done"
                                       : s == http::ReplyReader::State::Failed ? "failed"
                                                                               : "reading");
        };
        for (const bool byteByByte : {false, true}) {
            http::ReplyReader reader(16);
            if (byteByByte) {
                for (char c : std::as_const(bytes))
                    reader.feed(QByteArrayView(&c, 1));
            } else {
                reader.feed(bytes);
            }
            if (close)
                reader.closed();
            QCOMPARE(stateName(reader.state()), state);
            QCOMPARE(reader.status(), status);
            if (reader.state() == http::ReplyReader::State::Done)
                QCOMPARE(reader.body(), body);
        }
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
        QCOMPARE(target ? target->toString() : QString(), to);
    }

    // Through the request process: a body cut short or broken in its chunks
    // is a failed request, never a shorter body.
    void requestFailsOnACutBody_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("ok");
        using Mode = HttpTestServer::Mode;
        QTest::newRow("whole") << int(Mode::Normal) << false << true;
        QTest::newRow("whole, in chunks") << int(Mode::Chunked) << false << true;
        QTest::newRow("whole, after a redirect") << int(Mode::Normal) << true << true;
        QTest::newRow("shorter than its length") << int(Mode::CutShort) << false << false;
        QTest::newRow("bad chunk size") << int(Mode::BadChunk) << false << false;
        QTest::newRow("no last chunk") << int(Mode::ChunksUnended) << false << false;
    }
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
        QCOMPARE(done.first().at(1).toByteArray(), ok ? body : QByteArray());
        QCOMPARE(server.requests(), moved ? QStringList({"/moved", "/json"}) : QStringList({"/json"}));
    }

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
        QTest::newRow("plain server behind https") << httpReply(200, "3.05\r\n") << true << "" << "";
        QTest::newRow("never answers") << QByteArray() << false << "" << "";
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, https);
        QFETCH(QString, version);
        QFETCH(QString, notice);
        ReplyServer server(reply);
        AppFixture app;
        app.start();
        qputenv(links::UpdateEndpointVariable, server.url(https ? "https" : "http").toLatin1());
        if (reply.isEmpty())
            Form1->VersionCheck->setTransferTimeoutMs(1500);
        ModalWatcher watcher;
        QSignalSpy done(Form1->VersionCheck, &UpdateCheck::finished);
        int ticksWhilePending = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ticksWhilePending += Form1->VersionCheck->pending() ? 1 : 0; });
        ticker.start(10);

        Form1->Timer_UpdateTimer();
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
        app.writeSettingsFile(QStringLiteral("[General]\n") + ini);
        app.start();
        qputenv(links::UpdateEndpointVariable, server.url().toLatin1());
        QSignalSpy done(Form1->VersionCheck, &UpdateCheck::finished);
        Form1->show();
        QVERIFY(Form1->Timer_Update->isActive());
        QCOMPARE(Form1->Timer_Update->interval(), 1500);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer_Update->isActive(), 5000);
        if (connections > 0)
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        else
            QVERIFY(!Form1->VersionCheck->pending()); // no request was ever started
        QCOMPARE(server.connections, connections);
    }

    void closingWithARequestInFlightShowsNothing()
    {
        ReplyServer server{QByteArray()}; // holds the request
        AppFixture app;
        app.start();
        qputenv(links::UpdateEndpointVariable, server.url().toLatin1());
        ModalWatcher watcher;
        Form1->Timer_UpdateTimer();
        QTRY_COMPARE(server.connections, 1);
        app.stop();
        QCoreApplication::processEvents();
        QCOMPARE(watcher.noticesShown, 0);
    }

    // "Go to Info/Update window" opens the window half a second later; its
    // check box and texts switch the check at start, which is stored.
    void noticeLeadsToInfoWindowAndItsSwitch()
    {
        AppFixture app;
        app.start();
        ModalWatcher watcher;
        bool checkedOnShow = false;
        watcher.onInfo = [&] {
            checkedOnShow = Form7->Check_WF->isChecked();
            QTest::mouseClick(Form7->Label8, Qt::LeftButton);
        };
        Form12->show();
        QTest::mouseClick(Form12->Label68, Qt::LeftButton);
        QVERIFY(!Form12->isVisible());
        QVERIFY(Form1->Timer_Info_Show->isActive());
        QCOMPARE(Form1->Timer_Info_Show->interval(), 500);
        QVERIFY(Form1->Timer_Info_Show->isSingleShot());
        QTRY_COMPARE_WITH_TIMEOUT(watcher.infoShown, 1, 3000);
        QCOMPARE(watcher.infoCaption, QStringLiteral("Info/Update (v3.04)"));
        QVERIFY(checkedOnShow);
        QCOMPARE(Form1->SkipVersionCheck, 1);
        QVERIFY(!Form7->Check_WF->isChecked());
        app.stop();
        QCOMPARE(app.storedValue("Check_Update"), QStringLiteral("1"));
    }

    void infoWindowSwitchAndLinks()
    {
        AppFixture app;
        app.start();
        Form1->DarkTheme = 1;
        Form1->SkipVersionCheck = 1;
        Form7->show();
        QVERIFY(!Form7->Check_WF->isChecked());
        QCOMPARE(Form7->Label2->text(), QString::fromLatin1(links::ContactEmail));
        QCOMPARE(Form7->Label9->fontColour(), QColor(0x78, 0x9F, 0xD2));

        Form7->Check_WF->click();
        QCOMPARE(Form1->SkipVersionCheck, 0);
        QTest::mouseClick(Form7->Label9, Qt::LeftButton);
        QVERIFY(!Form7->Check_WF->isChecked());
        QCOMPARE(Form1->SkipVersionCheck, 1);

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
        Form7->MenuItem2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(links::ContactEmail));

        // Manuals: a message while the folder is missing, the folder once it exists.
        const QString folder = TForm7::manualsFolder();
        if (!QDir(folder).exists()) {
            QTest::mouseClick(Form7->SpeedButton2, Qt::LeftButton);
            QCOMPARE(app.recorder.shown, QStringList{QStringLiteral("No manuals available.")});
            QVERIFY(QDir().mkpath(folder));
            const auto remove = qScopeGuard([&] { QDir(folder).removeRecursively(); });
            QTest::mouseClick(Form7->SpeedButton2, Qt::LeftButton);
            QCOMPARE(app.recorder.openedUrls.last(), QUrl::fromLocalFile(folder));
        }
        QTest::mouseClick(Form7->SpeedButton1, Qt::LeftButton);
        QVERIFY(!Form7->isVisible());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
