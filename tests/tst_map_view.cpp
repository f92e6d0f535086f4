// The map: Web-Mercator maths, tiles from a local server (only once
// activated, at most four downloads at once, a failed tile left plain),
// and dragging versus clicking.

#include "support/http_test_server.h"
#include "widgets/map_view.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace mapmath;

// Each private slot is one test; QtTest runs init before each of them and cleanup after each, so
// every test starts with a fresh server and no map.
class TestMapView : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<MapView> map;
    HttpTileSource* source = nullptr; // the map's

    // Builds a shown map of the given size at zoom 10 over the given point, but leaves it
    // inactive, so no tiles are fetched until a test calls setActive(true).
    void makeMap(int w, int h)
    {
        map = std::make_unique<MapView>();
        // The pointer is kept so tests can poll downloadsRunning on the same source the map uses.
        source = new HttpTileSource(server->tileTemplate());
        map->setTileSource(source);
        map->resize(w, h);
        map->setZoom(10);
        map->setCenter(52.2297, 21.0122);
        map->show();
        QVERIFY(QTest::qWaitForWindowExposed(map.get()));
    }

private slots:
    void init() { server = std::make_unique<HttpTestServer>(); }
    void cleanup()
    {
        // The map goes before the server, so its tile source never outlives the server its
        // requests point at.
        map.reset();
        server.reset();
    }

    // The rows fix the scale: 0,0 at zoom 1 lands at 256,256, so the world is 512 pixels wide
    // there and 1024 at zoom 2.
    void world_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("world");
        QTest::newRow("origin") << 0.0 << 0.0 << 1 << QPointF(256, 256);
        QTest::newRow("north west corner") << MaxLatitude << -180.0 << 1 << QPointF(0, 0);
        // Latitude 89 is past MaxLatitude and is held to the top edge, y 0; longitude 180 lands on
        // the right edge, x 1024.
        QTest::newRow("beyond the corner is held") << 89.0 << 180.0 << 2 << QPointF(1024, 0);
        // At zoom 16 the world is 256 times 65536, or 16777216, pixels wide; (21.0122 + 180) / 360
        // of that is about 9367847.5.
        QTest::newRow("Warsaw at 16") << 52.2297 << 21.0122 << 16 << QPointF(9367847.5, 5524335.4);
    }

    void world()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, zoom);
        QFETCH(QPointF, world);
        const QPointF w = toWorld(lat, lon, zoom);
        // Half a pixel of slack; on failure the message shows the point actually computed.
        QVERIFY2(std::abs(w.x() - world.x()) < 0.5 && std::abs(w.y() - world.y()) < 0.5,
                 qPrintable(QStringLiteral("%1,%2").arg(w.x(), 0, 'f', 1).arg(w.y(), 0, 'f', 1)));
        // Rows on or past the edges are skipped, since a held value such as 89 would come back as
        // MaxLatitude.
        if (std::abs(lat) < MaxLatitude && std::abs(lon) < 180) {
            const LatLon back = fromWorld(w, zoom);
            QVERIFY(std::abs(back.latitude - lat) < 1e-9);
            QVERIFY(std::abs(back.longitude - lon) < 1e-9);
        }
    }

    void screenPoints()
    {
        makeMap(248, 153);
        // The centre of a 248 by 153 view is 124, 76.5, which must give back the map's centre.
        const LatLon c = map->screenToLatLon(QPointF(124, 76.5));
        QVERIFY(std::abs(c.latitude - 52.2297) < 1e-9 && std::abs(c.longitude - 21.0122) < 1e-9);
        const LatLon p = map->screenToLatLon(QPointF(10, 140));
        const QPointF back = map->latLonToScreen(p.latitude, p.longitude);
        QVERIFY(std::abs(back.x() - 10) < 1e-6 && std::abs(back.y() - 140) < 1e-6);
        // East is right, north is up.
        QVERIFY(p.longitude < c.longitude && p.latitude < c.latitude);
    }

    void tilesOnlyOnceActive()
    {
        makeMap(248, 153);
        // A shown map that is not active must make no requests in this time.
        QTest::qWait(200);
        QCOMPARE(server->requestCount(), 0);
        map->setActive(true);
        QTRY_VERIFY(map->cachedTileCount() >= 2);
        // Every path starts with the zoom that makeMap set.
        for (const QString& path : server->requests())
            QVERIFY2(path.startsWith(QLatin1String("/10/")), qPrintable(path));
        QTRY_COMPARE(map->grab().toImage().pixel(124, 76), HttpTestServer::tileColour());
        // A view already fetched asks for nothing more.
        QTRY_COMPARE(source->downloadsRunning(), 0);
        const int asked = server->requestCount();
        map->update();
        QTest::qWait(200);
        QCOMPARE(server->requestCount(), asked);
    }

    // With the server in Silent mode, downloads are not expected to end, and a 900 by 700 view
    // needs more than four tiles, so a count held at four shows the limit.
    void atMostFourDownloads()
    {
        server->setMode(HttpTestServer::Mode::Silent);
        makeMap(900, 700);
        map->setActive(true);
        QTRY_COMPARE(server->requestCount(), 4);
        QTest::qWait(300);
        QCOMPARE(server->requestCount(), 4);
    }

    void failedTileStaysPlain()
    {
        server->setMode(HttpTestServer::Mode::NotFound);
        makeMap(248, 153);
        // The colour before any tile arrives, for comparison after every download has failed.
        const QRgb plain = map->grab().toImage().pixel(124, 76);
        map->setActive(true);
        QTRY_VERIFY(server->requestCount() >= 2);
        // Every download the view started has ended, in failure.
        QTRY_COMPARE(source->downloadsRunning(), 0);
        const int asked = server->requestCount();
        QCOMPARE(map->grab().toImage().pixel(124, 76), plain);
        QCOMPARE(map->cachedTileCount(), 0);
        // Not asked again and again.
        map->update();
        QTest::qWait(200);
        QCOMPARE(server->requestCount(), asked);
    }

    // A map none of whose tiles could be had says so along its foot; shown
    // again, it tries once more, and the notice goes with the first tile.
    void unavailableMapSaysSo()
    {
        server->setMode(HttpTestServer::Mode::NotFound);
        makeMap(248, 153);
        QVERIFY(!map->notice()->isVisible());
        map->setActive(true);
        QTRY_VERIFY(map->notice()->isVisible());
        // The notice names the host taken from the server's tile template.
        QCOMPARE(map->notice()->text(), QStringLiteral("The map could not be loaded from 127.0.0.1."));
        QCOMPARE(map->notice()->geometry().bottom(), map->rect().bottom());
        QVERIFY(map->notice()->geometry().top() > map->height() / 2);
        // Clicks pass through it to the map.
        QSignalSpy pressed(map.get(), &MapView::mousePressed);
        // A click on the notice must still reach the map as a press.
        QTest::mouseClick(map->notice(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(pressed.count(), 1);

        server->setMode(HttpTestServer::Mode::Normal);
        // Hiding and showing again triggers a fresh attempt, now answered normally.
        map->hide();
        map->show();
        QTRY_VERIFY(map->cachedTileCount() > 0);
        QVERIFY(!map->notice()->isVisible());
    }

    // A drag pans the map and reports each change; a click in place moves nothing.
    void dragAndClick()
    {
        makeMap(248, 153);
        QSignalSpy changed(map.get(), &MapView::changed);
        QSignalSpy pressed(map.get(), &MapView::mousePressed);
        QSignalSpy released(map.get(), &MapView::mouseReleased);
        const LatLon before = map->center();

        // Press and release at one point give one press and one release but no change.
        QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(100, 80));
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(100, 80));
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(released.size(), 1);
        QCOMPARE(changed.size(), 0);

        const LatLon target = map->screenToLatLon(QPointF(100, 80));
        QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(100, 80));
        // The move is built by hand so that it carries the held left button; it drags 24 right and
        // 3 up.
        QMouseEvent move(QEvent::MouseMove, QPointF(124, 77), map->mapToGlobal(QPointF(124, 77)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(map.get(), &move);
        QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(124, 77));
        QCOMPARE(changed.size(), 1);
        // What was under the mouse is under it still.
        const QPointF now = map->latLonToScreen(target.latitude, target.longitude);
        QVERIFY(std::abs(now.x() - 124) < 1e-6 && std::abs(now.y() - 77) < 1e-6);
        // Dragging right pulls the map east, so the centre moves west.
        QVERIFY(map->center().longitude < before.longitude);
    }

    void zoomLimits()
    {
        makeMap(248, 153);
        QSignalSpy changed(map.get(), &MapView::changed);
        // 25 is held at MaxZoom, the first change; setting MaxZoom again changes nothing and emits
        // nothing; 0 is held at MinZoom, the second change.
        map->setZoom(25);
        QCOMPARE(map->zoom(), MaxZoom);
        map->setZoom(MaxZoom);
        map->setZoom(0);
        QCOMPARE(map->zoom(), MinZoom);
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_MAIN(TestMapView)
#include "tst_map_view.moc"
