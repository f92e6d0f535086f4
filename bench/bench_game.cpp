// How long one frame of the meteor game takes to compose: the whole
// 1200 x 640 field with 100 meteors on it.

#include "bench/bench.h"

#include <QPainter>

#include "app/game_pictures.h"
#include "app/meteor_game.h"

BENCH_SUITE(game)
{
    game::MeteorGame g([](int lo, int hi) { return (lo + hi) / 2; });
    g.start();
    g.meteors.clear();
    for (int i = 0; i < 100; ++i)
        g.meteors.push_back({(i * 97) % (game::FieldWidth - game::MeteorSize), (i * 53) % game::FieldHeight - 50, 0, 1});
    const game::Pictures& pics = game::pictures();
    QImage frame(game::FieldWidth, game::FieldHeight, QImage::Format_RGB32);
    const double us = bench::medianUs(50, [&] {
        g.tick();
        QPainter p(&frame);
        game::drawFrame(p, g, pics, false);
    });
    bench::report(QStringLiteral("game_frame_100_meteors_ms"), us / 1000.0);
}
