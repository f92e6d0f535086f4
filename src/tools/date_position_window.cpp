/*
 * Builds the window for the computer's date, time and zone, the station call sign and the station
 * position, and runs the radio operations behind its buttons. The constructor places every control
 * at fixed coordinates, routes each signal through guarded handlers, and hands the radio-facing
 * controls to the gate so they stay disabled while a sequence runs. Each radio operation opens a
 * Sequence, returns unless it started, and after every wait or read checks alive() and port()
 * again, because the window can close or lose the port between steps. StationPosition is set by a
 * map click or a radio read and shown in Edit2 and Edit3. The edit colours show state: the normal
 * colour after any change, the saved colour after a write.
 */
#include "tools/date_position_window.h"

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/update_check.h"
#include "app/util.h"
#include "radio/delay.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"
#include "tools/tool_widgets.h"
#include "widgets/label.h"
#include "widgets/map_view.h"
#include "widgets/speed_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include <algorithm>

TForm6* Form6 = nullptr;

namespace {

using tools::makeButton;
using tools::makeLabel;

// When this variable is set, geolocationUrl returns its value as it stands instead of the default
// service.
constexpr const char* GeolocationUrlVariable = "CORVANE_GEOLOCATION_URL";
constexpr const char* GeolocationService = "https://ipinfo.io/json";
// The zoom the map starts at, and the level that zoomUpTo16 climbs back to after a locate or a
// radio read.
constexpr int MapStartZoom = 16;

// Caption colours for the dark and light themes, given as BGR numbers for util::bgr. The
// constructor starts with the light one and FormShow picks one on each showing.
const QColor CaptionDark = util::bgr(0xD29F78);
const QColor CaptionLight = util::bgr(0x9E5A00);
const QColor ClockColour = util::bgr(0xFF9933);

// Upper case, and nothing the radio's call-sign memory cannot hold.
class CallSignValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Text that isCallSignText refuses is Invalid, so the edit keeps its previous text. Anything
    // else is upper-cased in place and accepted, so typed lower-case letters appear in upper case.
    State validate(QString& input, int&) const override
    {
        if (!position::isCallSignText(input))
            return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

// A plain push button at a fixed position, used for the map buttons and the hidden focus button.
QPushButton* makePush(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    // Enter in the call-sign field must not press a map button.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, w, h);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

} // namespace

TForm6::TForm6(QWidget* parent) : PortToolWindow(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Date-Time-CallSign-Position"));
    setFixedSize(480, 308);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Current Date:"), 8, 8, 96, 18);
    Label6 = makeLabel(this, "Label6", QString(), 108, 8, 100, 18);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Current Time:"), 8, 28, 96, 18);
    Label5 = makeLabel(this, "Label5", QString(), 108, 28, 100, 18);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Time Zone:"), 8, 48, 96, 18);
    Label4 = makeLabel(this, "Label4", QString(), 108, 48, 100, 18);
    SpeedButton2 = makeButton(this, "SpeedButton2", QStringLiteral("Save Date/Time to radio"), 8, 72, 200, 28);
    Label7 = makeLabel(this, "Label7", QStringLiteral("CallSign"), 8, 110, 200, 18);
    Label7->setAlignment(Qt::AlignCenter);
    Edit1 = makeEdit(this, "Edit1", 8, 128, 200, 24);
    Edit1->setMaxLength(position::CallSignLength);
    Edit1->setValidator(new CallSignValidator(Edit1));
    SpeedButton3 = makeButton(this, "SpeedButton3", QStringLiteral("Save CallSign to radio"), 8, 158, 200, 28);

    MapView1 = new MapView(this);
    MapView1->setObjectName(QStringLiteral("MapView1"));
    MapView1->setGeometry(216, 8, 248, 153);
    MapView1->setZoom(MapStartZoom);
    BitBtn1 = makePush(this, "BitBtn1", QStringLiteral("+"), 216, 165, 26, 22);
    BitBtn2 = makePush(this, "BitBtn2", QStringLiteral("-"), 246, 165, 26, 22);
    BitBtn3 = makePush(this, "BitBtn3", QStringLiteral("◉ "), 276, 165, 26, 22);
    Label8 = makeLabel(this, "Label8", QStringLiteral("Latitude"), 216, 194, 80, 18);
    Edit2 = makeEdit(this, "Edit2", 300, 192, 164, 22);
    Label9 = makeLabel(this, "Label9", QStringLiteral("Longitude"), 216, 220, 80, 18);
    Edit3 = makeEdit(this, "Edit3", 300, 218, 164, 22);
    // The position fields are read-only and only filled by code. Their ten starting spaces are not
    // empty text, so SpeedButton4's empty-field check does not stop a save before they are filled;
    // positionWrites decides then.
    for (QLineEdit* e : {Edit2, Edit3}) {
        e->setReadOnly(true);
        e->setMaxLength(16);
        e->setText(QString(10, QLatin1Char(' ')));
    }
    SpeedButton4 = makeButton(this, "SpeedButton4", QStringLiteral("Save position to radio"), 216, 248, 122, 26);
    SpeedButton5 = makeButton(this, "SpeedButton5", QStringLiteral("Position from radio"), 342, 248, 122, 26);
    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("Close"), 8, 272, 200, 28);
    // Takes the focus after each radio operation, out of sight.
    Button1 = makePush(this, "Button1", QString(), -40, -40, 20, 20);

    for (Label* l : {Label1, Label2, Label3, Label7, Label8, Label9})
        l->setFontColour(CaptionLight);
    for (Label* l : {Label4, Label5, Label6})
        l->setFontColour(ClockColour);

    // Refreshes the date and time labels four times a second, so a new second shows at most 250 ms
    // late.
    Time_Timer = new QTimer(this);
    Time_Timer->setObjectName(QStringLiteral("Time_Timer"));
    Time_Timer->setInterval(250);

    bindGuarded(this, Time_Timer, &QTimer::timeout, &TForm6::Time_TimerTimer);
    bindGuarded(this, SpeedButton1, &SpeedButton::clicked, &TForm6::SpeedButton1Click);
    bindGuarded(this, SpeedButton2, &SpeedButton::clicked, &TForm6::SpeedButton2Click);
    bindGuarded(this, SpeedButton3, &SpeedButton::clicked, &TForm6::SpeedButton3Click);
    bindGuarded(this, SpeedButton4, &SpeedButton::clicked, &TForm6::SpeedButton4Click);
    bindGuarded(this, SpeedButton5, &SpeedButton::clicked, &TForm6::SpeedButton5Click);
    bindGuarded(this, BitBtn1, &QPushButton::clicked, &TForm6::BitBtn1Click);
    bindGuarded(this, BitBtn2, &QPushButton::clicked, &TForm6::BitBtn2Click);
    bindGuarded(this, BitBtn3, &QPushButton::clicked, &TForm6::BitBtn3Click);
    bindGuarded(this, Edit1, &QLineEdit::textChanged, &TForm6::Edit1Change);
    // textEdited fires only for the user's own edits, not for setText or clear, so only typing
    // marks the field as known. FormShow sets the flag itself after a whole read.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { m_callSignKnown = true; });
    bindGuarded(this, Edit2, &QLineEdit::textChanged, &TForm6::Edit2Change);
    bindGuarded(this, Edit3, &QLineEdit::textChanged, &TForm6::Edit3Change);
    // Any change of the view between press and release cancels the pending click, so only an
    // unchanged press and release places the station.
    bindGuarded(this, MapView1, &MapView::changed, &TForm6::MapView1Change);
    connect(MapView1, &MapView::mousePressed, this,
            [this](Qt::MouseButton b, QPoint at) { guarded([&] { MapView1MouseDown(b, at); }); });
    connect(MapView1, &MapView::mouseReleased, this,
            [this](Qt::MouseButton b, QPoint at) { guarded([&] { MapView1MouseUp(b, at); }); });
    // The GpsPoint's data is ignored: every point is drawn as the same pin at its screen position.
    MapView1->setDrawGpsPoint([this](QPainter& p, const MapView::GpsPoint&, QPoint at) { MapView1DrawGpsPoint(p, at); });
    // While the radio or the locating is busy, nothing else may start, nor
    // may the position or call sign being read or written change under it.
    gate().guard({SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, BitBtn3, Edit1, MapView1});
}

TForm6::~TForm6() = default;

QString TForm6::geolocationUrl()
{
    if (qEnvironmentVariableIsSet(GeolocationUrlVariable))
        return qEnvironmentVariable(GeolocationUrlVariable);
    return QString::fromLatin1(GeolocationService);
}

QColor TForm6::savedColour() const
{
    return util::bgr(Form1 && Form1->DarkTheme ? 0x00FF00 : 0x008000);
}

QColor TForm6::editColour() const
{
    return Form1 && Form1->DarkTheme ? QColor(Qt::white) : QColor(Qt::black);
}

// Returns early when the colour is already set, so calls from the change handlers on every
// keystroke do not reset the palette each time.
void TForm6::setEditColour(QLineEdit* edit, const QColor& colour)
{
    QPalette p = edit->palette();
    if (p.color(QPalette::Text) == colour)
        return;
    p.setColor(QPalette::Text, colour);
    edit->setPalette(p);
}

void TForm6::FormShow()
{
    // Does nothing when the window is not visible, so a call to FormShow on a hidden window does
    // not take the port or start the clock.
    if (!isVisible())
        return;
    Sequence seq(this);
    if (!seq.started())
        return;
    Label1->setText(QStringLiteral("Current Date:"));
    Label2->setText(QStringLiteral("Current Time:"));
    Label3->setText(QStringLiteral("Time Zone:"));
    // A single reading of the clock is used for the date, the time and the zone label.
    const QDateTime now = QDateTime::currentDateTime();
    Label6->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    Label5->setText(now.toString(QStringLiteral("HH:mm:ss")));
    Label4->setText(QStringLiteral("UTC ") + position::LocalZoneText(now));

    const bool dark = Form1 && Form1->DarkTheme;
    for (Label* l : {Label1, Label2, Label3, Label7, Label8, Label9})
        l->setFontColour(dark ? CaptionDark : CaptionLight);
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        setEditColour(e, editColour());
    for (Label* l : {Label4, Label5, Label6})
        l->setFontColour(ClockColour);
    Time_Timer->start();

    // Cleared before the read, so if the read fails SpeedButton3 refuses to write an empty or
    // partial call sign.
    m_callSignKnown = false;
    if (port()) {
        const bool known = Form1->radioNamed();
        // The call-sign controls are enabled only when the connected radio is a known model. The
        // USB check below can still disable SpeedButton3 afterwards.
        for (QWidget* w : std::initializer_list<QWidget*>{Label7, Edit1, SpeedButton3})
            gate().setEnabled(w, known);
        if (known) {
            Edit1->clear();
            QList<int> addresses;
            // Five reads two addresses apart, for example A, A+2, A+4, A+6 and A+8 when
            // CallSignAddress is A. Each reply carries one pair, ten characters in all.
            for (int k = 0; k < 5; ++k)
                addresses << position::CallSignAddress + 2 * k;
            QList<QByteArray> replies;
            const MemoryRead read = readPairs(seq, addresses, replies);
            // The window closed or the port went away mid-read; the map steps below are skipped as
            // well.
            if (read == MemoryRead::Ended)
                return;
            // Pairs from either side of a gap make a call sign the radio
            // does not hold: all five or nothing.
            if (read == MemoryRead::Whole) {
                for (const QByteArray& reply : replies)
                    AppendCallSignPair(reply);
                // Spaces are dropped from the whole assembled text, so a padded call sign shows
                // only its characters.
                Edit1->setText(Edit1->text().remove(QLatin1Char(' ')));
                m_callSignKnown = true;
            } else {
                dialogs::showError(QLatin1String(CallSignNotRead), this);
            }
        }
        Button1->setFocus();
    }

    // Runs after the call-sign enabling above, so on a non-USB connection SpeedButton3 stays
    // disabled even with a known radio.
    const bool usb = Form1 && Form1->ConnectionType == QLatin1String("USB");
    for (SpeedButton* b : {SpeedButton3, SpeedButton4, SpeedButton5})
        gate().setEnabled(b, usb);

    // The map is activated and located by internet address only on the first showing. The flag is
    // cleared before the lookup, so a window closed during it does not look up again. A failed
    // lookup is silent here and the pin is still placed.
    if (MapFirstShow == 1) {
        MapView1->setActive(true);
        MapFirstShow = 0;
        locate(seq);
        if (!seq.alive())
            return;
        pinAtPinPoint();
    }
}

void TForm6::FormClose()
{
    // Stops the clock and hands the port back. Any sequence still running stops at its next step.
    Time_Timer->stop();
    givePortBack();
}

void TForm6::Time_TimerTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    Label6->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    Label5->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

void TForm6::SpeedButton1Click() { close(); }

// Sends the three date/time commands 200 ms apart and fetches the port again after each wait. No
// reply is awaited; the clock labels turn the saved colour once the third command has gone.
void TForm6::SpeedButton2Click()
{
    Sequence seq(this);
    RadioPort* p = port();
    if (!seq.started() || !p)
        return;
    // One reading of the clock for all three commands.
    const auto commands = position::dateTimeCommands(QDateTime::currentDateTime());
    p->writeCommand(commands[0]);
    if (!seq.wait(200) || !(p = port()))
        return;
    p->writeCommand(commands[1]);
    if (!seq.wait(200) || !(p = port()))
        return;
    p->writeCommand(commands[2]);
    for (Label* l : {Label4, Label5, Label6})
        l->setFontColour(savedColour());
}

void TForm6::reportWriteError(const QString& message)
{
    dialogs::showError(QStringLiteral("Error while writing data to radio: ") + message, this);
}

bool TForm6::writePair(int address, quint8 data, quint8 next)
{
    // The QPointer becomes null if the window is deleted while WriteRadioMemory waits, so
    // isVisible is only called on a window that still exists.
    QPointer<TForm6> self(this);
    try {
        // The pair goes out as two one-byte arrays, and events are pumped for ToolPumpMs while the
        // write waits.
        WriteRadioMemory(port(), address, QByteArray(1, char(data)), QByteArray(1, char(next)), ToolPumpMs);
    } catch (const radiomem::RadioMemoryError& e) {
        // The window may have closed during the acknowledgement's wait.
        if (self && isVisible())
            reportWriteError(e.message());
        return false;
    }
    return true;
}

void TForm6::SpeedButton3Click()
{
    Sequence seq(this);
    if (!seq.started() || !port())
        return;
    // An empty field after a failed read would blank the radio's call sign.
    if (!m_callSignKnown) {
        dialogs::showError(QLatin1String(NoCallSignToSave), this);
        return;
    }
    const auto bytes = position::callSignBytes(Edit1->text());
    // callSignBytes gives nothing for text it cannot encode, and then nothing is written.
    if (!bytes)
        return;
    // Pair k takes bytes 2k and 2k+1 to CallSignAddress + 2k; for example, k = 3 writes bytes 6
    // and 7 at the address plus 6. The first failed write stops the loop: earlier pairs stay
    // written and the field is not coloured as saved.
    for (int k = 0; k < 5; ++k) {
        if (!port() || !writePair(position::CallSignAddress + 2 * k, quint8(bytes->at(2 * k)),
                                  quint8(bytes->at(2 * k + 1))))
            return;
        if (!seq.wait(50))
            return;
    }
    setEditColour(Edit1, savedColour());
    Button1->setFocus();
}

void TForm6::SpeedButton4Click()
{
    Sequence seq(this);
    if (!seq.started())
        return;
    // The position as it was pressed: the hemisphere flags written last
    // belong to the same position as the bytes written first.
    const position::StationPosition saved = StationPosition;
    // positionWrites gives nothing when no position has been chosen, located or read. That check
    // comes before the port check, so the user is told why.
    const auto writes = position::positionWrites(saved);
    if (!writes) {
        dialogs::showError(QStringLiteral("No station position to save: choose one on the map, locate it "
                                          "or read it from the radio."),
                           this);
        return;
    }
    if (!port() || Edit2->text().isEmpty() || Edit3->text().isEmpty())
        return;
    for (const position::PairWrite& w : *writes) {
        if (!port() || !writePair(w.address, w.data, w.next) || !seq.wait(50))
            return;
    }
    RadioPort* p = port();
    if (!p)
        return;
    p->readAllBuffered();
    if (!seq.wait(100) || !(p = port()))
        return;
    const QByteArray reply = readMemory(seq, position::PositionFlagsAddress);
    if (!seq.alive() || !(p = port()))
        return;
    // Only the reply to this read carries the radio's own flag bits.
    if (!radiomem::isMemoryReadReply(reply)) {
        reportWriteError(QStringLiteral("Invalid response length from CAT command ($01AA)."));
        return;
    }
    // The hemisphere bits come from the saved position and the rest of the flag byte from what the
    // radio holds. The pair's second byte is written back exactly as it was read.
    const quint8 flags = position::hemisphereFlags(radiomem::replyData0(reply), saved);
    if (!writePair(position::PositionFlagsAddress, flags, radiomem::replyData1(reply)) || !seq.wait(50)
        || !(p = port()))
        return;
    p->readAllBuffered();
    if (!seq.wait(100))
        return;
    setEditColour(Edit2, savedColour());
    setEditColour(Edit3, savedColour());
    Button1->setFocus();
}

void TForm6::SpeedButton5Click()
{
    Sequence seq(this);
    RadioPort* p = port();
    if (!seq.started() || !p)
        return;
    if (!Form1->radioNamed()) {
        Button1->setFocus();
        return;
    }
    // The fields are cleared before the read. If the read fails or does not decode, they stay
    // empty while StationPosition keeps its old value.
    Edit2->clear();
    Edit3->clear();
    // The position addresses are read first and the flags address last, so pairs.last() is the
    // flags reply and the first five pairs are the position bytes.
    QList<int> addresses(position::PositionReadAddresses.begin(), position::PositionReadAddresses.end());
    addresses << position::PositionFlagsAddress;
    QList<QByteArray> pairs;
    const MemoryRead whole = readPairs(seq, addresses, pairs);
    if (whole == MemoryRead::Ended)
        return;
    if (whole == MemoryRead::Missing) {
        dialogs::showError(QLatin1String(PositionNotRead), this);
        return;
    }
    std::array<QByteArray, 5> replies;
    std::copy_n(pairs.cbegin(), replies.size(), replies.begin());
    // Half a position is no position: the old one stays unless all six
    // replies were whole and in range.
    const auto read = position::decodePosition(replies, pairs.last());
    if (!read)
        return;
    StationPosition = *read;
    showPosition();

    MapView1->clearGpsPoints();
    // Centred once before zooming, and again after the zoom steps so the view ends on the position
    // at the final zoom.
    CenterMapOnPosition();
    if (!zoomUpTo16(seq))
        return;
    CenterMapOnPosition();
    pinAtPinPoint();
    Button1->setFocus();
}

bool TForm6::zoomUpTo16(Sequence& seq)
{
    // Only zooms in; a map already at or above 16 is left as it is.
    while (MapView1->zoom() < MapStartZoom) {
        MapView1->setZoom(MapView1->zoom() + 1);
        if (!seq.wait(50))
            return false;
    }
    return true;
}

void TForm6::BitBtn1Click()
{
    // Zoom in, capped at mapmath::MaxZoom.
    if (MapView1->zoom() < mapmath::MaxZoom)
        MapView1->setZoom(MapView1->zoom() + 1);
}

void TForm6::BitBtn2Click()
{
    // Zoom out, floored at mapmath::MinZoom.
    if (MapView1->zoom() > mapmath::MinZoom)
        MapView1->setZoom(MapView1->zoom() - 1);
}

void TForm6::BitBtn3Click()
{
    Sequence seq(this);
    if (!seq.started())
        return;
    const Located located = locate(seq);
    if (!seq.alive())
        return;
    // The look-up at the first showing fails quietly; a press that finds
    // nothing says why, or it would look like a button that does nothing.
    const QString host = QUrl(geolocationUrl().trimmed()).host();
    switch (located) {
    case Located::Found:
        break;
    case Located::NoService:
        dialogs::showError(QLatin1String(NoLocationService), this);
        return;
    case Located::NoAnswer:
        dialogs::showError(QLatin1String(LocationNotAnswered).arg(host), this);
        return;
    case Located::NoPosition:
        dialogs::showError(QLatin1String(LocationNotInAnswer).arg(host), this);
        return;
    }
    // Only a found position gets the zoom and the new pin.
    if (!zoomUpTo16(seq))
        return;
    pinAtPinPoint();
}

// Locates without reporting failure, and does nothing while another sequence holds the window.
void TForm6::LocateByIpAddress()
{
    Sequence seq(this);
    if (seq.started())
        locate(seq);
}

TForm6::Located TForm6::locate(Sequence& seq)
{
    const QUrl url(geolocationUrl().trimmed(), QUrl::StrictMode);
    if (!update::isWebAddress(url))
        return Located::NoService;
    // The wait cursor is restored by cursorBack's destructor on every return below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack
    {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;

    UpdateCheck request;
    request.setTransferTimeoutMs(GeolocationTimeoutMs);
    bool finished = false;
    bool ok = false;
    QByteArray body;
    // The connection's context is the request itself, so it ends with the request when locate
    // returns and the lambda never writes to the locals after that.
    QObject::connect(&request, &UpdateCheck::finished, &request, [&](bool replyOk, const QByteArray& replyBody) {
        finished = true;
        ok = replyOk;
        body = replyBody;
    });
    if (!request.start(url))
        return Located::NoAnswer;
    QElapsedTimer clock;
    clock.start();
    // Polls in 50 ms waits. seq.wait returning false means the window closed, which is reported as
    // NoAnswer. With the 5000 ms timeout the loop gives up after 5500 ms at most.
    while (!finished) {
        if (!seq.wait(50))
            return Located::NoAnswer;
        // A reply that trickles in never holds the window longer than this.
        if (!finished && clock.elapsed() > GeolocationTimeoutMs + 500)
            return Located::NoAnswer;
    }
    if (!ok)
        return Located::NoAnswer;
    const auto point = position::parseGeolocation(body);
    if (!point)
        return Located::NoPosition;
    // Only the fields and the map centre change; StationPosition is left as it was and is only
    // passed to FormatDms.
    Edit3->setText(position::FormatDms(false, point->longitude, StationPosition));
    Edit2->setText(position::FormatDms(true, point->latitude, StationPosition));
    MapView1->setCenter(point->latitude, point->longitude);
    return Located::Found;
}

void TForm6::CenterMapOnPosition()
{
    // Nothing happens when positionDegrees gives no position.
    if (const auto at = position::positionDegrees(StationPosition))
        MapView1->setCenter(at->latitude, at->longitude);
}

QByteArray TForm6::readMemory(Sequence& seq, int address)
{
    // Asks for the pair at the address and waits up to 50 ms for its reply.
    return seq.ask(radiomem::memoryReadRequest(quint16(address)), 50);
}

TForm6::MemoryRead TForm6::readPairs(Sequence& seq, const QList<int>& addresses, QList<QByteArray>& replies)
{
    // On Missing, replies ends with the reply that failed the check; on Ended, with whatever the
    // last read returned.
    replies.clear();
    for (int address : addresses) {
        replies << readMemory(seq, address);
        if (!seq.alive() || !port())
            return MemoryRead::Ended;
        if (!radiomem::isMemoryReadReply(replies.last()))
            return MemoryRead::Missing;
    }
    return MemoryRead::Whole;
}

void TForm6::AppendCallSignPair(const QByteArray& reply)
{
    const QString pair = position::callSignPair(reply);
    if (!pair.isEmpty())
        Edit1->setText(Edit1->text() + pair);
}

QPoint TForm6::pinPoint() const
{
    // With the constructor's geometry (216, 8, 248×153), 248 / 2.7 rounds to 92 and 153 / 2.2
    // rounds to 70, which gives the point (124, 78).
    return {MapView1->x() - util::nearestInt(MapView1->width() / 2.7),
            MapView1->y() + util::nearestInt(MapView1->height() / 2.2)};
}

void TForm6::pinAtPinPoint()
{
    const mapmath::LatLon at = MapView1->screenToLatLon(pinPoint());
    MapView1->clearGpsPoints();
    // Replaces any earlier pin with one point, id 1, stamped with the current time.
    MapView1->addGpsPoint({1, at.latitude, at.longitude, QDateTime::currentDateTime()});
}

void TForm6::showPosition()
{
    Edit2->setText(position::latitudeText(StationPosition));
    Edit3->setText(position::longitudeText(StationPosition));
}

void TForm6::MapView1MouseDown(Qt::MouseButton button, QPoint)
{
    if (button == Qt::LeftButton)
        MapClickPending = 1;
}

void TForm6::MapView1Change()
{
    MapClickPending = 0;
}

void TForm6::MapView1MouseUp(Qt::MouseButton button, QPoint at)
{
    // A position being read or written is not changed under its sequence.
    if (button != Qt::LeftButton || MapClickPending != 1 || sequenceRunning())
        return;
    // Cleared so that a second release without a new press places nothing.
    MapClickPending = 0;
    const mapmath::LatLon point = MapView1->screenToLatLon(at);
    StationPosition = position::clickedPosition(point.latitude, point.longitude);
    showPosition();
    MapView1->clearGpsPoints();
    MapView1->addGpsPoint({1, point.latitude, point.longitude, QDateTime::currentDateTime()});
}

void TForm6::MapView1DrawGpsPoint(QPainter& painter, QPoint at)
{
    // Pin radius is 16 when Form1 is scaled, else 10. The circle is centred two radii above the
    // point, and a triangle runs from its width down to the point. For r = 10 the circle is
    // centred 20 px up with a pale inner circle of radius 5.
    const int r = Form1 && Form1->Scaled ? 16 : 10;
    const int h = 2 * r;
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green = util::bgr(0x008000);
    painter.setPen(green);
    painter.setBrush(green);
    painter.drawEllipse(QPoint(at.x(), at.y() - h), r, r);
    const QPoint triangle[3] = {{at.x() - r, at.y() - h + 1}, {at.x() + r, at.y() - h + 1}, at};
    painter.drawPolygon(triangle, 3);
    const QColor pale = util::bgr(0xC0DCC0);
    painter.setPen(pale);
    painter.setBrush(pale);
    const int inner = util::nearestInt(r / 2.0);
    painter.drawEllipse(QPoint(at.x(), at.y() - h), inner, inner);
}

// Any change, whether typed or set by code, returns the field to the normal colour, so the saved
// colour only lasts until the next change.
void TForm6::Edit1Change() { setEditColour(Edit1, editColour()); }
void TForm6::Edit2Change() { setEditColour(Edit2, editColour()); }
void TForm6::Edit3Change() { setEditColour(Edit3, editColour()); }
