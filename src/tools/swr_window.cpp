// The SWR window and its sweep. The sweep runs inside the Start handler and
// waits between its writes, so anything can happen in a wait: the window
// closes, the cable comes out, the program closes, the window is opened
// again and Start pressed anew. Each run therefore has a number, checks
// after every wait that it is still the running one and that the port is
// still its own, and leaves through endSweep, which releases the
// transmitter and puts the tuner and the window back. The keying is entered
// in the main window's record of the CAT PTT, so a Disconnect, the close or
// a port that comes back after a pulled cable releases it as well.

#include "app/guarded.h"
#include "tools/swr_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include "app/dialogs.h"
#include "app/form_on_demand.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "app/util.h"
#include "app/zoom.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "tools/swr_chart.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/menu_item.h"
#include "widgets/panel.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

TForm13* Form13 = nullptr;

namespace {

// Chart place in the window; the scale labels sit to its left.
constexpr int ChartLeft = 40;
constexpr int ChartTop = 30;
constexpr int ChartWidth = 482;
constexpr int ChartHeight = 256;

} // namespace

TForm13::TForm13(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("SWR - measure"));
    setModal(true);
    setFixedSize(598, 420);

    Label7 = place(new Label(QStringLiteral("SWR"), this), "Label7", 8, 6, 40, 18);
    Image1 = place(new ImageBox(this), "Image1", ChartLeft, ChartTop, ChartWidth, ChartHeight);
    const char* scale[6] = {"1.0", "1.5", "2.0", "2.5", "3.0", "3.5"};
    for (int i = 0; i < 6; ++i) {
        const int y = ChartTop + ChartHeight - util::nearestInt(i / 5.0 * ChartHeight) - 8;
        auto* l = new Label(QLatin1String(scale[i]), this);
        l->setObjectName(QStringLiteral("Label_scale%1").arg(i));
        l->setGeometry(8, y, 28, 16);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Label_low = place(new Label(QStringLiteral("1.810"), this), "Label_low", ChartLeft, 290, 120, 18);
    Label_high = place(new Label(QStringLiteral("2.000"), this), "Label_high", ChartLeft + ChartWidth - 120, 290, 120, 18);
    Label_high->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Panel5 = place(new Panel(this), "Panel5", 528, ChartTop, 62, ChartHeight);
    for (size_t i = 0; i < swr::Bands.size(); ++i) {
        const QString name = QLatin1String(swr::Bands[i].button);
        BandButtons[i] = place(new SpeedButton(name.mid(2), Panel5), swr::Bands[i].button, 2, 2 + int(i) * 21, 58, 19);
    }
    BandButtons[0]->setOn(true);

    Panel14 = place(new Panel(this), "Panel14", 8, 314, 400, 32);
    SpeedButton82 = place(new SpeedButton(QStringLiteral("Manual range"), Panel14), "SpeedButton82", 4, 4, 96, 24);
    place(new Label(QStringLiteral("f1"), Panel14), "Label_f1", 106, 7, 14, 18);
    Edit7 = place(new QLineEdit(QStringLiteral("1.810"), Panel14), "Edit7", 122, 4, 74, 24);
    SpeedButton80 = place(new SpeedButton(QStringLiteral("Set"), Panel14), "SpeedButton80", 198, 4, 36, 24);
    place(new Label(QStringLiteral("f2"), Panel14), "Label_f2", 242, 7, 14, 18);
    Edit8 = place(new QLineEdit(QStringLiteral("2.000"), Panel14), "Edit8", 258, 4, 74, 24);
    SpeedButton81 = place(new SpeedButton(QStringLiteral("Set"), Panel14), "SpeedButton81", 334, 4, 36, 24);
    setRangeControlsEnabled(false);

    B_Start = place(new SpeedButton(QStringLiteral("Start"), this), "B_Start", 420, 316, 80, 28);
    Button16 = place(new QPushButton(QStringLiteral("Close"), this), "Button16", 510, 316, 80, 28);
    // Enter belongs to the range edits, never to a default button.
    Button16->setAutoDefault(false);
    Button16->setDefault(false);

    Label24 = place(new Label(QStringLiteral("SWR measurement in progress..."), this), "Label24", 8, 352, 290, 18);
    Label24->hide();
    SWR_progress = place(new QProgressBar(this), "SWR_progress", 306, 353, 284, 16);
    SWR_progress->setRange(0, swr::PointCount - 1);
    SWR_progress->setValue(0);
    SWR_progress->setTextVisible(false);
    SWR_progress->hide();
    Label6 = place(new Label(QStringLiteral("During SWR measurement, the power is minimized, which may cause slight "
                                            "errors.\r\nAdditionally, the low number of measurement points prevents "
                                            "precise chart values."),
                             this),
                   "Label6", 8, 376, 582, 38);
    Label6->setWordWrap(true);
    // The number of steps is fixed; the edit is kept hidden.
    Edit9 = place(new QLineEdit(QStringLiteral("10"), this), "Edit9", 0, 0, 40, 20);
    Edit9->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = menuItem(PopupMenu1, "MenuItem1", QStringLiteral("Copy to clipboard"));
    MenuItem2 = menuItem(PopupMenu1, "MenuItem2", QStringLiteral("Save as JPG"));
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });

    void (TForm13::*bandHandlers[12])() = {
        &TForm13::B_160mClick, &TForm13::B_80mClick, &TForm13::B_60mClick, &TForm13::B_40mClick,
        &TForm13::B_30mClick,  &TForm13::B_20mClick, &TForm13::B_17mClick, &TForm13::B_15mClick,
        &TForm13::B_12mClick,  &TForm13::B_11mClick, &TForm13::B_10mClick, &TForm13::B_6mClick,
    };
    for (size_t i = 0; i < BandButtons.size(); ++i)
        bindGuarded(this, BandButtons[i], &SpeedButton::clicked, bandHandlers[i]);
    bindGuarded(this, SpeedButton82, &SpeedButton::clicked, &TForm13::SpeedButton82Click);
    bindGuarded(this, SpeedButton80, &SpeedButton::clicked, &TForm13::SpeedButton80Click);
    bindGuarded(this, SpeedButton81, &SpeedButton::clicked, &TForm13::SpeedButton81Click);
    bindGuarded(this, Edit7, &QLineEdit::returnPressed, &TForm13::Edit7KeyPress);
    bindGuarded(this, Edit8, &QLineEdit::returnPressed, &TForm13::Edit8KeyPress);
    bindGuarded(this, B_Start, &SpeedButton::clicked, &TForm13::B_StartClick);
    bindGuarded(this, Button16, &QPushButton::clicked, &TForm13::Button16Click);
    bindGuarded(this, MenuItem1, &QAction::triggered, &TForm13::MenuItem1Click);
    bindGuarded(this, MenuItem2, &QAction::triggered, &TForm13::MenuItem2Click);
    bindGuarded(this, Label24, &Label::clicked, &TForm13::Label24Click);
    if (Form1 && Form1->Comport2a)
        bindGuarded(this, Form1->Comport2a, &RadioPort::lost, &TForm13::portLost);
    // The chart is drawn when the window is shown.
    m_gate.guard({B_Start, Panel5, Panel14});
}

TForm13::~TForm13()
{
    if (Form13 == this)
        Form13 = nullptr;
}

// ------------------------------------------------------------ the port

bool TForm13::takePort()
{
    if (m_lease)
        return m_lease->ready();
    PortHandOver::Options options;
    options.waitMs = 600;
    options.pumpIntervalMs = MainPumpMs;
    m_lease = std::make_unique<PortHandOver>(options);
    if (!m_lease->ready()) {
        m_lease.reset();
        return false;
    }
    return true;
}

bool TForm13::ownsPort() const { return m_lease && m_lease->ready(); }

// ------------------------------------------------------------ life cycle

void TForm13::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

void TForm13::done(int result)
{
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TForm13::FormShow()
{
    if (dark())
        ApplyLabelTheme(this);
    Label24->setFontColour(util::bgr(0x0000FF));
    SWR_progress->hide();
    DrawSwrGrid();
}

void TForm13::FormClose()
{
    // The sweep is over before the port goes back to the poll.
    stopSweep();
    m_lease.reset();
}

void TForm13::Button16Click() { close(); }

bool TForm13::dark() const { return Form1 && Form1->DarkTheme == 1; }

QColor TForm13::labelColour() const
{
    return Label7->fontColour().isValid() ? Label7->fontColour() : Label7->palette().color(QPalette::WindowText);
}

// ------------------------------------------------------------ the range

void TForm13::ClearBandButtons()
{
    for (SpeedButton* b : BandButtons)
        b->setOn(false);
}

void TForm13::setRangeControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Edit7, Edit8, SpeedButton80, SpeedButton81})
        w->setEnabled(on);
}

void TForm13::bandClick(int index)
{
    const swr::BandRow& row = swr::Bands[size_t(index)];
    Label_low->setText(QLatin1String(row.low));
    Label_high->setText(QLatin1String(row.high));
    ClearBandButtons();
    BandButtons[size_t(index)]->setOn(true);
    SwrBandIndex = row.index;
    SpeedButton82->setOn(false);
    setRangeControlsEnabled(false);
}

void TForm13::B_160mClick() { bandClick(0); }
void TForm13::B_80mClick() { bandClick(1); }
void TForm13::B_60mClick() { bandClick(2); }
void TForm13::B_40mClick() { bandClick(3); }
void TForm13::B_30mClick() { bandClick(4); }
void TForm13::B_20mClick() { bandClick(5); }
void TForm13::B_17mClick() { bandClick(6); }
void TForm13::B_15mClick() { bandClick(7); }
void TForm13::B_12mClick() { bandClick(8); }
void TForm13::B_11mClick() { bandClick(9); }
void TForm13::B_10mClick() { bandClick(10); }
void TForm13::B_6mClick() { bandClick(11); }

void TForm13::SpeedButton82Click()
{
    if (!SpeedButton82->isOn()) {
        setRangeControlsEnabled(true);
        ClearBandButtons();
        SpeedButton82->setOn(true);
        Label_low->setText(Edit7->text());
        Label_high->setText(Edit8->text());
        return;
    }
    SpeedButton82->setOn(false);
    setRangeControlsEnabled(false);
    const swr::BandRow* row = swr::bandByIndex(SwrBandIndex);
    bandClick(row ? row->index - 1 : 0);
}

void TForm13::SpeedButton80Click() { Label_low->setText(Edit7->text()); }
void TForm13::SpeedButton81Click() { Label_high->setText(Edit8->text()); }
void TForm13::Edit7KeyPress() { SpeedButton80Click(); }
void TForm13::Edit8KeyPress() { SpeedButton81Click(); }

// ------------------------------------------------------------ the chart

void TForm13::DrawSwrGrid()
{
    m_chart = QImage(Image1->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    swr::drawGrid(m_chart, dark());
    m_marks.clear();
    showChart();
}

void TForm13::showChart() { Image1->setImage(m_chart); }

QImage TForm13::exportPicture() const
{
    if (m_chart.isNull())
        return {};
    QImage picture = m_chart.copy();
    QPainter p(&picture);
    swr::drawExportTexts(p, picture.width(), picture.height(), labelColour(), m_marks);
    return picture;
}

void TForm13::MenuItem1Click() { QGuiApplication::clipboard()->setImage(exportPicture()); }

void TForm13::MenuItem2Click()
{
    dialogs::savePictureAs(this, exportPicture(), swr::pictureName(Label_low->text(), Label_high->text()));
}

// ------------------------------------------------------------ the sweep

bool TForm13::sweepGoesOn(int run) const
{
    const TForm1* f = Form1;
    return m_run == run && !m_portLost && f && !f->closing() && !delaysAborted() && panel::portOpen(f)
           && ownsPort();
}

bool TForm13::sweepStep(int run, const QByteArray& command, int waitMs)
{
    if (!sweepGoesOn(run) || !Form1->Comport2a->writeCommand(command))
        return false;
    return DelayWithMessages(waitMs, ToolPumpMs) && sweepGoesOn(run);
}

void TForm13::portLost()
{
    if (!sweeping())
        return;
    m_portLost = true;
    // Entered now, before the port watch can open the port again: the
    // release is then the first thing written to it.
    if (m_keyed && Form1)
        Form1->releasePtt(Form1->SpeedButton43, 0);
}

void TForm13::stopSweep()
{
    if (sweeping())
        endSweep(false);
}

void TForm13::endSweep(bool tellPortLost)
{
    m_run = 0;
    TForm1* f = Form1;
    if (f && m_keyed) {
        m_keyed = false;
        // Whatever released it meanwhile (a port that came back, a
        // Disconnect) took it off the record.
        if (f->CatRelease.keyed || f->CatRelease.pending)
            f->releasePtt(f->SpeedButton43, 0);
    }
    if (f && m_tunerOff) {
        m_tunerOff = false;
        if (panel::portOpen(f))
            f->Comport2a->writeCommand("AC001;");
    }
    restoreWindow();
    if (tellPortLost && f && !f->closing())
        dialogs::showError(QLatin1String(PortLostMessage), this);
}

void TForm13::restoreWindow()
{
    Label24->hide();
    B_Start->setOn(false);
    for (QWidget* w : std::initializer_list<QWidget*>{B_Start, Panel5, Panel14})
        m_gate.setEnabled(w, true);
    SWR_progress->hide();
    SWR_progress->setValue(0);
}

void TForm13::B_StartClick()
{
    TForm1* f = Form1;
    if (!f || sweeping() || !f->Label1->isEnabled())
        return;
    f->TxPowerArmed = 1;
    if (!panel::portOpen(f) || f->PowerState != QLatin1String("1") || !ownsPort())
        return;
    // The range is checked before anything goes out: a range the radio
    // cannot tune would put a malformed frequency command on the line.
    const auto edgeLow = swr::parseEdge(Label_low->text());
    const auto edgeHigh = swr::parseEdge(Label_high->text());
    const std::optional<swr::Sweep> sweep = swr::plan(Label_low->text(), Label_high->text());
    if (!sweep || !edgeLow || !edgeHigh) {
        restoreWindow();
        return;
    }

    // The range and the start are disabled until the sweep has ended.
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    const int run = ++m_runs;
    m_run = run;
    m_keyed = false;
    m_tunerOff = false;
    m_portLost = false;
    const auto exit = qScopeGuard([this, run] {
        if (m_run == run)
            endSweep(m_portLost || (Form1 && !panel::portOpen(Form1)));
    });

    Label24->show();
    B_Start->setOn(true);
    DrawSwrGrid();

    if (!sweepStep(run, "PC005;", 75))
        return;
    if (f->SpeedButton30->isOn()) {
        m_tunerOff = true;
        if (!sweepStep(run, "AC000;", 50))
            return;
    }
    if (!sweepStep(run, "MD03;", 75) || !sweepStep(run, "EX0600;", 75))
        return;
    {
        QPainter p(&m_chart);
        m_marks = swr::drawFrequencyLabels(p, m_chart.width(), m_chart.height(), *edgeLow, *edgeHigh, labelColour());
    }
    showChart();

    if (!sweepStep(run, swr::frequencyCommand(sweep->hz[0]), 1000))
        return;
    SWR_progress->show();
    std::array<double, swr::PointCount> raw{};
    QStringList unread; // the points whose meter reading did not come
    for (int i = 0; i < swr::PointCount; ++i) {
        if (!sweepStep(run, swr::frequencyCommand(sweep->hz[size_t(i)]), 125))
            return;
        // From here the transmitter is this sweep's to release, whichever
        // way it ends; the main window's record makes every other release
        // path know it too.
        m_keyed = true;
        f->CatRelease.keyed = true;
        f->CatRelease.shown = false;
        f->syncFinalRelease();
        if (!sweepStep(run, "TX1;", 100))
            return;
        // The transmitter stays keyed for the meter's wait; a busy computer
        // may take the answer in later still, and it counts while keyed.
        const QByteArray meter = AskRadio(f->Comport2a, "RM6;", 75 + 200, ToolPumpMs,
                                          [this, run] { return sweepGoesOn(run); });
        if (!sweepGoesOn(run))
            return;
        raw[size_t(i)] = swr::swrFromMeter(meter);
        if (raw[size_t(i)] == 0)
            unread << swr::mhzText(double(sweep->hz[size_t(i)]) / 1e6);
        if (!f->Comport2a->writeCommand("TX0;"))
            return;
        m_keyed = false;
        f->CatRelease.keyed = false;
        f->syncFinalRelease();
        if (!DelayWithMessages(200, ToolPumpMs) || !sweepGoesOn(run))
            return;
        SWR_progress->setValue(i);
    }
    if (m_tunerOff) {
        m_tunerOff = false;
        f->Comport2a->writeCommand("AC001;");
    }
    if (!DelayWithMessages(500, ToolPumpMs) || !sweepGoesOn(run))
        return;
    SWR_progress->hide();
    SWR_progress->setValue(0);

    DrawSwrGrid();
    {
        QPainter p(&m_chart);
        m_marks = swr::drawFrequencyLabels(p, m_chart.width(), m_chart.height(), sweep->low, sweep->high, labelColour());
        // A curve through a point not measured would show an SWR nobody read.
        if (unread.isEmpty())
            swr::drawCurve(p, m_chart.width(), m_chart.height(), swr::smooth(raw), dark());
    }
    showChart();
    if (!unread.isEmpty())
        dialogs::showError(QStringLiteral("Could not read the SWR at %1 MHz.").arg(unread.join(QStringLiteral(", "))),
                           this);
}

// ------------------------------------------------------------ the opener

void TForm1::Label83Click()
{
    if (Form13 && Form13->isVisible())
        return;
    if (!panel::portOpen(this)) {
        dialogs::showMessage(QLatin1String(TForm13::NotConnectedMessage), this);
        return;
    }
    if (transmitterBusy(this) || portBusy(this))
        return;
    TForm13* sweep = formOnDemand(Form13);
    if (!sweep)
        return;
    if (Scaled && sweep->width() <= 600)
        DialogZoom(sweep);
    if (!sweep->takePort())
        return;
    sweep->exec();
}

void TForm1::setupSwrMeasure()
{
    Label83->setText(QStringLiteral("Measure"));
    Label83->setToolTip(QStringLiteral("Click to measure SWR"));
    bindGuarded(this, Label83, &Label::clicked, &TForm1::Label83Click);
}
