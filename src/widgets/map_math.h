#pragma once
// Web-Mercator maths of the map: the world at zoom z is a square of
// 256 * 2^z pixels, x growing east from 180° W, y growing south from the
// latitude where the square ends (about 85.05°). Tiles are 256-pixel
// squares of that world, numbered from the top left.

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapmath {

constexpr int TileSize = 256;
constexpr int MinZoom = 1;
constexpr int MaxZoom = 19;
// The latitude where the square world ends.
constexpr double MaxLatitude = 85.0511287798066;

inline double worldSize(int zoom) { return double(TileSize) * std::ldexp(1.0, zoom); }

// Geographic point (degrees) to world pixels at the zoom. Latitudes beyond
// the square are held at its edge.
inline QPointF toWorld(double latitude, double longitude, int zoom)
{
    const double size = worldSize(zoom);
    const double lat = std::clamp(latitude, -MaxLatitude, MaxLatitude) * std::numbers::pi / 180.0;
    const double x = (longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

struct LatLon
{
    double latitude = 0;
    double longitude = 0;
};

// World pixels to a geographic point; the longitude is brought into
// -180..180 so that a map scrolled round the world still names real places.
inline LatLon fromWorld(QPointF world, int zoom)
{
    const double size = worldSize(zoom);
    double lon = world.x() / size * 360.0 - 180.0;
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0)
        lon += 360.0;
    lon -= 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * world.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {std::clamp(lat, -MaxLatitude, MaxLatitude), lon};
}

} // namespace mapmath
