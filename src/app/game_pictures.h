#pragma once
// The game's pictures, drawn by the program itself at their fixed sizes,
// and the composition of one frame of the game field.

#include <QImage>

class QPainter;

namespace game {

class MeteorGame;

struct Pictures
{
    QImage background; // FieldWidth x FieldHeight, opaque
    QImage meteor;     // MeteorSize x MeteorSize
    QImage ship;       // ShipWidth x ShipHeight
    QImage hitShip;    // the same size, in flames
};

// Drawn once, the first time they are asked for.
const Pictures& pictures();

// One frame: the background, the ship (hit or not) and every meteor, the
// waiting ones too.
void drawFrame(QPainter& painter, const MeteorGame& game, const Pictures& pics, bool hit);

} // namespace game
