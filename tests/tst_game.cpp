// The meteor game: its hidden entrance, the game's rules and its window.

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "app/forms.h"
#include "app/game_pictures.h"
#include "app/meteor_game.h"
#include "support/app_fixture.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

using game::MeteorGame;
using game::Phase;

namespace {

// Always the lowest value: meteors enter at x 0 and drift left.
int lowest(int lo, int) { return lo; }

// Builds a mouse event at the given x in the widget's coordinates and delivers it synchronously
// with sendEvent. A move carries no causing button but may report a held one in buttons, so a drag
// can be simulated.
void sendMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    // The height is fixed at 300, because the tests only depend on the horizontal position.
    const QPointF pos(x, 300);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

class TestGame : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a sequence of clicks on the four buttons and whether the game's entrance label
    // shows afterwards.
    void entranceSequences_data()
    {
        // 0..3: the ▼ buttons of 100 MHz, 10 MHz, 1 MHz and 100 kHz.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("shown");
        QTest::newRow("in order") << QList<int>{0, 1, 2, 3} << true;
        QTest::newRow("three of four") << QList<int>{0, 1, 2} << false;
        QTest::newRow("wrong in between") << QList<int>{0, 1, 3, 2} << false;
        QTest::newRow("wrong, then again") << QList<int>{0, 2, 0, 1, 2, 3} << true;
        QTest::newRow("100 MHz twice starts anew") << QList<int>{0, 0, 1, 2, 3} << true;
        QTest::newRow("100 MHz in between starts anew") << QList<int>{0, 1, 2, 0, 1, 2, 3} << true;
        // A repeated step breaks the sequence without restarting it. After 0, 1, 1, the remaining
        // 2 and 3 cannot finish, whereas any 0, as in the two rows above, starts again at step
        // one.
        QTest::newRow("repeated step") << QList<int>{0, 1, 1, 2, 3} << false;
        QTest::newRow("without the first") << QList<int>{1, 2, 3} << false;
    }
    // The click handlers are called directly through member-function pointers, so no widget
    // positions or mouse events are involved.
    void entranceSequences()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, shown);
        AppFixture app;
        app.start();
        const QList<void (TForm1::*)()> buttons{&TForm1::SpeedButton4Click, &TForm1::SpeedButton14Click,
                                                &TForm1::SpeedButton15Click, &TForm1::SpeedButton16Click};
        for (int i : clicks)
            (Form1->*buttons[i])();
        // isHidden follows the label's own hide and show, so the check does not depend on the main
        // window being on screen.
        QCOMPARE(!Form1->Label84->isHidden(), shown);
        // A completed sequence leaves the step counter back at 0.
        if (shown)
            QCOMPARE(Form1->EggProgress, 0);
    }

    void entranceOpensTheGame()
    {
        AppFixture app;
        app.start();
        Form1->EggSequenceStep(Form1->SpeedButton4);
        Form1->EggSequenceStep(Form1->SpeedButton14);
        Form1->EggSequenceStep(Form1->SpeedButton15);
        Form1->EggSequenceStep(Form1->SpeedButton16);
        QVERIFY(!Form1->Label84->isHidden());
        // The watcher polls every 10 milliseconds during the click below. When it finds the game
        // window visible, it records whether the game timer runs and then closes the window with
        // its Close label.
        bool running = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&] {
            if (Form14 && Form14->isVisible()) {
                running = Form14->Timer1->isActive();
                QTest::mouseClick(Form14->Label76, Qt::LeftButton); // "Close"
            }
        });
        watcher.start(10);
        // The game's window is made when it is first opened.
        QVERIFY(!Form14);
        QTest::mouseClick(Form1->Label84, Qt::LeftButton);
        QVERIFY(Form14);
        QVERIFY(running);
        QVERIFY(!Form14->isVisible());
        QVERIFY(!Form14->Timer1->isActive());
    }

    // The first miss makes the fall faster (5.1, still 5 a tick after
    // rounding) and adds a meteor that starts to fall 50 ticks later.
    void firstMissAddsAMeteor()
    {
        // With lowest, every random draw returns the lower end of its range, which makes positions
        // and counts predictable.
        MeteorGame g(lowest);
        g.start();
        QCOMPARE(g.meteors.size(), std::size_t(1));
        QCOMPARE(g.meteors[0].y, -100);
        QCOMPARE(g.shipX, 600);
        QCOMPARE(g.shipY, 640 - 125);
        // The 1000-tick guard makes a game that never misses fail the test instead of hanging it.
        int ticks = 0;
        while (g.missed == 0 && ticks < 1000) {
            QVERIFY(!g.tick());
            ++ticks;
        }
        QCOMPARE(ticks, 149); // -100 + 149 x 5 = 645, past the bottom
        // QCOMPARE compares doubles with a fuzzy comparison, so 5.1 matches despite floating-point
        // rounding.
        QCOMPARE(g.fallSpeed, 5.1);
        QCOMPARE(g.meteors.size(), std::size_t(2));
        QCOMPARE(g.meteors[0].y, -100);
        QCOMPARE(g.meteors[0].drift, 0);
        QCOMPARE(g.meteors[1].delay, 50);
        for (int i = 0; i < 50; ++i)
            g.tick();
        // During the 50-tick delay the new meteor stays at -100. Only the following tick moves it,
        // by 5 (5.1 rounded), to -95.
        QCOMPARE(g.meteors[1].y, -100);
        QCOMPARE(g.meteors[1].delay, 0);
        g.tick();
        QCOMPARE(g.meteors[1].y, -95);
        // The first meteor restarted at -100 and has since fallen 51 ticks at 5 each, which puts
        // it at 155.
        QCOMPARE(g.meteors[0].y, -100 + 51 * 5);
        // Only the newest meteor brings another one.
        g.meteors[0].y = 640;
        g.tick();
        QCOMPARE(g.missed, 2);
        QCOMPARE(g.meteors.size(), std::size_t(2));
    }

    // Movement is clamped between 0 and 1100, which is the 1200-pixel field less the 100-pixel
    // width of the ship picture.
    void shipStaysOnTheField()
    {
        MeteorGame g(lowest);
        g.start();
        for (int i = 0; i < 25; ++i)
            g.moveLeft();
        QCOMPARE(g.shipX, 0);
        for (int i = 0; i < 50; ++i)
            g.moveRight();
        QCOMPARE(g.shipX, 1100);
        g.dragTo(300); // not held: nothing
        QCOMPARE(g.shipX, 1100);
        g.press();
        // While held, the ship follows the pointer less 50: 300 gives 250. The value 5 gives -45
        // and 1190 gives 1140, which clamp to 0 and 1100, and -40 clamps to 0.
        for (const auto& [x, ship] : {std::pair{300, 250}, {5, 0}, {1190, 1100}, {-40, 0}})
        {
            g.dragTo(x);
            QCOMPARE(g.shipX, ship);
        }
        // After release, drags are ignored, so the ship stays at 0, where the last drag left it.
        g.release();
        g.dragTo(600);
        QCOMPARE(g.shipX, 0);
    }

    void hitEndsTheGame()
    {
        MeteorGame g(lowest);
        g.start();
        g.meteors[0] = {g.shipX + 40, g.shipY - 50, 0, 1};
        QVERIFY(g.tick()); // 41 and 45 pixels apart: touching
        QCOMPARE(g.phase(), Phase::Over);
        const int x = g.shipX;
        g.moveLeft();
        g.togglePause();
        QCOMPARE(g.shipX, x);
        QCOMPARE(g.phase(), Phase::Over);
        const int y = g.meteors[0].y;
        // While the game is over, a tick returns false and leaves every meteor where it was.
        QVERIFY(!g.tick());
        QCOMPARE(g.meteors[0].y, y);
        // start is the only way shown here to leave the game-over state.
        g.start();
        QCOMPARE(g.phase(), Phase::Running);

        g.meteors[0] = {g.shipX + 46, g.shipY - 52, 0, 1}; // 47 apart: passes by
        QVERIFY(!g.tick());
    }

    void windowPlaysAndPauses()
    {
        AppFixture app;
        app.start();
        formOnDemand(Form14)->show();
        // The window has the background picture's size, and the timer ticks every 50 milliseconds.
        QCOMPARE(Form14->size(), QSize(1200, 640));
        QVERIFY(Form14->Timer1->isActive());
        QCOMPARE(Form14->Timer1->interval(), 50);
        QCOMPARE(Form14->Label75->text(), QStringLiteral("Missed meteors: 0"));
        QCOMPARE(Form14->Label76->x(), 1200 - Form14->Label76->width() - 20);
        QCOMPARE(Form14->Label77->y(), 640 - Form14->Label77->height() - 6);
        // QTRY_VERIFY keeps running the event loop until the timer has moved the meteor or the
        // wait times out.
        QTRY_VERIFY(Form14->game().meteors[0].y > -100);

        // Keys and the mouse.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(Form14, Qt::Key_Left);
        QCOMPARE(Form14->game().shipX, 0);
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(Form14, Qt::Key_Right);
        QCOMPARE(Form14->game().shipX, 1100);
        // A press at 400 and then a move to 20 with the button held put the ship at -30, which
        // clamps to 0. After release, a move to 700 changes nothing.
        sendMouse(Form14->Image1, QEvent::MouseButtonPress, 400, Qt::LeftButton);
        sendMouse(Form14->Image1, QEvent::MouseMove, 20, Qt::LeftButton);
        QCOMPARE(Form14->game().shipX, 0);
        sendMouse(Form14->Image1, QEvent::MouseButtonRelease, 20, Qt::NoButton);
        sendMouse(Form14->Image1, QEvent::MouseMove, 700, Qt::NoButton);
        QCOMPARE(Form14->game().shipX, 0);

        // A miss shows in the count.
        Form14->game().meteors[0].y = 640;
        Form14->game().meteors[0].delay = 0;
        // Calling the tick handler directly counts the forced miss at once instead of waiting for
        // the timer.
        Form14->Timer1Timer();
        QCOMPARE(Form14->Label75->text(), QStringLiteral("Missed meteors: 1"));

        // Pause by space and by double-click.
        QTest::keyClick(Form14, Qt::Key_Space);
        QVERIFY(!Form14->Timer1->isActive());
        QCOMPARE(Form14->Label75->text(), QStringLiteral("Paused"));
        // A double-click toggles pause as the space key does, so here it resumes play and the
        // count text returns.
        QTest::mouseDClick(Form14->Image1, Qt::LeftButton);
        QVERIFY(Form14->Timer1->isActive());
        QCOMPARE(Form14->Label75->text(), QStringLiteral("Missed meteors: 1"));

        // Escape closes it like "Close" does.
        QTest::keyClick(Form14, Qt::Key_Escape);
        QVERIFY(!Form14->isVisible());
        QVERIFY(!Form14->Timer1->isActive());
    }

    void hitShowsGameOverUntilStartAgain()
    {
        AppFixture app;
        app.start();
        formOnDemand(Form14)->show();
        game::MeteorGame& g = Form14->game();
        // The first meteor is placed right over the ship, so the next tick is a hit. The second
        // meteor is only there to be cleared by the restart.
        g.meteors = {{g.shipX, g.shipY - 5, 0, 1}, {10, -100, 30, 0}};
        Form14->Timer1Timer();
        QVERIFY(!Form14->Timer1->isActive());
        QVERIFY(Form14->Label78->isVisible() && Form14->Label79->isVisible());
        // The game-over label is centred horizontally, and the restart label sits 5 pixels below
        // it.
        QCOMPARE(Form14->Label78->x(), (1200 - Form14->Label78->width()) / 2);
        QCOMPARE(Form14->Label79->y(), Form14->Label78->y() + Form14->Label78->height() + 5);
        // The field shows the last frame, with the hit ship.
        QImage expected(1200, 640, QImage::Format_RGB32);
        {
            // The painter lives in its own scope, so painting is finished before the image is
            // compared pixel for pixel with the canvas.
            QPainter p(&expected);
            game::drawFrame(p, g, game::pictures(), true);
        }
        QCOMPARE(Form14->Image1->canvas(), expected);

        // Space, double-click and arrows do nothing now.
        const QString count = Form14->Label75->text();
        const int x = g.shipX;
        QTest::keyClick(Form14, Qt::Key_Space);
        QTest::keyClick(Form14, Qt::Key_Left);
        QTest::mouseDClick(Form14->Image1, Qt::LeftButton);
        QVERIFY(!Form14->Timer1->isActive());
        QCOMPARE(Form14->Label75->text(), count);
        QCOMPARE(g.shipX, x);

        // Clicking the restart label restores every starting value: one meteor, no misses, speed
        // 5.0 and the ship at 600.
        QTest::mouseClick(Form14->Label79, Qt::LeftButton);
        QVERIFY(Form14->Label78->isHidden() && Form14->Label79->isHidden());
        QVERIFY(Form14->Timer1->isActive());
        QCOMPARE(g.meteors.size(), std::size_t(1));
        QCOMPARE(g.missed, 0);
        QCOMPARE(g.fallSpeed, 5.0);
        QCOMPARE(g.shipX, 600);
        QCOMPARE(Form14->Label75->text(), QStringLiteral("Missed meteors: 0"));
    }

    // Closing in the middle of a game and opening it again starts afresh;
    // no tick runs on the closed window.
    void closeDuringPlayAndReopen()
    {
        AppFixture app;
        app.start();
        formOnDemand(Form14)->show();
        game::MeteorGame& g = Form14->game();
        // One hundred meteors and seven misses make the reset on reopening easy to see.
        g.meteors.assign(100, game::Meteor{300, 0, 0, 2});
        g.missed = 7;
        QTRY_VERIFY(g.meteors[0].y > 0);
        QTest::mouseClick(Form14->Label76, Qt::LeftButton);
        QVERIFY(!Form14->isVisible());
        QVERIFY(!Form14->Timer1->isActive());
        const int y = g.meteors[0].y;
        // Calling the tick handler after closing must neither move meteors nor redraw the field.
        Form14->Timer1Timer(); // a late tick changes nothing
        QCOMPARE(g.meteors[0].y, y);
        // After closing, the canvas holds the plain background again.
        QCOMPARE(Form14->Image1->canvas(), game::pictures().background);

        // Showing the window again resets the game before play resumes.
        formOnDemand(Form14)->show();
        QCOMPARE(g.missed, 0);
        QCOMPARE(g.meteors.size(), std::size_t(1));
        QCOMPARE(Form14->Label75->text(), QStringLiteral("Missed meteors: 0"));
        QVERIFY(Form14->Timer1->isActive());
        QTRY_VERIFY(g.meteors[0].y > -100);
        Form14->close();
    }

    void picturesHaveTheirSizes()
    {
        const game::Pictures& p = game::pictures();
        QCOMPARE(p.background.size(), QSize(1200, 640));
        QCOMPARE(p.meteor.size(), QSize(94, 94));
        QCOMPARE(p.ship.size(), QSize(100, 125));
        QCOMPARE(p.hitShip.size(), QSize(100, 125));
        QVERIFY(p.ship != p.hitShip);
        // The meteor picture's corner pixel is fully transparent.
        QCOMPARE(p.meteor.pixelColor(0, 0).alpha(), 0); // the field shows around it
    }
};

// QTEST_MAIN runs every private slot of TestGame in declaration order.
QTEST_MAIN(TestGame)
#include "tst_game.moc"
