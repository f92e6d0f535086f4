#pragma once
// Looking at grabbed pictures.

#include <QColor>
#include <QImage>
#include <cstdlib>

// Counts the pixels of the picture that are close to the given colour (the
// sum of the three channel differences at most tolerance).
inline int pixelsNear(const QImage& img, const QColor& c, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue())
                <= tolerance)
                ++n;
        }
    return n;
}
