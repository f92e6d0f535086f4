/*
 * A map widget that keeps a centre point and a zoom and draws the Web-Mercator tiles around that
 * centre. Every change of view goes through viewChanged: it calls the source's dropQueued, asks
 * for the missing tiles in view, updates the failure notice, repaints and emits changed(). Tiles
 * come back through tileArrived and go either into the QCache or into the failed set. paintEvent
 * lays the cached tiles over a grey ground, then hands each GPS point to the owner's drawing
 * callback. A left-button drag shifts the centre by the mouse movement, measured in world pixels.
 */
#include "widgets/map_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace mapmath;

namespace {
// The share of the map's height the notice takes, at its foot.
constexpr double NoticeHeight = 0.3;
} // namespace

// The notice is built hidden, then the default HTTP source is installed. m_active is still false,
// so the requestTiles inside setTileSource fetches nothing yet.
MapView::MapView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("MapNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setMargin(2);
    // Dark on the light map in either theme.
    QPalette p = m_notice->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    m_notice->setPalette(p);
    m_notice->setAutoFillBackground(true);
    // Clicks and drags go to the map underneath.
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
    setTileSource(new HttpTileSource());
}

void MapView::setTileSource(TileSource* source)
{
    // The old source is deleted before the new one is connected, so its late tileArrived signals
    // no longer reach this map. The cache and failed set are emptied because their tiles came from
    // the old source.
    if (m_source)
        delete m_source.data();
    m_source = source;
    m_cache.clear();
    m_failed.clear();
    if (source) {
        // Parenting ties the source's life to the map. m_source is a QPointer, so it reads null if
        // the source is deleted elsewhere.
        source->setParent(this);
        connect(source, &TileSource::tileArrived, this, &MapView::tileArrived);
    }
    requestTiles();
    updateNotice();
}

void MapView::setActive(bool active)
{
    m_active = active;
    requestTiles();
    updateNotice();
    update();
}

void MapView::setZoom(int zoom)
{
    // The zoom is clamped before it is compared. Calling setZoom(25) at zoom 19 therefore changes
    // nothing and emits no changed().
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    viewChanged();
}

void MapView::setCenter(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return;
    // The longitude is brought into -180..180. Example: 190 gives fmod(370, 360) = 10, and 10 -
    // 180 = -170. Example: -180 gives fmod(0, 360) = 0, which stays -180.
    double lon = std::fmod(longitude + 180.0, 360.0);
    if (lon < 0)
        lon += 360.0;
    // 180° E stays as given rather than turning into 180° W.
    m_center = {std::clamp(latitude, -MaxLatitude, MaxLatitude), longitude == 180.0 ? 180.0 : lon - 180.0};
    viewChanged();
}

QPointF MapView::centerWorld() const
{
    return toWorld(m_center.latitude, m_center.longitude, m_zoom);
}

LatLon MapView::screenToLatLon(QPointF point) const
{
    // A widget point is turned into an offset from the widget's centre, and the widget's centre
    // shows the centre world point. Example: in an 800x600 widget, point (500, 300) lies 100 world
    // pixels east of the centre.
    const QPointF offset = point - QPointF(width() / 2.0, height() / 2.0);
    return fromWorld(centerWorld() + offset, m_zoom);
}

QPointF MapView::latLonToScreen(double latitude, double longitude) const
{
    return toWorld(latitude, longitude, m_zoom) - centerWorld() + QPointF(width() / 2.0, height() / 2.0);
}

void MapView::clearGpsPoints()
{
    m_points.clear();
    update();
}

void MapView::addGpsPoint(const GpsPoint& point)
{
    // Any point with the same id is removed first, so a point sent again replaces the old one. It
    // moves to the end of the list and is painted last, on top.
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(),
                                  [&](const GpsPoint& p) { return p.id == point.id; }),
                   m_points.end());
    m_points.append(point);
    update();
}

QList<MapView::VisibleTile> MapView::visibleTiles() const
{
    QList<VisibleTile> tiles;
    // topLeft is the world pixel at the widget's top left corner. The first and last tile indices
    // come from flooring the world pixels at both edges.
    const QPointF topLeft = centerWorld() - QPointF(width() / 2.0, height() / 2.0);
    const int count = 1 << m_zoom;
    const int firstX = int(std::floor(topLeft.x() / TileSize));
    const int firstY = int(std::floor(topLeft.y() / TileSize));
    const int lastX = int(std::floor((topLeft.x() + width()) / TileSize));
    const int lastY = int(std::floor((topLeft.y() + height()) / TileSize));
    // Rows are clamped to 0..count-1 because the world has no tiles above or below it. Columns are
    // not clamped: tx may be negative or at least count, which repeats the world east and west.
    for (int ty = std::max(firstY, 0); ty <= std::min(lastY, count - 1); ++ty)
        for (int tx = firstX; tx <= lastX; ++tx) {
            // Example at zoom 1, where count is 2: tx = -1 gives ((-1 % 2) + 2) % 2 = 1. The
            // column left of the world therefore shows the world's east tile.
            const int wrapped = ((tx % count) + count) % count;
            // The place uses the unwrapped tx. This keeps the repeated copies of the world side by
            // side on screen.
            const QPoint place(int(std::floor(tx * double(TileSize) - topLeft.x())),
                               int(std::floor(ty * double(TileSize) - topLeft.y())));
            tiles.append({{m_zoom, wrapped, ty}, place});
        }
    return tiles;
}

void MapView::viewChanged()
{
    if (m_source)
        m_source->dropQueued();
    requestTiles();
    updateNotice();
    update();
    emit changed();
}

void MapView::requestTiles()
{
    // Nothing is fetched while the map is inactive, without a source, hidden or of zero size.
    // setActive, showEvent and resizeEvent call this again once those change.
    if (!m_active || !m_source || !isVisible() || width() <= 0 || height() <= 0)
        return;
    for (const VisibleTile& t : visibleTiles())
        if (!m_cache.contains(t.key) && !m_failed.contains(t.key))
            m_source->fetch(t.key);
}

void MapView::tileArrived(const TileKey& key, const QImage& image)
{
    if (image.isNull()) {
        // The failed set is kept bounded. Once it holds more than 4 * 256 = 1024 keys it is
        // emptied before the new key goes in, so earlier failures are asked for again.
        if (m_failed.size() > 4 * CachedTiles)
            m_failed.clear();
        m_failed.insert(key);
    } else {
        // The QCache takes ownership of the new image. Each image counts 1 against the limit of
        // CachedTiles, so past 256 tiles the least recently used one is evicted.
        m_cache.insert(key, new QImage(image));
    }
    // A tile of another zoom is still stored but changes nothing on screen, so no repaint follows.
    if (key.zoom == m_zoom) {
        updateNotice();
        update();
    }
}

void MapView::updateNotice()
{
    // The notice shows only when at least one tile in view failed and none in view is cached.
    // While tiles are still pending they are in neither set, so the notice stays hidden. An
    // inactive map never shows it.
    bool failed = false;
    bool shown = false;
    if (m_active)
        for (const VisibleTile& t : visibleTiles()) {
            shown = shown || m_cache.contains(t.key);
            failed = failed || m_failed.contains(t.key);
        }
    if (failed && !shown) {
        const QString origin = m_source ? m_source->origin() : QString();
        m_notice->setText(origin.isEmpty() ? QStringLiteral("The map could not be loaded.")
                                           : QStringLiteral("The map could not be loaded from %1.").arg(origin));
    }
    m_notice->setVisible(failed && !shown);
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is marked opaque, so the whole area has to be filled. Tiles that are missing or
    // failed stay in this colour.
    painter.fillRect(rect(), QColor(0xE5, 0xE3, 0xDF));
    if (m_active)
        for (const VisibleTile& t : visibleTiles())
            if (const QImage* image = m_cache.object(t.key))
                painter.drawImage(QRect(t.place, QSize(TileSize, TileSize)), *image);
    if (m_draw)
        for (const GpsPoint& p : std::as_const(m_points)) {
            const QPointF at = latLonToScreen(p.latitude, p.longitude);
            // save and restore keep pen, brush and transform changes made by the callback from
            // reaching the next point.
            painter.save();
            m_draw(painter, p, QPoint(int(std::nearbyint(at.x())), int(std::nearbyint(at.y()))));
            painter.restore();
        }
}

void MapView::mousePressEvent(QMouseEvent* e)
{
    // The press is reported for every button before any drag handling.
    emit mousePressed(e->button(), e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragFrom = e->position().toPoint();
    }
}

void MapView::mouseMoveEvent(QMouseEvent* e)
{
    // Only a drag held down with the left button pans the map. With mouse tracking off, moves
    // arrive only while a button is down.
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint at = e->position().toPoint();
    const QPoint delta = at - m_dragFrom;
    if (delta.isNull())
        return;
    m_dragFrom = at;
    // The centre moves against the mouse: a drag 10 px to the right moves it 10 world pixels west,
    // so the map follows the pointer. fromWorld brings the longitude back into -180..180 when the
    // drag crosses the world's edge.
    m_center = fromWorld(centerWorld() - QPointF(delta), m_zoom);
    viewChanged();
}

void MapView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = false;
    emit mouseReleased(e->button(), e->position().toPoint());
}

void MapView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shown again (the window reopened): what failed before may come now.
    m_failed.clear();
    requestTiles();
    updateNotice();
}

void MapView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The notice fills the lowest 30% of the map. Example: at 600 px high it is a band 180 px tall
    // starting at y = 420.
    const int h = int(std::nearbyint(height() * NoticeHeight));
    m_notice->setGeometry(0, height() - h, width(), h);
    requestTiles();
    updateNotice();
}
