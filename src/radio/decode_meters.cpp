// The decoder's meter sections: the S-meter and its peak marker, the busy
// indicator, the supply voltage, and while transmitting the PO, ALC and SWR
// bars, and the look of the two PTT buttons.

#include "app/main_window.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "app/util.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/meter_tables.h"
#include "radio/query_order.h"
#include "radio/transmit_state.h"
#include "widgets/speed_button.h"

namespace {

// Enabling a timer that already runs must not restart it, or a timer that
// every frame switches on would never fire.
void switchOn(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

void setBarValue(BarMeter* bar, long long v)
{
    bar->setValue(int(std::clamp<long long>(v, INT_MIN, INT_MAX)));
}

} // namespace

void TForm1::DecodeSMeter()
{
    const QByteArray by = answerSlot(decode::SlotBY);
    if (by != "10") {
        if (BGRAFlashProgressBar1->value() != meters::Bar1Min)
            BGRAFlashProgressBar1->setValue(meters::Bar1Min);
        if (BGRAFlashProgressBar2->value() != meters::Bar2Min)
            BGRAFlashProgressBar2->setValue(meters::Bar2Min);
        if (Panel10->isVisibleTo(this)) {
            Timer_Panel10->stop();
            switchOn(Timer_peak_bez_RX);
        }
        return;
    }

    SMeterText = QString::fromLatin1(answerSlot(decode::SlotSM));
    if (!BGRAFlashProgressBar1->isVisibleTo(this) || SMeterText.isEmpty())
        return;
    const auto v = util::parseInt(SMeterText);
    if (!v)
        throw DecodeError("S-meter answer is not a number");
    setBarValue(BGRAFlashProgressBar1, *v);
    setBarValue(BGRAFlashProgressBar2, *v);

    if (!Panel10->isVisibleTo(this))
        return;
    Panel10->setColour(util::bgr(DarkTheme == 1 ? meters::MarkerColourDark : meters::MarkerColourLight));
    switchOn(Timer_Panel10);
    // While the receiver is busy the marker only climbs; the timers bring it back.
    const meters::MarkerPlace place = meters::markerPlace(*v, meterGeometry());
    if (place.x > Panel10->x())
        Panel10->move(place.left, Panel10->y());
}

void TForm1::DecodeBusy()
{
    const QByteArray by = answerSlot(decode::SlotBY);
    if (by == "00" || by == "10")
        NoteBusyReport(by == "10");
    if (by == "00") {
        if (!Label34->isHidden())
            Label34->hide();
    } else if (by == "10") {
        if (Panel33->text() == QLatin1String("SCAN") && !Panel33->isHidden())
            Panel33->hide();
        if (Label34->isHidden()) {
            Label34->show();
            // The notification starts only when the receiver turns busy.
            if (RxNotification != 0)
                switchOn(Timer_Hint);
        }
    }
}

void TForm1::DecodeSupplyVoltage()
{
    try {
        const auto v = meters::supplyReading(answerSlot(decode::SlotRM8Late), answerSlot(decode::SlotRM8Early));
        if (!v)
            return;
        if (VDD_1->value() != *v) {
            VDD_1->setValue(*v);
            VDD_1->setToolTip(meters::supplyHint(*v, QLocale()));
            VDD_2->setToolTip(VDD_1->toolTip());
        }
        VDD_1->setBarColour(util::bgr(meters::supplyColour(VDD_1->value())));
    } catch (...) {
        // A bad supply reading never stops the rest of the frame.
    }
}

void TForm1::DecodeTransmitMeters()
{
    // Label8 ("Tx") as the previous frame left it says whether we transmit.
    // PO: a bad reading ends only this meter.
    try {
        if (Label8->isHidden()) {
            POW_1->setValue(22);
        } else if (const auto po = meters::poNext(POW_1->value(), answerSlot(decode::SlotRM5Late),
                                                  answerSlot(decode::SlotRM5Early))) {
            POW_1->setValue(*po);
        }
    } catch (...) {
    }

    // ALC: a bad reading stops the frame.
    if (Label8->isHidden()) {
        ALC_1->setValue(0);
    } else {
        const QByteArray& alc = answerSlot(decode::SlotRM4Late);
        if (alc.size() == 4 && answerSlot(decode::SlotRM4Early).size() == 4) {
            const auto v = util::parseInt(alc.mid(1, 3));
            if (!v)
                throw DecodeError("ALC reading is not a number");
            ALC_1->setValue(int(*v));
            ALC_1->setBarColour(util::bgr(meters::NormalBarColour));
        }
    }

    // SWR: a bad reading ends only this meter.
    try {
        if (Label8->isHidden()) {
            SWR_1->setValue(0);
        } else {
            if (const auto swr = meters::swrValue(answerSlot(decode::SlotRM6Late), answerSlot(decode::SlotRM6Early)))
                SWR_1->setValue(*swr);
            SWR_1->setBarColour(util::bgr(meters::swrColour(SWR_1->value())));
        }
    } catch (...) {
    }

    // Transmit state (TX, with MX beside it). An answer to a query sent
    // before this program's latest PTT write tells what the radio did
    // before it: the buttons keep showing what was written until a later
    // answer confirms or corrects it.
    if (PttWrittenAfter > 0 && FrameQuery <= PttWrittenAfter)
        return;
    const QByteArray tx = answerSlot(decode::SlotTX);
    const QByteArray mx = answerSlot(decode::SlotMX);
    switch (transmit::digitColourFor(tx, mx)) {
    case transmit::DigitColour::Transmit:
        SetFrequencyColour(transmit::transmitDigitColour(DarkTheme == 1));
        break;
    case transmit::DigitColour::Receive:
        SetFrequencyColour(transmit::receiveDigitColour(DarkTheme == 1));
        break;
    case transmit::DigitColour::Unchanged:
        break;
    }

    const qint64 now = polling::steadyMs();
    switch (transmit::catStateFor(tx, mx)) {
    case transmit::CatState::Receiving:
        paintPttLook(SpeedButton43, false);
        SpeedButton43->setText(QStringLiteral("PTT"));
        Label8->hide();
        Edit3->setEnabled(true);
        Label33->setText(QStringLiteral("CAT"));
        Label33->hide();
        Label2->hide();
        notePttNotKeyed(SpeedButton43, true);
        break;
    case transmit::CatState::CatKeyed:
        paintPttLook(SpeedButton43, true);
        Button7->setOn(false);
        Button8->setOn(true);
        Edit3->setEnabled(false);
        Label8->show();
        Label33->setText(QStringLiteral("CAT"));
        Label33->show();
        // The time-out itself runs on the clock (TotTimer).
        notePttShown(SpeedButton43);
        Label2->setText(QString::number(transmit::secondsLeft(TotDeadlineCat - now)));
        Label2->show();
        break;
    case transmit::CatState::RadioKeyed:
        paintPttLook(SpeedButton43, false);
        Button7->setOn(false);
        Button8->setOn(true);
        Edit3->setEnabled(false);
        Label8->show();
        Label33->setText(QStringLiteral("TRX"));
        Label33->show();
        Label2->hide();
        notePttNotKeyed(SpeedButton43);
        TotDeadlineCat = 0;
        break;
    case transmit::CatState::RadioKeyedWithMox:
        paintPttLook(SpeedButton43, false);
        Button7->setOn(false);
        Button8->setOn(true);
        Edit3->setEnabled(false);
        Label2->hide();
        notePttNotKeyed(SpeedButton43);
        TotDeadlineCat = 0;
        break;
    case transmit::CatState::Unchanged:
        break;
    }

    switch (transmit::moxStateFor(tx, mx)) {
    case transmit::MoxState::Receiving:
        paintPttLook(SpeedButton50, false);
        SpeedButton50->setText(QStringLiteral("PTT"));
        Label8->hide();
        Edit3->setEnabled(true);
        Label33->setText(QStringLiteral("TRX"));
        Label33->hide();
        Label2a->hide();
        notePttNotKeyed(SpeedButton50, true);
        break;
    case transmit::MoxState::MoxKeyed:
        paintPttLook(SpeedButton50, true);
        Button7->setOn(false);
        Button8->setOn(true);
        Edit3->setEnabled(false);
        Label8->show();
        Label33->setText(QStringLiteral("MOX"));
        Label33->show();
        notePttShown(SpeedButton50);
        Label2a->setText(QString::number(transmit::secondsLeft(TotDeadlineMox - now)));
        Label2a->show();
        break;
    case transmit::MoxState::Unchanged:
        break;
    }
}
