#pragma once
// The meteor game as a plain state machine: a ship on the bottom edge of
// the field dodges meteors that fall from above. Each meteor that falls past
// the bottom counts as missed and makes the fall faster; each time the
// newest one falls past, another joins 50 ticks later. A meteor touching the
// ship ends the game. The window drives it with a 50 ms timer and draws it.

#include <functional>
#include <vector>

namespace game {

inline constexpr int FieldWidth = 1200;
inline constexpr int FieldHeight = 640;
inline constexpr int MeteorSize = 94; // the meteor picture is square
inline constexpr int ShipWidth = 100;
inline constexpr int ShipHeight = 125;
inline constexpr int TickMs = 50;
inline constexpr int StartY = -100;         // where a meteor (re)enters
inline constexpr int NewMeteorDelay = 50;   // ticks before a new meteor falls
inline constexpr int MaxDrift = 5;          // sideways step, either way
inline constexpr int ShipStep = 30;         // per arrow key
inline constexpr double StartFallSpeed = 5.0;
inline constexpr double FallSpeedStep = 0.1; // per missed meteor

struct Meteor
{
    int x = 0;     // top-left corner
    int y = StartY;
    int delay = 0; // ticks left before it starts to fall
    int drift = 0; // sideways step per tick; 0 = not chosen yet
};

enum class Phase { Running, Paused, Over };

// A random whole number from lo to hi, both included.
using Random = std::function<int(int lo, int hi)>;

class MeteorGame
{
public:
    // Without a random source the program's own generator is used.
    explicit MeteorGame(Random random = {}, int fieldWidth = FieldWidth, int fieldHeight = FieldHeight);

    // A new game: ship at the start place, one meteor about to fall,
    // nothing missed, the start speed, running.
    void start();
    // One timer tick; true when a meteor hit the ship in it (the game is
    // over then). Does nothing unless the game runs.
    bool tick();
    // Running <-> paused; nothing once the game is over.
    void togglePause();
    // The arrow keys; nothing once the game is over. The ship stays on
    // the field.
    void moveLeft();
    void moveRight();
    // The mouse held on the field drags the ship's centre to x.
    void press() { dragging = true; }
    void release() { dragging = false; }
    void dragTo(int x);

    Phase phase() const { return m_phase; }
    int fieldWidth() const { return m_width; }
    int fieldHeight() const { return m_height; }
    int startShipX() const { return m_width / 2; }
    int startShipY() const { return m_height - ShipHeight; }

    // The state the window draws; tests may set it up directly.
    int shipX = 0;
    int shipY = 0;
    std::vector<Meteor> meteors;
    double fallSpeed = StartFallSpeed;
    int missed = 0;
    bool dragging = false;

private:
    int clampShip(int x) const;
    Meteor newMeteor(int delay);

    Random m_random;
    int m_width;
    int m_height;
    Phase m_phase = Phase::Over;
};

} // namespace game
