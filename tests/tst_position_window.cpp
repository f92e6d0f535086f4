// The date/time/call sign/position window against the simulated radio, with
// tiles and the geolocation reply from a local server.

#include "app/forms.h"
#include "radio/connection.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "support/http_test_server.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "support/tool_window_runner.h"
#include "tools/date_position_window.h"
#include "widgets/label.h"
#include "widgets/map_view.h"
#include "widgets/speed_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(radiosim::FaultRule)

namespace {

const QString Blanks(10, QLatin1Char(' '));

QByteArray pairWrite(int address, quint8 d0, quint8 d1)
{
    return radiomem::memoryWriteRequest(quint16(address), d0, d1);
}

QColor textColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

} // namespace

class TestPositionWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;
    std::unique_ptr<HttpTestServer> server;

    // The commands the radio got from `from` on that concern the window
    // (memory and clock), in order.
    QList<QByteArray> windowCommands(int from = 0) const
    {
        QList<QByteArray> out;
        const QList<QByteArray> all = fx->radio.loggedCommands();
        for (int i = from; i < all.size(); ++i)
            if (all[i].startsWith("SP") || all[i].startsWith("DT"))
                out << all[i];
        return out;
    }

    bool startConnected(radiosim::Connection connection = radiosim::Connection::Usb)
    {
        fx->radio.setConnection(connection);
        fx->startProgram();
        if (!fx->connectAndIdentify())
            return false;
        return QTest::qWaitFor([] { return !Form1->ConnectionType.isEmpty() && !PortHandOver::leased(); }, 5000);
    }

    // Opens the window through its menu item (enabled once a radio has
    // been heard) and runs body inside it.
    void whileOpen(const std::function<void()>& body)
    {
        QVERIFY(runWhileOpen(
            Form6,
            [] {
                if (Form1->MenuItem10->isEnabled())
                    Form1->MenuItem10->trigger();
                else
                    Form1->MenuItem10Click();
            },
            body));
    }

private slots:
    void init()
    {
        connection::setProgramExit([](int) {});
        fx = std::make_unique<SimFixture>();
        server = std::make_unique<HttpTestServer>();
        server->setJson(R"({"ip":"192.0.2.7","loc":"-33.8688,-70.2500"})");
        qputenv("CORVANE_TILE_URL", server->tileTemplate().toLatin1());
        qputenv("CORVANE_GEOLOCATION_URL", server->jsonUrl().toLatin1());
    }

    void cleanup()
    {
        fx.reset();
        server.reset();
        connection::setProgramExit(nullptr);
    }

    // Opening takes the port, reads the call sign and locates the station;
    // closing gives the port back to the poll.
    void openingAndClosing()
    {
        fx->radio.withState([](radiosim::RadioState& s) { s.memoryImage.replace(0x013E, 10, "DL1 AB\x07   "); });
        QVERIFY(startConnected());
        whileOpen([this] {
            QVERIFY(PortHandOver::leased());
            QVERIFY(!Form1->Listen->isActive());
            // Blanks and bytes that are no text are dropped.
            QCOMPARE(Form6->Edit1->text(), QStringLiteral("DL1AB"));
            QCOMPARE(Form6->Edit2->text(), QStringLiteral("33°52'08\"S"));
            QCOMPARE(Form6->Edit3->text(), QStringLiteral("070°15'00\"W"));
            QVERIFY(server->requests().contains(QStringLiteral("/json")));
            QVERIFY(Form6->Label4->text().startsWith(QLatin1String("UTC ")));
            for (SpeedButton* b : {Form6->SpeedButton3, Form6->SpeedButton4, Form6->SpeedButton5})
                QVERIFY(b->isEnabled());
            // The pin sits at the map's centre column, a little below the middle.
            QCOMPARE(Form6->MapView1->gpsPoints().size(), 1);
            const MapView::GpsPoint pin = Form6->MapView1->gpsPoints().first();
            const QPointF at = Form6->MapView1->latLonToScreen(pin.latitude, pin.longitude);
            QVERIFY(std::abs(at.x() - Form6->MapView1->width() / 2.0) <= 1);
            QVERIFY(at.y() > Form6->MapView1->height() / 2.0 && at.y() < Form6->MapView1->height() / 2.0 + 3);
            // Tiles of the located place at zoom 16.
            QTRY_VERIFY(Form6->MapView1->cachedTileCount() > 0);
            for (const QString& path : server->requests())
                QVERIFY2(path == QLatin1String("/json") || path.startsWith(QLatin1String("/16/")), qPrintable(path));
        });
        QTRY_VERIFY(Form1->Listen->isActive());
        QVERIFY(!PortHandOver::leased());
        QCOMPARE(Form1->RxParsingEnabled, 1);
    }

    // A reply that comes late within the read-on, whole or in two parts,
    // counts. One that comes later or never leaves the whole call sign
    // unread: never pairs from either side of the gap. The field stays
    // empty, the window says so, and Save writes nothing until the user
    // types one. 600 ms is just past the read-on: a busy machine may still
    // take that reply in time, and then the whole call sign shows.
    void callSignFromLateReplies_data()
    {
        using A = radiosim::FaultRule::Action;
        using radiosim::FaultRule;
        QTest::addColumn<FaultRule>("rule");
        QTest::addColumn<bool>("mayBeRead");
        FaultRule split{"SPR", 3, A::Split, 250, 1};
        split.splitAt = 6; // "A" at once, "B" and the rest late
        FaultRule longSplit = split;
        longSplit.delayMs = 2000;
        QTest::newRow("third split") << split << true;
        QTest::newRow("third late") << FaultRule{"SPR", 3, A::Delay, 250, 1} << true;
        QTest::newRow("third 600 ms late") << FaultRule{"SPR", 3, A::Delay, 600, 1} << true;
        QTest::newRow("every one 600 ms late") << FaultRule{"SPR", 1, A::Delay, 600, 0} << true;
        QTest::newRow("third split, rest 2 s late") << longSplit << false;
        QTest::newRow("third 2 s late") << FaultRule{"SPR", 3, A::Delay, 2000, 1} << false;
        QTest::newRow("third missing") << FaultRule{"SPR", 3, A::Drop, 0, 1} << false;
    }
    void callSignFromLateReplies()
    {
        QFETCH(radiosim::FaultRule, rule);
        QFETCH(bool, mayBeRead);
        fx->radio.withState([](radiosim::RadioState& s) { s.memoryImage.replace(0x013E, 10, "DL1ABC/P12"); });
        QVERIFY(startConnected());
        fx->radio.addFaultRule(rule);
        bool typed = false;
        whileOpen([&] {
            if (Form6->Edit1->text() == QLatin1String("DL1ABC/P12")) {
                QVERIFY(mayBeRead);
                QVERIFY(fx->recorder.shown.isEmpty());
                return;
            }
            QCOMPARE(Form6->Edit1->text(), QString());
            QCOMPARE(fx->recorder.shown, QStringList{TForm6::CallSignNotRead});
            const int from = int(fx->radio.loggedCommands().size());
            QTest::mouseClick(Form6->SpeedButton3, Qt::LeftButton);
            QVERIFY(windowCommands(from).isEmpty());
            QCOMPARE(fx->recorder.shown.last(), QLatin1String(TForm6::NoCallSignToSave));
            // What the user types is the user's to save (once no late reply
            // is due any more: the simulated radio's answers keep their order).
            if (rule.action != radiosim::FaultRule::Action::Drop)
                return;
            QTest::keyClicks(Form6->Edit1, QStringLiteral("dl2xy"));
            QTest::mouseClick(Form6->SpeedButton3, Qt::LeftButton);
            QCOMPARE(windowCommands(from).size(), 5);
            QCOMPARE(fx->recorder.shown.size(), 2);
            typed = true;
        });
        QCOMPARE(fx->radio.state().memoryImage.mid(0x013E, 10), QByteArray(typed ? "DL2XY     " : "DL1ABC/P12"));
    }

    void dateAndTime()
    {
        QVERIFY(startConnected());
        whileOpen([this] {
            const int from = int(fx->radio.loggedCommands().size());
            Form6->SpeedButton2->click();
            QTRY_COMPARE(windowCommands(from).size(), 3);
            const QList<QByteArray> sent = windowCommands(from);
            const QDateTime now = QDateTime::currentDateTime();
            QCOMPARE(sent[0], "DT0" + now.toString(QStringLiteral("yyyyMMdd")).toLatin1() + ';');
            QVERIFY(sent[1].size() == 10 && sent[1].startsWith("DT1"));
            QCOMPARE(sent[2], "DT2" + position::LocalZoneText(now).remove(QLatin1Char(':')).toLatin1() + ';');
            QCOMPARE(Form6->Label5->fontColour(), QColor(0x00, 0x80, 0x00));
        });
        // The radio took all three (it answers nothing to a good one).
        QCOMPARE(fx->radio.state().clockJulianDay, QDate::currentDate().toJulianDay());
    }

    // Typed lower case, stored upper case and blank padded, in five pairs;
    // what is no printable ASCII never gets into the field.
    void callSignWrittenAndReadBack()
    {
        QVERIFY(startConnected());
        whileOpen([this] {
            Form6->Edit1->clear();
            QTest::keyClicks(Form6->Edit1, QStringLiteral("ab"));
            QTest::sendKeyEvent(QTest::KeyAction::Click, Form6->Edit1, Qt::Key_unknown, QStringLiteral("\u00e9"),
                                Qt::NoModifier);
            QTest::keyClicks(Form6->Edit1, QStringLiteral("1cd"));
            QCOMPARE(Form6->Edit1->text(), QStringLiteral("AB1CD"));
            QString tab = QStringLiteral("AB\t");
            int at = 0;
            QCOMPARE(Form6->Edit1->validator()->validate(tab, at), QValidator::Invalid);
            const int from = int(fx->radio.loggedCommands().size());
            Form6->SpeedButton3->click();
            QCOMPARE(windowCommands(from),
                     (QList<QByteArray>{pairWrite(0x013E, 'A', 'B'), pairWrite(0x0140, '1', 'C'),
                                        pairWrite(0x0142, 'D', ' '), pairWrite(0x0144, ' ', ' '),
                                        pairWrite(0x0146, ' ', ' ')}));
            QCOMPARE(textColour(Form6->Edit1), QColor(0x00, 0x80, 0x00));
            // The next change takes the saved colour away.
            QTest::keyClicks(Form6->Edit1, QStringLiteral("x"));
            QCOMPARE(textColour(Form6->Edit1), QColor(Qt::black));
        });
        QCOMPARE(fx->radio.state().memoryImage.mid(0x013E, 10), QByteArray("AB1CD     "));
        whileOpen([] { QCOMPARE(Form6->Edit1->text(), QStringLiteral("AB1CD")); });
    }

    // The located position (33°52'08"S, 070°15'00"W) in the radio's bytes,
    // the flags' other bits kept.
    void positionSaved()
    {
        fx->radio.withState([](radiosim::RadioState& s) {
            s.memoryImage[0x01AA] = char(0x41);
            s.memoryImage[0x01AB] = char(0x99);
        });
        QVERIFY(startConnected());
        whileOpen([this] {
            const int from = int(fx->radio.loggedCommands().size());
            Form6->SpeedButton4->click();
            QCOMPARE(windowCommands(from),
                     (QList<QByteArray>{pairWrite(0x01AB, 0x33, 0x52), pairWrite(0x01AD, 0x13, 0x30),
                                        pairWrite(0x01AF, 0x00, 0x70), pairWrite(0x01B1, 0x15, 0x00),
                                        pairWrite(0x01B2, 0x00, 0x00), radiomem::memoryReadRequest(0x01AA),
                                        pairWrite(0x01AA, 0x59, 0x33)}));
            QCOMPARE(textColour(Form6->Edit2), QColor(0x00, 0x80, 0x00));
            QCOMPARE(textColour(Form6->Edit3), QColor(0x00, 0x80, 0x00));
            QVERIFY(fx->recorder.shown.isEmpty());
        });
        QCOMPARE(fx->radio.state().memoryImage.mid(0x01AA, 10),
                 QByteArray::fromHex("59335213300070150000"));
    }

    // A missing acknowledgement has the pair read back: written, the write
    // goes on; not written, it stops there and says so.
    void droppedAcknowledgement_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("acknowledgement lost") << int(radiosim::FaultRule::Action::Drop);
        QTest::newRow("write lost") << int(radiosim::FaultRule::Action::Ignore);
    }
    void droppedAcknowledgement()
    {
        QFETCH(int, action);
        const bool done = action == int(radiosim::FaultRule::Action::Drop);
        fx->radio.withState([](radiosim::RadioState& s) { s.memoryImage.replace(0x013E, 10, "OLDCALL   "); });
        QVERIFY(startConnected());
        whileOpen([&] {
            Form6->Edit1->setText(QStringLiteral("AB1CD"));
            fx->radio.addFaultRule({"SPW", 3, radiosim::FaultRule::Action(action), 0, 1});
            const int from = int(fx->radio.loggedCommands().size());
            Form6->SpeedButton3->click();
            const QList<QByteArray> sent = windowCommands(from);
            // Three writes and the third pair's reading back, then the rest.
            QCOMPARE(sent.size(), done ? 6 : 4);
            QCOMPARE(sent[3], radiomem::memoryReadRequest(0x0142));
            if (done) {
                QCOMPARE(fx->recorder.shown, QStringList());
                QCOMPARE(textColour(Form6->Edit1), QColor(0x00, 0x80, 0x00));
            } else {
                QCOMPARE(fx->recorder.shown, QStringList{QStringLiteral("Error while writing data to radio: ")
                                                         + QLatin1String(radiomem::NotWrittenReadBack)});
                QCOMPARE(textColour(Form6->Edit1), QColor(Qt::black));
            }
        });
        QCOMPARE(fx->radio.state().memoryImage.mid(0x013E, 10), QByteArray(done ? "AB1CD     " : "AB1CALL   "));
    }

    void positionRead_data()
    {
        using A = radiosim::FaultRule::Action;
        using radiosim::FaultRule;
        QTest::addColumn<FaultRule>("rule"); // on the n-th memory read of the six
        QTest::addColumn<int>("latDegrees");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<bool>("told"); // the window says the position was not read
        FaultRule split{"SPR", 6, A::Split, 2000, 1};
        split.splitAt = 6;
        QTest::newRow("whole") << FaultRule{} << 0x52 << "52°13'30\"N" << "119°19'59\"W" << false;
        QTest::newRow("flags refused") << FaultRule{"SPR", 6, A::Refuse, 0, 1} << 0x52 << "" << "" << true;
        QTest::newRow("minutes refused") << FaultRule{"SPR", 4, A::Refuse, 0, 1} << 0x52 << "" << "" << true;
        QTest::newRow("minutes 2 s late") << FaultRule{"SPR", 4, A::Delay, 2000, 1} << 0x52 << "" << "" << true;
        QTest::newRow("flags split, rest 2 s late") << split << 0x52 << "" << "" << true;
        QTest::newRow("latitude over 90") << FaultRule{} << 0x95 << "" << "" << false;
    }

    // A whole read shows the position and brings the map there at zoom 16;
    // anything less leaves the position as it was and the fields empty.
    void positionRead()
    {
        QFETCH(radiosim::FaultRule, rule);
        QFETCH(int, latDegrees);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(bool, told);
        fx->radio.withState([latDegrees](radiosim::RadioState& s) {
            s.memoryImage.replace(0x01AA, 10, QByteArray::fromHex("08001350000119199830"));
            s.memoryImage[0x01AB] = char(latDegrees);
        });
        QVERIFY(startConnected());
        whileOpen([&] {
            const position::StationPosition before = Form6->StationPosition;
            Form6->MapView1->setZoom(12);
            if (!rule.prefix.isEmpty())
                fx->radio.addFaultRule(rule);
            QTest::mouseClick(Form6->SpeedButton5, Qt::LeftButton);
            QCOMPARE(Form6->Edit2->text(), lat);
            QCOMPARE(Form6->Edit3->text(), lon);
            QCOMPARE(fx->recorder.shown, told ? QStringList{TForm6::PositionNotRead} : QStringList());
            if (lat.isEmpty()) {
                QCOMPARE(Form6->StationPosition, before);
                QCOMPARE(Form6->MapView1->zoom(), 12);
                // Nothing to save until a position is shown again.
                const int from = int(fx->radio.loggedCommands().size());
                QTest::mouseClick(Form6->SpeedButton4, Qt::LeftButton);
                QVERIFY(windowCommands(from).isEmpty());
                return;
            }
            QCOMPARE(Form6->MapView1->zoom(), 16);
            const mapmath::LatLon c = Form6->MapView1->center();
            QVERIFY(std::abs(c.latitude - (52 + 13 / 60.0 + 30 / 3600.0)) < 1e-9);
            QVERIFY(std::abs(c.longitude + (119 + 19 / 60.0 + 59 / 3600.0)) < 1e-9);
            QCOMPARE(Form6->MapView1->gpsPoints().size(), 1);
        });
    }

    // The first position reply comes 700 or 900 ms late, so the read says
    // it could not read the position; the radio's position then changes,
    // and the next read shows the new one whole (the late reply is no
    // part of it), and Save writes back what that read found.
    void positionReadAfterALateReply_data()
    {
        QTest::addColumn<int>("late");
        QTest::newRow("700 ms late") << 700;
        QTest::newRow("900 ms late") << 900;
    }
    void positionReadAfterALateReply()
    {
        QFETCH(int, late);
        fx->radio.withState([](radiosim::RadioState& s) {
            s.memoryImage.replace(0x01AA, 10, QByteArray::fromHex("08521350000119199830"));
        });
        QVERIFY(startConnected());
        whileOpen([&] {
            fx->radio.addFaultRule({"SPR", 1, radiosim::FaultRule::Action::Delay, late, 1});
            QTest::mouseClick(Form6->SpeedButton5, Qt::LeftButton);
            // A loaded machine may still take the late reply in time: then
            // the old position shows, which the radio held at that read.
            if (fx->recorder.shown.isEmpty()) {
                QCOMPARE(Form6->Edit2->text(), QStringLiteral("52°13'30\"N"));
                QCOMPARE(Form6->Edit3->text(), QStringLiteral("119°19'59\"W"));
            } else {
                QCOMPARE(fx->recorder.shown, QStringList{TForm6::PositionNotRead});
                QCOMPARE(Form6->Edit2->text(), QString());
            }
            fx->recorder.shown.clear();
            fx->radio.withState([](radiosim::RadioState& s) {
                s.memoryImage.replace(0x01AA, 10, QByteArray::fromHex("00501000000016450000"));
            });
            QTest::mouseClick(Form6->SpeedButton5, Qt::LeftButton);
            QCOMPARE(fx->recorder.shown, QStringList());
            QCOMPARE(Form6->Edit2->text(), QStringLiteral("50°10'00\"N"));
            QCOMPARE(Form6->Edit3->text(), QStringLiteral("016°45'00\"E"));
            const int from = int(fx->radio.loggedCommands().size());
            QTest::mouseClick(Form6->SpeedButton4, Qt::LeftButton);
            QCOMPARE(windowCommands(from),
                     (QList<QByteArray>{pairWrite(0x01AB, 0x50, 0x10), pairWrite(0x01AD, 0x00, 0x00),
                                        pairWrite(0x01AF, 0x00, 0x16), pairWrite(0x01B1, 0x45, 0x00),
                                        pairWrite(0x01B2, 0x00, 0x00), radiomem::memoryReadRequest(0x01AA),
                                        pairWrite(0x01AA, 0x00, 0x50)}));
            QCOMPARE(fx->recorder.shown, QStringList());
        });
        QCOMPARE(fx->radio.state().memoryImage.mid(0x01AA, 10), QByteArray::fromHex("00501000000016450000"));
    }

    void rs232()
    {
        QVERIFY(startConnected(radiosim::Connection::Rs232));
        QCOMPARE(Form1->ConnectionType, QStringLiteral("RS232"));
        whileOpen([] {
            QCOMPARE(Form6->Edit1->text(), QString());
            for (SpeedButton* b : {Form6->SpeedButton3, Form6->SpeedButton4, Form6->SpeedButton5})
                QVERIFY(!b->isEnabled());
            QVERIFY(Form6->SpeedButton2->isEnabled());
        });
    }

    // A reply that is no location changes nothing, and the window goes on.
    // The look-up at opening says nothing; a press of "◉" says why it found
    // no position.
    void geolocationFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        const QString noAnswer = QString::fromLatin1(TForm6::LocationNotAnswered).arg("127.0.0.1");
        const QString noPosition = QString::fromLatin1(TForm6::LocationNotInAnswer).arg("127.0.0.1");
        QTest::newRow("garbage") << int(HttpTestServer::Mode::Garbage) << QByteArray() << noAnswer;
        QTest::newRow("not found") << int(HttpTestServer::Mode::NotFound) << QByteArray() << noAnswer;
        QTest::newRow("no loc") << int(HttpTestServer::Mode::Normal) << QByteArray(R"({"city":"Nowhere"})")
                                << noPosition;
        QTest::newRow("half a loc") << int(HttpTestServer::Mode::Normal) << QByteArray(R"({"loc":"52.1"})")
                                    << noPosition;
        QTest::newRow("no answer") << int(HttpTestServer::Mode::Silent) << QByteArray() << noAnswer;
    }

    void geolocationFailures()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        server->setMode(HttpTestServer::Mode(mode));
        server->setJson(json);
        fx->startProgram();
        whileOpen([&] {
            QVERIFY(server->requests().contains(QStringLiteral("/json")));
            QCOMPARE(Form6->Edit2->text(), Blanks);
            QCOMPARE(Form6->Edit3->text(), Blanks);
            QCOMPARE(Form6->StationPosition, position::StationPosition{});
            QVERIFY(QApplication::overrideCursor() == nullptr);
            QVERIFY(fx->recorder.shown.isEmpty());

            QTest::mouseClick(Form6->BitBtn3, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(fx->recorder.shown, QStringList{message},
                                      TForm6::GeolocationTimeoutMs + 5000);
            QCOMPARE(Form6->StationPosition, position::StationPosition{});
            QVERIFY(QApplication::overrideCursor() == nullptr);

            // Still usable: a click on the map sets a position.
            QTest::mouseClick(Form6->MapView1, Qt::LeftButton, {}, QPoint(30, 30));
            QVERIFY(!Form6->Edit2->text().trimmed().isEmpty());
        });
    }

    // With the look-up switched off, "◉" says so.
    void noGeolocationService()
    {
        qputenv("CORVANE_GEOLOCATION_URL", "");
        fx->startProgram();
        whileOpen([this] {
            QVERIFY(fx->recorder.shown.isEmpty());
            QTest::mouseClick(Form6->BitBtn3, Qt::LeftButton);
            QCOMPARE(fx->recorder.shown, QStringList{QString::fromLatin1(TForm6::NoLocationService)});
            QVERIFY(!server->requests().contains(QStringLiteral("/json")));
        });
    }

    // A drag moves the map and leaves the position; a click takes the point.
    void mapDragAndClick()
    {
        fx->startProgram();
        whileOpen([] {
            MapView* map = Form6->MapView1;
            const position::StationPosition located = Form6->StationPosition;
            QTest::mousePress(map, Qt::LeftButton, {}, QPoint(60, 60));
            QMouseEvent move(QEvent::MouseMove, QPointF(90, 70), map->mapToGlobal(QPointF(90, 70)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(map, &move);
            QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(90, 70));
            QCOMPARE(Form6->StationPosition, located);

            const mapmath::LatLon point = map->screenToLatLon(QPointF(40, 100));
            QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(40, 100));
            QCOMPARE(Form6->StationPosition, position::clickedPosition(point.latitude, point.longitude));
            QCOMPARE(Form6->Edit2->text(), position::latitudeText(Form6->StationPosition));
            const MapView::GpsPoint pin = map->gpsPoints().value(0);
            QCOMPARE(map->latLonToScreen(pin.latitude, pin.longitude).toPoint(), QPoint(40, 100));
        });
    }

    // A second press inside each of the window's radio sequences (the
    // opening's call-sign read, the position read and write, the call-sign
    // write, the clock), at two points of each, answers 60 ms late: the
    // control pressed (a button, the map) is disabled; the radio gets the
    // first sequence's commands alone, and the fields show one read.
    void pressDuringSequence_data()
    {
        QTest::addColumn<QString>("sequence"); // "open" or the button that starts it
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QString>("second");   // a control, or "map"
        const auto read = [](int address) { return radiomem::memoryReadRequest(quint16(address)); };
        const auto write = [](int address) { return pairWrite(address, 0, 0).left(5); };
        QTest::newRow("opening, Position from radio") << "open" << read(0x0140) << "SpeedButton5";
        QTest::newRow("opening, Save CallSign") << "open" << read(0x0144) << "SpeedButton3";
        QTest::newRow("position read, Save position") << "SpeedButton5" << read(0x01AF) << "SpeedButton4";
        QTest::newRow("position read, map") << "SpeedButton5" << read(0x01AA) << "map";
        QTest::newRow("position write, Position from radio") << "SpeedButton4" << write(0x01AD) << "SpeedButton5";
        QTest::newRow("position write, map") << "SpeedButton4" << read(0x01AA) << "map";
        QTest::newRow("call sign write, Save position") << "SpeedButton3" << write(0x0140) << "SpeedButton4";
        QTest::newRow("call sign write, clock") << "SpeedButton3" << write(0x0144) << "SpeedButton2";
        QTest::newRow("clock, Save CallSign") << "SpeedButton2" << QByteArray("DT0") << "SpeedButton3";
        QTest::newRow("clock, Position from radio") << "SpeedButton2" << QByteArray("DT1") << "SpeedButton5";
    }
    void pressDuringSequence()
    {
        QFETCH(QString, sequence);
        QFETCH(QByteArray, at);
        QFETCH(QString, second);
        fx->radio.withState([](radiosim::RadioState& s) {
            s.memoryImage.replace(0x013E, 10, "DL1AB     ");
            s.memoryImage.replace(0x01AA, 10, QByteArray::fromHex("08521350000119199830"));
        });
        QVERIFY(startConnected());
        fx->radio.setAnswerDelayMs(60);
        bool pressed = false;
        bool enabled = true;
        const auto secondPress = [&] {
            QWidget* w = second == QLatin1String("map") ? static_cast<QWidget*>(Form6->MapView1)
                                                         : Form6->findChild<QWidget*>(second);
            enabled = w->isEnabled();
            QTest::mouseClick(w, Qt::LeftButton, {}, second == QLatin1String("map") ? QPoint(40, 100) : QPoint());
            pressed = true;
        };
        int from = int(fx->radio.loggedCommands().size());
        QObject row; // a press not made ends with the row
        if (sequence == QLatin1String("open"))
            whenWritten(Form1->Comport2a, &row, at, secondPress);
        // What the first sequence alone sends, and the position it leaves shown.
        QList<QByteArray> expected;
        for (int k = 0; k < 5; ++k)
            expected << radiomem::memoryReadRequest(quint16(0x013E + 2 * k));
        QString lat = QStringLiteral("33°52'08\"S");
        QString lon = QStringLiteral("070°15'00\"W");
        whileOpen([&] {
            if (sequence != QLatin1String("open")) {
                from = int(fx->radio.loggedCommands().size());
                expected.clear();
                if (sequence == QLatin1String("SpeedButton5")) {
                    for (int address : position::PositionReadAddresses)
                        expected << radiomem::memoryReadRequest(quint16(address));
                    expected << radiomem::memoryReadRequest(0x01AA);
                    lat = QStringLiteral("52°13'30\"N");
                    lon = QStringLiteral("119°19'59\"W");
                } else if (sequence == QLatin1String("SpeedButton4")) {
                    const auto writes = position::positionWrites(Form6->StationPosition);
                    QVERIFY(writes);
                    for (const position::PairWrite& w : *writes)
                        expected << pairWrite(w.address, w.data, w.next);
                    expected << radiomem::memoryReadRequest(0x01AA)
                             << pairWrite(0x01AA, position::hemisphereFlags(0x08, Form6->StationPosition),
                                          writes->front().data);
                } else if (sequence == QLatin1String("SpeedButton3")) {
                    const QByteArray c = "DL1AB     ";
                    for (int k = 0; k < 5; ++k)
                        expected << pairWrite(0x013E + 2 * k, quint8(c[2 * k]), quint8(c[2 * k + 1]));
                }
                whenWritten(Form1->Comport2a, &row, at, secondPress);
                QTest::mouseClick(Form6->findChild<QWidget*>(sequence), Qt::LeftButton);
            }
            QVERIFY(QTest::qWaitFor([&] { return pressed && !Form6->sequenceRunning(); }, 10000));
            QVERIFY(!enabled);
            QCOMPARE(Form6->Edit1->text(), QStringLiteral("DL1AB"));
            QCOMPARE(Form6->Edit2->text(), lat);
            QCOMPARE(Form6->Edit3->text(), lon);
            QCOMPARE(fx->recorder.shown, QStringList());
        });
        QTRY_VERIFY(Form1->Listen->isActive());
        QVERIFY(fx->waitForPolls(3));
        const QList<QByteArray> sent = windowCommands(from);
        if (sequence == QLatin1String("SpeedButton2")) {
            QCOMPARE(sent.size(), 3);
            for (int k = 0; k < 3; ++k)
                QVERIFY(sent[k].startsWith("DT" + QByteArray::number(k)));
        } else {
            QCOMPARE(sent, expected);
        }
    }

    // Closing during a write ends it at its next step; a second press while
    // it runs is ignored.
    void closeAndPressDuringWrite()
    {
        QVERIFY(startConnected());
        whileOpen([this] {
            Form6->Edit1->setText(QStringLiteral("AB1CD"));
            int from = int(fx->radio.loggedCommands().size());
            QTimer::singleShot(60, Form6, [] { Form6->SpeedButton3->click(); });
            Form6->SpeedButton3->click();
            QCOMPARE(windowCommands(from).size(), 5);

            from = int(fx->radio.loggedCommands().size());
            QTimer::singleShot(80, Form6, [] { Form6->close(); });
            Form6->SpeedButton3->click();
            QVERIFY(!Form6->isVisible());
            const int written = int(windowCommands(from).size());
            QVERIFY2(written >= 1 && written < 5, qPrintable(QString::number(written)));
            QTest::qWait(300);
            QCOMPARE(int(windowCommands(from).size()), written);
        });
        QTRY_VERIFY(Form1->Listen->isActive());
    }
};

QTEST_MAIN(TestPositionWindow)
#include "tst_position_window.moc"
