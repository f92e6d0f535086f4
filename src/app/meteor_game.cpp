/*
 * Runs the meteor game's rules with no drawing. start() resets the ship, speed and meteor list and
 * sets Running. Each tick() moves the falling meteors, sends those past the bottom back to the top
 * and checks for a hit. The move and drag calls shift the ship within the field. All chance goes
 * through m_random, so a test can supply fixed numbers.
 */
#include "app/meteor_game.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game {

MeteorGame::MeteorGame(Random random, int fieldWidth, int fieldHeight)
    : m_random(std::move(random)), m_width(fieldWidth), m_height(fieldHeight)
{
    if (!m_random)
        m_random = [](int lo, int hi) { return QRandomGenerator::global()->bounded(lo, hi + 1); };
}

Meteor MeteorGame::newMeteor(int delay)
{
    Meteor m;
    m.x = m_random(0, m_width - 1);
    m.y = StartY;
    m.delay = delay;
    return m;
}

void MeteorGame::start()
{
    missed = 0;
    meteors.clear();
    shipX = startShipX();
    shipY = startShipY();
    fallSpeed = StartFallSpeed;
    dragging = false;
    meteors.push_back(newMeteor(0));
    m_phase = Phase::Running;
}

bool MeteorGame::tick()
{
    if (m_phase != Phase::Running)
        return false;
    bool hit = false;
    // A meteor that joins in this tick starts with the next one.
    const std::size_t count = meteors.size();
    for (std::size_t i = 0; i < count; ++i) {
        Meteor& m = meteors[i];
        // A delayed meteor waits in place; a new one waits 50 ticks.
        if (m.delay != 0) {
            --m.delay;
            continue;
        }
        if (m.drift == 0)
            m.drift = m_random(-MaxDrift, MaxDrift);
        m.x += m.drift;
        m.y += int(std::nearbyint(fallSpeed));
        bool grow = false;
        if (m.y > m_height) {
            m.x = m_random(0, m_width - 1);
            m.y = StartY;
            m.drift = 0;
            ++missed;
            fallSpeed += FallSpeedStep;
            // Only the meteor that was last when the tick began adds another, so the field gains
            // at most one meteor per tick.
            grow = i == count - 1;
        }
        // This is a hit when both gaps are under 47: ship x 600 against meteor x 560 is a gap of
        // 40.
        if (std::abs(shipX - m.x) < MeteorSize / 2 && std::abs(shipY - m.y) < MeteorSize / 2)
            hit = true;
        if (grow)
            meteors.push_back(newMeteor(NewMeteorDelay)); // m is not used after this
    }
    if (hit)
        m_phase = Phase::Over;
    return hit;
}

void MeteorGame::togglePause()
{
    if (m_phase == Phase::Running)
        m_phase = Phase::Paused;
    else if (m_phase == Phase::Paused)
        m_phase = Phase::Running;
}

int MeteorGame::clampShip(int x) const
{
    // The upper bound is kept at 0 or more, so clamp's low <= high holds on a narrow field; at
    // width 1200, x runs from 0 to 1100.
    return std::clamp(x, 0, std::max(0, m_width - ShipWidth));
}

void MeteorGame::moveLeft()
{
    if (m_phase != Phase::Over)
        shipX = clampShip(shipX - ShipStep);
}

void MeteorGame::moveRight()
{
    if (m_phase != Phase::Over)
        shipX = clampShip(shipX + ShipStep);
}

void MeteorGame::dragTo(int x)
{
    // With x = 30, the left edge would be -20; the clamp keeps it at 0.
    if (dragging)
        shipX = clampShip(x - ShipWidth / 2);
}

} // namespace game
