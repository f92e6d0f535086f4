// The main window's life cycle: creation, the settings read at start and
// written at close, showing, and the close sequence.

#include "app/guarded.h"
#include "app/main_window.h"
#include "panel/transmit_logic.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/theme.h"
#include "app/update_check.h"
#include "app/util.h"
#include "platform/settings_store.h"
#include "radio/baud_table.h"
#include "radio/delay.h"
#include "radio/radio_port.h"
#include "widgets/bar_meter.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/menu_item.h"
#include "widgets/speed_button.h"

// Null until the main window is assigned; closeMainWindowOnTerminationSignals checks it before
// use.
TForm1* Form1 = nullptr;

namespace {

// Timers are children of owner, so they are deleted with the window, and their object names let
// them be found by name. None is started here.
QTimer* makeTimer(QObject* owner, const char* name, int intervalMs, bool singleShot = false)
{
    auto* t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(intervalMs);
    t->setSingleShot(singleShot);
    return t;
}

// A stored number that is not a plain decimal integer counts as absent.
std::optional<long long> storedInt(const SettingsStore& s, const QString& name,
                                   long long min = INT64_MIN, long long max = INT64_MAX)
{
    // A missing key gives nullopt. Otherwise util::parseInt, limited to [min, max], decides, and
    // callers keep their current value on nullopt.
    const auto text = s.read(name);
    if (!text)
        return std::nullopt;
    return util::parseInt(*text, min, max);
}

// One step of the close sequence: whatever fails in it, the steps after it
// (the release of the transmitter above all) still run.
template <typename Fn>
void closeStep(Fn fn)
{
    guarded(fn);
}

QListWidget* memoryList(TForm1* f, int index)
{
    // index must be 0 to 4, because lists[index] is not range-checked. List k holds channels
    // k*20+1 to k*20+20.
    QListWidget* lists[5] = {f->ListBox1_20a, f->ListBox21_40a, f->ListBox41_60a, f->ListBox61_80a,
                             f->ListBox81_100a};
    return lists[index];
}

} // namespace

// FormCreate runs last because readSettings, which it calls, changes texts of menu items made in
// buildMenus. It also calls applyBaudRow, which checks MenuItem2 to MenuItem5 and sets the Listen
// timer made in buildTimers, so both must exist first.
TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setAttribute(Qt::WA_QuitOnClose, true);
    buildForm1Controls(this);
    buildTimers();
    buildMenus();
    setupRadioConnection();
    setupDecoder();
    setupFrequencyControls();
    setupModeBandControls();
    setupTransmitControls();
    setupPowerAndMeters();
    setupDspSliders();
    setupReceiverSwitches();
    setupRepeaterAndTones();
    setupZoomAndTheme();
    setupUpdateCheck();
    setupRxNotification();
    setupGameEntrance();
    setupAudio();
    setupRecording();
    setupDtmfKeypad();
    setupMemoryView();
    setupMenuEditor();
    setupSwrMeasure();
    setupPositionAndC4fm();
    setupEqualizer();
    FormCreate();
}

TForm1::~TForm1()
{
    // Only clears the port list and the answer slots; the close sequence itself is in FormClose.
    FormDestroy();
}

void TForm1::buildTimers()
{
    // Intervals are in milliseconds. Listen's 270 ms is replaced by applyBaudRow with the chosen
    // row's poll interval. TotTimer starts with interval 0 and, like Timer_Hint and Timer_Update,
    // is single shot.
    Listen = makeTimer(this, "Listen", 270);
    COMSeeker = makeTimer(this, "COMSeeker", 510);
    Band_read_delay = makeTimer(this, "Band_read_delay", 120);
    Timer_Rozlaczenie = makeTimer(this, "Timer_Rozlaczenie", 110);
    Timer_disconnect = makeTimer(this, "Timer_disconnect", 6010);
    Timer_FT8 = makeTimer(this, "Timer_FT8", 100);
    Timer_Hint = makeTimer(this, "Timer_Hint", 550, true);
    // Started once, from FormShow.
    Timer_Update = makeTimer(this, "Timer_Update", 1500, true);
    Timer_peak_bez_RX = makeTimer(this, "Timer_peak_bez_RX", 1000);
    Timer_Panel10 = makeTimer(this, "Timer_Panel10", 100);
    Timer_audio = makeTimer(this, "Timer_audio", 110);
    TotTimer = makeTimer(this, "TotTimer", 0, true);
}

void TForm1::buildMenus()
{
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem8 = menuItem(PopupMenu2, "MenuItem8", QStringLiteral("COM Port settings"));
    MenuItem11 = menuItem(PopupMenu2, "MenuItem11", QStringLiteral("Audio settings"));
    MenuItem10 = menuItem(PopupMenu2, "MenuItem10", QStringLiteral("Set Date/Time/CallSign/Position"));
    MenuItem10->setEnabled(false);
    MenuItem12 = menuItem(PopupMenu2, "MenuItem12", QStringLiteral("Switch to Dark Theme"));
    MenuItem14Menu = new QMenu(QStringLiteral("Enlarge application window"), PopupMenu2);
    MenuItem14Menu->setObjectName(QStringLiteral("MenuItem14Menu"));
    MenuItem14 = PopupMenu2->addMenu(MenuItem14Menu);
    MenuItem14->setObjectName(QStringLiteral("MenuItem14"));
    MenuItem22 = menuItem(MenuItem14Menu, "MenuItem22", QStringLiteral("Width 840px"));
    MenuItem18 = menuItem(MenuItem14Menu, "MenuItem18", QStringLiteral("Width 1280px"));
    MenuItem21 = menuItem(MenuItem14Menu, "MenuItem21", QStringLiteral("Width 1344px"));
    MenuItem23 = menuItem(MenuItem14Menu, "MenuItem23", QStringLiteral("Width 1512px"));
    MenuItem25 = menuItem(MenuItem14Menu, "MenuItem25", QStringLiteral("Width 1600px"));
    MenuItem24 = menuItem(MenuItem14Menu, "MenuItem24", QStringLiteral("Width 1920px"));
    MenuItem22->setVisible(false);
    MenuItem1 = menuItem(PopupMenu2, "MenuItem1", QStringLiteral("Show RX Notification"));
    MenuItem20 = menuItem(PopupMenu2, "MenuItem20", QStringLiteral("Enable spacebar for PTT"));
    MenuItem28 = menuItem(PopupMenu2, "MenuItem28", QStringLiteral("Enable Stay on Top"));
    MenuItem9 = menuItem(PopupMenu2, "MenuItem9", QStringLiteral("Info/Update"));
    MenuItem7 = menuItem(PopupMenu2, "MenuItem7", QStringLiteral("Close"));
    // addAction on the window lets Alt+F4 fire while the popup is closed, since a shortcut works
    // only on an action attached to a visible widget.
    MenuItem7->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    addAction(MenuItem7);
    connect(MenuItem7, &QAction::triggered, this, &TForm1::MenuItem7Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // MenuItem2 to MenuItem5 take the captions of the first four rows of BaudTable; applyBaudRow
    // checks the item whose index equals the row.
    QAction** items[4] = {&MenuItem2, &MenuItem3, &MenuItem4, &MenuItem5};
    const char* names[4] = {"MenuItem2", "MenuItem3", "MenuItem4", "MenuItem5"};
    for (int i = 0; i < 4; ++i) {
        *items[i] = menuItem(PopupMenu1, names[i], QLatin1String(BaudTable[size_t(i)].mainCaption));
        (*items[i])->setCheckable(true);
    }

    for (Label* l : {Label53, Label54, Label55})
        connect(l, &Label::clicked, this, &TForm1::Label53Click);
    connect(Label7, &Label::clicked, this, &TForm1::Label7Click);
}

void TForm1::Label53Click()
{
    PopupMenu2->popup(QCursor::pos());
}

void TForm1::MenuItem7Click()
{
    close();
}

void TForm1::FormCreate()
{
    // FormClose sets this true again at its end, so waits in progress are cut short.
    setDelaysAborted(false);
    // 1.
    KnownPortList.clear();
    AnswerSlots.clear();
    // 2. Key presses reach the main window first (space-bar PTT).
    // (Installed as an event filter by the transmit code.)
    // 3.
    EggSequence = {SpeedButton4, SpeedButton14, SpeedButton15, SpeedButton16};
    EggProgress = 0;
    Label84->hide();
    // 4.
    SMeterText = QStringLiteral("0");
    BGRAFlashProgressBar1->setHintsEnabled(true);
    BGRAFlashProgressBar2->setHintsEnabled(true);
    // 5.
    IdentFrameEnds = {QByteArray(";ID0670;"), QByteArray(";ID0570;")};
    PollFrameEnds = {QByteArray(";EX1410;"), QByteArray(";EX1411;"), QByteArray(";EX1412;"),
                     QByteArray(";EX1413;"), QByteArray(";EX1414;")};
    SemicolonEnd = {QByteArray(";")};
    // Built with an explicit length of 2 so the NUL byte is kept; the string literal alone would
    // end before it.
    SemicolonNulEnd = {QByteArray(";\0", 2)};
    // 6.
    COMSeeker->start();
    // 7.
    FillWidthTable();
    // 8.
    FrequencyHoldOff = 0;
    RecModeOn = 0;
    Scaled = false;
    // 9.
    SmoothingWidth = 5;
    MeasureSmoothingWidth = 3;
    MarkerRangeSum = 0.0;
    MarkerRangeCount = 0;
    // 1340 is also the width readSettings and writeSettings fall back to for an unlisted width.
    ScaledWidth = 1340;
    RxNotification = 0;
    SpacebarPtt = 0;
    RxAudioLeft = 0;
    RxAudioTop = 0;
    // 10.
    for (QWidget* w : std::initializer_list<QWidget*>{Cont1, Cont1a, Cont2, Cont3, Cont4, Cont6, Label49,
                                                      Label38, Label43, Label35, Label31, Label37})
        w->setEnabled(false);
    // 11.
    SpeedButton51a->setText(QStringLiteral("Save\rfile"));
    SpeedButton52a->setText(QStringLiteral("Read\rfile"));
    SpeedButton53a->setText(QStringLiteral("Save\rto Trx"));
    // 12.
    for (QWidget* w : std::initializer_list<QWidget*>{BCFluentSlider1, BCFluentSlider2, BCFluentSlider3,
                                                      Label1, Label11, Label12})
        w->setEnabled(false);
    // 13.
    TotDeadlineCat = TotLeftCat = 0;
    LastReply.clear();
    WorkFrame.clear();
    RadioId = QStringLiteral("1");
    // 14.
    ShowRadioOff();
    Button1->setEnabled(false);
    SpeedButton35->setEnabled(false);
    Label2->raise();
    // 15.
    readSettings();
    // 16.
    ProgramVersion = QStringLiteral("3.04");
    // Set after readSettings, so no stored value can change the version shown in the title.
    setWindowTitle(QStringLiteral("Corvane (v") + ProgramVersion + QStringLiteral(")"));
    // 17.
    Memory_progress->hide();
    DrawEmptySpectrum();
    // 18.
    applyThemeAtStart();
}

void TForm1::readSettings()
{
    // create is true here, unlike in writeSettings: a first start still gets a store to read. If
    // the store cannot be opened, every field keeps the default set above.
    SettingsStore s(/*create=*/true);
    if (!s.isOpen())
        return;

    if (auto v = s.read(QStringLiteral("Last Com Port")))
        Edit1->setText(*v);
    if (Edit1->text().isEmpty() == false)
        Button5->setEnabled(true);
    if (auto v = s.read(QStringLiteral("Smoothing")); v && !v->isEmpty()) {
        // A value that does not parse is ignored, and one out of range is clamped: 35 becomes 20
        // and -3 becomes 0.
        if (auto n = util::parseInt(*v))
            SmoothingWidth = int(std::clamp<long long>(*n, 0, 20));
    }
    if (auto v = s.read(QStringLiteral("Preset"))) {
        // An empty Preset means index 0, and a value outside 0 to 19 keeps the current index.
        if (v->isEmpty())
            EqPresetIndex = 0;
        else if (auto n = util::parseInt(*v, 0, 19))
            EqPresetIndex = int(*n);
    }
    if (auto v = s.read(QStringLiteral("DTMF"))) {
        if (v->isEmpty())
            DtmfDeviceIndex = 0;
        else if (auto n = util::parseInt(*v, 0, INT32_MAX))
            DtmfDeviceIndex = int(*n);
    }
    if (auto v = s.read(QStringLiteral("DTMF_Name")))
        DtmfDeviceName = *v;
    if (auto v = s.read(QStringLiteral("Mute"))) {
        // Unmuted only for exactly "False"; any other stored text mutes. writeSettings derives the
        // flag back from this button text.
        const bool unmuted = *v == QLatin1String("False");
        SpeedButton57->setText(unmuted ? QStringLiteral("🔈") : QStringLiteral("🔈⨯"));
        MonitorMuted = unmuted ? 0 : 1;
    }
    // The stored flag only sets the menu text here; FormShow reads that text to set the
    // stay-on-top window flag.
    if (auto v = s.read(QStringLiteral("StayTOP")))
        MenuItem28->setText(*v == QLatin1String("True") ? QStringLiteral("Disable Stay on Top")
                                                        : QStringLiteral("Enable Stay on Top"));
    if (auto v = s.read(QStringLiteral("Notification"))) {
        RxNotification = *v == QLatin1String("True") ? 1 : 0;
        MenuItem1->setText(RxNotification ? QStringLiteral("Hide RX Notification")
                                          : QStringLiteral("Show RX Notification"));
    }
    if (auto v = s.read(QStringLiteral("PTT_Spacebar"))) {
        SpacebarPtt = *v == QLatin1String("True") ? 1 : 0;
        MenuItem20->setText(SpacebarPtt ? QStringLiteral("Disable spacebar for PTT")
                                        : QStringLiteral("Enable spacebar for PTT"));
    }
    if (auto v = s.read(QStringLiteral("Waterfall")))
        WaterfallEnabled = *v == QLatin1String("True") ? 1 : 0;
    if (auto v = s.read(QStringLiteral("Linear")))
        LinearScale = *v == QLatin1String("True") ? 1 : 0;
    if (auto v = s.read(QStringLiteral("Filled")))
        FilledSpectrum = *v == QLatin1String("True") ? 1 : 0;
    if (auto v = s.read(QStringLiteral("Smetr_Peak"))) {
        if (*v == QLatin1String("True")) {
            // Panel10 is placed one Panel10 width to the right of the S-meter bar's left edge
            // before it is shown.
            Panel10->move(BGRAFlashProgressBar1->x() + Panel10->width(), Panel10->y());
            Panel10->show();
        } else {
            Panel10->hide();
        }
    }
    if (auto v = s.read(QStringLiteral("Theme"))) {
        DarkTheme = *v == QLatin1String("Dark") ? 1 : 0;
        MenuItem12->setText(DarkTheme ? QStringLiteral("Switch to Light Theme")
                                      : QStringLiteral("Switch to Dark Theme"));
    }
    if (auto v = s.read(QStringLiteral("TOT Time")))
        Edit3->setText(*v);
    // A missing or empty TOT time becomes 180.
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("180"));
    // Repeats the check made right after the port was read; neither check ever disables Button5.
    if (!Edit1->text().isEmpty())
        Button5->setEnabled(true);
    QLineEdit* freqs[3] = {Edit7, Edit8, Edit9};
    for (int i = 0; i < 3; ++i) {
        if (auto v = s.read(QStringLiteral("Freq%1").arg(i + 1)))
            freqs[i]->setText(*v);
        // Each preset frequency becomes "145.0" when it is missing or empty.
        if (freqs[i]->text().isEmpty())
            freqs[i]->setText(QStringLiteral("145.0"));
    }

    // Baud rate: 19200 unless a known name is stored; an unknown name is kept
    // as it is and written back at close.
    if (auto v = s.read(QStringLiteral("Last BaudRate")))
        BaudRateName = *v;
    // Row 2 is used for a missing or unknown name, while BaudRateName keeps its text. Form8 is
    // left alone at start.
    applyBaudRow(baudRowByName(BaudRateName) >= 0 ? baudRowByName(BaudRateName) : 2, false);

    if (auto v = s.read(QStringLiteral("Memory Channels"))) {
        const QStringList pieces = v->split(QLatin1Char(';'));
        for (int l = 0; l < 5; ++l)
            memoryList(this, l)->clear();
        for (int i = 0; i < pieces.size() && i < 100; ++i)
            memoryList(this, i / 20)->addItem(pieces[i]);
        // A short text leaves lists short; pad them so every channel has its line.
        for (int l = 0; l < 5; ++l)
            while (memoryList(this, l)->count() < 20)
                memoryList(this, l)->addItem(QString());
    } else {
        for (int l = 0; l < 5; ++l)
            memoryList(this, l)->clear();
        // Without stored channels, all 100 lines are empty, with events processed before each line
        // is added.
        for (int i = 0; i < 100; ++i) {
            QCoreApplication::processEvents();
            memoryList(this, i / 20)->addItem(QString());
        }
    }

    ListBox4->clear();
    if (auto v = s.read(QStringLiteral("Listbox4"))) {
        // Empty pieces are skipped here, and each record gets its ";" back, because writeSettings
        // stores records back to back. Example: "a;b;" gives the lines "a;" and "b;".
        const QStringList pieces = v->split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int i = 0; i < pieces.size() && i < 100; ++i) {
            ListBox4->addItem(pieces[i] + QLatin1Char(';'));
            QCoreApplication::processEvents();
        }
    }
    // Padded to 100 lines with "?;", the same filler writeSettings stores for a missing or empty
    // line.
    while (ListBox4->count() < 100) {
        ListBox4->addItem(QStringLiteral("?;"));
        QCoreApplication::processEvents();
    }

    // An offset that does not parse, or lies outside 0 to 9999999, keeps its current value.
    if (auto n = storedInt(s, QStringLiteral("m_offset"), 0, 9999999))
        RepeaterOffset2m = *n;
    if (auto n = storedInt(s, QStringLiteral("cm_offset"), 0, 9999999))
        RepeaterOffset70cm = *n;
    if (auto v = s.read(QStringLiteral("Scaled_width"))) {
        static const QStringList widths = {QStringLiteral("1280"), QStringLiteral("1340"), QStringLiteral("1510"),
                                           QStringLiteral("1680"), QStringLiteral("1920")};
        // Only the five listed texts are accepted; any other stored text, such as "1600", becomes
        // 1340.
        ScaledWidth = widths.contains(*v) ? v->toInt() : 1340;
    }
    if (auto v = s.read(QStringLiteral("Scaled"))) {
        const bool enlarge = *v == QLatin1String("True");
        ScaledAtStart = enlarge;
        // The enlarge runs during FormCreate, before the window is first shown. ScaledAtStart
        // keeps the choice for applyThemeAtStart's zoom button states.
        if (enlarge)
            SpeedButton37Click();
        MenuItem14->setText(enlarge ? QStringLiteral("Reduce application window")
                                    : QStringLiteral("Enlarge application window"));
        MenuItem22->setVisible(enlarge);
        for (QAction* a : {MenuItem18, MenuItem21, MenuItem23, MenuItem25, MenuItem24})
            a->setVisible(!enlarge);
    }
    if (auto v = s.read(QStringLiteral("Split")))
        Edit6->setText(*v);
    if (auto n = storedInt(s, QStringLiteral("Check_Update"), 0, 1))
        SkipVersionCheck = int(*n);
    // Keys MEM1 to MEM100 are deleted only when MEM1 exists, and the file is synced at once. A
    // failed sync is reported during start, in a box that waits for the user.
    if (s.contains(QStringLiteral("MEM1"))) {
        for (int n = 1; n <= 100; ++n) {
            const QString name = QStringLiteral("MEM%1").arg(n);
            if (s.contains(name))
                s.remove(name);
        }
        if (!s.sync())
            dialogs::showError(SettingsStore::saveFailedMessage(), this);
    }
}

void TForm1::applyBaudRow(int row, bool applyToForm8)
{
    // An out-of-range row does nothing, so the previous rate, interval and check marks stay.
    if (row < 0 || row >= int(BaudTable.size()))
        return;
    const BaudRow& r = BaudTable[size_t(row)];
    PollIntervalMs = r.pollIntervalMs;
    BaudRate = r.baud;
    // The port object may not exist yet; its rate is set only when it does.
    if (Comport2a)
        Comport2a->setBaudRate(r.baud);
    QAction* items[4] = {MenuItem2, MenuItem3, MenuItem4, MenuItem5};
    for (int i = 0; i < 4; ++i)
        items[i]->setChecked(i == row);
    // The poll timer takes the row's interval in place of the 270 ms from buildTimers.
    Listen->setInterval(PollIntervalMs);
    if (applyToForm8 && Form8)
        Form8->checkBaudRow(row);
}

bool TForm1::writeSettings()
{
    // create is false: when the store cannot be opened, nothing is written, and the false return
    // makes FormClose report the failure.
    SettingsStore s(/*create=*/false);
    if (!s.isOpen())
        return false;
    // Booleans are written as "True" or "False", the exact texts readSettings compares against.
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    s.write(QStringLiteral("Last Com Port"), Edit1->text());
    s.write(QStringLiteral("TOT Time"), Edit3->text());
    s.write(QStringLiteral("Last BaudRate"), BaudRateName);
    s.write(QStringLiteral("Freq1"), Edit7->text());
    s.write(QStringLiteral("Freq2"), Edit8->text());
    s.write(QStringLiteral("Freq3"), Edit9->text());
    s.write(QStringLiteral("Waterfall"), flag(WaterfallEnabled == 1));
    s.write(QStringLiteral("Filled"), flag(FilledSpectrum == 1));
    s.write(QStringLiteral("Linear"), flag(LinearScale == 1));
    s.write(QStringLiteral("Preset"), QString::number(EqPresetIndex));
    s.write(QStringLiteral("DTMF"), QString::number(DtmfDeviceIndex));
    if (!DtmfDeviceName.isEmpty())
        s.write(QStringLiteral("DTMF_Name"), DtmfDeviceName);
    // isVisibleTo(this) rather than isVisible: FormClose hides the window before writing settings,
    // and then every child would report invisible.
    s.write(QStringLiteral("Smetr_Peak"), flag(Panel10->isVisibleTo(this)));

    // All 100 channel lines, always: a missing line is stored as an empty piece
    // so that no channel moves to another number at the next start.
    QStringList channels;
    for (int n = 0; n < 100; ++n) {
        QCoreApplication::processEvents();
        QListWidget* list = memoryList(this, n / 20);
        QListWidgetItem* item = list->item(n % 20);
        channels << (item ? item->text() : QString());
    }
    s.write(QStringLiteral("Memory Channels"), channels.join(QLatin1Char(';')));

    QString records;
    for (int n = 0; n < 100; ++n) {
        QCoreApplication::processEvents();
        QListWidgetItem* item = ListBox4->item(n);
        QString line = item ? item->text() : QStringLiteral("?;");
        if (line.isEmpty())
            line = QStringLiteral("?;");
        // Records are stored back to back; each must end with its ";".
        if (!line.endsWith(QLatin1Char(';')))
            line += QLatin1Char(';');
        records += line;
    }
    s.write(QStringLiteral("Listbox4"), records);

    s.write(QStringLiteral("m_offset"), QString::number(RepeaterOffset2m));
    s.write(QStringLiteral("cm_offset"), QString::number(RepeaterOffset70cm));
    s.write(QStringLiteral("Scaled"), flag(Scaled));
    static const QList<int> widths = {1280, 1340, 1510, 1680, 1920};
    // An unlisted width is written as 1340, the same fallback readSettings uses.
    s.write(QStringLiteral("Scaled_width"), QString::number(widths.contains(ScaledWidth) ? ScaledWidth : 1340));
    s.write(QStringLiteral("Split"), Edit6->text());
    s.write(QStringLiteral("Smoothing"), QString::number(SmoothingWidth));
    // Anything other than the bare speaker glyph counts as muted, mirroring the text readSettings
    // sets.
    s.write(QStringLiteral("Mute"), flag(SpeedButton57->text() != QStringLiteral("🔈")));
    s.write(QStringLiteral("Notification"), flag(RxNotification == 1));
    s.write(QStringLiteral("PTT_Spacebar"), flag(SpacebarPtt == 1));
    // Stay-on-top is taken from the real window flag, which FormShow set from the menu text.
    s.write(QStringLiteral("StayTOP"), flag(windowFlags().testFlag(Qt::WindowStaysOnTopHint)));
    s.write(QStringLiteral("Check_Update"), QString::number(SkipVersionCheck));
    // False when the sync fails; FormClose reports that only at its end.
    return s.sync();
}

void TForm1::applyThemeAtStart()
{
    // The light theme needs only the colour style; everything below applies to the dark theme
    // alone.
    if (DarkTheme != 1) {
        applyColourStyle(false);
        return;
    }
    // Both zoom buttons are enabled here and given their final states only after
    // GreyDisabledButtons, one enabled and the other disabled according to ScaledAtStart.
    SpeedButton41->setEnabled(true);
    SpeedButton37->setEnabled(true);
    applyColourStyle(true);
    ApplyLabelTheme(this);
    Label10->setFontColour(util::bgr(0xE6A468));
    Label14->setFontColour(util::bgr(0xD77924));
    Label34->setFontColour(util::bgr(0xFF9933));
    Label33->setFontColour(util::bgr(0xFF9933));
    Label8->setFontColour(util::bgr(0x0000FF));
    SetFrequencyColour(0xD29F78);
    Label56->setFontColour(util::bgr(0xD29F78));
    for (Label* p : {Panel20, Panel21, Panel22, Panel23, Panel28, Panel24, Panel25, Panel26, Panel29, Panel9,
                     Panel35, Panel36, Panel33})
        p->setColour(util::bgr(0x2A2A2A));
    Panel33->setFontColour(util::bgr(0xD29F78));
    // The click area right of the 1 Hz digit is part of the digit panel; a
    // white block there would glare on the dark panel.
    SpinEdit18->setColour(Panel9->colour());
    GreyDisabledButtons(this);
    SpeedButton41->setEnabled(ScaledAtStart);
    SpeedButton37->setEnabled(!ScaledAtStart);
    Label70->setFontColour(util::bgr(0x5041D8));
    Label72->setFontColour(QColor());
}

void TForm1::drawEmptyDspPictures()
{
    // Each DSP picture is reset to the window colour and given a one-pixel grey frame; width-1 and
    // height-1 keep the right and bottom edges inside the canvas.
    for (ImageBox* img : {Image3, Image4, Image5, Image6}) {
        img->resetCanvas(palette().color(QPalette::Window));
        QPainter p(&img->canvas());
        p.setPen(util::bgr(0x808080));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, img->canvas().width() - 1, img->canvas().height() - 1);
        p.end();
        img->update();
    }
}

void TForm1::FormShow()
{
    // 1.
    drawEmptyDspPictures();
    // 2.
    const bool onTop = MenuItem28->text() != QLatin1String("Enable Stay on Top");
    // The menu reads "Disable..." while stay-on-top is wanted, so any other text than the enable
    // caption counts as on. Changing a window flag hides the window, so show() follows, but only
    // when the flag really changes.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        show();
    }
    // 3.
    Button17->setFocus();
    // 4.
    Timer_Update->start();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs on the first show only. The show() it may call itself arrives here with the
    // flag already set and does not repeat it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The event is accepted whatever the close sequence does; the sequence ends by quitting the
    // event loop.
    closeStep([this] { FormClose(); });
    event->accept();
}

void TForm1::releaseForClose(SpeedButton* button)
{
    // Also a release owed from a pulled cable, or a receive frequency still
    // on record because a Disconnect was closed in its wait.
    if (!releaseOwed(button) && releaseRecordFor(button).splitRx <= 0)
        return;
    // Reached when a release is owed or a split receive frequency is on record. The release uses
    // transmit::SplitWaitMs, and afterwards the button is painted unkeyed and its timeout is
    // cleared.
    releasePtt(button, transmit::SplitWaitMs);
    paintPttLook(button, false);
    timeoutFor(button) = 0;
    DelayWithMessages(200);
}

void TForm1::FormClose()
{
    // A second call does nothing, so a close event arriving during the sequence does not start it
    // again.
    if (m_closing)
        return;
    m_closing = true;
    // From here the process ends within its bound, whatever hangs.
    emit ending(0);
    closeStep([] {
        if (Form10)
            Form10->stopFrozenRefresh();
    });
    // Every timer that could still touch the port.
    for (QTimer* t : {Timer_Hint, COMSeeker, Listen, Band_read_delay, Timer_FT8, Timer_disconnect, Timer_Info_Show,
                      TotTimer})
        t->stop();
    // From here the window is hidden, which is why writeSettings checks Panel10 with isVisibleTo.
    hide();
    // The transmitter is released and the port closed before anything that
    // can wait on another program (the sound server, the notification
    // area, the player's window, the settings file): whatever hangs there,
    // the radio is back on receive. A running SWR sweep releases its own
    // keying and the tuner first.
    closeStep([] {
        if (Form13)
            Form13->stopSweep();
    });
    // Each PTT button has its own step, so a failure releasing one still lets the other be
    // released.
    closeStep([this] { releaseForClose(SpeedButton43); });
    closeStep([this] { releaseForClose(SpeedButton50); });
    closeStep([this] {
        if (Comport2a && Comport2a->isOpen())
            Comport2a->close();
    });
    closeStep([this] {
        hideNotification();
        VersionCheck->abort();
    });
    // Audio goes off even while a memory transfer shows its progress.
    closeStep([this] { ShutDownAudio(); });
    // A failure is told only at the end: nothing may wait for the user
    // before the rest of the close has run.
    bool settingsSaved = true;
    closeStep([&] { settingsSaved = writeSettings(); });
    closeStep([this] { CloseRecordingPlayerWindow(); });
    // Both messages come only now. Each goes through tellOnClose, which prints to stderr and,
    // unless the close is unattended, shows a box that waits for the user.
    if (releaseNotSent())
        closeStep([this] { tellOnClose(QLatin1String(transmit::ReleaseNotSentMessage)); });
    if (!settingsSaved)
        closeStep([this] { tellOnClose(SettingsStore::saveFailedMessage()); });
    // The program ends by leaving its own event loop; no other process is
    // touched. A handler whose wait was interrupted by this close returns
    // from that wait at once and finds the port closed.
    setDelaysAborted(true);
    QCoreApplication::quit();
}

void TForm1::markUnattended()
{
    // Runs once. If no close is under way, it only records the flag, so a later tellOnClose skips
    // its box.
    if (m_unattended)
        return;
    m_unattended = true;
    if (!m_closing)
        return;
    // A close the user began may be waiting on a message: the rest of it
    // runs now, within the bound.
    emit waitingForUser(false);
    // Closing the active modal widget ends the message box tellOnClose is blocked in, so FormClose
    // goes on to its quit.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void TForm1::tellOnClose(const QString& text)
{
    // Printed before any box, so the text reaches stderr even when unattended or when the box is
    // never answered.
    std::fprintf(stderr, "Corvane: %s\n", text.simplified().toLocal8Bit().constData());
    std::fflush(stderr);
    if (m_unattended)
        return;
    emit waitingForUser(true);
    // The guard emits waitingForUser(false) however showError returns.
    const auto answered = qScopeGuard([this] { emit waitingForUser(false); });
    dialogs::showError(text, this);
}

void TForm1::FormDestroy()
{
    // Clears the same two lists that FormCreate clears first.
    KnownPortList.clear();
    AnswerSlots.clear();
}
