// Window enlargement, the tool windows' zoom, the colour theme and stay on top.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/forms.h"
#include "app/theme.h"
#include "app/util.h"
#include "app/zoom.h"
#include "platform/settings_store.h"
#include "support/app_fixture.h"
#include "support/pixels.h"
#include "support/sim_fixture.h"
#include "widgets/fluent_slider.h"
#include "widgets/speed_button.h"

namespace {

// What the zoom may change of a control, in comparable form.
struct Look
{
    // Geometry is taken relative to the parent, so a control that keeps its place inside a moved
    // container still compares equal.
    QRect geometry;
    // Qt reports -1 for pointSizeF when a font is sized in pixels, and -1 for pixelSize when it is
    // sized in points, so the pair records both the value and which unit the control uses.
    double pointSize;
    int pixelSize;
    // Set to -1 for anything but a FluentSlider, just as text stays empty for anything but a
    // QLabel, so these fields compare equal for other kinds of control.
    int thumbRadius;
    QString text;
    // The defaulted comparison checks every field, including the double point size, exactly and
    // with no tolerance, so a restored control must hit its design values precisely.
    bool operator==(const Look&) const = default;
};

// Formats a Look for failure messages as position, size, point size, pixel size, thumb radius and
// quoted text, in the order the fields are declared.
QString describe(const Look& l)
{
    return QStringLiteral("%1,%2 %3x%4 pt %5 px %6 thumb %7 \"%8\"")
        .arg(l.geometry.x())
        .arg(l.geometry.y())
        .arg(l.geometry.width())
        .arg(l.geometry.height())
        .arg(l.pointSize)
        .arg(l.pixelSize)
        .arg(l.thumbRadius)
        .arg(l.text);
}

// Every named control of a window (not of the windows it owns), by name.
QMap<QString, Look> looksOf(QWidget* window)
{
    QMap<QString, Look> looks;
    // The window itself is stored under the key "<window>" with its rectangle put at the origin,
    // so only its size counts and moving the window on the screen is not a difference.
    looks.insert(QStringLiteral("<window>"), {QRect(QPoint(), window->size()), window->font().pointSizeF(),
                                              window->font().pixelSize(), -1, QString()});
    // findChildren searches recursively, so controls nested in containers are included as well.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Skips controls belonging to another top-level window, unnamed controls and Qt's internal
        // "qt_" children. If two controls share a name, insert keeps only the one found later.
        if (w->window() != window || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const auto* slider = qobject_cast<FluentSlider*>(w);
        const auto* label = qobject_cast<QLabel*>(w);
        looks.insert(w->objectName(), {w->geometry(), w->font().pointSizeF(), w->font().pixelSize(),
                                       slider ? slider->thumbRadius() : -1, label ? label->text() : QString()});
    }
    return looks;
}

// Empty when both are alike, else the first difference.
QString differences(const QMap<QString, Look>& actual, const QMap<QString, Look>& expected)
{
    // QMap keeps its keys sorted, so the two key lists are equal whenever both maps name the same
    // controls, whatever order findChildren returned them in.
    if (actual.keys() != expected.keys())
        return QStringLiteral("other controls");
    // Walks expected in key order and returns at the first mismatch, so a message names only the
    // alphabetically first differing control.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Look& a = actual.value(it.key());
        if (!(a == it.value()))
            return it.key() + QStringLiteral(": ") + describe(a) + QStringLiteral(" instead of ")
                + describe(it.value());
    }
    return QString();
}

// The do/while(false) wrapper makes the macro a single statement. QVERIFY2 returns from the
// calling function when it fails, so the macro belongs directly in a void test function.
#define COMPARE_LOOKS(actual, expected)                                                                          \
    do {                                                                                                         \
        const QString diff = differences((actual), (expected));                                                 \
        QVERIFY2(diff.isEmpty(), qPrintable(diff));                                                              \
    } while (false)

// One row for each theme, by its stored name.
void addThemeRows()
{
    // themeName holds the value written after "Theme=" in the settings. The row names "light" and
    // "dark" appear in the test output.
    QTest::addColumn<QString>("themeName");
    QTest::newRow("light") << QStringLiteral("Light");
    QTest::newRow("dark") << QStringLiteral("Dark");
}

// Maps a width key to the menu item the tests trigger for that width. Any other key yields
// MenuItem22, the item the tests trigger to reduce the window.
QAction* widthItem(int key)
{
    switch (key) {
    case 1280: return Form1->MenuItem18;
    case 1340: return Form1->MenuItem21;
    case 1510: return Form1->MenuItem23;
    case 1680: return Form1->MenuItem25;
    case 1920: return Form1->MenuItem24;
    default: return Form1->MenuItem22;
    }
}

} // namespace

class TestZoomTheme : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and data row, so each test starts with a 1920-pixel
    // screen width on which every width item fits, unless the test lowers it. cleanup sets the
    // override back to 0 afterwards.
    void init() { zoom::setScreenWidthOverride(1920); }
    void cleanup() { zoom::setScreenWidthOverride(0); }

    void scaledRectRoundsHalvesToEvenAndClips_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QRect>("expected");
        const QSize big(10000, 10000);
        // 10, 20, 30 and 40 times 1.6 give exactly 16, 32, 48 and 64, with no rounding involved.
        QTest::newRow("1.6") << QRect(10, 20, 30, 40) << big << 1.6 << QRect(16, 32, 48, 64);
        // 3×1.5=4.5 becomes 4 and 5×1.5=7.5 becomes 8, so halves go to the even neighbour. The
        // width 7×1.5=10.5 becomes 10, which shows the width is scaled on its own rather than
        // derived from the scaled right edge, which would give 15−4=11.
        QTest::newRow("halves 1.5") << QRect(3, 5, 7, 9) << big << 1.5 << QRect(4, 8, 10, 14);
        // 2.5 becomes 2, 7.5 becomes 8, 12.5 becomes 12 and 17.5 becomes 18: every coordinate
        // lands on a half and goes to the even neighbour.
        QTest::newRow("halves 0.625") << QRect(4, 12, 20, 28) << big << 0.625 << QRect(2, 8, 12, 18);
        // 101×1.5238=153.9 becomes 154, 7×1.5238=10.67 becomes 11, 13×1.5238=19.8 becomes 20, and
        // 250×1.5238=380.95 becomes 381.
        QTest::newRow("1.5238") << QRect(101, 7, 13, 250) << big << 1.5238 << QRect(154, 11, 20, 381);
        // −18×1.6=−28.8 rounds to −29 and is kept: only the right and bottom edges are clipped,
        // not a negative top.
        QTest::newRow("negative top") << QRect(0, -18, 10, 10) << big << 1.6 << QRect(0, -29, 16, 16);
        // The scaled rectangle is 160, 80, 96×64. It is cut at the 200×100 bounds, leaving a width
        // of 200−160=40 and a height of 100−80=20.
        QTest::newRow("clipped right and bottom") << QRect(100, 50, 60, 40) << QSize(200, 100) << 1.6
                                                  << QRect(160, 80, 40, 20);
        // x becomes 1440, which is past the 1344 bound, so the width shrinks to 0 while x is kept.
        // The height of 16 ends well inside 768 and is untouched.
        QTest::newRow("beyond the bounds") << QRect(900, 10, 40, 10) << QSize(1344, 768) << 1.6
                                           << QRect(1440, 16, 0, 16);
    }
    void scaledRectRoundsHalvesToEvenAndClips()
    {
        QFETCH(QRect, rect);
        QFETCH(QSize, bounds);
        QFETCH(double, factor);
        QFETCH(QRect, expected);
        QCOMPARE(zoom::scaledRect(rect, bounds.width(), bounds.height(), factor), expected);
    }

    void fontSizesAndFactors()
    {
        // 8×1.6=12.8 becomes 13.
        QCOMPARE(zoom::scaledFontSize(8, 1.6), 13);
        // 5×0.5=2.5 becomes 2 and 7×0.5=3.5 becomes 4, the same round-half-to-even rule as for
        // rectangles.
        QCOMPARE(zoom::scaledFontSize(5, 0.5), 2);
        QCOMPARE(zoom::scaledFontSize(7, 0.5), 4);
        // 11×1.5238=16.76 becomes 17.
        QCOMPARE(zoom::scaledFontSize(11, 1.5238), 17);
        // 1×0.1=0.1 still yields 1, so no font is scaled down to size zero.
        QCOMPARE(zoom::scaledFontSize(1, 0.1), 1);
        QCOMPARE(zoom::enlargeFactor(1280), 1.5238);
        QCOMPARE(zoom::enlargeFactor(1680), 1.907);
        // 1234 is not one of the menu's width keys and gets the factor 1.6.
        QCOMPARE(zoom::enlargeFactor(1234), 1.6);
        // The least screen width a key needs is what the width menu's captions show: the 1340 item
        // needs 1344 pixels, and the 1680 item needs only 1600.
        QCOMPARE(zoom::leastScreenWidth(1340), 1344);
        QCOMPARE(zoom::leastScreenWidth(1680), 1600);
    }

    // A form with nested containers, inherited and own fonts, a layout and a
    // compound widget: each control is scaled once, the layout keeps placing
    // its controls, and the list's own scroll bars are left to the list.
    void zoomFormScalesEveryControlOnce()
    {
        QWidget form;
        form.resize(200, 100);
        QFont base;
        base.setPixelSize(10);
        form.setFont(base);
        auto* box = new QWidget(&form);
        box->setObjectName(QStringLiteral("box"));
        box->setGeometry(10, 10, 100, 50);
        auto* inherits = new QLabel(QStringLiteral("a"), box);
        inherits->setGeometry(5, 5, 20, 10);
        QFont own;
        own.setPointSize(9);
        auto* ownFont = new QLabel(QStringLiteral("b"), box);
        ownFont->setFont(own);
        ownFont->setGeometry(30, 5, 20, 10);
        auto* fixed = new QWidget(&form);
        fixed->setFixedSize(30, 20);
        fixed->move(150, 70);
        auto* list = new QListWidget(&form);
        list->setGeometry(0, 60, 100, 40);

        // With a factor of 1.5 the 200×100 form becomes 300×150 and its 10-pixel font becomes 15
        // pixels.
        ZoomForm(&form, 1.5);

        QCOMPARE(form.size(), QSize(300, 150));
        QCOMPARE(form.font().pixelSize(), 15);
        QCOMPARE(box->geometry(), QRect(15, 15, 150, 75));
        QCOMPARE(inherits->geometry(), QRect(8, 8, 30, 15)); // 7.5 -> 8
        QCOMPARE(inherits->font().pixelSize(), 15);          // from its container, not 22
        QCOMPARE(ownFont->font().pointSize(), 14);            // 13.5 -> 14
        // The fixed-size control is moved and resized to 225, 105, 45×30, and its minimum size is
        // scaled along with it, so the fixed-size constraint does not hold it at 30×20.
        QCOMPARE(fixed->geometry(), QRect(225, 105, 45, 30));
        QCOMPARE(fixed->minimumSize(), QSize(45, 30));
        // 0, 60, 100×40 becomes 0, 90, 150×60.
        QCOMPARE(list->geometry(), QRect(0, 90, 150, 60));

        QWidget laidOut;
        laidOut.resize(100, 100);
        auto* layout = new QVBoxLayout(&laidOut);
        auto* inLayout = new QLabel(QStringLiteral("c"));
        QFont small;
        small.setPixelSize(10);
        inLayout->setFont(small);
        layout->addWidget(inLayout);
        // Activating the layout before zooming gives the label a placed geometry. Activating it
        // again afterwards makes the layout recompute from the new 160×160 size instead of keeping
        // the zoomed label geometry.
        layout->activate();
        ZoomForm(&laidOut, 1.6);
        layout->activate();
        QCOMPARE(laidOut.size(), QSize(160, 160));
        QCOMPARE(inLayout->font().pixelSize(), 16);
        // The label fills the layout's width: 160 less the left and right content margins.
        QCOMPARE(inLayout->width(), 160 - layout->contentsMargins().left() - layout->contentsMargins().right());
    }

    // Enlarging and reducing, twice, at every width puts every control of the
    // main window back on its design pixel with its design font.
    void enlargeThenReduceRestoresTheDesign_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("edit3Correction");
        // edit3Correction is the number of pixels Edit3 is expected to sit below its plainly
        // scaled position at each width, for example 2 at 1280 and 7 at 1920.
        for (auto [key, correction] : {std::pair{1280, 2}, {1340, 5}, {1510, 5}, {1680, 6}, {1920, 7}})
            QTest::newRow(qPrintable(QString::number(key))) << key << correction;
    }
    void enlargeThenReduceRestoresTheDesign()
    {
        QFETCH(int, key);
        QFETCH(int, edit3Correction);
        AppFixture app;
        app.start();
        const QMap<QString, Look> design = looksOf(Form1);
        const QRect edit3 = Form1->Edit3->geometry();
        const double f = zoom::enlargeFactor(key);
        // At 1680 the factor is 1.907, giving W=nearestInt(1601.88)=1602 and
        // H=nearestInt(915.36)=915. At 1280, 840×1.5238=1279.99 gives 1280.
        const int W = util::nearestInt(840 * f);
        const int H = util::nearestInt(480 * f);

        // The second round starts from the restored window, so any rounding left behind by the
        // first enlarge and reduce would show up as a drift.
        for (int round = 0; round < 2; ++round) {
            widthItem(key)->trigger();
            QVERIFY(Form1->Scaled);
            QCOMPARE(Form1->ScaledWidth, key);
            QCOMPARE(Form1->size(), QSize(W, H));
            QCOMPARE(Form1->Edit3->y(), zoom::scaledRect(edit3, W, H, f).y() + edit3Correction);
            QCOMPARE(Form1->Label30->font().pixelSize(), util::nearestInt(16 * f));
            // Both list boxes get one point less than the scaled 8 pt, or two less at 1920. At
            // 1280, 8×1.5238=12.19 rounds to 12, so the expected size is 11.
            QCOMPARE(Form1->ListBox1_20a->font().pointSize(), util::nearestInt(8 * f) - (key == 1920 ? 2 : 1));
            QCOMPARE(Form1->ListBox81_100->font().pointSize(), util::nearestInt(8 * f) - (key == 1920 ? 2 : 1));
            // The slider's thumb radius is expected to be 11 at every width.
            QCOMPARE(Form1->Cont1->thumbRadius(), 11);
            // While enlarged, the two buttons swap their enabled states, the menu offers "Reduce",
            // the reduce item is shown and every width item is hidden. The steps after MenuItem22
            // check the reverse.
            QVERIFY(!Form1->SpeedButton37->isEnabled());
            QVERIFY(Form1->SpeedButton41->isEnabled());
            QCOMPARE(Form1->MenuItem14->text(), QStringLiteral("Reduce application window"));
            QVERIFY(Form1->MenuItem22->isVisible());
            for (QAction* a : {Form1->MenuItem18, Form1->MenuItem21, Form1->MenuItem23, Form1->MenuItem25,
                               Form1->MenuItem24})
                QVERIFY(!a->isVisible());
            // The on look of a button set while enlarged survives the way back.
            Form1->SpeedButton2->setOn(true);

            Form1->MenuItem22->trigger();
            QVERIFY(!Form1->Scaled);
            QCOMPARE(Form1->MenuItem14->text(), QStringLiteral("Enlarge application window"));
            QVERIFY(!Form1->MenuItem22->isVisible());
            for (QAction* a : {Form1->MenuItem18, Form1->MenuItem21, Form1->MenuItem23, Form1->MenuItem25,
                               Form1->MenuItem24})
                QVERIFY(a->isVisible());
            QVERIFY(Form1->SpeedButton37->isEnabled());
            QVERIFY(!Form1->SpeedButton41->isEnabled());
            QVERIFY(Form1->SpeedButton2->isOn());
            Form1->SpeedButton2->setOn(false);
            // After reducing, every named control of the main window must match its design look
            // recorded before the first enlargement.
            COMPARE_LOOKS(looksOf(Form1), design);
        }
        // SkipVersionCheck reads 1 once a width item has been used in this session, and it is
        // stored as Check_Update=1 when the program stops.
        QCOMPARE(Form1->SkipVersionCheck, 1);
        app.stop();
        // Scaled is stored as "False" because the last step reduced the window, while Scaled_width
        // keeps the key that was last chosen.
        QCOMPARE(app.storedValue("Scaled"), QStringLiteral("False"));
        QCOMPARE(app.storedValue("Scaled_width"), QString::number(key));
        QCOMPARE(app.storedValue("Check_Update"), QStringLiteral("1"));
    }

    void enlargedAtStartAndReducedToTheDesign()
    {
        AppFixture app;
        app.start();
        const QMap<QString, Look> design = looksOf(Form1);
        app.stop();
        {
            QSettings s(app.settingsPath(), QSettings::IniFormat);
            s.setValue("Scaled", "True");
            s.setValue("Scaled_width", "1680");
        }
        app.start();
        QVERIFY(Form1->Scaled);
        // 1602 is nearestInt(840×1.907), the same width that triggering the 1680 item gives.
        QCOMPARE(Form1->width(), 1602);
        QCOMPARE(Form1->MenuItem14->text(), QStringLiteral("Reduce application window"));
        QVERIFY(Form1->SpeedButton41->isEnabled());
        QVERIFY(!Form1->SpeedButton37->isEnabled());
        // A start that is already enlarged leaves SkipVersionCheck at 0, unlike a session in which
        // a width item was triggered.
        QCOMPARE(Form1->SkipVersionCheck, 0);
        Form1->MenuItem22->trigger();
        QCOMPARE(Form1->width(), 840);
        // The design looks come from the earlier start at design size, so reducing after an
        // enlarged start must end at the same pixels.
        COMPARE_LOOKS(looksOf(Form1), design);
    }

    void widthBeyondTheScreenIsRefused()
    {
        // With a 1680-pixel screen the 1920 item needs more than the screen offers, while the
        // smaller widths still fit.
        zoom::setScreenWidthOverride(1680);
        AppFixture app;
        app.start();
        // Each caption names the width the window gets.
        QStringList captions;
        for (QAction* a : Form1->MenuItem14Menu->actions())
            captions << a->text();
        // The 1340 and 1680 items read 1344 and 1600, the values that leastScreenWidth returns for
        // those keys.
        QCOMPARE(captions, (QStringList{"Width 840px", "Width 1280px", "Width 1344px", "Width 1512px",
                                        "Width 1600px", "Width 1920px"}));
        const QMap<QString, Look> design = looksOf(Form1);
        // The refusal shows exactly one message and leaves every control at its design look.
        // ScaledWidth already holds 1920, and that value is what gets stored at stop.
        Form1->MenuItem24->trigger();
        QCOMPARE(app.recorder.shown, QStringList{QStringLiteral("Your screen resolution is too small.")});
        QVERIFY(!Form1->Scaled);
        QCOMPARE(Form1->ScaledWidth, 1920);
        QCOMPARE(Form1->SkipVersionCheck, 1);
        QVERIFY(!Form1->MenuItem22->isVisible());
        COMPARE_LOOKS(looksOf(Form1), design);

        zoom::setScreenWidthOverride(1600);
        Form1->MenuItem25->trigger(); // "Width 1600px" fits a 1600-pixel screen
        // Still one message: the fitting width produced no new one.
        QCOMPARE(app.recorder.shown.size(), 1);
        QVERIFY(Form1->Scaled);
        QCOMPARE(Form1->ScaledWidth, 1680);
        QCOMPARE(Form1->width(), 1602);
        Form1->MenuItem24->trigger(); // refused before anything changes
        // The second refusal adds a second message.
        QCOMPARE(app.recorder.shown.size(), 2);
        QVERIFY(Form1->Scaled);
        QCOMPARE(Form1->width(), 1602);
        app.stop();
        // The stored width is that of the refused 1920 item, while Scaled stays "True" from the
        // enlargement at 1680.
        QCOMPARE(app.storedValue("Scaled_width"), QStringLiteral("1920"));
        QCOMPARE(app.storedValue("Scaled"), QStringLiteral("True"));
    }

    void dialogIsZoomedOnceAndRestoredOnReduce()
    {
        AppFixture app;
        app.start();
        // At design size DialogZoom returns false and leaves the dialog alone.
        QVERIFY(!DialogZoom(Form4)); // design size: nothing to do
        const QMap<QString, Look> design = looksOf(Form4);
        const QSize size = Form4->size();

        Form1->MenuItem21->trigger();
        int before = 0;
        // DialogZoom runs its callback once, before zooming, and returns true.
        QVERIFY(DialogZoom(Form4, [&] { ++before; }));
        QCOMPARE(before, 1);
        // The dialog's factor is 1.6 here. After MenuItem18 (key 1280) it reaches the same zoomed
        // size, so the dialog's factor does not follow the width that was chosen.
        const QSize zoomed(util::nearestInt(size.width() * 1.6), util::nearestInt(size.height() * 1.6));
        QCOMPARE(Form4->size(), zoomed);
        const QMap<QString, Look> zoomedLooks = looksOf(Form4);
        QVERIFY(!DialogZoom(Form4, [&] { ++before; })); // opened a second time
        // The callback did not run on the second opening.
        QCOMPARE(before, 1);
        QCOMPARE(Form4->size(), zoomed);
        COMPARE_LOOKS(looksOf(Form4), zoomedLooks);
        // Form14 is left unzoomed as well, even while the main window is enlarged.
        QVERIFY(!DialogZoom(Form14));

        Form1->MenuItem22->trigger();
        // Reducing the main window also undoes the dialog's zoom and marks it as not zoomed.
        QVERIFY(!zoom::isZoomed(Form4));
        COMPARE_LOOKS(looksOf(Form4), design);

        // Enlarged again, the dialog follows again.
        Form1->MenuItem18->trigger();
        QVERIFY(DialogZoom(Form4));
        QCOMPARE(Form4->size(), zoomed);
    }

    void zoomedWindowStaysOnTheScreen()
    {
        AppFixture app;
        app.start();
        Form1->MenuItem21->trigger();
        const QRect avail = Form4->screen()->availableGeometry();
        // The dialog is placed 100 pixels from the bottom-right corner of the available area, so a
        // frame 1.6 times larger would cross the edges unless the dialog is moved.
        Form4->move(avail.right() - 100, avail.bottom() - 100);
        QVERIFY(DialogZoom(Form4));
        // frameGeometry includes the window frame, so the title bar and borders must fit inside
        // the available area too.
        QVERIFY2(avail.contains(Form4->frameGeometry()), "zoomed window left the screen");
        Form1->MenuItem22->trigger();
        QVERIFY(avail.contains(Form4->frameGeometry()));
    }

    void themeItemIsStoredAndUsedAtTheNextStart()
    {
        AppFixture app;
        app.start();
        QCOMPARE(Form1->DarkTheme, 0);
        // The light start's window colour differs from the dark one.
        QVERIFY(QApplication::palette().color(QPalette::Window) != util::bgr(0x2A2A2A));
        QCOMPARE(Form1->MenuItem12->text(), QStringLiteral("Switch to Dark Theme"));
        // Switching the theme shows the restart notice and starts closing the main window.
        Form1->MenuItem12->trigger();
        QCOMPARE(app.recorder.shown,
                 QStringList{QStringLiteral("Restart the application to apply the theme change.")});
        QVERIFY(Form1->closing());
        QCOMPARE(Form1->DarkTheme, 0); // nothing changes before the restart
        app.stop();
        // The new theme is written when the program stops.
        QCOMPARE(app.storedValue("Theme"), QStringLiteral("Dark"));

        app.start();
        QCOMPARE(Form1->DarkTheme, 1);
        QCOMPARE(Form1->MenuItem12->text(), QStringLiteral("Switch to Light Theme"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), util::bgr(0x2A2A2A));
        // The main window's own palette already carries the dark colour, not only the application
        // palette.
        QCOMPARE(Form1->palette().color(QPalette::Window), util::bgr(0x2A2A2A)); // styled before it was shown
        QCOMPARE(Form1->Label7->fontColour(), theme::darkLabelColour());
        // Switching back stores "Light", which takes effect at the next start.
        Form1->MenuItem12->trigger();
        app.stop();
        QCOMPARE(app.storedValue("Theme"), QStringLiteral("Light"));
        app.start();
        QCOMPARE(Form1->DarkTheme, 0);
        QVERIFY(QApplication::palette().color(QPalette::Window) != util::bgr(0x2A2A2A));
        QVERIFY(Form1->palette().color(QPalette::Window) != util::bgr(0x2A2A2A));
    }

    void themeItemTellsWhenTheThemeCannotBeStored()
    {
        AppFixture app;
        // A folder where the settings file belongs makes storing the theme fail.
        QVERIFY(QDir().mkpath(app.settingsPath())); // a folder where the file belongs
        app.start();
        Form1->MenuItem12->trigger();
        // The failure message includes the settings path, so the user can see which file could not
        // be written.
        QCOMPARE(app.recorder.shown, QStringList{SettingsStore::saveFailedMessage()});
        QVERIFY(app.recorder.shown[0].contains(app.settingsPath()));
        // Nothing to restart for: the program keeps running as it was.
        QVERIFY(!Form1->closing());
        QCOMPARE(Form1->MenuItem12->text(), QStringLiteral("Switch to Dark Theme"));
    }

    void stayOnTopCoversTheRxAudioWindow()
    {
        AppFixture app;
        app.start();
        // One trigger sets the stay-on-top flag on both the main window and Form10, and the menu
        // caption flips to match.
        Form1->MenuItem28->trigger();
        QVERIFY(Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(Form10->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(Form1->MenuItem28->text(), QStringLiteral("Disable Stay on Top"));
        Form1->MenuItem28->trigger();
        QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!Form10->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(Form1->MenuItem28->text(), QStringLiteral("Enable Stay on Top"));
        // The third trigger leaves stay on top enabled, so "True" is what gets stored at stop.
        Form1->MenuItem28->trigger();
        app.stop();
        QCOMPARE(app.storedValue("StayTOP"), QStringLiteral("True"));
    }

    void disabledButtonsAndLabelsTakeTheThemeColours()
    {
        AppFixture app;
        app.start();
        SpeedButton* off = Form1->SpeedButton80;
        SpeedButton* on = Form1->SpeedButton81;
        off->setEnabled(false);
        on->setEnabled(true);
        // A default QColor is invalid and stands for "no colour set". The test compares against it
        // to see which buttons the calls leave alone.
        on->setFontColour(QColor());
        // The button belongs to Form2, so GreyDisabledButtons for Form1 must not touch it.
        auto* foreign = new SpeedButton(Form2); // another window's button
        foreign->setEnabled(false);
        // B_160m is cleared so that the window starts out uncoloured.
        Form1->B_160m->setFontColour(QColor());

        // The colour is the one the caption shows once the button is
        // enabled; disabled, the palette greys it.
        GreyDisabledButtons(Form1);
        // Only Form1's disabled button gets the grey colour. Its caption is still drawn in the
        // palette's disabled button-text colour.
        QCOMPARE(off->fontColour(), theme::greyButtonColour());
        QCOMPARE(off->captionColour(), off->palette().color(QPalette::Disabled, QPalette::ButtonText));
        QCOMPARE(on->fontColour(), QColor());
        QCOMPARE(foreign->fontColour(), QColor());

        // Once B_160m has the colour, the window counts as coloured already.
        Form1->B_160m->setEnabled(false);
        GreyDisabledButtons(Form1);
        QCOMPARE(Form1->B_160m->fontColour(), theme::greyButtonColour());
        // Because B_160m now has the grey colour, the window counts as coloured, so a later
        // GreyDisabledButtons keeps this red.
        off->setFontColour(Qt::red);
        GreyDisabledButtons(Form1);
        QCOMPARE(off->fontColour(), QColor(Qt::red));
        // WhitenDisabledButtons sets the white colour even over the red and over B_160m's grey.
        WhitenDisabledButtons(Form1);
        QCOMPARE(off->fontColour(), theme::whiteButtonColour());
        QCOMPARE(Form1->B_160m->fontColour(), theme::whiteButtonColour());
        off->setEnabled(true);
        // Once enabled, the button's caption shows its white font colour.
        QCOMPARE(off->captionColour(), theme::whiteButtonColour());

        Form1->SpinEdit19->setFontColour(Qt::red); // a frequency digit, not a label
        Form1->Panel2->setFontColour(Qt::red);
        // ApplyLabelTheme gives Label7 the light label colour and leaves the red spin edit and
        // panel untouched.
        ApplyLabelTheme(Form1);
        QCOMPARE(Form1->Label7->fontColour(), theme::lightLabelColour());
        QCOMPARE(Form1->SpinEdit19->fontColour(), QColor(Qt::red));
        QCOMPARE(Form1->Panel2->fontColour(), QColor(Qt::red));
    }

    void panelButtonsLookDisabledUntilEnabled_data() { addThemeRows(); }

    // Before Connect the power, band, mode and memory buttons are disabled
    // and look it in both themes: their captions are drawn in the palette's
    // disabled colour, never in their font colour. Enabled, each shows its
    // font colour (white on the dark panel).
    void panelButtonsLookDisabledUntilEnabled()
    {
        QFETCH(QString, themeName);
        const bool dark = themeName == QLatin1String("Dark");
        SimFixture fx;
        // The program starts with a settings file holding only the theme line for this row.
        fx.startProgram(QStringLiteral("Theme=%1\n").arg(themeName));
        const QList<SpeedButton*> buttons = {Form1->Button1, Form1->B_160m, Form1->SpeedButton2,
                                             Form1->SpeedButton30, Form1->Button2, Form1->Button9};
        // The palette's disabled button-text colour, against which every disabled caption is
        // checked.
        const QColor greyed = Form1->palette().color(QPalette::Disabled, QPalette::ButtonText);
        for (SpeedButton* b : buttons) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->captionColour(), greyed);
        }
        QVERIFY(fx.connectAndIdentify());
        // Connecting enables the buttons asynchronously, so the check polls for up to 3000 ms
        // while events are processed.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->B_160m->isEnabled(), 3000);
        // MR CH is usable in memory mode only: still disabled, still greyed,
        // while its font colour already is the enabled look's.
        QVERIFY(!Form1->Button9->isEnabled());
        QCOMPARE(Form1->Button9->captionColour(), greyed);
        if (dark)
            QCOMPARE(Form1->Button9->fontColour(), theme::whiteButtonColour());
        // With a tolerance of 10, no pixel of Button9 may be near its font colour, while more than
        // 10 must be near the greyed colour: the caption is drawn grey.
        QCOMPARE(pixelsNear(Form1->Button9->grab().toImage(), Form1->Button9->effectiveFontColour(), 10), 0);
        QVERIFY(pixelsNear(Form1->Button9->grab().toImage(), greyed, 10) > 10);
        for (SpeedButton* b : buttons) {
            if (b == Form1->Button9)
                continue;
            QVERIFY(b->isEnabled());
            // Each enabled button draws its caption in its effective font colour, which differs
            // from the greyed one.
            QCOMPARE(b->captionColour(), b->effectiveFontColour());
            QVERIFY(b->captionColour() != greyed);
            // The power-on frame whitens the buttons it is about to enable,
            // TRX On/Off (enabled by Connect before it) included.
            if (dark)
                QCOMPARE(b->captionColour(), theme::whiteButtonColour());
        }
        // Enabling Button9 directly makes it show white in the dark theme, or its effective font
        // colour in the light one, and the grab must show that colour in more than 10 pixels.
        Form1->Button9->setEnabled(true);
        QCOMPARE(Form1->Button9->captionColour(), dark ? theme::whiteButtonColour() : Form1->Button9->effectiveFontColour());
        QVERIFY(pixelsNear(Form1->Button9->grab().toImage(), Form1->Button9->captionColour(), 10) > 10);
    }

    void clickAreaBesideTheDigitsFollowsTheTheme_data() { addThemeRows(); }

    // The click area right of the 1 Hz digit is white on the light panel and
    // takes the digit panel's own background on the dark one.
    void clickAreaBesideTheDigitsFollowsTheTheme()
    {
        QFETCH(QString, themeName);
        AppFixture app;
        // The theme is written into the settings file's [General] section before the start, so it
        // applies from the first frame.
        app.writeSettingsFile(QStringLiteral("[General]\nTheme=%1\n").arg(themeName));
        app.start();
        const QImage area = Form1->SpinEdit18->grab().toImage();
        // In the dark theme the expected colour is sampled two pixels inside Panel9, the digit
        // panel, and that sample must equal the dark window colour.
        const QColor expected = themeName == QLatin1String("Dark")
            ? Form1->Panel9->grab().toImage().pixelColor(2, 2)
            : QColor(Qt::white);
        if (themeName == QLatin1String("Dark"))
            QCOMPARE(expected, util::bgr(0x2A2A2A));
        // With a tolerance of 0, the count must equal the area's pixel count: every pixel has the
        // expected colour.
        QCOMPARE(pixelsNear(area, expected, 0), area.width() * area.height());
    }

    void checkBoxesShowABoxAndATick_data() { addThemeRows(); }

    // Every kind of check box the windows have (the Rx Audio window's
    // WF/Out/Log, the Info window's update box, the memory editor's SKIP)
    // shows the edge of its box clearly against what lies around it, and a
    // tick when checked, in both themes.
    void checkBoxesShowABoxAndATick()
    {
        QFETCH(QString, themeName);
        AppFixture app;
        app.writeSettingsFile(QStringLiteral("[General]\nTheme=%1\n").arg(themeName));
        app.start();
        // Clearly unlike: the three channels differ by 40 each on average.
        const auto unlike = [](const QColor& a, const QColor& b) { return colourDistance(a, b) >= 120; };
        for (QCheckBox* box : std::initializer_list<QCheckBox*>{Form10->Check_WF, Form10->Check_WF1, Form10->Check_WF2,
                                                                Form7->Check_WF, Form1->CheckBox1}) {
            const QString name = box->window()->objectName() + QLatin1Char('.') + box->objectName();
            QStyleOptionButton option;
            option.initFrom(box);
            // The box with a margin of what lies around it, as shown.
            const QRect area = box->geometry().adjusted(-2, -2, 2, 2);
            // The indicator rectangle is in the box's coordinates. Shifting it by 2, 2 puts it in
            // the grabbed area, which starts 2 pixels above and left of the box.
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(2, 2);
            const auto look = [&](bool checked) {
                // The blocker keeps toggled signals from reaching the program's handlers while the
                // box is flipped for the pictures.
                const QSignalBlocker quiet(box);
                box->setChecked(checked);
                // The geometry is in the parent's coordinates, so the grab is taken from the
                // parent and includes the surroundings shown next to the box.
                return box->parentWidget()->grab(area).toImage();
            };
            const QImage unchecked = look(false);
            const QImage checked = look(true);
            QCOMPARE(unchecked.size(), area.size());

            // The box's sides (less the softened corners) against the
            // pixels just left and right of them.
            int edge = 0, clear = 0;
            // QRect's right() and bottom() are inclusive, so left()−1 and right()+1 are the pixels
            // just outside the box. The first and last rows are skipped for the rounded corners,
            // and each row counts two edge pixels.
            for (int y = indicator.top() + 1; y < indicator.bottom(); ++y) {
                for (const auto& [inside, outside] : {std::pair{indicator.left(), indicator.left() - 1},
                                                      std::pair{indicator.right(), indicator.right() + 1}}) {
                    ++edge;
                    clear += unlike(unchecked.pixelColor(inside, y), unchecked.pixelColor(outside, y));
                }
            }
            QVERIFY2(clear == edge, qPrintable(QStringLiteral("%1: %2 of %3 edge pixels stand out")
                                                   .arg(name).arg(clear).arg(edge)));

            int tick = 0;
            // The interior is inset by 2 pixels from the indicator's edges. Pixels there that
            // change clearly when the box is checked are counted as the tick.
            for (int y = indicator.top() + 2; y < indicator.bottom() - 1; ++y)
                for (int x = indicator.left() + 2; x < indicator.right() - 1; ++x)
                    tick += unlike(checked.pixelColor(x, y), unchecked.pixelColor(x, y));
            // A tick at least as long as the box is wide.
            QVERIFY2(tick >= indicator.width(),
                     qPrintable(QStringLiteral("%1: a tick of %2 pixels").arg(name).arg(tick)));
        }
    }

    void toolWindowButtonsHaveAFace()
    {
        AppFixture app;
        app.start();
        // Every SpeedButton of these three tool windows must be drawn with a face. A failure names
        // the window and the button.
        for (QWidget* window : std::initializer_list<QWidget*>{Form2, Form4, Form8})
            for (SpeedButton* b : window->findChildren<SpeedButton*>())
                QVERIFY2(!b->isFlat(), qPrintable(window->objectName() + QLatin1Char('.') + b->objectName()));
    }

    // Pictures of the main window at 840 and 1344 pixels in both themes,
    // before Connect and connected in memory mode, for a person to look at;
    // written only when CORVANE_SHOT_DIR names a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CORVANE_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("CORVANE_SHOT_DIR not set");
        QDir().mkpath(dir);
        // Each theme runs in its own SimFixture, which is stopped at the end of the loop pass
        // before the next theme starts.
        for (const char* themeName : {"Light", "Dark"}) {
            SimFixture fx;
            fx.startProgram(QStringLiteral("Theme=%1\n").arg(QLatin1String(themeName)));
            const QString name = QString::fromLatin1(themeName).toLower();
            QVERIFY(Form1->grab().save(dir + QStringLiteral("/main-840-%1.png").arg(name)));
            QVERIFY(fx.connectAndIdentify());
            QTRY_VERIFY_WITH_TIMEOUT(Form1->Button2->isEnabled(), 3000);
            // Clicking Button2 is followed by waiting for Button9, which is usable only in memory
            // mode, to become enabled.
            Form1->Button2->click();
            QTRY_VERIFY_WITH_TIMEOUT(Form1->Button9->isEnabled(), 3000);
            QVERIFY(Form1->grab().save(dir + QStringLiteral("/main-840-%1-memory.png").arg(name)));
            // The enlarged picture is taken after the 1340 item has been triggered.
            Form1->MenuItem21->trigger();
            QVERIFY(Form1->grab().save(dir + QStringLiteral("/main-1340-%1-memory.png").arg(name)));
            fx.stop();
        }
    }
};

QTEST_MAIN(TestZoomTheme)
#include "tst_zoom_theme.moc"
