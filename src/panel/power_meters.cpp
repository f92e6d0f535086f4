// The power button, the S-meter's peak-hold marker with its timers, and the
// radio-off look of the whole front panel.

#include <QAction>
#include <QTimer>

#include <algorithm>

#include "app/main_window.h"
#include "app/theme.h"
#include "app/util.h"
#include "radio/delay.h"
#include "radio/meter_tables.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "widgets/speed_button.h"

namespace {

// A bar's left edge in the marker's coordinates: the bars may lie in a
// panel of their own while the marker lies over it.
int leftInMarkerParent(const QWidget* bar, const QWidget* marker)
{
    const QWidget* ref = marker->parentWidget();
    if (ref && bar->parentWidget() != ref && ref->isAncestorOf(bar))
        return bar->mapTo(ref, QPoint(0, 0)).x();
    return bar->x();
}

} // namespace

meters::MeterGeometry TForm1::meterGeometry() const
{
    meters::MeterGeometry g;
    g.bar1Left = leftInMarkerParent(BGRAFlashProgressBar1, Panel10);
    g.bar1Width = BGRAFlashProgressBar1->width();
    g.bar2Left = leftInMarkerParent(BGRAFlashProgressBar2, Panel10);
    g.bar2Width = BGRAFlashProgressBar2->width();
    g.markerWidth = Panel10->width();
    return g;
}

namespace {

QColor markerActiveColour(const TForm1& f)
{
    return util::bgr(f.DarkTheme == 1 ? meters::MarkerColourDark : meters::MarkerColourLight);
}

void moveMarkerTo(TForm1& f, int left)
{
    if (f.Panel10->x() != left)
        f.Panel10->move(left, f.Panel10->y());
}

} // namespace

void TForm1::setupPowerAndMeters()
{
    Timer_Panel10->setInterval(2500);
    Timer_peak_bez_RX->setInterval(1000);
    Timer_Power_Show = new QTimer(this);
    Timer_Power_Show->setObjectName(QStringLiteral("Timer_Power_Show"));
    Timer_Power_Show->setInterval(800);

    connect(Button1, &SpeedButton::clicked, this, &TForm1::Button1Click);
    connect(BGRAFlashProgressBar1, &BarMeter::clicked, this, &TForm1::BGRAFlashProgressBar1Click);
    connect(BGRAFlashProgressBar2, &BarMeter::clicked, this, &TForm1::BGRAFlashProgressBar2Click);
    connect(Timer_Panel10, &QTimer::timeout, this, &TForm1::Timer_Panel10Timer);
    connect(Timer_peak_bez_RX, &QTimer::timeout, this, &TForm1::Timer_peak_bez_RXTimer);
    connect(Timer_Power_Show, &QTimer::timeout, this, &TForm1::Timer_Power_ShowTimer);
}

void TForm1::Button1Click()
{
    if (!panel::canSend(this) || !Memory_progress->isHidden() || PowerSequenceRunning)
        return;

    const bool plain = hasPlainStyle(Button1);
    if (!plain) {
        Comport2a->writeCommand("PS0;");
        PanelEnablePending = 0;
        return;
    }

    // Polling goes on during both waits; the answers show when the radio
    // has come up. The radio may need the second "PS1;" to wake fully.
    PowerSequenceRunning = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{PowerSequenceRunning};
    Comport2a->writeCommand("PS1;");
    bool going = DelayWithMessages(1500);
    // Anything may have run meanwhile: the port may be closed or lent out.
    if (going && panel::canSend(this))
        Comport2a->writeCommand("PS1;");
    if (going)
        going = DelayWithMessages(500);
    if (going && !closing())
        PanelEnablePending = 1;
}

void TForm1::BGRAFlashProgressBar1Click()
{
    if (Panel10->isHidden()) {
        Panel10->show();
    } else {
        Panel10->hide();
        Timer_Panel10->stop();
    }
}

void TForm1::BGRAFlashProgressBar2Click()
{
    BGRAFlashProgressBar1Click();
}

void TForm1::Timer_Panel10Timer()
{
    Timer_Panel10->stop();
    if (SMeterText.isEmpty())
        return;
    // The reading was stored by the S-meter section; one that is not a
    // number was already refused there, so it simply leaves the marker.
    const auto reading = util::parseInt(SMeterText);
    if (!reading)
        return;
    moveMarkerTo(*this, meters::markerPlace(*reading, meterGeometry()).left);
}

void TForm1::Timer_peak_bez_RXTimer()
{
    Timer_peak_bez_RX->stop();
    Panel10->setColour(markerActiveColour(*this));
    moveMarkerTo(*this, meters::markerRestLeft(meterGeometry()));
}

void TForm1::Timer_Power_ShowTimer()
{
    Timer_Power_Show->stop();
    BCFluentSlider3->setVisible(true);
}

void TForm1::ShowRadioOff()
{
    // 1. Frequency digits.
    const QList<DigitEdit*> digits = frequencyDigits();
    for (DigitEdit* d : digits)
        d->setText(QStringLiteral("0"));

    // 2. Receive and transmit indicators.
    if (!Label34->isHidden())
        Label34->hide();
    Label8->hide();
    Label33->hide();

    // 3. Channel name and the scan/tuner banner.
    Label30->setText(QStringLiteral(" "));
    ChannelNameText = QStringLiteral(" ");
    Panel33->hide();

    // 4. Tone, shift, Semi-REV and mode buttons off.
    const QList<SpeedButton*> modes = modeButtons();
    const QList<SpeedButton*> toneShift = {SpeedButton1, SpeedButton27, SpeedButton28, SpeedButton29,
                                           SpeedButton36};
    for (SpeedButton* b : toneShift)
        b->setOn(false);
    for (SpeedButton* b : modes)
        b->setOn(false);

    // 5. C4FM window opener.
    Label72->setEnabled(false);

    // 6. Tuner switch and tuner selectors off.
    const QList<SpeedButton*> tuner = {SpeedButton30, SpeedButton44, SpeedButton45, SpeedButton46,
                                       SpeedButton47, SpeedButton48};
    for (SpeedButton* b : tuner)
        b->setOn(false);

    // 7. Everything that would talk to a switched-off radio.
    for (SpeedButton* b : toneShift)
        b->setEnabled(false);
    for (SpeedButton* b : modes)
        b->setEnabled(false);
    for (SpeedButton* b : tuner)
        b->setEnabled(false);
    for (SpeedButton* b : {SpeedButton39, SpeedButton42, SpeedButton40, SpeedButton49, SpeedButton54,
                           SpeedButton35})
        b->setEnabled(false);
    MenuItem10->setEnabled(false);

    // 8. Split.
    SpeedButton49->setOn(false);
    Label32->hide();
    Label36->hide();
    Edit6->setEnabled(false);
    Label56->setEnabled(false);

    // 9. Bands, recording and the quick frequencies.
    const QList<SpeedButton*> bands = bandButtons();
    for (SpeedButton* b : bands)
        b->setEnabled(false);
    for (SpeedButton* b : {SpeedButton58, SpeedButton59, SpeedButton80, SpeedButton81, SpeedButton82})
        b->setEnabled(false);
    for (QLineEdit* e : {Edit7, Edit8, Edit9})
        e->setEnabled(false);

    // 10.
    if (DarkTheme == 1)
        GreyDisabledButtons(this);

    // 11. Peak marker at rest in the form's colour.
    Timer_Panel10->stop();
    Panel10->setColour(palette().color(QPalette::Window));
    moveMarkerTo(*this, meters::markerRestLeft(meterGeometry()));

    // 12. Meters at rest.
    SWR_1->setValue(0);
    POW_1->setValue(22);
    ALC_1->setValue(0);
    VDD_1->setValue(140);
    BGRAFlashProgressBar1->setValue(BGRAFlashProgressBar1->minimum());
    BGRAFlashProgressBar2->setValue(meters::Bar2Min);

    // 13. and 14. Switch buttons off and disabled; the power button stays usable.
    const QList<SpeedButton*> switches = {Button2,  Button3,  Button6,  Button7,  Button8,  Button9,
                                          Button10, Button11, Button12, Button13, Button14, Button15,
                                          Button16, Button18, Button19, Button20, Button21};
    Button1->setOn(false);
    for (SpeedButton* b : switches)
        b->setOn(false);
    for (SpeedButton* b : switches)
        b->setEnabled(false);
    // A switched-off radio transmits nothing, whatever the last frame showed.
    showPttReleased();
    SpeedButton43->setEnabled(false);
    SpeedButton50->setEnabled(false);
    Label6->setEnabled(false);
    Label9->setEnabled(false);
    Edit3->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Cont1, Cont1a, Cont2, Cont3, Cont4, Cont6, Label49,
                                                      Label38, Label43, Label35, Label31, Label37,
                                                      BCFluentSlider1, BCFluentSlider2, BCFluentSlider3,
                                                      Label1, Label11, Label12})
        w->setEnabled(false);
}
