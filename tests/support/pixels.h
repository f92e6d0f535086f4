#pragma once
// Looking at grabbed pictures.

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

// How far apart two colours are: the sum of the three channel differences.
inline int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Counts the pixels of the picture that are close to the given colour (a
// distance of at most tolerance).
inline int pixelsNear(const QImage& img, const QColor& c, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (colourDistance(img.pixelColor(x, y), c) <= tolerance)
                ++n;
    return n;
}

// Where the picture has ink: the smallest rectangle holding every pixel
// farther than tolerance from the fill colour (empty when none is).
inline QRect inkOf(const QImage& img, const QColor& fill, int tolerance = 60)
{
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (colourDistance(img.pixelColor(x, y), fill) > tolerance)
                ink |= QRect(x, y, 1, 1);
    return ink;
}
