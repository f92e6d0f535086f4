/*
 * Draws the game's four pictures with QPainter instead of loading them, and composes each frame
 * from them. The background is a gradient sky with stars from a fixed-seed generator and a shaded
 * planet. The meteor is a shaded twelve-cornered rock. The ship and the hit ship share one
 * drawing, the hit one darkened and set on fire. pictures() builds all four on its first call and
 * keeps them; drawFrame paints the background, then the ship, then each meteor.
 */
#include "app/game_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "app/meteor_game.h"

namespace game {

namespace {

// The same sky at every start: a small fixed generator, not the game's.
class StarSequence
{
public:
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps at 2^32, so this is a linear congruential step modulo 2^32,
        // and the fixed start state yields the same stars every run.
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, with the lowest one simply
        // alternating, so only the upper 24 bits are returned.
        return m_state >> 8;
    }

private:
    std::uint32_t m_state = 0x2545F491u;
};

QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage drawBackground()
{
    QImage img(FieldWidth, FieldHeight, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, FieldHeight);
    sky.setColorAt(0, QColor(3, 5, 18));
    sky.setColorAt(1, QColor(20, 24, 56));
    p.fillRect(img.rect(), sky);

    StarSequence stars;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 280; ++i) {
        // Each star takes four draws in this order, so reordering them changes the whole sky.
        const int x = int(stars.next() % FieldWidth);
        const int y = int(stars.next() % FieldHeight);
        // Brightness runs from 110 to 255, and blue is 25 higher but capped: b = 110 gives blue
        // 135, and b = 240 gives 255.
        const int b = 110 + int(stars.next() % 146);
        // About one star in nine is 2 by 2 pixels.
        const int size = stars.next() % 9 == 0 ? 2 : 1;
        p.fillRect(x, y, size, size, QColor(b, b, std::min(255, b + 25)));
    }

    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient planet(QPointF(1000, 130), 70, QPointF(975, 105));
    planet.setColorAt(0, QColor(110, 150, 200));
    planet.setColorAt(1, QColor(25, 40, 80));
    p.setBrush(planet);
    p.drawEllipse(QPointF(1010, 140), 58, 58);
    return img;
}

QImage drawMeteor()
{
    QImage img = transparentImage(MeteorSize, MeteorSize);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(MeteorSize / 2.0, MeteorSize / 2.0);
    // An uneven rock: twelve corners at slightly different distances.
    static const double reach[12] = {41, 37, 43, 39, 36, 42, 40, 35, 43, 38, 41, 37};
    QPainterPath rock;
    for (int i = 0; i < 12; ++i) {
        // i * pi / 6 steps 30 degrees, so the twelve corners go once around the centre.
        const double a = i * std::numbers::pi / 6;
        const QPointF corner(centre.x() + reach[i] * std::cos(a), centre.y() + reach[i] * std::sin(a));
        if (i == 0)
            rock.moveTo(corner);
        else
            rock.lineTo(corner);
    }
    rock.closeSubpath();
    QRadialGradient shade(QPointF(36, 34), 58);
    shade.setColorAt(0, QColor(160, 128, 100));
    shade.setColorAt(1, QColor(62, 46, 36));
    p.setPen(QPen(QColor(46, 34, 26), 2));
    p.setBrush(shade);
    p.drawPath(rock);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(84, 63, 48));
    p.drawEllipse(QPointF(30, 56), 8, 7);
    p.drawEllipse(QPointF(58, 33), 6, 5);
    p.drawEllipse(QPointF(61, 62), 10, 9);
    return img;
}

void paintShip(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Fins first, the body over them.
    p.setPen(QPen(QColor(90, 20, 20), 1.5));
    p.setBrush(QColor(200, 50, 45));
    p.drawPolygon(QPolygonF({QPointF(30, 62), QPointF(6, 96), QPointF(8, 106), QPointF(31, 94)}));
    p.drawPolygon(QPolygonF({QPointF(70, 62), QPointF(94, 96), QPointF(92, 106), QPointF(69, 94)}));

    QPainterPath body;
    body.moveTo(50, 3);
    body.cubicTo(66, 16, 72, 34, 71, 56);
    body.lineTo(68, 98);
    body.lineTo(32, 98);
    body.lineTo(29, 56);
    body.cubicTo(28, 34, 34, 16, 50, 3);
    QLinearGradient metal(28, 0, 72, 0);
    metal.setColorAt(0, QColor(150, 155, 165));
    metal.setColorAt(0.4, QColor(235, 238, 242));
    metal.setColorAt(1, QColor(120, 125, 135));
    p.setPen(QPen(QColor(60, 62, 70), 1.5));
    p.setBrush(metal);
    p.drawPath(body);

    p.setBrush(QColor(60, 140, 220));
    p.setPen(QPen(QColor(40, 44, 56), 2));
    p.drawEllipse(QPointF(50, 44), 10, 10);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 82, 90));
    p.drawRect(QRectF(39, 98, 22, 7));
    QPainterPath flame;
    flame.moveTo(40, 105);
    // The curve's tip reaches y = 0.25*105 + 0.5*134 + 0.25*105 = 119.5, inside the gradient from
    // 105 to 124, so the flame fades towards its point.
    flame.quadTo(50, 134, 60, 105);
    flame.closeSubpath();
    QLinearGradient fire(0, 105, 0, 124);
    fire.setColorAt(0, QColor(255, 240, 120));
    fire.setColorAt(1, QColor(255, 110, 20, 0));
    p.setBrush(fire);
    p.drawPath(flame);
}

QImage drawShip()
{
    QImage img = transparentImage(ShipWidth, ShipHeight);
    QPainter p(&img);
    paintShip(p);
    return img;
}

QImage drawHitShip()
{
    QImage img = transparentImage(ShipWidth, ShipHeight);
    QPainter p(&img);
    paintShip(p);
    // Soot over the ship, then the fire.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // Under SourceAtop the fill lands only where the ship already has alpha, so the transparent
    // corners stay clear and the soot keeps the ship's outline.
    p.fillRect(img.rect(), QColor(20, 10, 0, 130));
    // Back to normal blending, so the blasts may spill past the outline.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const struct { QPointF at; double r; } blasts[] = {
        {{50, 40}, 26}, {{36, 70}, 20}, {{64, 78}, 22}, {{50, 100}, 18}};
    p.setPen(Qt::NoPen);
    for (const auto& b : blasts) {
        QRadialGradient fire(b.at, b.r);
        fire.setColorAt(0, QColor(255, 245, 170, 240));
        fire.setColorAt(0.5, QColor(255, 140, 30, 210));
        fire.setColorAt(1, QColor(200, 30, 10, 0));
        p.setBrush(fire);
        p.drawEllipse(b.at, b.r, b.r);
    }
    return img;
}

} // namespace

const Pictures& pictures()
{
    // A function-local static is built once, on the first call, even across threads; the members
    // are drawn in declaration order.
    static const Pictures pics{drawBackground(), drawMeteor(), drawShip(), drawHitShip()};
    return pics;
}

void drawFrame(QPainter& painter, const MeteorGame& game, const Pictures& pics, bool hit)
{
    // The background is opaque and covers the field, so nothing of the previous frame needs
    // clearing.
    painter.drawImage(0, 0, pics.background);
    painter.drawImage(game.shipX, game.shipY, hit ? pics.hitShip : pics.ship);
    // Meteors come last, so they are painted over the ship where they overlap.
    for (const Meteor& m : game.meteors)
        painter.drawImage(m.x, m.y, pics.meteor);
}

} // namespace game
