// The filter pictures under the DSP sliders and the WIDTH bandwidth texts.

#include <QtTest>

#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "panel/filter_pictures.h"
#include "support/app_fixture.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

const QColor Silver(192, 192, 192);
const QColor Grey(128, 128, 128);

QColor background() { return Form1->palette().color(QPalette::Window); }

QColor pixel(ImageBox* image, int x, int y) { return image->canvas().pixelColor(x, y); }

// Draws one picture at the design size from a label text.
ImageBox* draw(ImageBox* image, Label* label, const QString& text, void (TForm1::*routine)())
{
    image->resize(74, 25);
    label->setText(text);
    (Form1->*routine)();
    return image;
}

void showMode(SpeedButton* on)
{
    for (SpeedButton* b : {Form1->SpeedButton2, Form1->SpeedButton6, Form1->SpeedButton22, Form1->SpeedButton23,
                           Form1->SpeedButton60, Form1->SpeedButton61, Form1->SpeedButton24, Form1->SpeedButton25,
                           Form1->SpeedButton26, Form1->SpeedButton83})
        b->setOn(b == on);
}

QList<QWidget*> widthAndShift() { return {Form1->Cont4, Form1->Label43, Form1->Cont3, Form1->Label38}; }

} // namespace

class TestFilterPictures : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> app;

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        app->start();
    }
    void cleanup() { app.reset(); }

    void passbandCornersAtSizes_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("base");
        QTest::addColumn<QList<int>>("expected"); // yT, yB, b1, t1, t2, b2
        QTest::newRow("design") << 74 << 25 << 0.6f << 0.8f << QList<int>{5, 20, 8, 15, 59, 66};
        // 50 Hz: the top closes to a peak; (74 - 15) / 2 = 29.5 goes to 30.
        const float narrowest = filterpics::widthTopFraction(50);
        QTest::newRow("50 Hz") << 74 << 25 << narrowest << filterpics::widthBaseFraction(narrowest)
                               << QList<int>{5, 20, 30, 37, 37, 44};
        const float widest = filterpics::widthTopFraction(3200);
        QTest::newRow("3200 Hz") << 74 << 25 << widest << filterpics::widthBaseFraction(widest)
                                 << QList<int>{5, 20, 8, 15, 59, 66};
        QTest::newRow("enlarged") << 118 << 40 << 0.6f << 0.8f << QList<int>{8, 32, 12, 24, 94, 106};
    }
    void passbandCornersAtSizes()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(float, top);
        QFETCH(float, base);
        QFETCH(QList<int>, expected);
        const filterpics::Passband pb = filterpics::passband(w, h, top, base);
        QCOMPARE((QList<int>{pb.yT, pb.yB, pb.b1, pb.t1, pb.t2, pb.b2}), expected);
    }

    void markPlacesRoundHalvesToEven()
    {
        QCOMPARE(filterpics::shiftMarkX(74, -1200), 15);
        QCOMPARE(filterpics::shiftMarkX(74, 0), 37);
        QCOMPARE(filterpics::shiftMarkX(74, 1200), 59);
        // 38 * 900 / 1200 = 28.5 exactly.
        QCOMPARE(filterpics::shiftMarkX(126, -300), 53);
        QCOMPARE(filterpics::notchMarkX(74, 10), 15);
        QCOMPARE(filterpics::notchMarkX(74, 3200), 56);
        // 1600 * 41 / 3200 = 20.5 exactly.
        QCOMPARE(filterpics::notchMarkX(74, 1610), 35);
    }

    void widthTableColumnsCoverTheirRanges()
    {
        const struct {
            int column;
            int first;
            int last;
        } ranges[] = {{filterpics::SsbNarrow, 1, 9}, {filterpics::SsbWide, 9, 21},
                      {filterpics::CwNarrow, 1, 10}, {filterpics::CwWide, 10, 17}};
        for (const auto& r : ranges)
            for (int i = 0; i <= 22; ++i) {
                const bool used = i >= r.first && i <= r.last;
                QVERIFY2(used == (QByteArray(filterpics::widthTableText(i, r.column)) != "-"),
                         qPrintable(QStringLiteral("column %1 index %2").arg(r.column).arg(i)));
            }
        QCOMPARE(Form1->WidthTable.size(), 84);
        QCOMPARE(Form1->WidthTable.mid(36, 4), (QStringList{"-", "1950", "500", "500"}));
    }

    void widthTextByModeAndWide_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("text");
        QTest::newRow("USB wide 9") << "SpeedButton6" << 9 << true << "1800";
        QTest::newRow("USB narrow 10") << "SpeedButton6" << 10 << false << "-";
        QTest::newRow("LSB narrow 4") << "SpeedButton2" << 4 << false << "850";
        QTest::newRow("LSB wide 21") << "SpeedButton2" << 21 << true << "3200";
        QTest::newRow("CW-U narrow 10") << "SpeedButton60" << 10 << false << "500";
        QTest::newRow("CW-L wide 17") << "SpeedButton23" << 17 << true << "3000";
        QTest::newRow("D-LSB narrow 1") << "SpeedButton61" << 1 << false << "50";
        QTest::newRow("D-USB wide 11") << "SpeedButton24" << 11 << true << "800";
        QTest::newRow("AM") << "SpeedButton22" << 5 << true << "-";
        QTest::newRow("C4FM") << "SpeedButton26" << 5 << false << "-";
    }
    void widthTextByModeAndWide()
    {
        QFETCH(QString, mode);
        QFETCH(int, index);
        QFETCH(bool, wide);
        QFETCH(QString, text);
        showMode(Form1->findChild<SpeedButton*>(mode));
        QCOMPARE(Form1->WidthText(index, wide), text);
    }

    void widthTextEnablesWidthAndShiftOnlyInModesWithWidths()
    {
        const auto allEnabled = [](bool on) {
            for (QWidget* w : widthAndShift())
                if (w->isEnabled() != on)
                    return false;
            return true;
        };
        showMode(Form1->SpeedButton6);
        Form1->WidthText(12, true);
        QVERIFY(allEnabled(true));
        showMode(Form1->SpeedButton22);
        Form1->WidthText(5, false);
        QVERIFY(allEnabled(false));
        // Back from AM into a narrow mode: the controls come back too.
        showMode(Form1->SpeedButton60);
        QCOMPARE(Form1->WidthText(3, false), QStringLiteral("150"));
        QVERIFY(allEnabled(true));
        // An index off the table touches nothing, in any mode.
        showMode(Form1->SpeedButton25);
        QCOMPARE(Form1->WidthText(0, true), QStringLiteral("-"));
        QCOMPARE(Form1->WidthText(22, false), QStringLiteral("-"));
        QVERIFY(allEnabled(true));
    }

    void shiftPictureMarksTheShiftInsideAFrame()
    {
        Form1->DarkTheme = 0;
        ImageBox* img = draw(Form1->Image3, Form1->Label38, "0", &TForm1::DrawShiftGraphic);
        QCOMPARE(img->canvas().size(), QSize(74, 25));
        // The 3-pixel line centred on x 37 covers columns 36 and 37 whole.
        QCOMPARE(pixel(img, 36, 12), Grey);
        QCOMPARE(pixel(img, 37, 12), Grey);
        QCOMPARE(pixel(img, 30, 5), Silver);  // top of the passband
        QCOMPARE(pixel(img, 3, 20), Silver);  // base line left of the passband
        QCOMPARE(pixel(img, 0, 12), Grey);    // frame
        QCOMPARE(pixel(img, 73, 12), Grey);
        QCOMPARE(pixel(img, 5, 12), background());

        draw(img, Form1->Label38, "1200", &TForm1::DrawShiftGraphic);
        QCOMPARE(pixel(img, 58, 12), Grey);
        QVERIFY(pixel(img, 37, 12) != Grey);

        // The dark theme swaps outline and mark colours.
        Form1->DarkTheme = 1;
        draw(img, Form1->Label38, "0", &TForm1::DrawShiftGraphic);
        QCOMPARE(pixel(img, 37, 12), Silver);
        QCOMPARE(pixel(img, 30, 5), Grey);
        Form1->DarkTheme = 0;

        // A value that is no number: passband, but neither mark nor frame.
        draw(img, Form1->Label38, "12a", &TForm1::DrawShiftGraphic);
        QCOMPARE(pixel(img, 30, 5), Silver);
        QCOMPARE(pixel(img, 37, 12), background());
        QCOMPARE(pixel(img, 0, 12), background());
    }

    // The decoder asks for every picture with every frame; one that shows
    // the same value at the same size in the same theme is left alone, any
    // change of those draws it again.
    void pictureIsDrawnAgainWhenWhatItShowsChanges()
    {
        Form1->DarkTheme = 0;
        ImageBox* img = draw(Form1->Image3, Form1->Label38, "0", &TForm1::DrawShiftGraphic);
        QCOMPARE(pixel(img, 37, 12), Grey);

        // Disconnect's empty picture, then the same value once more.
        Form1->drawEmptyDspPictures();
        QCOMPARE(pixel(img, 37, 12), background());
        Form1->DrawShiftGraphic();
        QCOMPARE(pixel(img, 37, 12), Grey);

        // Enlarged: the picture takes the control's new size.
        img->resize(118, 40);
        Form1->DrawShiftGraphic();
        QCOMPARE(img->canvas().size(), QSize(118, 40));
        QCOMPARE(pixel(img, filterpics::shiftMarkX(118, 0), 20), Grey);
        QCOMPARE(pixel(img, 117, 20), Grey);

        // A new palette: the background follows.
        QPalette palette = Form1->palette();
        const QColor window(10, 20, 30);
        palette.setColor(QPalette::Window, window);
        Form1->setPalette(palette);
        Form1->DrawShiftGraphic();
        QCOMPARE(pixel(img, 5, 20), window);
    }

    void widthPictureFollowsTheBandwidth()
    {
        Form1->DarkTheme = 0;
        ImageBox* img = draw(Form1->Image4, Form1->Label43, "3200", &TForm1::DrawWidthGraphic);
        QCOMPARE(pixel(img, 20, 5), Silver);   // wide top
        QCOMPARE(pixel(img, 11, 12), Grey);    // left skirt, from (8,20) to (15,5)
        QCOMPARE(pixel(img, 62, 12), Grey);    // right skirt, from (59,5) to (66,20)
        QCOMPARE(pixel(img, 0, 12), Grey);

        draw(img, Form1->Label43, "50", &TForm1::DrawWidthGraphic);
        QCOMPARE(pixel(img, 20, 5), background()); // a peak, no top
        QCOMPARE(pixel(img, 37, 6), Grey);

        // "-": no width in this mode, only the background.
        draw(img, Form1->Label43, "-", &TForm1::DrawWidthGraphic);
        const QImage& c = img->canvas();
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                QCOMPARE(c.pixelColor(x, y), background());
    }

    void notchAndContourMarks()
    {
        Form1->DarkTheme = 0;
        ImageBox* notch = draw(Form1->Image5, Form1->Label35, "10", &TForm1::DrawNotchGraphic);
        QCOMPARE(pixel(notch, 18, 19), Grey);         // bottom of the "V" at x 15..21
        QCOMPARE(pixel(notch, 17, 4), background());  // the top is cut open over it
        QCOMPARE(pixel(notch, 40, 5), Silver);
        QCOMPARE(pixel(notch, 0, 12), Grey);
        draw(notch, Form1->Label35, "3200", &TForm1::DrawNotchGraphic);
        QCOMPARE(pixel(notch, 17, 4), Silver);
        QCOMPARE(pixel(notch, 59, 19), Grey);

        // 1610 Hz: the bar starts at x 35 and is 5 pixels high on the top line.
        ImageBox* contour = draw(Form1->Image6, Form1->Label31, "1610", &TForm1::DrawContourGraphic);
        QCOMPARE(pixel(contour, 37, 3), Grey);
        QCOMPARE(pixel(contour, 37, 6), Grey);
        QCOMPARE(pixel(contour, 30, 3), background());
        QCOMPARE(pixel(contour, 0, 12), Grey);
    }
};

QTEST_MAIN(TestFilterPictures)
#include "tst_filter_pictures.moc"
