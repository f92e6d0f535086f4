// The spectrum in the running program: the tick with synthetic frames (the
// mini spectrum's tone labels, the Rx Audio window's labels, measurement
// and markers), both pause buttons, point markers, export, and end to end
// with tones played into the private sound server's received audio.

#include <QtTest>

#include <QCheckBox>
#include <QImageReader>
#include <QSlider>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/zoom.h"
#include "audio/rx_audio_window.h"
#include "audio/spectrum_drawing.h"
#include "platform/audio_lib.h"
#include "support/app_fixture.h"
#include "support/pixels.h"
#include "support/sound_server_fixture.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

using spectrum::Frame;

namespace {

Frame frameWith(std::initializer_list<std::pair<int, float>> bins, float rest = 0.001f)
{
    Frame f;
    f.fill(rest);
    for (const auto& [bin, v] : bins)
        f[std::size_t(bin)] = v;
    return f;
}

void feed(const Frame& f) { spectrum::publishFrame(f.data()); }

// Calls the audio timer's handler directly, so each test steps the spectrum one tick at a time
// whether or not Timer_audio is running.
void tick() { Form1->Timer_audioTimer(); }

// Counts a widget's paint events.
struct PaintCounter : QObject
{
    // `count` refers to the caller's int, so several counters can add into one total, as the mini
    // spectrum and its three labels do below; the int must outlive the counter.
    PaintCounter(QWidget* w, int& count) : count(count) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // Returning false lets the paint go on to the widget, so counting never changes what is
        // drawn.
        return false;
    }
    int& count;
};

// Where a key press lands: the window's control that has the focus, or the window.
QWidget* keyTarget()
{
    // QTest::keyClick goes to the focused control if it lies in Form10, otherwise to Form10
    // itself, so the marker keys reach the window even when focus sits in another window.
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == Form10 || Form10->isAncestorOf(focus)) ? focus : Form10;
}

} // namespace

class TestSpectrum : public QObject
{
    Q_OBJECT

    SoundServerFixture server;
    // Made in init and destroyed in cleanup, so each test function starts a fresh program over the
    // one shared sound server.
    std::unique_ptr<AppFixture> app;

    // The tick draws only while the library is loaded and output device 0
    // is the one noted at switch-on. No capture runs here: the frames are
    // the test's own.
    void loadLibraryWithoutCapture()
    {
        QCOMPARE(AudioLib::load(), AudioLib::LoadResult::Loaded);
        AudioLib::DeviceInfo info;
        QVERIFY(AudioLib::GetDeviceInfo(0, &info));
        // Noting device 0's name here makes it match at the next tick; setting another name, as
        // the mini spectrum test does, stops the drawing.
        Form1->AudioDeviceName = info.name;
    }

private slots:
    // Started once for all tests; only tonesFromTheReceivedAudio plays into it.
    void initTestCase() { server.start(); }

    void init()
    {
        app = std::make_unique<AppFixture>();
        app->start();
    }

    void cleanup()
    {
        // Form1, the tick probe and the published frame are globals that outlive one AppFixture,
        // so each is put back here: no width override, no throwing probe, no loaded library and no
        // frame left over for the next test.
        zoom::setScreenWidthOverride(0);
        Form1->SpectrumTickProbe = nullptr;
        app->stop();
        app.reset();
        AudioLib::unload();
        spectrum::clearFrame();
    }

    void miniSpectrumToneLabels()
    {
        loadLibraryWithoutCapture();
        Form1->SpeedButton55Click();
        // The scan is switched on from the main window and shown twice: the button's purple text
        // and the Rx Audio window's SpeedButton4 held down.
        QCOMPARE(Form1->CtcssScanEnabled, 1);
        QCOMPARE(Form1->SpeedButton55->fontColour(), QColor(128, 0, 128));
        QVERIFY(Form10->SpeedButton4->isOn());

        // 51.2 Hz is shown as the nearest standard tone.
        feed(frameWith({{19, 0.5f}}));
        tick();
        QCOMPARE(Form1->Label68->text(), QStringLiteral("CTCSS:"));
        QCOMPARE(Form1->Label59->text(), QStringLiteral("67.0"));
        QCOMPARE(Form1->Label69->text(), QStringLiteral("Hz"));
        const QImage& shown = Form1->Image8->canvas();
        // The mini spectrum's canvas is 160 by 60; frequencyX19 maps bin 19 onto that 160 px
        // width.
        QCOMPARE(shown.size(), QSize(160, 60));
        // The column for bin 19 is painted at half height in the same purple as the scan button.
        QCOMPARE(shown.pixelColor(frequencyX19(), 30), QColor(128, 0, 128));

        // A 50 Hz hum leaves the labels as they were.
        Form1->Label59->setText(QStringLiteral("old"));
        feed(frameWith({{18, 0.5f}}));
        tick();
        // The labels keep "old", so the bin-18 hum is passed over rather than shown or cleared.
        QCOMPARE(Form1->Label59->text(), QStringLiteral("old"));

        // Another output device 0 than at switch-on: nothing is drawn.
        Form1->AudioDeviceName = QStringLiteral("another");
        const QImage before = Form1->Image8->canvas();
        feed(frameWith({{500, 1.0f}}));
        tick();
        // The canvas stays pixel for pixel as before, though bin 500 is at full scale.
        QCOMPARE(Form1->Image8->canvas(), before);

        Form1->SpeedButton55Click();
        QCOMPARE(Form1->SpeedButton55->fontColour(), QColor(Qt::black));
        QVERIFY(!Form10->SpeedButton4->isOn());
        // Reloading also restores AudioDeviceName after "another" above, so this tick draws again
        // and must clear the tone labels now that the scan is off.
        loadLibraryWithoutCapture();
        tick();
        QVERIFY(Form1->Label59->text().isEmpty() && Form1->Label68->text().isEmpty());
        // Nothing in the whole sequence raised a message box.
        QVERIFY(app->recorder.shown.isEmpty());
    }

    void scaleStandsClearOfTheGrid_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("enlarged");
        // Four rows, one per theme at design size and enlarged, named e.g. "Dark enlarged".
        for (const QString& theme : {QStringLiteral("Light"), QStringLiteral("Dark")})
            for (const bool enlarged : {false, true})
                QTest::newRow(qPrintable(theme + (enlarged ? QStringLiteral(" enlarged") : QString())))
                    << theme << enlarged;
    }

    // The texts over the mini spectrum (its kHz scale, the pause and CTC
    // captions) are crossed by no grid line: where a text has ink, the
    // picture under it has no grid pixel, empty or live, at design size and
    // enlarged.
    void scaleStandsClearOfTheGrid()
    {
        QFETCH(QString, theme);
        QFETCH(bool, enlarged);
        const bool dark = theme == QLatin1String("Dark");
        // The theme comes from the settings file, so the program is stopped, the file written and
        // the program started again.
        app->stop();
        app->writeSettingsFile(QStringLiteral("[General]\nTheme=%1\n").arg(theme));
        app->start();
        if (enlarged) {
            // A 1920 px screen width is forced before MenuItem21 enlarges the window; Scaled
            // confirms the enlargement took effect.
            zoom::setScreenWidthOverride(1920);
            Form1->MenuItem21->trigger();
            QVERIFY(Form1->Scaled);
        }
        const QList<QWidget*> texts{Form1->Label57, Form1->Label60,       Form1->Label61,      Form1->Label62,
                                    Form1->Label63, Form1->SpeedButton55, Form1->SpeedButton56};
        // The texts whose ink lies on a grid pixel of the shown picture.
        const auto crossed = [&](const QColor& grid) {
            const QImage picture = Form1->Image8->canvas();
            // Pixel positions are only comparable when the canvas matches the widget's size, so a
            // mismatch is itself a failure entry.
            if (picture.size() != Form1->Image8->size())
                return QStringList{QStringLiteral("a picture of another size")};
            QStringList names;
            for (QWidget* text : texts) {
                QRect ink = inkOf(text->grab().toImage(), text->palette().color(QPalette::Window));
                // A text with no ink would pass trivially, so it is reported as a failure too.
                if (ink.isEmpty()) {
                    names << text->objectName() + QStringLiteral(" (no ink)");
                    continue;
                }
                // Both origins are mapped into Form1 to move the ink from the text's coordinates
                // into the canvas's; e.g. a text at (40, 100) over a canvas at (30, 90) moves ink
                // at (2, 3) to (12, 13).
                ink.translate(text->mapTo(Form1, QPoint(0, 0)) - Form1->Image8->mapTo(Form1, QPoint(0, 0)));
                // Clipping keeps pixelColor inside the canvas wherever the text overhangs it.
                ink &= picture.rect();
                for (int y = ink.top(); y <= ink.bottom(); ++y)
                    for (int x = ink.left(); x <= ink.right(); ++x)
                        if (picture.pixelColor(x, y) == grid && !names.contains(text->objectName()))
                            names << text->objectName();
            }
            return names;
        };
        // The first check is on the picture as left at start-up, whose grid colour differs in the
        // light theme from the one drawn by DrawMiniSpectrum and checked next; the dark theme uses
        // one grey for both.
        QCOMPARE(crossed(dark ? QColor(101, 101, 101) : QColor(223, 223, 223)), QStringList());
        Form1->DrawMiniSpectrum();
        QCOMPARE(crossed(dark ? QColor(101, 101, 101) : QColor(192, 192, 192)), QStringList());
    }

    // A tick whose picture comes out as the one shown (a steady tone)
    // paints nothing again, neither the mini spectrum nor its empty tone
    // labels; a changed picture is painted.
    void unchangedPictureIsNotPaintedAgain()
    {
        loadLibraryWithoutCapture();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        int paints = 0;
        PaintCounter counter(Form1->Image8, paints);
        // The three tone labels add into the same `paints` as Image8, so a repaint of any of them
        // fails the check below.
        PaintCounter labels[] = {{Form1->Label59, paints}, {Form1->Label68, paints}, {Form1->Label69, paints}};
        feed(frameWith({{557, 0.4f}}));
        tick();
        // Painting happens in the event loop after the tick, so the count is polled rather than
        // read at once.
        QTRY_VERIFY(paints > 0);
        paints = 0;
        tick();
        tick();
        // Flushes any paint the two ticks on the same frame queued before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        feed(frameWith({{600, 0.4f}}));
        tick();
        QTRY_VERIFY(paints > 0);
    }

    void pauseWithTheWindowClosed()
    {
        Form1->SpectrumLive = 1;
        // Form10 is never shown here, so pausing must stop the main tick without starting the
        // window's Timer1.
        Form1->Timer_audio->start(110);
        Form1->SpeedButton56Click();
        QCOMPARE(Form1->SpectrumLive, 0);
        QCOMPARE(Form1->SpeedButton56->text(), QStringLiteral("▶"));
        QCOMPARE(Form10->SpeedButton3->text(), QStringLiteral("Play"));
        QVERIFY(!Form1->Timer_audio->isActive());
        QVERIFY(!Form10->Timer1->isActive());
        Form1->SpeedButton56Click();
        QCOMPARE(Form1->SpectrumLive, 1);
        QCOMPARE(Form1->SpeedButton56->text(), QStringLiteral("■"));
        QVERIFY(Form1->Timer_audio->isActive());
    }

    void pausePressedAgainDuringItsWaits()
    {
        loadLibraryWithoutCapture();
        feed(frameWith({{557, 0.5f}}));
        Form10->show();
        // SpeedButton5 switches marker 1 on; Marker1Enabled is checked after each round of presses
        // to show that they leave it on.
        Form10->SpeedButton5Click();
        Form1->SpectrumLive = 1;
        Form1->Timer_audio->start(110);

        // The window's pause, pressed again (on either button) inside its wait.
        int pressed = 0;
        // The single-shot only fires while an event loop runs, so the inner presses land while the
        // outer pause's wait is processing events.
        QTimer::singleShot(30, Form10, [&] {
            Form10->SpeedButton3Click();
            Form1->SpeedButton56Click();
            ++pressed;
        });
        Form10->SpeedButton3Click();
        // Polled because the outer click may return before the 30 ms single-shot has run.
        QTRY_COMPARE(pressed, 1);
        QCOMPARE(Form1->SpectrumLive, 0);
        QCOMPARE(Form10->SpeedButton3->text(), QStringLiteral("Play"));
        QCOMPARE(Form1->SpeedButton56->text(), QStringLiteral("▶"));
        // While paused, the window's Timer1 keeps running on the frozen frame; that is what lets
        // the marker reading follow the drag below.
        QVERIFY(Form10->Timer1->isActive());
        QVERIFY(!Form1->Timer_audio->isActive());
        QCOMPARE(Form1->Marker1Enabled, 1);

        // The frozen picture follows the dragged marker.
        QTRY_VERIFY(!Form10->Label66->text().isEmpty());
        const QString before = Form10->Label66->text();
        // Moving Label1 (marker 1) 40 px to the right must change marker 1's reading on the frozen
        // picture.
        Form10->Label1->move(Form10->Label1->x() + 40, Form10->Label1->y());
        QTRY_VERIFY(Form10->Label66->text() != before);

        // Play from the main window, then its pause with a press of the
        // window's button inside the waits.
        Form1->SpeedButton56Click();
        QCOMPARE(Form1->SpectrumLive, 1);
        QVERIFY(!Form10->Timer1->isActive());
        QVERIFY(Form1->Timer_audio->isActive());
        pressed = 0;
        QTimer::singleShot(50, Form10, [&] {
            Form10->SpeedButton3Click();
            ++pressed;
        });
        Form1->SpeedButton56Click();
        // Compared without polling: the nested press must have run before SpeedButton56Click
        // returns, so that pause's wait lasts past 50 ms.
        QCOMPARE(pressed, 1);
        QCOMPARE(Form1->SpectrumLive, 0);
        QVERIFY(Form10->Timer1->isActive());
        QVERIFY(!Form1->Timer_audio->isActive());
        QCOMPARE(Form1->Marker1Enabled, 1);

        // The window closed inside the waits: only the tick stops.
        Form1->SpeedButton56Click();
        QTimer::singleShot(50, Form10, [] { Form10->close(); });
        Form1->SpeedButton56Click();
        QCOMPARE(Form1->SpectrumLive, 0);
        QVERIFY(!Form10->Timer1->isActive());
        QVERIFY(!Form1->Timer_audio->isActive());
        QCOMPARE(Form1->Marker1Enabled, 1);
        // Closing the window mid-wait still leaves the pause-running flag cleared.
        QVERIFY(!Form1->SpectrumPauseRunning);
    }

    void rxAudioLabelsAndMeasurement()
    {
        loadLibraryWithoutCapture();
        Form10->show();
        // SpeedButton2 enables the peak readout (Label58) and SpeedButton4 the tone scan, which
        // Form1 mirrors as checked just after.
        Form10->SpeedButton2Click();
        Form10->SpeedButton4Click();
        QCOMPARE(Form1->CtcssScanEnabled, 1);
        QCOMPARE(Form1->SpeedButton55->fontColour(), QColor(128, 0, 128));
        Form10->SpeedButton5Click();
        Form10->SpeedButton6Click();
        QVERIFY(Form10->Label1->isVisibleTo(Form10) && Form10->Label2->isVisibleTo(Form10));

        // A peak five bins wide, so that the smoothed maximum is its centre.
        feed(frameWith({{555, 0.1f}, {556, 0.3f}, {557, 0.5f}, {558, 0.3f}, {559, 0.1f}, {33, 0.5f}}));
        for (int i = 0; i < 4; ++i)
            tick();
        QCOMPARE(Form10->Label58->text(), QStringLiteral("1500"));
        QCOMPARE(Form10->Label59->text(), QStringLiteral("Hz"));
        QCOMPARE(Form10->Label68->text(), QStringLiteral("88.8"));
        QCOMPARE(Form10->Label64->text(), QStringLiteral("88.5"));
        QCOMPARE(Form10->Label65->text(), QStringLiteral("Hz"));
        QVERIFY(!Form10->Label66->text().isEmpty() && !Form10->Label77->text().isEmpty());
        for (Label* l : {Form10->Label79, Form10->Label82, Form10->Label83, Form10->Label84})
            QVERIFY(l->isVisibleTo(Form10));
        // Label79 is the distance between the two markers' readings, Label66 and Label77.
        QCOMPARE(Form10->Label79->text(),
                 QString::number(std::abs(Form10->Label66->text().toInt() - Form10->Label77->text().toInt())));
        // The measurement shows the mean of five ticks.
        QVERIFY(Form10->Label83->text().isEmpty());
        tick();
        QVERIFY(!Form10->Label83->text().isEmpty());
        QCOMPARE(Form1->MarkerRangeCount, 0);

        // Switching marker 2 off clears its reading and hides the difference and measurement
        // labels at the next tick.
        Form10->SpeedButton6Click();
        tick();
        QVERIFY(Form10->Label77->text().isEmpty());
        QVERIFY(!Form10->Label79->isVisibleTo(Form10) && !Form10->Label83->isVisibleTo(Form10));
        // The second presses switch the peak readout and the scan off, and both windows' tone
        // labels clear.
        Form10->SpeedButton2Click();
        Form10->SpeedButton4Click();
        tick();
        QVERIFY(Form10->Label58->text().isEmpty() && Form10->Label64->text().isEmpty());
        QVERIFY(Form1->Label59->text().isEmpty());

        // Options and their texts.
        Form10->Check_WF2->setChecked(true);
        QCOMPARE(Form1->LinearScale, 1);
        QCOMPARE(Form10->Label50->text(), QStringLiteral("Lin"));
        QCOMPARE(Form10->ScaleLabels[6]->text(), QStringLiteral("1.00"));
        QCOMPARE(Form10->Label76->text(), QStringLiteral("[V]"));
        Form10->Check_WF1->setChecked(true);
        QCOMPARE(Form10->Label52->text(), QStringLiteral("Filled FFT"));
        Form10->Cont5->setValue(9);
        QCOMPARE(Form1->SmoothingWidth, 9);
        Form10->Check_WF->setChecked(false);
        // Panel1 follows Check_WF only after a tick, hence the tick before each visibility check.
        tick();
        QVERIFY(!Form10->Panel1->isVisibleTo(Form10));
        Form10->Check_WF->setChecked(true);
        tick();
        QVERIFY(Form10->Panel1->isVisibleTo(Form10));
    }

    void pointMarkers()
    {
        Form10->show();
        // The click takes its position from the last mouse move, so every click is preceded by a
        // move to the same point.
        const auto clickAt = [](int x, int y) {
            Form10->Image1MouseMove(x, y);
            Form10->Image1Click();
        };
        clickAt(0, 0);
        QCOMPARE(Form10->Hints[0]->text(), QStringLiteral(" 0Hz \n-0dB"));
        QVERIFY(Form10->Boxes[0]->isVisibleTo(Form10) && Form10->Dots[0]->isVisibleTo(Form10));
        QCOMPARE(Form10->markerBevel(1), QColor(149, 149, 149));
        clickAt(606, 235);
        // With (0, 0) at 0 Hz and -0 dB, the far corner (606, 235) reads 4000 Hz and -60 dB, so x
        // spans 4000 Hz across 606 px and y spans 60 dB across 235 px.
        QCOMPARE(Form10->Hints[1]->text(), QStringLiteral(" 4000Hz \n-60dB"));
        // Near the right and bottom edges the box goes left of and above the point.
        QVERIFY(Form10->Boxes[1]->geometry().right() < Form10->Image1->x() + 606);
        Form1->LinearScale = 1;
        clickAt(303, 47);
        // In linear scale (303, 47) gives 303/606 of 4000 Hz = 2000 Hz and 1 - 47/235 = 0.80 V.
        QCOMPARE(Form10->Hints[2]->text(), QStringLiteral(" 2000Hz \n0.80V"));
        clickAt(10, 10);
        clickAt(20, 20);
        QVERIFY(app->recorder.shown.isEmpty());
        // Five markers are taken by the clicks above; the sixth only raises the "maximum number"
        // message.
        clickAt(30, 30);
        QCOMPARE(app->recorder.shown.size(), 1);
        QVERIFY(app->recorder.shown[0].startsWith(QStringLiteral("The maximum number of markers has been reached.")));

        // LabelHintDblClick and markerBevel count from 1, Boxes and Dots from 0: selecting marker
        // 2 turns its bevel red and removing it empties Boxes[1].
        Form10->LabelHintDblClick(2);
        QCOMPARE(Form10->markerBevel(2), QColor(255, 0, 0));
        QVERIFY(Form10->SpeedButton7->isVisibleTo(Form10));
        QTest::keyClick(keyTarget(), Qt::Key_A);
        // A key press hides SpeedButton7 while the marker stays selected, so Delete still removes
        // it.
        QVERIFY(!Form10->SpeedButton7->isVisibleTo(Form10));
        QTest::keyClick(keyTarget(), Qt::Key_Delete);
        QVERIFY(!Form10->Boxes[1]->isVisibleTo(Form10) && !Form10->Dots[1]->isVisibleTo(Form10));
        QCOMPARE(Form10->markerBevel(2), QColor(149, 149, 149));
        // The freed marker is taken again.
        clickAt(100, 100);
        QVERIFY(Form10->Boxes[1]->isVisibleTo(Form10));
        Form10->LabelHintDblClick(4);
        // A second double-click on the same hint deselects it and hides SpeedButton7 again.
        Form10->LabelHintDblClick(4);
        QVERIFY(!Form10->SpeedButton7->isVisibleTo(Form10));
    }

    void exportPicture()
    {
        Form10->show();
        Form10->Check_WF->setChecked(false);
        // The exported picture grows from 235 to 272 px high when the waterfall is shown.
        QCOMPARE(Form10->exportPicture().size(), QSize(606, 235));
        Form10->Check_WF->setChecked(true);
        QCOMPARE(Form10->exportPicture().size(), QSize(606, 272));

        QTemporaryDir dir;
        // The recorder answers the two save dialogs in order: a name without an extension, then a
        // path inside a folder that does not exist.
        app->recorder.fileAnswers << dir.filePath(QStringLiteral("shot"))
                                  << dir.filePath(QStringLiteral("missing/shot.jpg"));
        Form10->MenuItem2Click();
        QCOMPARE(app->recorder.fileRequests.value(0), QStringLiteral("save:Audio.jpg"));
        QImageReader reader(dir.filePath(QStringLiteral("shot.jpg")));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // ".jpg" is appended to the bare name, and the file is a JPEG of the full picture.
        QCOMPARE(reader.size(), QSize(606, 272));
        QVERIFY(app->recorder.shown.isEmpty());
        Form10->MenuItem2Click();
        QCOMPARE(app->recorder.shown.size(), 1);
        // The failed save is told once, and the message names the path it could not write.
        QVERIFY(app->recorder.shown[0].contains(QStringLiteral("missing/shot.jpg")));
    }

    void tonesFromTheReceivedAudio()
    {
        REQUIRE_SOUND_SERVER(server);
        Form1->SpeedButton38Click();
        QVERIFY(Form1->SpeedButton38->isOn() && Form1->Timer_audio->isActive());
        QVERIFY(app->recorder.shown.isEmpty());

        // Audio on captures the server's "rx" source, so a 1500 Hz tone played there must reach
        // the Rx Audio window's peak readout.
        auto tone = server.play(QStringLiteral("rx"), {{1500.0, 0.3}}, 20000);
        Form1->Image1DblClick();
        QVERIFY(Form10->isVisible());
        Form10->SpeedButton2Click();
        QTRY_COMPARE_WITH_TIMEOUT(Form10->Label58->text(), QStringLiteral("1500"), 10000);
        tone.reset();

        tone = server.play(QStringLiteral("rx"), {{1000.0, 0.25}, {88.5, 0.1}}, 20000);
        // The scan is started from the main window while the window is open; its result appears
        // first in the window, then on the mini spectrum once the window is closed.
        Form1->SpeedButton55Click();
        QTRY_COMPARE_WITH_TIMEOUT(Form10->Label64->text(), QStringLiteral("88.5"), 10000);
        Form10->close();
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Label59->text(), QStringLiteral("88.5"), 10000);

        // A tick that fails switches audio off and shows the empty grid.
        Form1->SpectrumTickProbe = [] { throw std::runtime_error("drawing failed"); };
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->SpeedButton38->isOn(), 3000);
        QVERIFY(!Form1->Timer_audio->isActive());
        // (20, 35) holds the empty grid's light-theme colour, the same one the grid test above
        // expects before drawing.
        QCOMPARE(Form1->Image8->canvas().pixelColor(20, 35), QColor(223, 223, 223));
        QVERIFY(app->recorder.shown.isEmpty());
    }

private:
    // The x column of bin 19's frequency across a 160 px wide picture, the width of Image8's
    // canvas.
    static int frequencyX19() { return spectrum::frequencyX(spectrum::binFrequency(19), 160); }
};

QTEST_MAIN(TestSpectrum)
#include "tst_spectrum.moc"
