#pragma once
// A slippy map: tiles of a Web-Mercator world around a centre point, zoom
// 1..19, dragged with the left mouse button, with GPS points that the owner
// draws itself. Tiles come from a TileSource (HTTP by default), are kept in
// a bounded memory cache and asked for only once the map is activated and
// shown; a tile that cannot be had leaves its square plain. When none of the
// tiles in view could be had, a notice along the map's foot says so; a new
// showing of the map tries the failed tiles again.

#include "widgets/map_math.h"
#include "widgets/tile_source.h"

#include <QCache>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;

class MapView : public QWidget
{
    Q_OBJECT
public:
    struct GpsPoint
    {
        int id = 0;
        double latitude = 0;
        double longitude = 0;
        QDateTime time;
    };
    // Draws one GPS point whose place on the map is `at`.
    using DrawGpsPoint = std::function<void(QPainter&, const GpsPoint&, QPoint at)>;

    static constexpr int CachedTiles = 256;

    explicit MapView(QWidget* parent = nullptr);

    // The map takes the source over; the old one is deleted.
    void setTileSource(TileSource* source);
    TileSource* tileSource() const { return m_source; }

    // Nothing is fetched before the map is activated.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    int zoom() const { return m_zoom; }
    // Held within 1..19; emits changed() when the zoom moved.
    void setZoom(int zoom);
    mapmath::LatLon center() const { return m_center; }
    // Emits changed().
    void setCenter(double latitude, double longitude);

    // Between a point of the widget and the geographic point shown there.
    mapmath::LatLon screenToLatLon(QPointF point) const;
    QPointF latLonToScreen(double latitude, double longitude) const;

    void clearGpsPoints();
    void addGpsPoint(const GpsPoint& point);
    const QList<GpsPoint>& gpsPoints() const { return m_points; }
    void setDrawGpsPoint(DrawGpsPoint draw) { m_draw = std::move(draw); }

    // Tiles held in memory now (tests).
    int cachedTileCount() const { return int(m_cache.size()); }
    // The notice shown while no tile in view could be had (hidden otherwise).
    QLabel* notice() const { return m_notice; }

signals:
    // The view moved or zoomed.
    void changed();
    void mousePressed(Qt::MouseButton button, QPoint at);
    void mouseReleased(Qt::MouseButton button, QPoint at);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct VisibleTile
    {
        TileKey key;  // x wrapped round the world
        QPoint place; // top left in the widget
    };
    QList<VisibleTile> visibleTiles() const;
    QPointF centerWorld() const;
    void viewChanged();
    void requestTiles();
    void tileArrived(const TileKey& key, const QImage& image);
    void updateNotice();

    QPointer<TileSource> m_source;
    bool m_active = false;
    int m_zoom = 16;
    mapmath::LatLon m_center;
    QList<GpsPoint> m_points;
    DrawGpsPoint m_draw;
    QCache<TileKey, QImage> m_cache{CachedTiles};
    // Tiles that could not be had stay plain; forgotten when there are many.
    QSet<TileKey> m_failed;
    bool m_dragging = false;
    QPoint m_dragFrom;
    QLabel* m_notice = nullptr;
};
