#pragma once
// TForm1, the main window (caption "Corvane (v…)" and the connection): the
// radio's front panel and the state every subsystem shares. Its handlers live
// in the files of the subsystem that owns them (src/app for the life cycle,
// src/radio for the link, src/panel for the controls), so this header is the
// one place that lists them all.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "panel/form1_controls.h"
#include "platform/portaudio_api.h"
#include "radio/meter_tables.h"
#include "radio/query_order.h"

class QTimer;
class QDateTime;
class QHostAddress;
class QUdpSocket;
struct DtmfState;
class QMenu;
class QAction;
class RadioPort;
class SpeedButton;
class UpdateCheck;
class QSystemTrayIcon;
class NotificationPopup;
namespace soundserver {
class CaptureVolume;
}
namespace audio {
class Monitor;
}

class TForm1 : public QWidget, public Form1Controls
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

signals:
    // The close sequence (or a failed disconnection's own) has begun: it
    // releases the radio, closes the port, stores the settings and ends the
    // event loop with `exitCode`, and nothing in it may keep the process
    // for long.
    void ending(int exitCode);
    // A message of the close waits for the user who closed the program
    // (true), or has been answered (false): that time is the user's.
    void waitingForUser(bool waiting);

public:
    // ===================== Application core (src/app) =====================
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void Label53Click();
    void MenuItem7Click();   // "Close"
    void Label7Click() {}    // "Function": does nothing
    void MenuItem14Click() {} // parent of the width items: does nothing
    void readSettings();
    // False when the settings could not be stored (the caller tells the user).
    bool writeSettings();
    void applyThemeAtStart();
    void drawEmptyDspPictures();
    // Sets rate, poll interval and the checked baud item from a row of the
    // baud table; with applyToForm8 the COM Port window's menu follows.
    void applyBaudRow(int row, bool applyToForm8);
    // Close steps 7 and 8: release CAT PTT or MOX if a release is owed, and
    // tune back to a receive frequency still on record.
    void releaseForClose(SpeedButton* button);
    // True once the close sequence has begun: waits return early and the
    // handlers that were waiting must not touch the port or the panel again.
    bool closing() const { return m_closing; }
    // A termination signal or the desktop's logout is ending the program:
    // its close waits for nobody. Its warnings go to the standard error
    // output only, and a message already waiting is closed.
    void markUnattended();
    // A warning of the close: on the standard error output, and as a
    // message too when the user closed the program.
    void tellOnClose(const QString& text);

    // The settings popup menu and its items, in menu order.
    QMenu* PopupMenu2 = nullptr;
    QAction* MenuItem8 = nullptr;   // "COM Port settings"
    QAction* MenuItem11 = nullptr;  // "Audio settings"
    QAction* MenuItem10 = nullptr;  // "Set Date/Time/CallSign/Position"
    QAction* MenuItem12 = nullptr;  // "Switch to Dark Theme"
    QMenu* MenuItem14Menu = nullptr;
    QAction* MenuItem14 = nullptr;  // "Enlarge application window"
    QAction* MenuItem22 = nullptr;  // "Width 840px"
    QAction* MenuItem18 = nullptr;  // "Width 1280px"
    QAction* MenuItem21 = nullptr;  // "Width 1344px"
    QAction* MenuItem23 = nullptr;  // "Width 1512px"
    QAction* MenuItem25 = nullptr;  // "Width 1600px"
    QAction* MenuItem24 = nullptr;  // "Width 1920px"
    QAction* MenuItem1 = nullptr;   // "Show RX Notification"
    QAction* MenuItem20 = nullptr;  // "Enable spacebar for PTT"
    QAction* MenuItem28 = nullptr;  // "Enable Stay on Top"
    QAction* MenuItem9 = nullptr;   // "Info/Update"
    QAction* MenuItem7 = nullptr;   // "Close"
    // The baud menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem2 = nullptr;   // "br__4800 (FPS: 1)"
    QAction* MenuItem3 = nullptr;
    QAction* MenuItem4 = nullptr;
    QAction* MenuItem5 = nullptr;

    // Timers of the main window.
    QTimer* Listen = nullptr;            // the poll
    QTimer* COMSeeker = nullptr;         // the port watch
    QTimer* Band_read_delay = nullptr;   // 120 ms after a band change
    QTimer* Timer_Rozlaczenie = nullptr; // panel reset after Disconnect
    QTimer* Timer_disconnect = nullptr;  // disconnect watchdog
    QTimer* Timer_FT8 = nullptr;         // digital-mode watch
    QTimer* Timer_Hint = nullptr;        // receive notification
    QTimer* Timer_Update = nullptr;      // update check, once after show
    QTimer* Timer_peak_bez_RX = nullptr; // S-meter peak hold
    QTimer* Timer_Panel10 = nullptr;     // S-meter peak marker
    QTimer* Timer_audio = nullptr;       // mini spectrum refresh

    // Shared state of the start-up and the settings.
    QString ProgramVersion = QStringLiteral("3.04");
    QStringList KnownPortList;
    QList<QWidget*> EggSequence;
    int EggProgress = 0;
    int DarkTheme = 0;
    int ScaledWidth = 1340;
    bool Scaled = false;          // the main window is enlarged
    bool ScaledAtStart = false;
    int RxNotification = 0;
    int SpacebarPtt = 0;
    int RxAudioLeft = 0;
    int RxAudioTop = 0;
    int SmoothingWidth = 5;
    int MeasureSmoothingWidth = 3;
    double MarkerRangeSum = 0.0;
    int MarkerRangeCount = 0;
    int RecModeOn = 0;
    int EqPresetIndex = 0;
    int DtmfDeviceIndex = 0;
    QString DtmfDeviceName;
    // Read by the monitor's audio thread.
    std::atomic<int> MonitorMuted{0};
    int WaterfallEnabled = 0;
    int LinearScale = 0;
    int FilledSpectrum = 0;
    long long RepeaterOffset2m = 600000;
    long long RepeaterOffset70cm = 7600000;
    int SkipVersionCheck = 0;
    bool HasStoredPort = false;
    // zoom and theme (src/app/zoom.cpp): added below this line
    void SpeedButton41Click();  // back to the design size
    void MenuItem18Click();     // "Width 1280px"
    void MenuItem21Click();     // "Width 1344px"
    void MenuItem22Click();     // "Width 840px"
    void MenuItem23Click();     // "Width 1512px"
    void MenuItem24Click();     // "Width 1920px"
    void MenuItem25Click();     // "Width 1600px"
    void MenuItem12Click();     // theme switch
    void MenuItem28Click();     // stay on top
    // A width item: key 0 returns to the design width.
    void selectWindowWidth(int scaledWidthKey);
    // update check, Info/Update, receive notification and the game's entrance
    // (src/app/update_info.cpp, rx_notification.cpp, game_entrance.cpp)
    void setupUpdateCheck();
    void setupRxNotification();
    void setupGameEntrance();
    void Timer_UpdateTimer();    // once after show: the update check
    void CheckForUpdate();
    void MenuItem9Click();       // "Info/Update"
    void Timer_Info_ShowTimer(); // the notice's way on to Info/Update
    QTimer* Timer_Info_Show = nullptr;
    UpdateCheck* VersionCheck = nullptr;
    void MenuItem1Click();       // "Show/Hide RX Notification"
    void Timer_HintTimer();      // shows the receive notification
    void TrayIcon1Click();       // brings the main window back
    // Hides the tray icon or the popup; also at close.
    void hideNotification();
    // Made at the first notification, where the desktop has a tray.
    QSystemTrayIcon* TrayIcon1 = nullptr;
    // Stands in for the balloon where there is no tray.
    NotificationPopup* HintPopup = nullptr;
    QTimer* Timer_TrayHide = nullptr;
    // The latest notification, for whoever needs to know what was shown.
    QString LastNotificationTitle;
    QString LastNotificationText;
    int NotificationsShown = 0;
    void Label84Click();         // "Game :)"

    // ===================== Radio connection (src/radio) =====================
    RadioPort* Comport2a = nullptr;
    QString RadioId = QStringLiteral("1");
    QString PowerState;
    QString ConnectionType;
    QString BaudRateName;
    int PollIntervalMs = 270;
    qint32 BaudRate = 19200;
    int RxParsingEnabled = 0;
    int C4fmWindowOpen = 0;
    int PanelEnablePending = 0;
    int DigimodeWindowFound = 0;
    int DigimodeYieldDone = 0;
    QByteArray RxBuffer;
    QByteArray LastReply;
    QByteArray SprReply;
    QByteArray WorkFrame;
    QString CurrentMemoryChannel;
    // Frame end markers of the receive cutting.
    QList<QByteArray> IdentFrameEnds;
    QList<QByteArray> PollFrameEnds;
    QList<QByteArray> SemicolonEnd;
    QList<QByteArray> SemicolonNulEnd;
    // Connects each subsystem's controls, timers and port signals to its
    // handlers; called once from the constructor before FormCreate.
    void setupRadioConnection();
    void setupDecoder();
    void setupFrequencyControls();
    void setupModeBandControls();
    void setupTransmitControls();
    void setupPowerAndMeters();
    void setupZoomAndTheme();
    // True while a tool holds the port (the hand-over lease): nothing else
    // may write to it or restart Listen.
    bool portLeased() const;
    // radio connection handlers: added by the connection code below this line
    void Button5Click();              // Connect
    void Button4Click();              // Disconnect
    void MenuItem2Click();            // baud items, one row each
    void MenuItem3Click();
    void MenuItem4Click();
    void MenuItem5Click();
    void ListBox1Click();
    void ListBox1DblClick();
    void BitBtn3Click();              // opens the baud menu
    void MenuItem8Click();            // "COM Port settings": the COM Port window
    void RefreshSerialPortList();
    void COMSeekerTimer();            // port watch
    void Timer_disconnectTimer();     // disconnect watchdog
    void Timer_RozlaczenieTimer();    // panel reset after Disconnect
    void Timer_FT8Timer();            // digital-mode watch
    void ListenTimer();               // the poll
    void ComPort2aRxData();           // the receive event
    QByteArray PollQuery() const;
    // The queries the poll has written, in order, and the one the frame
    // being decoded answers (0 = unknown).
    polling::QueryOrder PollQueries;
    quint64 FrameQuery = 0;
    bool radioNamed() const { return RadioId == QLatin1String("0670") || RadioId == QLatin1String("0570"); }
    // Stores the settings, tells the user and ends the program with a
    // failure code; used when a disconnect fails or hangs.
    void disconnectionFailed();
    // From a successful Connect until Disconnect begins, also while the
    // port is away (cable pulled).
    bool RadioConnected = false;
    bool DisconnectRunning = false;
    bool RxHandlerBusy = false;
    bool RxHandlerAgain = false;
    // Expires with the window: lets a lease outliving it leave it alone.
    std::shared_ptr<int> RadioLifeToken = std::make_shared<int>(0);

    // ===================== Answer decoding (src/radio) =====================
    QList<QByteArray> AnswerSlots;
    // The decoder (ReadValues) runs these sections in a fixed order. Each
    // lives in the file of the code that owns its controls; a section whose
    // slot does not hold what it expects throws DecodeError.
    // Frequency, mode and memory (src/radio/decode_frequency.cpp); the tones
    // in src/panel/repeater_tone.cpp, beside the tone dialog they fill:
    void DecodeFrequency();        // every frame: FA
    void DecodeVfoMemory();        // VFO/memory indicator from IF (also while scanning quietly)
    void DecodeIfAnswer();         // main group: mode, memory channel, shift, VFO/memory, tone mode
    void DecodeChannelName();      // main group: MT
    void DecodeTones();            // main group: CN, tone labels and tone dialog
    // Meters, busy and transmit state (src/radio/decode_meters.cpp):
    void DecodeSMeter();           // every frame
    void DecodeBusy();             // every frame
    void DecodeSupplyVoltage();    // every frame
    void DecodeTransmitMeters();   // main group: PO, ALC, SWR, TX and MX
    // Switches and enabling (src/radio/decode_switches.cpp):
    void DecodePowerOn();          // PowerState "1": theme refresh, slider enabling, panel enabling
    void DecodeScanIndicator();    // every frame
    void DecodeLock();             // main group
    void DecodeNarrowWide();       // main group
    void DecodeAttIpoDnfContour(); // main group: ATT, IPO/AMP, DNF, CONTOUR switch
    void DecodeDnrNotchSwitches(); // main group: DNR and NOTCH switches
    void DecodeTuner();            // main group
    void DecodeNbAgcTunerSelect(); // main group: NB, AGC, tuner selection
    void DecodeEnabling();         // end of every call past the radio-off check
    // DSP values and slider echo control (src/radio/decode_dsp.cpp):
    void DecodeMainSliders();      // main group: TX POWER range and value, RX VOLUME, RF GAIN
    void DecodeContourValue();     // main group
    void DecodeNotchDnrShiftWidth(); // main group: notch, DNR level, IF shift, width
    void DecodeSquelch();          // main group
    // answer decoding: added below this line
    void ReadValues();
    // Slot `index` of AnswerSlots; throws DecodeError for an index the list
    // does not have. Slot numbers: decode::Slot in src/radio/decode.h.
    const QByteArray& answerSlot(int index) const;
    // "... - connected to FT-991A via USB" while the radio is on and named.
    void updateConnectedCaption();
    // Echo-control counters: each section counts its own (the frequency's
    // is FrequencyHoldOff below); the controls preset them after a local change.
    int ModeHoldOff = 0;
    int SemiRevHoldOff = 0;
    int TxPowerHoldOff = 0;
    int RxVolumeHoldOff = 0;
    int RfGainHoldOff = 0;
    int ContourHoldOff = 0;
    int NotchHoldOff = 0;
    int DnrHoldOff = 0;
    int ShiftHoldOff = 0;
    int WidthHoldOff = 0;
    int SquelchHoldOff = 0;
    int TunerSelectHoldOff = 0;

    // ===================== Front panel (src/panel) =====================
    QString SMeterText = QStringLiteral("0");
    int FrequencyHoldOff = 0;
    // The time-out of each PTT: the moment (polling::steadyMs) at which a
    // keyed transmission is released, 0 = none. A deadline on the clock, so
    // that a poll that is paused, slowed or stopped never stretches it.
    qint64 TotDeadlineCat = 0;
    qint64 TotDeadlineMox = 0;
    // What a release left of its time-out, in ms: the time a keying that no
    // press of this program's made gets (0 since Connect: released at once).
    qint64 TotLeftCat = 0;
    qint64 TotLeftMox = 0;
    // Fires at the nearest deadline (TotTimerTimer).
    QTimer* TotTimer = nullptr;
    // Receive frequency to restore when a split transmission ends; 0 = none.
    long long SavedRxFrequency = 0;
    // Hooks filled in by the code that owns them.
    void ShowRadioOff();
    void FillWidthTable();
    // The filter pictures under the DSP sliders, each redrawn from its value
    // label, and the bandwidth text of a WIDTH index (which also enables or
    // disables the WIDTH and SHIFT controls).
    void DrawShiftGraphic();
    void DrawWidthGraphic();
    void DrawNotchGraphic();
    void DrawContourGraphic();
    QString WidthText(int index, bool wide);
    void SetFrequencyColour(std::uint32_t bgrColour);
    void SpeedButton37Click(); // enlarge
    // front panel: added below this line
    // Receiver switches (src/panel/receiver_switches.cpp). Each decides what to
    // write from its own look, which only the poll decoding sets.
    void setupReceiverSwitches();
    void Button21Click(); // "CONTOUR"
    void Button11Click(); // "NARROW"
    void Button12Click(); // "WIDE"
    void Button13Click(); // "ATT"
    void Button14Click(); // IPO / AMP1 / AMP2
    void Button15Click(); // "LOCK"
    void Button16Click(); // "NOTCH"
    void Button19Click(); // "DNF"
    void Button3Click();  // "DNR"
    void Button20Click(); // "NB"
    void Button18Click(); // AGC
    // WIDTH index 1..21 to bandwidth text, four texts a row: SSB narrow,
    // SSB wide, CW narrow, CW wide (src/panel/filter_pictures.cpp).
    QStringList WidthTable;
    // DSP and level sliders with their value steppers (src/panel/dsp_sliders.cpp).
    // A slider sends only after the user touched it (its Armed flag); the
    // decoder clears the flag before it moves the slider to the radio's value.
    void setupDspSliders();
    std::uint8_t RfGainArmed = 0;
    std::uint8_t RxVolumeArmed = 0;
    std::uint8_t TxPowerArmed = 0;
    std::uint8_t NotchArmed = 0;
    std::uint8_t ContourArmed = 0;
    std::uint8_t DnrArmed = 0;
    std::uint8_t ShiftArmed = 0;
    std::uint8_t WidthArmed = 0;
    std::uint8_t SquelchArmed = 0;
    // The last accepted TX POWER, RX VOLUME and RF GAIN answers.
    QByteArray TxPowerText;
    QByteArray RxVolumeText;
    QByteArray RfGainText;
    void BCFluentSlider1ChangeValue(); void BCFluentSlider1Click(); void BCFluentSlider1MouseDown();
    void BCFluentSlider1MouseUp(); void BCFluentSlider1MouseLeave(); void BCFluentSlider1MouseWheel(int delta);
    void BCFluentSlider2ChangeValue(); void BCFluentSlider2Click(); void BCFluentSlider2MouseDown();
    void BCFluentSlider2MouseUp(); void BCFluentSlider2MouseLeave(); void BCFluentSlider2MouseWheel(int delta);
    void BCFluentSlider3ChangeValue(); void BCFluentSlider3Click(); void BCFluentSlider3MouseDown();
    void BCFluentSlider3MouseUp(); void BCFluentSlider3MouseLeave(); void BCFluentSlider3MouseWheel(int delta);
    void Cont1aChangeValue(); void Cont1aClick(); void Cont1aMouseDown();
    void Cont1aMouseUp(); void Cont1aMouseLeave(); void Cont1aMouseWheel(int delta);
    void Cont1ChangeValue(); void Cont1Click(); void Cont1MouseDown();
    void Cont1MouseUp(); void Cont1MouseLeave(); void Cont1MouseWheel(int delta);
    void Cont2ChangeValue(); void Cont2Click(); void Cont2MouseDown();
    void Cont2MouseUp(); void Cont2MouseLeave(); void Cont2MouseWheel(int delta);
    void Cont3ChangeValue(); void Cont3Click(); void Cont3MouseDown();
    void Cont3MouseUp(); void Cont3MouseLeave(); void Cont3MouseWheel(int delta);
    void Cont4ChangeValue(); void Cont4Click(); void Cont4MouseDown();
    void Cont4MouseUp(); void Cont4MouseLeave(); void Cont4MouseWheel(int delta);
    void Cont6ChangeValue(); void Cont6Click(); void Cont6MouseDown();
    void Cont6MouseUp(); void Cont6MouseLeave(); void Cont6MouseWheel(int delta);
    // Steppers: the first of each pair steps down ("◀"), the second up.
    void SpeedButton76Click(); void SpeedButton77Click(); // RF GAIN
    void SpeedButton74Click(); void SpeedButton75Click(); // RX VOLUME
    void SpeedButton78Click(); void SpeedButton79Click(); // TX POWER
    void SpeedButton73Click(); void SpeedButton72Click(); // NOTCH
    void SpeedButton69Click(); void SpeedButton68Click(); // CONTOUR
    void SpeedButton71Click(); void SpeedButton70Click(); // DNR
    void SpeedButton65Click(); void SpeedButton64Click(); // SHIFT
    void SpeedButton67Click(); void SpeedButton66Click(); // WIDTH
    void SpeedButton62Click(); void SpeedButton63Click(); // SQUELCH
    void Image3Paint() {}
    // Wheel over a stepper, value label or picture: one step, up or down.
    void dspWheel(int control, int delta);
    // Shared bodies of the handlers above, by control (dsp::Control).
    void dspSliderChange(int control);
    void dspSliderClick(int control);
    void dspSliderMouseDown(int control);
    void dspSliderRelease();
    void dspStep(int control, bool up);
    // Transmit, time-out, Split and the antenna tuner (src/panel/transmit.cpp).
    // The two PTT presses are also pressed by the space key, by the decoder
    // when the time-out runs out, by the UDP bridge and the recording player.
    void SpeedButton43Click();   // CAT PTT ("TX1;"/"TX0;")
    void SpeedButton50Click();   // MOX PTT ("MX1;"/"MX0;")
    void SpeedButton49Click();   // "Split"
    // The main window sees keys before its focused control; key is set to 0
    // when swallowed.
    void FormKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift, bool autoRepeat = false);
    void MenuItem20Click();      // space-bar PTT on/off
    void SpeedButton30Click();   // tuner "OnOff"
    void SpeedButton35Click();   // "Tune"
    void SpeedButton44Click();   // tuner select "Off"
    void SpeedButton45Click();   // "Int"
    void SpeedButton46Click();   // "Ext"
    void SpeedButton47Click();   // "Atas"
    void SpeedButton48Click();   // "Lamp"
    // What the keying of each PTT left for its release: the receive
    // frequency to tune back to (0 = none; kept until it has been written
    // back), whether this program keyed it and has not released it yet,
    // whether a fresh poll answer has shown that transmission since, and
    // whether a release could not be written because the port was gone.
    // `press` counts the presses begun, so that a press waiting in its split
    // pause knows when a later press has taken over.
    struct PttRelease {
        long long splitRx = 0;
        bool keyed = false;
        bool shown = false;
        bool pending = false;
        unsigned press = 0;
        // Keying presses still running (in Split's pause).
        int keying = 0;
    };
    PttRelease CatRelease;
    PttRelease MoxRelease;
    PttRelease& releaseRecordFor(SpeedButton* button);
    qint64& timeoutFor(SpeedButton* button);
    qint64& timeLeftFor(SpeedButton* button);
    // The button shows the radio keyed, this program keyed it (a press whose
    // first poll answer has not come back yet has keyed it all the same), or
    // a release could not be written.
    bool releaseOwed(SpeedButton* button);
    // Either PTT is keyed or owes its release: no dialogue that takes the
    // port may start (it would stop the poll and hold the line while the
    // radio transmits). Tells the user why when `parent` is given.
    bool transmitterBusy(QWidget* parent = nullptr);
    // Another dialogue with the radio (a tool window's, a channel transfer's,
    // the connection test's) holds the port: none may start inside its
    // waits. Tells the user why when `parent` is given.
    bool portBusy(QWidget* parent = nullptr);
    // This program wrote a key or release command of the PTT whose button
    // this is: the button shows it at once and the next press acts on it;
    // the poll answers to queries sent before this write are not allowed to
    // change that look back (PttWrittenAfter), later ones confirm or correct
    // it. A key starts the time-out, a release ends it.
    void notePttWritten(SpeedButton* button, bool keyed, qint64 timeoutMs = 0);
    // A PTT button's look: keyed (on, red caption) or released.
    static void paintPttLook(SpeedButton* button, bool keyed);
    // The look, as this program has just commanded it.
    void showPttLook(SpeedButton* button, bool keyed);
    // The last poll query sent before the latest PTT write or look.
    quint64 PttWrittenAfter = 0;
    // A release of this PTT is owed (a key is about to be written, or a
    // release could not be): for the port's return, the close and every
    // ending of the program (platform/final_release.h).
    void noteReleaseOwed(SpeedButton* button);
    // A fresh poll answer (PttWrittenAfter) shows the radio keyed by this
    // PTT, or not keyed; radioReleased when it shows the radio receiving,
    // which ends an owed release.
    void notePttShown(SpeedButton* button);
    void notePttNotKeyed(SpeedButton* button, bool radioReleased = false);
    // The time-out: releases every PTT whose deadline has passed, unless a
    // tool holds the port (its give-back calls this first), and sets the
    // timer for the next deadline.
    void TotTimerTimer();
    void armTotTimer();
    // Tells the port which releases to write should the program be ended at
    // once (a second termination signal), from what is owed now.
    void syncFinalRelease();
    // The release of one PTT by Disconnect, the close or a reopened port:
    // the release when one is owed, and restoreWaitMs later the receive
    // frequency still on record. With the port gone both stay on record and
    // the release is marked pending. False when the program began to close
    // during the wait.
    bool releasePtt(SpeedButton* button, int restoreWaitMs);
    // Once the port is open again (port watch, Connect): what is still owed
    // goes out before the poll resumes, and the buttons show released.
    void releaseAfterReopen();
    bool releaseNotSent() const { return CatRelease.pending || MoxRelease.pending; }
    // CAT PTT as a peer program asks for it (the UDP bridge, the recording
    // player): presses when the button shows the other state, then answers
    // whether the key is written and not released; while a keying waits in
    // Split's pause, once it is over. `answer` may run after the call.
    void requestCatPtt(bool keyed, std::function<void(bool keyed)> answer);
    // A keying press of this PTT is over (written, cancelled or failed).
    void pttSettled(SpeedButton* button);
    std::vector<std::function<void(bool)>> CatPttAnswers;
    // Both PTT buttons look released, their seconds hidden.
    void showPttReleased();
    // Power button, S-meter bars and peak marker (src/panel/power_meters.cpp).
    // The geometry of the bars and the marker as they stand now (enlarged
    // or not).
    meters::MeterGeometry meterGeometry() const;
    void Button1Click();               // "TRX On/Off"
    void BGRAFlashProgressBar1Click(); // peak hold on/off
    void BGRAFlashProgressBar2Click();
    void Timer_Panel10Timer();         // held peak falls back to the present reading
    void Timer_peak_bez_RXTimer();     // marker to rest after the squelch closed
    void Timer_Power_ShowTimer();      // TX POWER slider shown again after a range change
    void ECProgressBar1Click() {}
    void UpDown1Click() {}
    // Shown again 800 ms after the decoder hid BCFluentSlider3 to change its range.
    QTimer* Timer_Power_Show = nullptr;
    // True while the power-on sequence waits; a second press meanwhile is ignored.
    bool PowerSequenceRunning = false;
    // Repeater shift, Semi-REV and the openers of the offset and tone windows
    // (src/panel/repeater_tone.cpp).
    void setupRepeaterAndTones();
    void SpeedButton27Click();   // "Simplex"
    void SpeedButton28Click();   // "Minus"
    void SpeedButton29Click();   // "Plus"
    void SpeedButton36Click();   // "Semi-REV"
    void SpeedButton40Click();   // "S": the "Repeater offset" window
    void SpeedButton1Click();    // tone mode: the "Encoder options" window
    void Label15Click();
    void Label16Click();
    void Label15MouseEnter();
    void Label16MouseEnter();
    // Mode, band, VFO, memory and scan buttons (src/panel/mode_band_buttons.cpp).
    // Each writes only while the port is open and not leased. The mode
    // handlers are also pressed by the UDP bridge.
    void SpeedButton2Click();  // "LSB"
    void SpeedButton6Click();  // "USB"
    void SpeedButton60Click(); // "CW-U"
    void SpeedButton25Click(); // "FM"
    void SpeedButton22Click(); // "AM"
    void SpeedButton23Click(); // "CW-L"
    void SpeedButton61Click(); // "D-LSB"
    void SpeedButton83Click(); // "D-FM"
    void SpeedButton24Click(); // "D-USB"
    void SpeedButton26Click(); // "C4FM"
    void B_160mClick();
    void B_80mClick();
    void B_60mClick();
    void B_40mClick();
    void B_30mClick();
    void B_20mClick();
    void B_17mClick();
    void B_MWClick();
    void B_15mClick();
    void B_12mClick();
    void B_11mClick();
    void B_10mClick();
    void B_6mClick();
    void B_2mClick();
    void B_70cmClick();
    void B_AIRClick();
    void Band_read_delayTimer(); // 120 ms after a band button
    void Button6Click();         // "VFO"
    void Button2Click();         // "MEMORY"
    void Button7Click();         // "SCAN ON"
    void Button8Click();         // "SCAN OFF"
    void Button9Click();         // "MR CH  ▲"
    void Button10Click();        // "MR CH  ▼"
    // Frequency digits, tuning, quick and split frequencies
    // (src/panel/frequency_digits.cpp). The digits are the program's only
    // copy of the radio's frequency.
    QString displayedFrequency() const;       // the nine digit texts
    // Stale digits: after a band, VFO, MEMORY or MR CH write the digits show
    // the old frequency until the decoder shows an FA answer to a query sent
    // after that write. Meanwhile nothing writes a frequency taken from them.
    bool FrequencyStale = false;
    quint64 FrequencyStaleAfter = 0;
    void markFrequencyStale();
    void setDisplayedFrequency(const QString& nineDigits);
    void SendDisplayedFrequency();            // "FA" + the digits + ";"
    void SetDigitColour(DigitEdit* digit, std::uint32_t bgrColour);
    // One step of the digit at a display position (0 = 100 MHz .. 8 = 1 Hz).
    void stepDigit(int position, bool up);
    void SpeedButton3Click();  // ▲ 100 MHz
    void SpeedButton5Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click(); // ▲ 1 Hz
    void SpeedButton4Click();  // ▼ 100 MHz
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void SpeedButton21Click(); // ▼ 1 Hz
    void SpinEdit19MouseWheelUp();
    void SpinEdit2MouseWheelUp();
    void SpinEdit1MouseWheelUp();
    void SpinEdit4MouseWheelUp();
    void SpinEdit5MouseWheelUp();
    void SpinEdit6MouseWheelUp();
    void SpinEdit7MouseWheelUp();
    void SpinEdit3MouseWheelUp();
    void SpinEdit15MouseWheelUp();
    void SpinEdit19MouseWheelDown();
    void SpinEdit2MouseWheelDown();
    void SpinEdit1MouseWheelDown();
    void SpinEdit4MouseWheelDown();
    void SpinEdit5MouseWheelDown();
    void SpinEdit6MouseWheelDown();
    void SpinEdit7MouseWheelDown();
    void SpinEdit3MouseWheelDown();
    void SpinEdit15MouseWheelDown();
    void SpinEditClick();      // any digit or SpinEdit18: focus to Button17
    void SpinEdit1Change() {}
    void Edit7Change();
    void Edit8Change();
    void Edit9Change();
    void Edit7KeyPress();      // Enter in f1
    void Edit8KeyPress();
    void Edit9KeyPress();
    void SpeedButton80Click(); // Set f1
    void SpeedButton81Click(); // Set f2
    void SpeedButton82Click(); // Set f3
    void MenuItem16Click();    // "Copy to clipboard"
    void MenuItem19Click();    // "Paste to split edit"
    void MenuItem27Click();    // "Paste to f1 edit"
    void MenuItem26Click();    // "Paste to f2 edit"
    void MenuItem29Click();    // "Paste to f3 edit"
    void Edit6DblClick();
    void Label32Click();       // "+5k"
    void Label36Click();       // "-5k"
    QMenu* PopupMenu4 = nullptr; // the digits' menu
    QAction* MenuItem16 = nullptr;
    QAction* MenuItem19 = nullptr;
    QAction* MenuItem27 = nullptr;
    QAction* MenuItem26 = nullptr;
    QAction* MenuItem29 = nullptr;
    // The hidden game's entrance counts the ▼ clicks of the four highest
    // digits (src/app, the game's code).
    void EggSequenceStep(QWidget* button);
    // What the frequency, status-word, memory and tone answers last showed
    // (src/radio/decode_frequency.cpp).
    QString ModeCode;
    QString ChannelNameText;
    // Tone mode of this frame's status word for the tone section that
    // follows it; 0 when the frame had no usable status word.
    char FrameToneMode = 0;

    // ===================== Later subsystems =====================
    // (memory, tools, audio): added below this line
    // Date/time/position and C4FM windows' openers (src/tools/tool_openers.cpp)
    void setupPositionAndC4fm();
    void MenuItem10Click();    // "Set Date/Time/CallSign/Position"
    void Label72Click();       // "⯈" on the C4FM button: the C4FM window
    static constexpr const char* C4fmNeedsUsb = "The C4FM options can be set only over the radio's USB port.";
    static constexpr const char* C4fmNeedsC4fmMode = "The C4FM options can be set only in C4FM mode: press C4FM first.";
    void DrawEmptySpectrum();
    void CloseRecordingPlayerWindow();
    // Menu editor (src/tools/menu_window.cpp)
    void setupMenuEditor();
    void SpeedButton42Click(); // "TRX Menu": the "Menu" window
    // SWR sweep opener (src/tools/swr_window.cpp)
    void setupSwrMeasure();
    void Label83Click();       // "Measure"

    // ===================== Audio (src/audio) =====================
    // Engines, audio on/off, monitor, mute and capture volume
    // (src/audio/audio_switch.cpp). "Audio on" is the look of SpeedButton38.
    void setupAudio();
    void SpeedButton38Click();   // "Audio": on / off
    void SpeedButton57Click();   // monitor mute
    void Cont5ChangeValue();     // capture volume
    void MenuItem11Click();      // "Audio settings": the Audio config window
    void SpeedButton33Click();   // "Audio config" (hidden): the same
    void Audio_TimerTimer() {}
    void Audio_BassTimer() {}
    // The close sequence: audio off whatever else runs (a memory transfer too).
    void ShutDownAudio();
    // The monitor's PortAudio (PortAudioLib) and AudioLib. Loading shows its
    // own messages; false when the library is not usable.
    bool LoadPortAudio();
    void UnloadPortAudio();
    // Master volume of the default recording device, 0..1; -1.0 when it
    // cannot be read. Setting never blocks the window.
    void SetCaptureVolume(double level);
    double GetCaptureVolume();
    // Ends REC mode and finishes an open recording: the REC button's
    // switch-off, also while a memory transfer runs (audio off at close).
    void StopRecMode();
    pa::Api PortAudioLib;
    // Shared with the sound calls that open and close it: an abandoned one
    // may still use it.
    std::shared_ptr<audio::Monitor> MonitorStream;
    int MonitorStreamOpen = 0;
    std::uint32_t BassRecordChannel = 0;
    QString AudioDeviceName;
    int DtmfBassDevice = 1;
    int SpectrumLive = 0;
    soundserver::CaptureVolume* CaptureVolumeSetter = nullptr;
    // A press of the Audio button while its handler runs (from the message
    // processing inside it) is not run inside it: it shows on the button at
    // once and sets AudioWanted, which the running handler carries out
    // before it returns; whatever else switches audio off clears it.
    bool AudioSwitchRunning = false;
    bool AudioWanted = false;
    void runAudioSwitch(bool on);
    // False when it stopped half-way: asked off meanwhile, or the window closing.
    bool switchAudioOn();
    void switchAudioOff();
    void startMonitor();
    // Stops and frees the monitor, the capture, a playing tone and both
    // libraries as one sound call; the window's handles are cleared at once.
    void stopAudioEngines();
    // While Audio is on, blocks must keep coming from the sound server:
    // after AudioSilenceMs without one, Audio goes off with AudioLostMessage
    // (AudioStuckMessage when the sound system did not even let go). Each
    // hang of the sound system is told once (tellAudioStuck); asking for
    // audio while it lasts is refused with AudioStillStuckMessage.
    QTimer* AudioWatch = nullptr;
    void AudioWatchTimer();
    void watchAudio();
    unsigned AudioWatchBlocks = 0;
    qint64 AudioWatchSince = 0;
    bool AudioLost = false;
    unsigned AudioStuckToldFor = 0;
    bool AudioAskedWhileStuck = false;
    void tellAudioStuck();
    // A DTMF stream that failed while Audio was watched, told once the
    // watch has seen audio still coming (blocks beyond DtmfFailureBlocks).
    void tellDtmfFailure(const QString& text);
    QString DtmfFailure;
    unsigned DtmfFailureBlocks = 0;
    static constexpr int AudioSilenceMs = 5000;
    static constexpr const char* AudioLostMessage = "The sound system stopped answering: Audio is off.";
    static constexpr const char* AudioStuckMessage =
        "The sound system stopped answering: Audio is off until it answers again.";
    static constexpr const char* AudioStillStuckMessage =
        "The sound system still does not answer: Audio stays off until it does, or until Corvane is restarted.";
    // Spectrum tick, mini spectrum and the Rx Audio window's opener
    // (src/audio/mini_spectrum.cpp).
    void setupSpectrum();
    void Timer_audioTimer();
    void DrawMiniSpectrum();
    // Writes the standard tone nearest to source's text into target.
    void SnapToCtcssTone(Label* source, Label* target);
    void SpeedButton55Click();   // "CTC"
    // The tone search on or off, with the CTC button's colour and the Rx
    // Audio window's "CTCSS Scan" button.
    void setCtcssScan(bool on);
    // After a pause button's wait: the window is still shown, audio as it
    // was and the picture still paused.
    bool pauseStillApplies(bool audioWasOn) const;
    void SpeedButton56Click();   // pause / play
    void Image1Click();
    void Image1DblClick();
    int CtcssScanEnabled = 0;
    int PeakSearchEnabled = 0;
    int Marker1Enabled = 0;
    int Marker2Enabled = 0;
    // Set while a pause button runs its waits: both pause buttons ignore
    // presses meanwhile.
    bool SpectrumPauseRunning = false;
    // Tests: runs inside the tick, after the device check.
    std::function<void()> SpectrumTickProbe;
    // Recording, the voice-operated recorder and the player's channel
    // (src/audio/recording.cpp, src/audio/player_channel.cpp).
    void setupRecording();
    void SpeedButton58Click();   // "REC", also a click on Label70
    void Timer_RECTimer();       // 500 ms: looks at the busy indicator Label34
    void Timer_Start_RECTimer(); // 250 ms after a busy tick: the file starts
    void Timer_End_RECTimer();   // 1800 ms after a quiet tick: the file ends
    void Timer_blink_RECTimer(); // the red dot
    // Each poll frame's busy answer ("10" busy, "00" quiet), before Label34
    // shows it: where the next file's over begins in the kept audio.
    void NoteBusyReport(bool busy);
    // A new file named after the panel; false when none could be created
    // (reported once per REC session).
    bool StartRecording();
    void StopRecording();
    // The file name the panel gives a recording started now.
    QString recordingFileName(const QDateTime& now) const;
    void SpeedButton59Click();   // "Show": the recording player and its channel
    void LUDPComponent1Receive();
    // True when a visible window's title holds "Recordings Corvane"
    // (without a display: a running "Sollex").
    bool FindPlayerWindow();
    QTimer* Timer_REC = nullptr;
    QTimer* Timer_Start_REC = nullptr;
    QTimer* Timer_End_REC = nullptr;
    QTimer* Timer_blink_REC = nullptr;
    QUdpSocket* LUDPComponent1 = nullptr;
    int WavFileOpen = 0;
    QString WavPath;
    int PlayerWindowFound = 0;
    bool RecordingFailureReported = false;
    qint64 PlayerPid = 0;
    bool PlayerChannelBusy = false;
    void answerPlayer(const QByteArray& datagram, const QHostAddress& sender, quint16 port);
    // DTMF keypad (src/audio/dtmf_keypad.cpp).
    void Label74Click();         // "▶ DTMF"
    void Label73Click();         // "▶ BAND"
    void B_160m1Click();  void B_80m1Click();  void B_60m1Click();  void B_40m1Click();  // 1 2 3 4
    void B_30m1Click();   void B_20m1Click();  void B_17m1Click();  void B_MW1Click();   // 5 * A B
    void B_15m1Click();   void B_12m1Click();  void B_11m1Click();  void B_10m1Click();  // 6 7 8 9
    void B_6m1Click();    void B_2m1Click();   void B_70cm1Click(); void B_AIR1Click();  // 0 # C D
    // Plays one tone pair for durationMs; a pair asked for while one plays
    // follows it after a short silence.
    void PlayDtmfTone(int durationMs, float low, float high);
    void BuildDtmfTables(int durationMs, float low, float high);
    // Audio off or close: the queued tones go, and the playing tone's stream
    // is handed over to be freed, with the tables it plays (0 and nullptr
    // when none plays).
    std::pair<std::uint32_t, std::shared_ptr<void>> takeDtmfStream();
    void setupDtmfKeypad();
    std::shared_ptr<DtmfState> Dtmf;

    // Channel memory: model, name lists, editor row, clipboard, memory view (src/memory).
    void setupMemoryView();
    // Each list's Click shows its selected channel in the editor row; its
    // DblClick recalls the channel on the radio. Shared bodies by column
    // (0 = ListBox1_20a .. 4 = ListBox81_100a).
    void ListBox1_20aClick();
    void ListBox21_40aClick();
    void ListBox41_60aClick();
    void ListBox61_80aClick();
    void ListBox81_100aClick();
    void ListBox1_20aDblClick();
    void ListBox21_40aDblClick();
    void ListBox41_60aDblClick();
    void ListBox61_80aDblClick();
    void ListBox81_100aDblClick();
    void memoryListClick(int column);
    void memoryListDblClick(int column);
    // Arrow keys across the five lists as one 5 x 20 grid; true when the key
    // was consumed.
    bool memoryListKeyDown(int column, int key);
    // Right button: selects the item under the pointer and runs Click.
    void memoryListMouseDown(int column, const QPoint& position);
    void ComboBox3Change();      // refills the tone values for the tone mode
    void Edit4DblClick();        // the front panel's frequency into the editor
    void CheckBox1Click() {}     // read when a channel is saved
    void SpeedButton31Click();   // memory view on/off ("MR channels")
    void SpeedButton39Click();
    // Puts Panel30 where the view's state and the window's size want it.
    void placeMemoryPanel();
    void MenuItem6Click();       // "Copy"
    void MenuItem17Click();      // "Cut"
    void MenuItem13Click();      // "Paste"
    void SpeedButton51a1Click(); // Copy button
    void SpeedButton51a4Click(); // Cut button
    void SpeedButton51a2Click(); // Paste button
    void SpeedButton51a3Click(); // Delete button
    // Channel transfers with the radio (src/memory/memory_transfer.cpp):
    // each holds the port lease for its whole run.
    void SpeedButton32Click();   // "Read all"
    void SpeedButton34Click();   // "Save selected"; also run by Paste
    void SpeedButton53Click();   // "Save to Trx": every stored line of the model
    void MenuItem15Click();      // "Delete"
    // Delete's work; true when the channel was emptied (Cut keeps what it
    // copied only then).
    bool deleteFocusedChannel();
    // Read all's wait for each channel's answers, by the checked baud item.
    int ReplyWaitMs = 110;
    // Memory files and the XML import (src/memory/memory_files.cpp).
    void SpeedButton51Click();   // the model into a memory file
    void SpeedButton52Click();   // a memory file or an XML list into the model
    // The name list that has the input focus (the one that had it last,
    // until another control takes it) and its selected row, or -1.
    QListWidget* focusedMemoryList() const;
    QMenu* PopupMenu3 = nullptr;
    QAction* MenuItem17 = nullptr; // "Cut"
    QAction* MenuItem6 = nullptr;  // "Copy"
    QAction* MenuItem13 = nullptr; // "Paste"
    QAction* MenuItem15 = nullptr; // "Delete"
    // The internal clipboard: a whole record and the name list's item.
    QString ChannelClipData;
    QString ChannelClipName;
    int ToneIndexBeforeRefill = 0;
    // 1 while the DTMF keypad Panel11 stands in for the band buttons.
    int DtmfMode = 0;
    // While set, selection changes in the name lists run no Click (the
    // program itself is selecting, or refilling the lists).
    bool MemoryListsQuiet = false;
    bool MemoryPopupAttached = true;
    QPointer<QListWidget> FocusedMemoryList;

    // TX equalizer (src/tools/equalizer_window.cpp)
    void setupEqualizer();
    void SpeedButton54Click(); // "TX Equalizer": the equalizer window

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void versionReplyArrived(bool ok, const QByteArray& body);
    void buildMenus();
    void buildTimers();
    bool m_closing = false;
    bool m_unattended = false;
    bool m_closed = false;
    bool m_shownOnce = false;
};

// The one main window, created at start and kept for the whole run.
extern TForm1* Form1;
