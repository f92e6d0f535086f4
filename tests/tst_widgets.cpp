// The control stand-ins: state kept in fonts, captions greyed while disabled,
// clamping of bars and sliders, plain-text labels and their colours.

#include "app/theme.h"
#include "widgets/bar_meter.h"
#include "widgets/digit_edit.h"
#include "widgets/fluent_slider.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"
#include "widgets/text_fit.h"
#include "support/pixels.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Sends one wheel event at the widget's centre that carries only an angle delta (vertical, in Qt's
// eighths of a degree, so 120 is one notch) and no pixel delta; sendEvent delivers it
// synchronously, so the widget has handled it by the time this returns.
void sendWheel(QWidget* w, int delta)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent ev(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &ev);
}

} // namespace

// QTest runs each private slot as its own test; a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void speedButtonStateLivesInFont();
    void speedButtonCaptionGreysWhenDisabled();
    void speedButtonHasAFaceUnlessFlat();
    void speedButtonTwoLineCaption();
    void barMeterClamps();
    void barMeterFrameIsOnePixelAllRound_data();
    void barMeterFrameIsOnePixelAllRound();
    void sliderClampsAndRangeNarrowingIsSilent();
    void sliderReportsMouseAndWheel();
    void labelShowsMarkupLiterally();
    void labelColoursOfItsOwnSurviveAThemeSwitch();
    void digitWheelCountsNotches();
    void textTooLargeForItsBoxIsDrawnSmaller_data();
    void textTooLargeForItsBoxIsDrawnSmaller();
};

// A SpeedButton reads its on state back from its font: on means bold and underlined together, and
// setOn(false) clears both.
void TestWidgets::speedButtonStateLivesInFont()
{
    SpeedButton b(QStringLiteral("NB"));
    QVERIFY(!b.isOn());
    b.setOn(true);
    QVERIFY(b.font().bold());
    QVERIFY(b.font().underline());
    QVERIFY(b.isOn());

    // Only the exact combination counts as on.
    QFont f = b.font();
    // Bold stays set and only the underline goes, which must already read as off.
    f.setUnderline(false);
    b.setFont(f);
    QVERIFY(!b.isOn());

    b.setOn(true);
    b.setOn(false);
    QVERIFY(!b.font().bold());
    QVERIFY(!b.font().underline());
    QVERIFY(!b.isOn());

    // Clicking never changes the look by itself: the owner decides.
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    // The button needs a size so that the default click, aimed at its centre, lands inside it.
    b.resize(60, 30);
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!b.isOn());
}

void TestWidgets::speedButtonCaptionGreysWhenDisabled()
{
    QWidget host;
    host.resize(200, 80);
    auto* b = new SpeedButton(QStringLiteral("MMMM"), &host);
    b->setGeometry(10, 10, 120, 50);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(28);
    f.setBold(true);
    b->setFont(f);
    const QColor red(255, 0, 0);
    b->setFontColour(red);
    QCOMPARE(b->fontColour(), red);
    // The number of red caption pixels is kept so that the later repaint in red can be compared
    // against it exactly.
    const int enabledRed = pixelsNear(b->grab().toImage(), red);
    QVERIFY2(enabledRed > 50, "the caption is painted in the font colour");

    // Disabled: the palette's greyed text, as any toolkit shows it.
    b->setEnabled(false);
    // The expected grey comes from the button's own palette, so the check holds under any style.
    const QColor greyed = b->palette().color(QPalette::Disabled, QPalette::ButtonText);
    QCOMPARE(b->captionColour(), greyed);
    QImage img = b->grab().toImage();
    // Not a single red pixel remains: while disabled, the font colour is replaced, not blended.
    QCOMPARE(pixelsNear(img, red), 0);
    QVERIFY(pixelsNear(img, greyed, 10) > 50);

    // A font colour given while disabled waits for the button to be enabled.
    const QColor white(255, 255, 255);
    // Setting a colour while disabled is stored but not shown; the grey stays until
    // setEnabled(true).
    b->setFontColour(white);
    img = b->grab().toImage();
    QCOMPARE(pixelsNear(img, white, 10), 0);
    QVERIFY(pixelsNear(img, greyed, 10) > 50);
    b->setEnabled(true);
    QVERIFY(pixelsNear(b->grab().toImage(), white, 10) > 50);
    b->setFontColour(red);
    // After the whole disable, recolour and enable round trip, red must paint exactly as many
    // pixels as the first enabled paint did.
    QCOMPARE(pixelsNear(b->grab().toImage(), red), enabledRed);

    // Invalid colour returns to the palette's button text.
    b->setFontColour(QColor());
    // The invalid colour is stored as given, and the caption falls back to the Active ButtonText
    // of the palette.
    QVERIFY(!b->fontColour().isValid());
    QCOMPARE(b->captionColour(), b->palette().color(QPalette::Active, QPalette::ButtonText));
}

// Buttons have a face unless they are made flat; a flat one shows only what
// is behind it until the mouse is over it.
void TestWidgets::speedButtonHasAFaceUnlessFlat()
{
    // The host's Window role is green and its Button role red; pixel (3,3) lies inside the button
    // at (0,0,60,30), so it shows the red face while the button is not flat and the host's green
    // once it is flat.
    QWidget host;
    QPalette p = host.palette();
    p.setColor(QPalette::Window, QColor(10, 200, 10));
    p.setColor(QPalette::Button, QColor(200, 10, 10));
    host.setPalette(p);
    host.setAutoFillBackground(true);
    host.resize(100, 40);
    auto* b = new SpeedButton(&host);
    b->setGeometry(0, 0, 60, 30);
    QVERIFY(!b->isFlat());
    QCOMPARE(host.grab().toImage().pixelColor(3, 3), QColor(200, 10, 10));
    b->setFlat(true);
    QCOMPARE(host.grab().toImage().pixelColor(3, 3), QColor(10, 200, 10));
}

// displayCaption turns both a lone \r and \r\n into \n, while text() keeps the caption exactly as
// given; the two-line caption must have a taller size hint than a one-line one.
void TestWidgets::speedButtonTwoLineCaption()
{
    QCOMPARE(SpeedButton::displayCaption(QStringLiteral("Save\rfile")), QStringLiteral("Save\nfile"));
    QCOMPARE(SpeedButton::displayCaption(QStringLiteral("Save\r\nfile")), QStringLiteral("Save\nfile"));
    SpeedButton b(QStringLiteral("Save\rfile"));
    QCOMPARE(b.text(), QStringLiteral("Save\rfile"));
    SpeedButton one(QStringLiteral("Save"));
    QVERIFY(b.sizeHint().height() > one.sizeHint().height());
}

void TestWidgets::barMeterClamps()
{
    BarMeter m;
    m.setRange(35, 130);
    // With range 35..130, the inputs 0 and -7 clamp to 35, 500 clamps to 130, and values at or
    // inside the bounds are kept.
    const struct { int in, out; } cases[] = {{0, 35}, {35, 35}, {80, 80}, {130, 130}, {500, 130}, {-7, 35}};
    for (const auto& c : cases) {
        m.setValue(c.in);
        QCOMPARE(m.value(), c.out);
    }
    // Narrowing the range below the current value pulls it in: 120 becomes the new maximum, 78.
    m.setValue(120);
    m.setRange(0, 78);
    QCOMPARE(m.value(), 78);

    // Turning hints off must not erase a tooltip that was already set.
    m.setToolTip(QStringLiteral("12.0 V"));
    m.setHintsEnabled(false);
    QVERIFY(!m.hintsEnabled());
    QCOMPARE(m.toolTip(), QStringLiteral("12.0 V"));
}

void TestWidgets::barMeterFrameIsOnePixelAllRound_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("value");
    // The rows include degenerate sizes (2x2, 3x3, one column, one row) where the frame covers all
    // or most of the pixels.
    QTest::newRow("S-meter, empty") << QSize(185, 12) << 0;
    QTest::newRow("S-meter, half") << QSize(185, 12) << 50;
    QTest::newRow("full") << QSize(150, 12) << 100;
    QTest::newRow("2x2") << QSize(2, 2) << 50;
    QTest::newRow("3x3") << QSize(3, 3) << 100;
    QTest::newRow("one column") << QSize(1, 6) << 100;
    QTest::newRow("one row") << QSize(6, 1) << 100;
}

// The frame is filled, not stroked; it must cover exactly the pixels a
// one-pixel outline of the widget covers.
void TestWidgets::barMeterFrameIsOnePixelAllRound()
{
    QFETCH(QSize, size);
    QFETCH(int, value);
    BarMeter m;
    m.setBackgroundColour(Qt::white);
    m.setBarColour(Qt::blue);
    m.setValue(value);
    m.resize(size);
    // The grab is converted to RGB32 so that it has the same format as the expected image before
    // the exact comparison.
    const QImage shown = m.grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage expected(size, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter p(&expected);
    // The bar spans value percent of the width with integer division; for example, 50 on a width
    // of 185 gives 92 columns. The widget must round the same way, because the comparison is exact
    // to the pixel.
    p.fillRect(QRect(0, 0, value * size.width() / 100, size.height()), Qt::blue);
    // The outline is drawn after the bar, in the palette's Mid colour, so it covers the bar's edge
    // pixels just as the widget must.
    p.setPen(m.palette().color(QPalette::Mid));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.end();
    QCOMPARE(shown, expected);
}

void TestWidgets::sliderClampsAndRangeNarrowingIsSilent()
{
    // setValue clamps to 9..21 and emits valueChanged only on a real change: 100 becomes 21 and -5
    // becomes 9, giving two signals, and setting 9 again gives none.
    FluentSlider s;
    s.setRange(9, 21);
    QSignalSpy changed(&s, &FluentSlider::valueChanged);
    s.setValue(100);
    QCOMPARE(s.value(), 21);
    s.setValue(-5);
    QCOMPARE(s.value(), 9);
    QCOMPARE(changed.count(), 2);
    s.setValue(9);
    QCOMPARE(changed.count(), 2);

    // Narrowing the range to 1..9 while the value is 20 moves the value to 9 without emitting
    // anything.
    s.setValue(20);
    changed.clear();
    s.setRange(1, 9);
    QCOMPARE(s.value(), 9);
    QCOMPARE(changed.count(), 0);
}

void TestWidgets::sliderReportsMouseAndWheel()
{
    QWidget host;
    auto* s = new FluentSlider(&host);
    s->setGeometry(0, 0, 200, 24);
    s->setRange(0, 255);
    s->setValue(128);
    // The host is shown and exposed so that the mouse events pass through a real window.
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QSignalSpy pressed(s, &FluentSlider::sliderPressed);
    QSignalSpy up(s, &FluentSlider::mouseUp);
    QSignalSpy clicked(s, &FluentSlider::clicked);
    QSignalSpy wheel(s, &FluentSlider::mouseWheel);
    // A click on the last column emits pressed, mouseUp and clicked once each, and sets the value
    // to the maximum, 255, from the click position.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 1, 12));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(up.count(), 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(s->value(), 255);

    // Dragging out of the slider reports the leave once, before the release.
    QSignalSpy left(s, &FluentSlider::mouseLeave);
    // Both moves leave the slider's 24-pixel height, yet mouseLeave must be counted only once.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(10, 12));
    QTest::mouseMove(s, QPoint(100, 60));
    QTest::mouseMove(s, QPoint(120, 70));
    QCOMPARE(left.count(), 1);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(120, 70));
    QCOMPARE(up.count(), 2);
    QCOMPARE(clicked.count(), 1); // released outside: no click

    const int dragged = s->value();
    // During the drag the value follows x even outside the slider's height, so it ends at
    // valueAt(120), where the mouse was released.
    QCOMPARE(dragged, s->valueAt(120));
    // One notch down is forwarded as mouseWheel carrying -120, but it leaves the value unchanged.
    sendWheel(s, -120);
    QCOMPARE(wheel.count(), 1);
    QCOMPARE(wheel.at(0).at(0).toInt(), -120);
    QCOMPARE(s->value(), dragged); // the wheel is the panel's business
}

void TestWidgets::labelShowsMarkupLiterally()
{
    // The label forces plain text, so the markup is laid out as literal characters; this gives the
    // same width as rich text with the tags written as entities.
    Label l;
    l.setText(QStringLiteral("<b>CH 01</b>"));
    QCOMPARE(l.textFormat(), Qt::PlainText);
    const int plainWidth = l.sizeHint().width();
    Label ref;
    ref.setText(QStringLiteral("&lt;b&gt;CH 01&lt;/b&gt;"));
    ref.setTextFormat(Qt::RichText);
    QCOMPARE(plainWidth, ref.sizeHint().width());

    QSignalSpy clicked(&l, &Label::clicked);
    QSignalSpy dbl(&l, &Label::doubleClicked);
    l.resize(80, 20);
    // Each gesture emits its own signal once.
    QTest::mouseClick(&l, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseDClick(&l, Qt::LeftButton);
    QCOMPARE(dbl.count(), 1);
}

// The theme's palette reaches every label without a colour of its own,
// however often the program set colours before; a label's own colours stay.
void TestWidgets::labelColoursOfItsOwnSurviveAThemeSwitch()
{
    // The labels are built under one style (false is the one whose text colour is called lightText
    // here); unset sets and then clears a colour, which must leave it following the theme just
    // like plain.
    applyColourStyle(false);
    QWidget window;
    auto* plain = new Label(QStringLiteral("plain"), &window);
    auto* unset = new Label(QStringLiteral("unset"), &window);
    auto* digit = new DigitEdit(&window);
    auto* panel = new Label(&window);
    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0);
    unset->setFontColour(red);
    unset->setFontColour(QColor());
    // The same colours are set again on each of three passes, as a program does every frame;
    // repeating a set must not change how the colours behave on a theme switch.
    for (int frame = 0; frame < 3; ++frame) {
        digit->setFontColour(blue);
        panel->setColour(yellow);
    }
    const auto text = [](Label* l) { return l->palette().color(QPalette::Active, QPalette::WindowText); };
    const QColor lightText = text(plain);
    QCOMPARE(text(unset), lightText);

    // After the switch, labels without a text colour of their own take the new WindowText,
    // including panel, whose colour applies only to its Window background; digit keeps its blue.
    applyColourStyle(true);
    const QColor darkText = QApplication::palette().color(QPalette::WindowText);
    QVERIFY(darkText != lightText);
    QCOMPARE(text(plain), darkText);
    QCOMPARE(text(unset), darkText);
    QCOMPARE(text(panel), darkText);
    QCOMPARE(text(digit), blue);
    QCOMPARE(panel->palette().color(QPalette::Window), yellow);
    QCOMPARE(plain->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    // The same colour set again is still shown, and a new one replaces it.
    digit->setFontColour(blue);
    QCOMPARE(text(digit), blue);
    digit->setFontColour(red);
    QCOMPARE(text(digit), red);
    applyColourStyle(false);
    QCOMPARE(text(plain), lightText);
    QCOMPARE(text(digit), red);
}

void TestWidgets::digitWheelCountsNotches()
{
    DigitEdit d;
    // A new DigitEdit starts with the text "0".
    QCOMPARE(d.text(), QStringLiteral("0"));
    QSignalSpy up(&d, &DigitEdit::wheelUp);
    QSignalSpy down(&d, &DigitEdit::wheelDown);
    // Deltas accumulate toward a notch of 120: the first 60 emits nothing, the second reaches 120
    // and emits one wheelUp, and -240 makes two notches down.
    sendWheel(&d, 60);
    QCOMPARE(up.count(), 0);
    sendWheel(&d, 60);
    QCOMPARE(up.count(), 1);
    sendWheel(&d, -240);
    QCOMPARE(down.count(), 2);
}

void TestWidgets::textTooLargeForItsBoxIsDrawnSmaller_data()
{
    // Each row gives a text, a box, whether the label wraps, and whether the 14-pixel font is
    // expected to shrink.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("fits") << QStringLiteral("Position from radio") << QSize(160, 26) << false << false;
    QTest::newRow("too wide") << QStringLiteral("Save position to radio") << QSize(100, 26) << false << true;
    QTest::newRow("too low") << QStringLiteral("Close") << QSize(80, 7) << false << true;
    QTest::newRow("two lines") << QStringLiteral("Save\nto Trx") << QSize(60, 20) << false << true;
    QTest::newRow("wrapped, fits") << QStringLiteral("It comes without any warranty.") << QSize(180, 40) << true << false;
    QTest::newRow("wrapped, too many lines")
        << QStringLiteral("Corvane is free and shows no advertising. It comes without any warranty.") << QSize(120, 40)
        << true << true;
}

// A text too large for its box is drawn in the largest smaller size of the
// control's own font with which it fits; the font itself stays, and so do
// its style (a switch's state lives there) and family.
void TestWidgets::textTooLargeForItsBoxIsDrawnSmaller()
{
    QFETCH(QString, text);
    QFETCH(QSize, box);
    QFETCH(bool, wrap);
    QFETCH(bool, shrinks);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);

    Label label(text);
    label.setWordWrap(wrap);
    label.setFont(font);
    label.resize(box);
    SpeedButton button(text);
    button.setFont(font);
    // The button is two pixels larger in each direction, so its caption box comes out at exactly
    // box, as checked below.
    button.resize(box + QSize(2, 2)); // its caption keeps off the border
    // Captions never wrap: the button takes the rows of one or more lines.
    QList<QPair<QFont, QRect>> shown{{label.shownFont(), label.textBox()}};
    // Only unwrapped rows check the button, because its caption never wraps.
    if (!wrap)
        shown.append({button.shownFont(), button.captionBox()});
    for (const auto& [drawn, inside] : shown) {
        QCOMPARE(inside.size(), box);
        // A row shrinks exactly when the drawn size is below 14 pixels, and bold and the family
        // must survive the shrinking.
        QCOMPARE(drawn.pixelSize() < 14, shrinks);
        QVERIFY(drawn.bold());
        QCOMPARE(drawn.family(), font.family());
        // The label is measured with its own text flags; the button's caption is measured centred.
        const int flags = inside == label.textBox() ? label.textFlags() : int(Qt::AlignCenter);
        QVERIFY(textfit::fits(drawn, inside, flags, SpeedButton::displayCaption(text)));
        if (shrinks) {
            // The shrunken size is the largest that fits: one pixel more no longer fits the same
            // box.
            QFont larger = drawn;
            larger.setPixelSize(drawn.pixelSize() + 1);
            QVERIFY(!textfit::fits(larger, inside, flags, SpeedButton::displayCaption(text)));
        }
    }
    // Only the drawn font shrinks; the font set on each control is left as it was.
    QCOMPARE(label.font(), font);
    QCOMPARE(button.font(), font);
}

// QTEST_MAIN creates the application object and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
