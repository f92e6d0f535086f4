// The meters the poll answers drive: the S-meter with its peak marker, the
// busy indicator, the supply voltage, PO, ALC and SWR, and how the TX and MX
// answers show on the two PTT buttons with the time-out counting down.

#include <QtTest>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/util.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/meter_tables.h"
#include "radio/query_order.h"
#include "support/app_fixture.h"

using namespace decode;

namespace {

// Every slot starts as an empty QByteArray, so any slot a test does not set reads as empty when
// decoded.
QList<QByteArray> emptySlots()
{
    return QList<QByteArray>(AnswerSlotCount);
}

// Expected colours are written as blue-green-red values and converted through util::bgr, so
// 0x0000FF is the red the frequency digits turn while transmitting.
QColor colour(std::uint32_t bgr) { return util::bgr(bgr); }

} // namespace

// Each test function starts from a new, started AppFixture and works on Form1's answer slots and
// widgets directly.
class TestMeters : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> app;

    void setSlots(std::initializer_list<std::pair<int, QByteArray>> values)
    {
        // The slot list is replaced first, so slots set by an earlier call never leak into this
        // frame.
        Form1->AnswerSlots = emptySlots();
        for (const auto& [slot, text] : values)
            Form1->AnswerSlots[slot] = text;
    }

    // The transmit part of one main-group frame.
    void transmitFrame(const QByteArray& tx, const QByteArray& mx,
                       std::initializer_list<std::pair<int, QByteArray>> meters = {})
    {
        Form1->AnswerSlots = emptySlots();
        Form1->AnswerSlots[SlotTX] = tx;
        Form1->AnswerSlots[SlotMX] = mx;
        for (const auto& [slot, text] : meters)
            Form1->AnswerSlots[slot] = text;
        // Only TX, MX and the given meter slots carry text; all other slots are empty when the
        // transmit meters are decoded.
        Form1->DecodeTransmitMeters();
    }

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        app->start();
    }
    void cleanup() { app.reset(); }

    // ------------------------------------------------------------ pure tables

    void supplyVoltage_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("twin");
        QTest::addColumn<int>("reading");   // -1: no reading
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("normal");
        // The reading is taken from the slot's last three digits (8169 gives 169); a twin one
        // higher still gives a reading. The normal range runs from 169 to 210 inclusive.
        QTest::newRow("12.0 V") << QByteArray("8169") << QByteArray("8170") << 169 << "12.0 V" << true;
        QTest::newRow("just below") << QByteArray("8168") << QByteArray("8168") << 168 << "11.9 V" << false;
        QTest::newRow("15.0 V") << QByteArray("8210") << QByteArray("8210") << 210 << "15.0 V" << true;
        QTest::newRow("above") << QByteArray("8211") << QByteArray("8211") << 211 << "15.0 V" << false;
        QTest::newRow("lowest") << QByteArray("8140") << QByteArray("8140") << 140 << "9.9 V" << false;
        QTest::newRow("highest") << QByteArray("8225") << QByteArray("8225") << 225 << "16.0 V" << false;
        // 226 is past the highest reading (225), and a short twin or a letter in the slot gives no
        // reading at all.
        QTest::newRow("out of range") << QByteArray("8226") << QByteArray("8226") << -1 << "" << false;
        QTest::newRow("short twin") << QByteArray("8169") << QByteArray("816") << -1 << "" << false;
        QTest::newRow("letters") << QByteArray("81x9") << QByteArray("8169") << -1 << "" << false;
    }
    void supplyVoltage()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, twin);
        QFETCH(int, reading);
        QFETCH(QString, hint);
        QFETCH(bool, normal);
        // With no reading the row ends here, since there is no value to build a hint or colour
        // from.
        const auto v = meters::supplyReading(slot, twin);
        QCOMPARE(v.value_or(-1), reading);
        if (!v)
            return;
        // The C locale fixes '.' as the separator, so the hint text can be compared exactly.
        QCOMPARE(meters::supplyHint(*v, QLocale::c()), hint);
        QCOMPARE(meters::supplyColour(*v) == meters::NormalBarColour, normal);
    }

    void supplyHintUsesTheUsersDecimalSeparator()
    {
        // The same reading with a German locale gives a comma instead.
        QCOMPARE(meters::supplyHint(169, QLocale(QLocale::German)), QStringLiteral("12,0 V"));
    }

    void poFollowsFastUpSlowlyDown_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<QList<int>>("bar");
        // The bar rises at once but falls by at most 40 per frame: 120 then 100 shows 80, and a
        // drop of only 8 (120 to 112) is followed in full.
        QTest::newRow("rise, fall by 40, rise") << QList<int>{120, 100, 95} << QList<int>{120, 80, 95};
        QTest::newRow("small drop follows") << QList<int>{120, 112} << QList<int>{120, 112};
        // The bar clamps to its range 22..210.
        QTest::newRow("long fall") << QList<int>{100, 10, 10} << QList<int>{100, 60, 22};
    }
    void poFollowsFastUpSlowlyDown()
    {
        QFETCH(QList<int>, readings);
        QFETCH(QList<int>, bar);
        // Label8 is shown as in a transmitting frame, and the bar starts at its floor of 22.
        Form1->Label8->show();
        Form1->POW_1->setValue(22);
        for (int i = 0; i < readings.size(); ++i) {
            // Each reading becomes "5" plus three digits (95 gives "5095") and goes into both
            // twins.
            const QByteArray slot = "5" + QByteArray::number(readings[i]).rightJustified(3, '0');
            transmitFrame("9", "9", {{SlotRM5Late, slot}, {SlotRM5Early, slot}});
            QCOMPARE(Form1->POW_1->value(), bar[i]);
        }
    }

    void poAndSwrIgnoreBadReadings()
    {
        // With slot "5000" the bar falls from 100 by its 40 limit to 60 even with a twin of 254; a
        // twin of 255, a letter in the slot or a three-character slot gives no value.
        QCOMPARE(meters::poNext(100, "5000", "5255"), std::optional<int>());
        QCOMPARE(meters::poNext(100, "5000", "5254"), std::optional<int>(60));
        QCOMPARE(meters::poNext(100, "5a00", "5100"), std::optional<int>());
        QCOMPARE(meters::poNext(100, "510", "5100"), std::optional<int>());
    }

    void swr_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("twin");
        QTest::addColumn<int>("value");  // -1: bar left alone
        QTest::newRow("no reflection") << QByteArray("6000") << QByteArray("6000") << 0;
        // 6030 with twin 6040 gives 35, while twins 30 apart (6030 and 6060) give no value.
        QTest::newRow("reading + 5") << QByteArray("6030") << QByteArray("6040") << 35;
        QTest::newRow("twins disagree") << QByteArray("6030") << QByteArray("6060") << -1;
        QTest::newRow("not a number") << QByteArray("60x0") << QByteArray("6030") << -1;
        QTest::newRow("short") << QByteArray("603") << QByteArray("6030") << -1;
    }
    void swr()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, twin);
        QFETCH(int, value);
        QCOMPARE(meters::swrValue(slot, twin).value_or(-1), value);

        // On the panel, while transmitting; a bad reading leaves the bar.
        Form1->Label8->show();
        // The bar is preset to 90 so a rejected reading can be seen to leave it there; any value
        // above 82 takes the warning colour.
        Form1->SWR_1->setValue(90);
        transmitFrame("9", "9", {{SlotRM6Late, slot}, {SlotRM6Early, twin}});
        QCOMPARE(Form1->SWR_1->value(), value < 0 ? 90 : value);
        QCOMPARE(Form1->SWR_1->barColour(),
                 colour(Form1->SWR_1->value() > 82 ? meters::WarningBarColour : meters::NormalBarColour));
    }

    // ------------------------------------------------------------ S-meter

    void sMeterBarsShareOneReading_data()
    {
        QTest::addColumn<QByteArray>("sm");
        QTest::addColumn<int>("bar1");
        QTest::addColumn<int>("bar2");
        // Bar 1 covers readings up to 130 and bar 2 starts at 131, so one reading sets both: 0083
        // leaves bar 2 at 131, and 0200 fills bar 1 to 130.
        QTest::newRow("S9") << QByteArray("0130") << 130 << 131;
        QTest::newRow("just above") << QByteArray("0131") << 130 << 131;
        QTest::newRow("+40 dB") << QByteArray("0200") << 130 << 200;
        QTest::newRow("S5") << QByteArray("0083") << 83 << 131;
    }
    void sMeterBarsShareOneReading()
    {
        QFETCH(QByteArray, sm);
        QFETCH(int, bar1);
        QFETCH(int, bar2);
        setSlots({{SlotBY, "10"}, {SlotSM, sm}});
        Form1->DecodeSMeter();
        QCOMPARE(Form1->BGRAFlashProgressBar1->value(), bar1);
        QCOMPARE(Form1->BGRAFlashProgressBar2->value(), bar2);
        // The raw answer text is kept as it came.
        QCOMPARE(Form1->SMeterText, QString::fromLatin1(sm));
    }

    void peakMarkerOnlyClimbs()
    {
        // These geometries fix the pixel positions the marker checks below depend on.
        Form1->BGRAFlashProgressBar1->setGeometry(42, 114, 185, 12);
        Form1->BGRAFlashProgressBar2->setGeometry(223, 114, 178, 12);
        Form1->Panel10->setGeometry(44, 116, 2, 8);
        Form1->Panel10->show();
        // With DarkTheme set, the marker takes MarkerColourDark.
        Form1->DarkTheme = 1;

        // 42 + round(48 / 95 x 185) = 135: the marker goes to 134.
        setSlots({{SlotBY, "10"}, {SlotSM, "0083"}});
        Form1->DecodeSMeter();
        QCOMPARE(Form1->Panel10->x(), 134);
        QCOMPARE(Form1->Panel10->colour(), colour(meters::MarkerColourDark));
        // Moving the marker starts Timer_Panel10.
        QVERIFY(Form1->Timer_Panel10->isActive());

        // Lower readings leave it at the peak; at 135 or beyond it stays.
        setSlots({{SlotBY, "10"}, {SlotSM, "0050"}});
        Form1->DecodeSMeter();
        QCOMPARE(Form1->Panel10->x(), 134);
        // With the marker moved past where 0083 would put it, the same reading leaves it in place.
        Form1->Panel10->move(135, 116);
        setSlots({{SlotBY, "10"}, {SlotSM, "0083"}});
        Form1->DecodeSMeter();
        QCOMPARE(Form1->Panel10->x(), 135);

        // Above S9 it climbs onto bar 2, never past its end.
        setSlots({{SlotBY, "10"}, {SlotSM, "0255"}});
        Form1->DecodeSMeter();
        // A full-scale reading stops the marker short of bar 2's right edge (x 223 plus width
        // 178).
        QCOMPARE(Form1->Panel10->x(), 397);

        // A quiet receiver: bars at rest, the release timer off and the
        // return-to-rest timer on (and not restarted by every quiet frame).
        setSlots({{SlotBY, "00"}, {SlotSM, "0200"}});
        Form1->DecodeSMeter();
        QCOMPARE(Form1->BGRAFlashProgressBar1->value(), 35);
        QCOMPARE(Form1->BGRAFlashProgressBar2->value(), 131);
        QVERIFY(!Form1->Timer_Panel10->isActive());
        QVERIFY(Form1->Timer_peak_bez_RX->isActive());
        // The second quiet frame, 30 ms later, must find less time left, which shows the timer was
        // not started again.
        const int left = Form1->Timer_peak_bez_RX->remainingTime();
        QTest::qWait(30);
        Form1->DecodeSMeter();
        QVERIFY(Form1->Timer_peak_bez_RX->remainingTime() < left);
    }

    void hiddenMarkerStaysPut()
    {
        // Bar 1 still takes the reading, but a hidden marker neither moves nor starts its timer.
        Form1->Panel10->hide();
        Form1->Panel10->move(44, Form1->Panel10->y());
        setSlots({{SlotBY, "10"}, {SlotSM, "0120"}});
        Form1->DecodeSMeter();
        QCOMPARE(Form1->BGRAFlashProgressBar1->value(), 120);
        QCOMPARE(Form1->Panel10->x(), 44);
        QVERIFY(!Form1->Timer_Panel10->isActive());
    }

    void sMeterThatIsNoNumberStopsTheFrame()
    {
        setSlots({{SlotBY, "10"}, {SlotSM, "0a30"}});
        // With BY "10" a letter in the S-meter answer throws DecodeError; with BY "00" the same
        // text is not read and nothing is thrown.
        QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->DecodeSMeter());
        // Only a busy receiver reads it.
        setSlots({{SlotBY, "00"}, {SlotSM, "0a30"}});
        Form1->DecodeSMeter();
    }

    // ------------------------------------------------------------ busy

    void busyStartsTheNotificationOnce()
    {
        // Two quiet frames in a row must not show Label34 or start Timer_Hint.
        Form1->RxNotification = 1;
        Form1->Label34->hide();
        for (int i = 0; i < 2; ++i) {
            setSlots({{SlotBY, "00"}});
            Form1->DecodeBusy();
            QVERIFY(Form1->Label34->isHidden());
            QVERIFY(!Form1->Timer_Hint->isActive());
        }
        Form1->Panel33->setText(QStringLiteral("SCAN"));
        Form1->Panel33->show();
        setSlots({{SlotBY, "10"}});
        Form1->DecodeBusy();
        QVERIFY(!Form1->Label34->isHidden());
        // The first busy frame shows Label34, hides the "SCAN" panel and starts Timer_Hint.
        QVERIFY(Form1->Panel33->isHidden());
        QVERIFY(Form1->Timer_Hint->isActive());
        // Still busy: nothing new starts.
        Form1->Timer_Hint->stop();
        Form1->DecodeBusy();
        QVERIFY(!Form1->Timer_Hint->isActive());
        // Other texts change nothing.
        setSlots({{SlotBY, "1"}});
        // "1" is neither busy nor quiet, so the indicator keeps its state.
        Form1->DecodeBusy();
        QVERIFY(!Form1->Label34->isHidden());

        // Without the notification the indicator still follows.
        Form1->RxNotification = 0;
        setSlots({{SlotBY, "00"}});
        Form1->DecodeBusy();
        setSlots({{SlotBY, "10"}});
        Form1->DecodeBusy();
        QVERIFY(!Form1->Label34->isHidden());
        QVERIFY(!Form1->Timer_Hint->isActive());
    }

    void supplyVoltageOnThePanel()
    {
        setSlots({{SlotRM8Late, "8169"}, {SlotRM8Early, "8169"}});
        Form1->DecodeSupplyVoltage();
        QCOMPARE(Form1->VDD_1->value(), 169);
        // The tooltip uses the default locale, and VDD_2 carries the same text.
        QCOMPARE(Form1->VDD_1->toolTip(), meters::supplyHint(169, QLocale()));
        QCOMPARE(Form1->VDD_2->toolTip(), Form1->VDD_1->toolTip());
        QCOMPARE(Form1->VDD_1->barColour(), colour(meters::NormalBarColour));
        setSlots({{SlotRM8Late, "8168"}, {SlotRM8Early, "8168"}});
        Form1->DecodeSupplyVoltage();
        // 168 is just below the normal range, so the bar takes the warning colour.
        QCOMPARE(Form1->VDD_1->barColour(), colour(meters::WarningBarColour));
        // Out of range: nothing changes, and nothing stops the frame.
        setSlots({{SlotRM8Late, "8226"}, {SlotRM8Early, "8226"}});
        Form1->DecodeSupplyVoltage();
        // A reading of 226 leaves the last value of 168 in place and throws nothing.
        QCOMPARE(Form1->VDD_1->value(), 168);
    }

    // ------------------------------------------------------------ transmit

    void metersRestWhileReceiving()
    {
        // Bars are preset away from rest; with Label8 hidden and TX "0" they return to rest (PO
        // 22, ALC 0, SWR 0). The bad "4x" ALC slot then throws nothing.
        Form1->Label8->hide();
        Form1->POW_1->setValue(150);
        Form1->ALC_1->setValue(40);
        Form1->SWR_1->setValue(40);
        transmitFrame("0", "0", {{SlotRM5Late, "5100"}, {SlotRM5Early, "5100"}, {SlotRM4Late, "4x"}});
        QCOMPARE(Form1->POW_1->value(), 22);
        QCOMPARE(Form1->ALC_1->value(), 0);
        QCOMPARE(Form1->SWR_1->value(), 0);
    }

    void alcThatIsNoNumberStopsTheFrame()
    {
        Form1->Label8->show();
        // While TX is "1" a letter in the ALC slot throws; twins one apart (4020, 4021) give 20.
        QVERIFY_THROWS_EXCEPTION(DecodeError,
                                 transmitFrame("1", "0", {{SlotRM4Late, "4a20"}, {SlotRM4Early, "4020"}}));
        transmitFrame("1", "0", {{SlotRM4Late, "4020"}, {SlotRM4Early, "4021"}});
        QCOMPARE(Form1->ALC_1->value(), 20);
    }

    void transmitStateTable_data()
    {
        QTest::addColumn<QByteArray>("tx");
        QTest::addColumn<QByteArray>("mx");
        QTest::addColumn<bool>("catOn");
        QTest::addColumn<bool>("moxOn");
        QTest::addColumn<bool>("txLabel");   // Label8 shown
        QTest::addColumn<QString>("source"); // Label33 text, empty = hidden
        QTest::addColumn<bool>("editable");  // Edit3 enabled
        QTest::newRow("receiving") << QByteArray("0") << QByteArray("0") << false << false << false << "" << true;
        QTest::newRow("CAT PTT") << QByteArray("1") << QByteArray("0") << true << false << true << "CAT" << false;
        QTest::newRow("at the radio") << QByteArray("2") << QByteArray("0") << false << false << true << "TRX" << false;
        QTest::newRow("MOX") << QByteArray("2") << QByteArray("1") << false << true << true << "MOX" << false;
        QTest::newRow("CAT PTT and MOX") << QByteArray("1") << QByteArray("1") << true << true << true << "MOX"
                                         << false;
    }
    void transmitStateTable()
    {
        QFETCH(QByteArray, tx);
        QFETCH(QByteArray, mx);
        QFETCH(bool, catOn);
        QFETCH(bool, moxOn);
        QFETCH(bool, txLabel);
        QFETCH(QString, source);
        QFETCH(bool, editable);
        // Both deadlines are set 100 s ahead, so no time-out falls due while the frame is decoded.
        const qint64 later = polling::steadyMs() + 100000;
        Form1->TotDeadlineCat = later;
        Form1->TotDeadlineMox = later;
        transmitFrame(tx, mx);
        QCOMPARE(Form1->SpeedButton43->isOn(), catOn);
        QCOMPARE(Form1->SpeedButton43->fontColour(), catOn ? colour(0x0000FF) : QColor());
        QCOMPARE(Form1->SpeedButton50->isOn(), moxOn);
        QCOMPARE(Form1->SpeedButton50->fontColour(), moxOn ? colour(0x0000FF) : QColor());
        QCOMPARE(!Form1->Label8->isHidden(), txLabel);
        QCOMPARE(Form1->Label33->isHidden(), source.isEmpty());
        if (!source.isEmpty())
            QCOMPARE(Form1->Label33->text(), source);
        QCOMPARE(Form1->Edit3->isEnabled(), editable);
        QCOMPARE(!Form1->Label2->isHidden(), catOn);
        QCOMPARE(!Form1->Label2a->isHidden(), moxOn);
        // While transmitting, Button8 is on and Button7 is off.
        if (tx != "0") {
            QVERIFY(!Form1->Button7->isOn());
            QVERIFY(Form1->Button8->isOn());
        }
        // Keyed at the radio: no CAT time-out is pending.
        if (tx == "2")
            QCOMPARE(Form1->TotDeadlineCat, 0);
        // The frequency digits turn red while transmitting.
        QCOMPARE(Form1->SpinEdit19->fontColour(), colour(tx == "0" ? 0x9E5A00 : 0x0000FF));
    }

    void bothKeyedShowsBothWithTheirSeconds()
    {
        const qint64 now = polling::steadyMs();
        // The deadlines are 10.4 s and 20.4 s away, which the labels show as 10 and 20.
        Form1->TotDeadlineCat = now + 10400;
        Form1->TotDeadlineMox = now + 20400;
        transmitFrame("1", "0");
        QVERIFY(Form1->SpeedButton43->isOn());
        QVERIFY(!Form1->SpeedButton50->isOn());
        // A receiving frame comes in between, so the next frame keys both from receiving.
        transmitFrame("0", "0");
        // From receiving, both at once: both shown, each with its own seconds.
        transmitFrame("1", "1");
        QVERIFY(Form1->SpeedButton43->isOn());
        QVERIFY(Form1->SpeedButton50->isOn());
        QVERIFY(!Form1->Label8->isHidden());
        QVERIFY(!Form1->Edit3->isEnabled());
        QVERIFY(!Form1->Label2->isHidden() && !Form1->Label2a->isHidden());
        QCOMPARE(Form1->Label2->text(), QStringLiteral("10"));
        QCOMPARE(Form1->Label2a->text(), QStringLiteral("20"));
        // Frames show the time left; they never move the deadline.
        transmitFrame("1", "1");
        QCOMPARE(Form1->TotDeadlineCat, now + 10400);
        QCOMPARE(Form1->TotDeadlineMox, now + 20400);
    }

    void secondsAreShownFromTheDeadline()
    {
        // Seconds are rounded to the nearest whole: 1080 ms shows 1, 59940 ms shows 60, and a
        // deadline already 500 ms past shows 0.
        const auto shownFor = [this](qint64 msLeft) {
            Form1->TotDeadlineCat = polling::steadyMs() + msLeft;
            transmitFrame("1", "0");
            return Form1->Label2->text();
        };
        QCOMPARE(shownFor(1080), QStringLiteral("1"));
        QCOMPARE(shownFor(59940), QStringLiteral("60"));
        QCOMPARE(shownFor(-500), QStringLiteral("0"));
        // Keyed over CAT with no time-out of this program's (keyed before it
        // connected): due at once, as a time-out of 0.
        Form1->TotDeadlineCat = 0;
        transmitFrame("1", "0");
        // A deadline of 0 is replaced by one already due, and TotTimer is started.
        QVERIFY(Form1->TotDeadlineCat > 0 && Form1->TotDeadlineCat <= polling::steadyMs());
        QVERIFY(Form1->TotTimer->isActive());
        // The release itself is checked against the radio.
        Form1->TotTimer->stop();
        Form1->TotDeadlineCat = 0;
    }
};

// QTEST_MAIN builds this file's own test program, and the moc include is needed because of the
// Q_OBJECT class declared here.
QTEST_MAIN(TestMeters)
#include "tst_meters.moc"
