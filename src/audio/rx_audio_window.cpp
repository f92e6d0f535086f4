/*
 * Builds and runs the Rx Audio window: a fixed-size layout of buttons, labels, option checkboxes
 * and five image surfaces placed at design pixel positions. Most handlers write the main window's
 * shared flags (Form1), which the spectrum tick reads when it draws. The window is the event
 * filter of every child, so eventFilter sees keys, pointer moves and the drags of marker handles
 * and point markers. Showing copies Form1's settings into the controls, and closing stores the
 * position back. Pause freezes the picture through rxaudio::freezePicture, after which Timer1
 * redraws the frozen picture every 100 ms. Point markers are five reusable dot, box and hint
 * triples, and both exports compose the shown spectrum and waterfall.
 */
#include "audio/rx_audio_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "app/util.h"
#include "app/zoom.h"
#include "audio/rx_audio_view.h"
#include "audio/spectrum_drawing.h"
#include "radio/delay.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/menu_item.h"
#include "widgets/panel.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

// The destructor clears this only when it names the object being destroyed, so it does not keep
// pointing at a deleted window.
TForm10* Form10 = nullptr;

// The bevel colour is also the selection state that isSelected reads; update() schedules a repaint
// so the change shows.
void MarkerBox::setBevel(const QColor& c)
{
    bevel = c;
    update();
}

// The 2-pixel pen is inset by one pixel so the whole frame width falls inside the widget.
void MarkerBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QPen(bevel, 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

namespace {

// Selected red doubles as the selection flag: isSelected compares a box's bevel against it
// exactly.
const QColor Unselected(149, 149, 149);
const QColor Selected(255, 0, 0);
// The window's fixed size, matching the absolute positions used for every control below.
constexpr int DesignWidth = 660;
constexpr int DesignHeight = 374;

// Every top-row button sits at y 2 and is 20 px high; an invalid colour such as the default
// QColor() leaves the font colour unchanged.
SpeedButton* button(QWidget* parent, const char* name, const QString& caption, int x, int width, const QColor& colour)
{
    auto* b = place(new SpeedButton(caption, parent), name, x, 2, width, 20);
    b->setFlat(false);
    if (colour.isValid())
        b->setFontColour(colour);
    return b;
}

Label* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 14)
{
    return place(new Label(text, parent), name, x, y, w, h);
}

QCheckBox* check(QWidget* parent, const char* name, int x, int y)
{
    return place(new QCheckBox(parent), name, x, y, 18, 18);
}

// A box is selected exactly when its bevel equals Selected; no other selection state exists.
bool isSelected(const MarkerBox* box) { return box->bevel == Selected; }

} // namespace

// QDialog gets no parent, so this is a top-level window; its lifetime is tied to the given parent
// only through the destroyed connection below.
TForm10::TForm10(QWidget* parent) : QDialog(nullptr)
{
    // A window of its own (with its own task-bar entry) that still goes
    // with the main window.
    if (parent)
        connect(parent, &QObject::destroyed, this, [this] { delete this; });
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Rx Audio"));
    // The fixed-size hint together with setFixedSize keeps the absolutely positioned layout from
    // being resized.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(DesignWidth, DesignHeight);

    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral("Pause"), 27, 60, QColor());
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("CTCSS Scan"), 91, 82, QColor(128, 0, 128));
    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral("Max Freq"), 177, 70, QColor(0, 128, 0));
    SpeedButton5 = button(this, "SpeedButton5", QStringLiteral("Marker 1"), 251, 66, QColor(128, 0, 0));
    SpeedButton6 = button(this, "SpeedButton6", QStringLiteral("Marker 2"), 321, 66, QColor(0, 0, 255));
    SpeedButton7 = button(this, "SpeedButton7", QStringLiteral("Delete selected markers"), 391, 150, QColor());
    // Shown only while at least one point marker box is selected (LabelHintDblClick); a Delete key
    // press or a deletion hides it again, and so does any other key.
    SpeedButton7->hide();
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral("Close"), 573, 60, QColor());

    // The two marker handles sit just above the spectrum (y 20, while the image starts at 32), 150
    // and 300 px into it; the window filters their mouse events to drag them sideways.
    Label1 = label(this, "Label1", QStringLiteral("▼"), 27 + 150, 20, 12, 12);
    Label2 = label(this, "Label2", QStringLiteral("▼"), 27 + 300, 20, 12, 12);
    Label1->setFontColour(QColor(128, 0, 0));
    Label2->setFontColour(QColor(0, 0, 255));
    for (Label* handle : {Label1, Label2}) {
        handle->setAlignment(Qt::AlignCenter);
        handle->hide();
        handle->installEventFilter(this);
    }

    // Image1 and Image2 are hidden surfaces on the same spot as the shown Image4; Image1's
    // geometry also bounds handle and box drags and places the point markers here.
    Image2 = place(new ImageBox(this), "Image2", 27, 32, 606, 235);
    Image2->setStretch(false);
    Image2->hide();
    Image1 = place(new ImageBox(this), "Image1", 27, 32, 606, 235);
    Image1->setStretch(false);
    Image1->hide();
    // Mouse tracking makes eventFilter store the pointer on every move, not only while a button is
    // held, so a click places its marker where the pointer last was.
    Image4 = place(new ImageBox(this), "Image4", 27, 32, 606, 235);
    Image4->setStretch(false);
    Image4->setCursor(Qt::CrossCursor);
    Image4->setMouseTracking(true);
    Image4->installEventFilter(this);
    Image4->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel1 = place(new Panel(this), "Panel1", 27, 283, 606, 41);
    // The waterfall images start 2 px inside Panel1, leaving a 2 px panel border on each side (602
    // of 606 wide).
    Image3 = place(new ImageBox(Panel1), "Image3", 2, 2, 602, 37);
    Image3->setStretch(false);
    Image3->hide();
    Image5 = place(new ImageBox(Panel1), "Image5", 2, 2, 602, 37);
    Image5->setStretch(false);

    // Level scale, bottom to top, and the frequency scale under the spectrum.
    const char* scaleNames[7] = {"Label69", "Label70", "Label71", "Label72", "Label73", "Label74", "Label75"};
    for (int k = 0; k < 7; ++k) {
        // Spreads the seven level labels from the spectrum's bottom edge (y 267) up over its 235
        // px, raised by 7 to centre them; e.g. k 2 gives 267 - 78 - 7 = 182, and k 6 gives 25.
        const int y = 32 + 235 - util::nearestInt(k / 6.0 * 235.0) - 7;
        ScaleLabels[std::size_t(k)] = label(this, scaleNames[k], QString(), 0, y, 26);
        ScaleLabels[std::size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Label76 = label(this, "Label76", QStringLiteral("[dB]"), 0, 2, 26);
    Label57 = label(this, "Label57", QStringLiteral("0"), 27, 268, 30);
    Label60 = label(this, "Label60", QStringLiteral("1kHz"), 163, 268, 40);
    Label61 = label(this, "Label61", QStringLiteral("2kHz"), 314, 268, 40);
    Label62 = label(this, "Label62", QStringLiteral("3kHz"), 466, 268, 40);
    Label63 = label(this, "Label63", QStringLiteral("4kHz"), 604, 268, 40);

    // Results under the waterfall.
    label(this, "CaptionCtcss", QStringLiteral("CTCSS:"), 27, 330, 44);
    Label64 = label(this, "Label64", QString(), 71, 330, 40);
    Label65 = label(this, "Label65", QString(), 111, 330, 20);
    Label68 = label(this, "Label68", QString(), 71, 346, 40);
    Label68->hide();
    label(this, "CaptionFmax", QStringLiteral("Fmax:"), 135, 330, 38);
    Label58 = label(this, "Label58", QString(), 173, 330, 40);
    Label59 = label(this, "Label59", QString(), 213, 330, 20);
    label(this, "CaptionMarker1", QStringLiteral("M1:"), 237, 330, 24);
    Label66 = label(this, "Label66", QString(), 261, 330, 36);
    Label67 = label(this, "Label67", QString(), 297, 330, 20);
    label(this, "CaptionMarker2", QStringLiteral("M2:"), 321, 330, 24);
    Label77 = label(this, "Label77", QString(), 345, 330, 36);
    Label78 = label(this, "Label78", QString(), 381, 330, 20);
    Label81 = label(this, "Label81", QStringLiteral("Δ="), 405, 330, 20);
    Label79 = label(this, "Label79", QString(), 425, 330, 36);
    Label80 = label(this, "Label80", QStringLiteral("Hz"), 461, 330, 20);
    Label82 = label(this, "Label82", QStringLiteral("SNR="), 485, 330, 36);
    Label83 = label(this, "Label83", QString(), 521, 330, 36);
    Label84 = label(this, "Label84", QStringLiteral("dB"), 557, 330, 20);
    for (Label* l : {Label79, Label80, Label81, Label82, Label83, Label84})
        l->hide();
    Label51 = label(this, "Label51", QStringLiteral("Logarithmic"), 27, 350, 90);
    Label52 = label(this, "Label52", QStringLiteral("Outline FFT"), 121, 350, 90);

    // Options on the right.
    Label49 = label(this, "Label49", QStringLiteral("Avg"), 636, 32, 24);
    // Averaging width 0..20; FormShow replaces this start value with SmoothingWidth while the
    // slider's signals are blocked.
    Cont5 = place(new QSlider(Qt::Vertical, this), "Cont5", 639, 48, 18, 110);
    Cont5->setRange(0, 20);
    Cont5->setValue(5);
    Label85 = label(this, "Label85", QStringLiteral("5"), 636, 160, 24);
    Label85->hide();
    Label47 = label(this, "Label47", QStringLiteral("WF"), 636, 176, 24);
    Check_WF = check(this, "Check_WF", 639, 190);
    Label48 = label(this, "Label48", QStringLiteral("Out"), 636, 212, 24);
    Check_WF1 = check(this, "Check_WF1", 639, 226);
    Label50 = label(this, "Label50", QStringLiteral("Log"), 636, 248, 24);
    Check_WF2 = check(this, "Check_WF2", 639, 262);
    Label53 = label(this, "Label53", QStringLiteral("8k"), 636, 284, 24);
    Check_WF4K = check(this, "Check_WF4K", 639, 298);
    Label53->hide();
    Check_WF4K->hide();

    // Point markers: dot k and box k with its text.
    for (int k = 0; k < 5; ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        auto* dot = new Label(QStringLiteral("◉ "), this);
        dot->setObjectName(QLatin1String("Label_" + n));
        dot->setGeometry(0, 0, 14, 14);
        dot->hide();
        auto* box = new MarkerBox(this);
        box->setObjectName(QLatin1String("Panel_" + n));
        box->setGeometry(0, 0, 74, 34);
        box->hide();
        auto* hint = new Label(box);
        hint->setObjectName(QLatin1String("LabelHint" + n));
        hint->setGeometry(2, 2, 70, 30);
        hint->setToolTip(QStringLiteral("Double Click to select for delete marker"));
        // Only the hint gets the filter because it covers nearly all of its box: presses, drags
        // and double clicks on it move or select box k.
        hint->installEventFilter(this);
        Dots[std::size_t(k)] = dot;
        Boxes[std::size_t(k)] = box;
        Hints[std::size_t(k)] = hint;
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Redraws the frozen picture every 100 ms while paused; SpeedButton3Click starts it, and
    // resuming, closing or stopFrozenRefresh stop it.
    Timer1->setInterval(100);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = menuItem(PopupMenu1, "MenuItem1", QStringLiteral("Copy to clipboard"));
    MenuItem2 = menuItem(PopupMenu1, "MenuItem2", QStringLiteral("Save as JPG"));

    bindGuarded(this, Timer1, &QTimer::timeout, &TForm10::Timer1Timer);
    bindGuarded(this, SpeedButton1, &SpeedButton::clicked, &TForm10::SpeedButton1Click);
    bindGuarded(this, SpeedButton2, &SpeedButton::clicked, &TForm10::SpeedButton2Click);
    bindGuarded(this, SpeedButton3, &SpeedButton::clicked, &TForm10::SpeedButton3Click);
    bindGuarded(this, SpeedButton4, &SpeedButton::clicked, &TForm10::SpeedButton4Click);
    bindGuarded(this, SpeedButton5, &SpeedButton::clicked, &TForm10::SpeedButton5Click);
    bindGuarded(this, SpeedButton6, &SpeedButton::clicked, &TForm10::SpeedButton6Click);
    bindGuarded(this, SpeedButton7, &SpeedButton::clicked, &TForm10::SpeedButton7Click);
    bindGuarded(this, Image4, &ImageBox::clicked, &TForm10::Image1Click);
    bindGuarded(this, Check_WF, &QCheckBox::toggled, &TForm10::Check_WFChange);
    // Shares Check_WFChange, which reads only Check_WF, so toggling this box rewrites the
    // waterfall flag with Check_WF's state.
    bindGuarded(this, Check_WF4K, &QCheckBox::toggled, &TForm10::Check_WFChange);
    bindGuarded(this, Check_WF1, &QCheckBox::toggled, &TForm10::Check_WF1Change);
    bindGuarded(this, Check_WF2, &QCheckBox::toggled, &TForm10::Check_WF2Change);
    bindGuarded(this, Cont5, &QSlider::valueChanged, &TForm10::Cont5ChangeValue);
    bindGuarded(this, MenuItem1, &QAction::triggered, &TForm10::MenuItem1Click);
    bindGuarded(this, MenuItem2, &QAction::triggered, &TForm10::MenuItem2Click);
    connect(Image4, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Image4->mapToGlobal(at)); });
    // Comes last because FormCreate installs the filter only on the children that exist when it
    // runs.
    FormCreate();
}

TForm10::~TForm10()
{
    // Clears the global only if it names this object, so a newer window stored there is kept.
    if (Form10 == this)
        Form10 = nullptr;
}

// With the filter on every child as well as on the window, one key press can pass through
// eventFilter several times; eventFilter acts on only one of those passes.
void TForm10::FormCreate()
{
    // Key preview: the window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
}

void TForm10::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    guarded([this] { FormShow(); });
}

// Copies Form1's shared settings into the controls on every show, and does nothing without a main
// window.
void TForm10::FormShow()
{
    TForm1* f = Form1;
    if (!f)
        return;
    // Only the first show positions the window: with no stored position (either coordinate 0) it
    // is centred on the main window, e.g. a main centre of (800, 500) puts the 660×374 window's
    // corner at (470, 313).
    if (!m_placed) {
        m_placed = true;
        if (f->RxAudioLeft == 0 || f->RxAudioTop == 0)
            move(f->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    Label85->setText(QString::number(f->SmoothingWidth));
    {
        // Blocking signals keeps setValue from reaching Cont5ChangeValue and writing the same
        // value back.
        const QSignalBlocker block(Cont5);
        Cont5->setValue(f->SmoothingWidth);
    }
    Check_WF4K->hide();
    rxaudio::drawGrid(*this);
    // A fresh waterfall surface filled with the theme background, copied to the shown Image5, so
    // each show starts an empty waterfall.
    const spectrum::RxColours colours = spectrum::rxColours(f->DarkTheme == 1);
    Image3->canvas() = QImage(Image3->size(), QImage::Format_RGB32);
    Image3->canvas().fill(colours.background);
    Image5->setImage(Image3->canvas());
    Panel1->setColour(f->DarkTheme == 1 ? QColor(155, 155, 155) : QColor(0, 90, 158));
    // A stored value of 1 means checked; signals are blocked so the handlers do not write the
    // flags back.
    for (auto [box, value] : {std::pair{Check_WF, f->WaterfallEnabled}, std::pair{Check_WF1, f->FilledSpectrum},
                              std::pair{Check_WF2, f->LinearScale}}) {
        const QSignalBlocker block(box);
        box->setChecked(value == 1);
    }
    // Called directly because the blocked signals did not run them, and they set the captions and
    // scale labels for the restored values; Check_WFChange would only write its flag back.
    Check_WF1Change();
    Check_WF2Change();
    // Stay on top is taken to be on whenever the main window's menu item no longer reads "Enable
    // Stay on Top".
    const bool onTop = f->MenuItem28->text() != QLatin1String("Enable Stay on Top");
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        // Changing the flags re-creates the window: not from inside its show.
        QTimer::singleShot(0, this, [this, onTop] {
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            show();
        });
    }
}

void TForm10::closeEvent(QCloseEvent* e)
{
    // FormClose runs before the base handler: it stops the frozen refresh and stores the window's
    // position.
    guarded([this] { FormClose(); });
    QDialog::closeEvent(e);
}

void TForm10::FormClose()
{
    Timer1->stop();
    if (Form1) {
        // Kept for the next show and for TForm1::Image1Click, which moves the window back there; a
        // stored 0 counts as no position in both.
        Form1->RxAudioLeft = x();
        Form1->RxAudioTop = y();
    }
}

void TForm10::stopFrozenRefresh()
{
    if (Timer1->isActive())
        Timer1->stop();
}

// Handles keys for the whole window, pointer tracking on Image4, sideways drags of the two marker
// handles and drags or double clicks on point marker hints. Only a hint's double click is
// consumed; every other event also goes on to the base filter.
bool TForm10::eventFilter(QObject* watched, QEvent* e)
{
    bool handled = false;
    guarded([&] {
        switch (e->type()) {
        case QEvent::KeyPress: {
            // Every key once: at the control that has it, or at the window.
            QWidget* focus = QApplication::focusWidget();
            // With focus inside the window, a key is acted on when it passes the focused widget's
            // filter, otherwise when it passes the window's own; this picks one of a key's filter
            // passes, so FormKeyDown runs once per press.
            const bool inside = focus && (focus == this || isAncestorOf(focus));
            if (watched == (inside ? static_cast<QObject*>(focus) : static_cast<QObject*>(this)))
                FormKeyDown(static_cast<QKeyEvent*>(e)->key());
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint at = me->position().toPoint();
            if (watched == Image4) {
                Image1MouseMove(at.x(), at.y());
                break;
            }
            auto* handle = qobject_cast<Label*>(watched);
            if (handle == Label1 || handle == Label2) {
                if (e->type() == QEvent::MouseButtonPress) {
                    // A press stores the grab point inside the handle; each later move with the
                    // left button held shifts the handle by how far the pointer moved from that
                    // point.
                    m_dragX = at.x();
                } else if (e->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
                    // The move is applied only while the handle's centre stays 3 px inside
                    // Image1's left edge and 2 px inside its right; e.g. with Image1 at x 27,
                    // width 606 and a 12 px handle, left may range over 24..625.
                    const int left = handle->x() + at.x() - m_dragX;
                    const double centre = left + handle->width() * 0.5;
                    if (centre >= Image1->x() + 3 && centre <= Image1->x() + Image1->width() - 2)
                        handle->move(left, handle->y());
                }
                break;
            }
            // Each hint belongs to box k; the box is moved rather than the hint, because the hint
            // is its child and moves with it.
            for (int k = 0; k < 5; ++k) {
                if (watched != Hints[std::size_t(k)])
                    continue;
                MarkerBox* box = Boxes[std::size_t(k)];
                if (e->type() == QEvent::MouseButtonDblClick) {
                    LabelHintDblClick(k + 1);
                    handled = true;
                } else if (e->type() == QEvent::MouseButtonPress) {
                    m_dragX = at.x();
                    m_dragY = at.y();
                } else if (me->buttons() & Qt::LeftButton) {
                    const int left = box->x() + at.x() - m_dragX;
                    const int top = box->y() + at.y() - m_dragY;
                    // Horizontal and vertical moves are tested separately, so a box held against
                    // one edge still slides along the other; both keep a 2 px gap inside Image1.
                    if (left >= Image1->x() + 2 && left <= Image1->x() + Image1->width() - box->width() - 2)
                        box->move(left, box->y());
                    if (top >= Image1->y() + 2 && top <= Image1->y() + Image1->height() - box->height() - 2)
                        box->move(box->x(), top);
                }
            }
            break;
        }
        default:
            break;
        }
    });
    // handled is set only by a hint's double click, so only that event stops here.
    return handled || QDialog::eventFilter(watched, e);
}

// Delete removes the selected markers; any other key only hides the delete button and leaves the
// selection as it is.
void TForm10::FormKeyDown(int key)
{
    if (key == Qt::Key_Delete)
        SpeedButton7Click();
    else
        SpeedButton7->hide();
}

// Only sets flags to 1: a marker whose button is off keeps its flag, which SpeedButton3Click has
// just set to 0.
void TForm10::restoreMarkers()
{
    if (!Form1)
        return;
    if (SpeedButton5->isOn())
        Form1->Marker1Enabled = 1;
    if (SpeedButton6->isOn())
        Form1->Marker2Enabled = 1;
}

void TForm10::Timer1Timer() { rxaudio::drawFrozen(*this); }

// ------------------------------------------------------------- buttons

void TForm10::SpeedButton1Click() { close(); }

// Toggles the shared peak search flag, and the button's on state follows the new value.
void TForm10::SpeedButton2Click()
{
    Form1->PeakSearchEnabled = Form1->PeakSearchEnabled == 1 ? 0 : 1;
    SpeedButton2->setOn(Form1->PeakSearchEnabled == 1);
}

// The scan is switched through setCtcssScan; whenever it ends up off, three of the main window's
// labels are cleared.
void TForm10::SpeedButton4Click()
{
    TForm1* f = Form1;
    f->setCtcssScan(f->CtcssScanEnabled != 1);
    if (f->CtcssScanEnabled != 1) {
        f->Label59->clear();
        f->Label68->clear();
        f->Label69->clear();
    }
}

// The new state is the inverse of the button's; the flag, the button and handle Label1 are kept in
// step (SpeedButton6Click does the same for marker 2).
void TForm10::SpeedButton5Click()
{
    const bool on = !SpeedButton5->isOn();
    Form1->Marker1Enabled = on ? 1 : 0;
    SpeedButton5->setOn(on);
    Label1->setVisible(on);
}

void TForm10::SpeedButton6Click()
{
    const bool on = !SpeedButton6->isOn();
    Form1->Marker2Enabled = on ? 1 : 0;
    SpeedButton6->setOn(on);
    Label2->setVisible(on);
}

// Toggles between live and paused; does nothing while a pause is already being made or the main
// window is closing.
void TForm10::SpeedButton3Click()
{
    TForm1* f = Form1;
    if (f->SpectrumPauseRunning || f->closing())
        return;
    // Resuming restarts the main window's audio tick at 110 ms and stops the frozen refresh.
    if (f->SpectrumLive == 0) {
        f->SpectrumLive = 1;
        f->SpeedButton56->setText(QStringLiteral("■"));
        SpeedButton3->setText(QStringLiteral("Pause"));
        Timer1->stop();
        f->Timer_audio->start(110);
        return;
    }
    f->SpectrumLive = 0;
    f->SpeedButton56->setText(QStringLiteral("▶"));
    SpeedButton3->setText(QStringLiteral("Play"));
    // The marker lines are switched off before freezing so the frozen picture holds none;
    // drawFrozen draws them over it as they are now, so they can still move while paused.
    f->Marker1Enabled = 0;
    f->Marker2Enabled = 0;
    if (SpeedButton5->isOn() || SpeedButton6->isOn()) {
        // One more live picture, without the marker lines.
        f->SpectrumPauseRunning = true;
        const bool audioWasOn = f->SpeedButton38->isOn();
        const bool waited = DelayWithMessages(f->Timer_audio->interval() + 10, ToolPumpMs);
        f->SpectrumPauseRunning = false;
        // If the wait failed or pauseStillApplies rejects the pause (given the audio switch state
        // from before the wait), the pause is dropped: the markers come back, and the tick is
        // stopped only if still not live.
        if (!waited || !f->pauseStillApplies(audioWasOn)) {
            if (!f->closing()) {
                restoreMarkers();
                if (f->SpectrumLive == 0)
                    f->Timer_audio->stop();
            }
            return;
        }
    }
    // The tick stops before the live picture is frozen, so no later tick draws over it; then the
    // marker flags return and the 100 ms frozen refresh starts.
    f->Timer_audio->stop();
    rxaudio::freezePicture(*this);
    restoreMarkers();
    Timer1->start();
}

// Hidden boxes become free slots for Image1Click, and the reset bevel makes a reused box start
// unselected.
void TForm10::SpeedButton7Click()
{
    for (int k = 0; k < 5; ++k) {
        if (!isSelected(Boxes[std::size_t(k)]))
            continue;
        Boxes[std::size_t(k)]->hide();
        Dots[std::size_t(k)]->hide();
        Boxes[std::size_t(k)]->setBevel(Unselected);
    }
    SpeedButton7->hide();
}

// k is 1..5. A double click on an unselected box selects it and shows the delete button; on a
// selected box it deselects, and the button hides only when no box is left selected.
void TForm10::LabelHintDblClick(int k)
{
    MarkerBox* box = Boxes[std::size_t(k - 1)];
    if (!isSelected(box)) {
        box->setBevel(Selected);
        SpeedButton7->show();
        return;
    }
    box->setBevel(Unselected);
    if (std::none_of(Boxes.begin(), Boxes.end(), [](const MarkerBox* b) { return isSelected(b); }))
        SpeedButton7->hide();
}

QColor TForm10::markerBevel(int k) const { return Boxes[std::size_t(k - 1)]->bevel; }

// Reads only Check_WF, so the Check_WF4K connection also ends here with Check_WF's state.
void TForm10::Check_WFChange() { Form1->WaterfallEnabled = Check_WF->isChecked() ? 1 : 0; }

void TForm10::Check_WF1Change()
{
    const bool filled = Check_WF1->isChecked();
    Form1->FilledSpectrum = filled ? 1 : 0;
    Label48->setText(filled ? QStringLiteral("Fill") : QStringLiteral("Out"));
    Label52->setText(filled ? QStringLiteral("Filled FFT") : QStringLiteral("Outline FFT"));
}

// Relabels the level scale from bottom to top: linear runs 0..1 V in sixths, logarithmic -60..0 dB
// in 10 dB steps.
void TForm10::Check_WF2Change()
{
    const bool linear = Check_WF2->isChecked();
    Form1->LinearScale = linear ? 1 : 0;
    Label50->setText(linear ? QStringLiteral("Lin") : QStringLiteral("Log"));
    Label51->setText(linear ? QStringLiteral("Linear") : QStringLiteral("Logarithmic"));
    const char* lin[7] = {"0.00", "0.17", "0.34", "0.50", "0.67", "0.83", "1.00"};
    const char* log[7] = {"-60", "-50", "-40", "-30", "-20", "-10", "0"};
    for (int k = 0; k < 7; ++k)
        ScaleLabels[std::size_t(k)]->setText(QLatin1String(linear ? lin[k] : log[k]));
    Label76->setText(linear ? QStringLiteral("[V]") : QStringLiteral("[dB]"));
}

// Label85 mirrors the value, though it starts hidden.
void TForm10::Cont5ChangeValue()
{
    Form1->SmoothingWidth = Cont5->value();
    Label85->setText(QString::number(Cont5->value()));
}

// ------------------------------------------------------- point markers

void TForm10::Image1MouseMove(int x, int y)
{
    // Coordinates are Image4 pixels, which match Image1's because both share one geometry;
    // Image1Click uses the last pair stored.
    SpectrumMouseX = x;
    SpectrumMouseY = y;
}

// Places the next free point marker at the last pointer position: a dot on the spot and a box
// showing its frequency and level.
void TForm10::Image1Click()
{
    // The first hidden box is the free slot; when all five show, a message explains how to remove
    // one instead.
    const auto free = std::find_if(Boxes.begin(), Boxes.end(), [](const MarkerBox* b) { return b->isHidden(); });
    if (free == Boxes.end()) {
        dialogs::showMessage(QStringLiteral("The maximum number of markers has been reached.\nYou can remove a "
                                            "marker by double clicking on it and pressing the [Delete] key."),
                             this);
        return;
    }
    const std::size_t k = std::size_t(free - Boxes.begin());
    const int w = Image1->width();
    const int h = Image1->height();
    const int x = SpectrumMouseX;
    const int y = SpectrumMouseY;
    // x maps linearly onto 0..4000 Hz across the width, e.g. x 303 of 606 gives 2000 Hz.
    const long long f = util::nearest(double(x) / w * 4000.0);
    QString level;
    // Linear scale gives volts from 1 at the top to 0 at the bottom; the dB text counts down from
    // the top, e.g. y 47 of 235 gives 0.8 × 60 = 48, shown as "-12dB".
    if (Form1->LinearScale == 1)
        level = QString::asprintf("%.2fV", 1.0 - double(y) / h);
    else
        level = QStringLiteral("-") + QString::number(60 - util::nearestInt((1.0 - double(y) / h) * 60.0))
            + QStringLiteral("dB");
    Label* dot = Dots[k];
    // Centres the dot on the point, shifting from image to window coordinates by Image1's offset.
    dot->move(Image1->x() + x - dot->width() / 2, Image1->y() + y - dot->height() / 2);
    dot->show();
    dot->raise();
    MarkerBox* box = Boxes[k];
    box->setBevel(Unselected);
    Hints[k]->setText(QStringLiteral(" ") + QString::number(f) + QStringLiteral("Hz \n") + level);
    // The box goes 6 px right of and below the point, and flips left or above when it would end
    // within 6 px of the right or bottom edge; e.g. w 606, box 74 and x 540 > 526 put left at 27 +
    // 540 - 80 = 487.
    const int left = x > w - box->width() - 6 ? Image1->x() + x - box->width() - 6 : Image1->x() + x + 6;
    const int top = y > h - box->height() - 6 ? Image1->y() + y - box->height() - 6 : Image1->y() + y + 6;
    box->move(left, top);
    box->show();
    box->raise();
}

// ---------------------------------------------------------------- export

QImage TForm10::exportPicture() const
{
    // Each line shows its value in the button's font colour while the button is on, otherwise
    // "OFF" in the export off colour; lines go CTCSS, Fmax, Mark 1, Mark 2.
    const QColor off = spectrum::exportOffColour();
    const auto line = [&](SpeedButton* b, const QString& name, Label* value) {
        if (b->isOn())
            return spectrum::ExportLine{name + QStringLiteral(": ") + value->text() + QStringLiteral("Hz"),
                                        b->effectiveFontColour()};
        return spectrum::ExportLine{name + QStringLiteral(": OFF"), off};
    };
    spectrum::ExportTexts texts;
    texts.lines = {line(SpeedButton4, QStringLiteral("CTCSS"), Label64), line(SpeedButton2, QStringLiteral("Fmax"), Label58),
                   line(SpeedButton5, QStringLiteral("Mark 1"), Label66),
                   line(SpeedButton6, QStringLiteral("Mark 2"), Label77)};
    // Falls back to the palette's text colour when Label58 has no colour of its own.
    texts.scaleColour = Label58->fontColour().isValid() ? Label58->fontColour() : palette().windowText().color();
    // The waterfall joins the export only while Check_WF is on.
    return spectrum::composeExport(Image4->canvas(), Check_WF->isChecked() ? &Image5->canvas() : nullptr, texts);
}

void TForm10::MenuItem1Click() { QApplication::clipboard()->setImage(exportPicture()); }

void TForm10::MenuItem2Click()
{
    dialogs::savePictureAs(this, exportPicture(), QStringLiteral("Audio.jpg"));
}

// ------------------------------------------------------------- the opener

// A click on the main window's mini spectrum brings the window back to where
// it was; a double click opens it while audio is on.
void TForm1::Image1Click()
{
    // Moves only when a position is stored; 0 in either coordinate means none.
    if (Form10 && RxAudioLeft != 0 && RxAudioTop != 0)
        Form10->move(RxAudioLeft, RxAudioTop);
}

void TForm1::Image1DblClick()
{
    // Opens only while the audio switch SpeedButton38 is on and the window exists.
    if (!SpeedButton38->isOn() || !Form10)
        return;
    // Zoom is tried only when Scaled is set and the width is at most 700; when DialogZoom reports
    // true, both waterfall images grow 3 px wider and 1 px taller and shift 1 px left.
    if (Scaled && Form10->width() <= 700 && DialogZoom(Form10)) {
        for (ImageBox* image : {Form10->Image3, Form10->Image5})
            image->setGeometry(image->x() - 1, image->y(), image->width() + 3, image->height() + 1);
    }
    Form10->show();
    Form10->raise();
    Form10->activateWindow();
    // Dark theme recolours the buttons, labels and handles after showing; the light colours come
    // from the constructor.
    if (DarkTheme == 1) {
        Form10->SpeedButton4->setFontColour(QColor(255, 0, 255));
        Form10->SpeedButton5->setFontColour(QColor(255, 173, 4));
        Form10->SpeedButton6->setFontColour(QColor(0, 255, 255));
        Form10->SpeedButton2->setFontColour(QColor(0, 255, 0));
        ApplyLabelTheme(Form10);
        Form10->Label1->setFontColour(QColor(255, 173, 4));
        Form10->Label2->setFontColour(QColor(0, 255, 255));
    }
}
