// Every control of the main window that has a handler, clicked as a user
// clicks it (QTest::mouseClick on the real widget), against the simulated
// radio: one row a control, with something its handler visibly does. A
// control left unbound, or bound to the wrong handler, fails its row.
//
// Menu items have no widget of their own to click: their rows trigger the
// QAction, which is what choosing the item does. Edits are typed into. The
// mouse wheel's handlers are not clicks and have no rows here.
//
// Bound but doing nothing, so without a row: "Function" (Label7), the
// "Enlarge application window" parent item, the SKIP box (CheckBox1, read
// when a channel is saved) and the 1 MHz digit's change.

#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "app/forms.h"
#include "app/zoom.h"
#include "audio/dtmf.h"
#include "audio/player_channel.h"
#include "audio/recording_name.h"
#include "memory/memory_record.h"
#include "panel/frequency_logic.h"
#include "panel/mode_band_buttons.h"
#include "platform/audio_lib.h"
#include "radio/com_port_window.h"
#include "radio/port_handover.h"
#include "radio/tone_tables.h"
#include "support/free_port.h"
#include "support/sim_fixture.h"
#include "support/sound_server_fixture.h"
#include "tools/port_tool_window.h"
#include "widgets/fluent_slider.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

namespace {

// How the user reaches the handler.
enum class Gesture { Click, DoubleClick, Trigger, Return, Type, ItemClick, ItemDoubleClick, KeyDown };

// What the row needs of the link before it is arranged.
enum class Link {
    Radio,        // connected, the radio on, in VFO mode on USB, not transmitting
    Disconnected, // the program idle, no port open
    Any,          // the program running, whatever its link
};

// One row per control, built by buildTable: clickReachesItsHandler first brings the program to
// `link`, then runs `arrange`, clears the radio log, the recorder and the modal list, reads
// `probe`, performs `gesture` on `control`, and finally polls `effect` and the probe for up to 5 s
// each. A row with neither `effect` nor `probe` fails at once.
struct Row
{
    // Looked up with mainWindowChild, first as a QWidget and then as a QAction, so a name that
    // matches both is clicked as the widget.
    QString control = {}; // objectName of the widget or the menu item
    Gesture gesture = Gesture::Click;
    // Holds once the handler has run (unset: the probe alone tells).
    std::function<bool()> effect = {};
    // Brings the control where a user can click it; false when it could not.
    std::function<bool()> arrange = {};
    // When set, the click must change what it reads as well.
    std::function<QString()> probe = {};
    // Rows that give no link need the connected radio at rest, which is radioAtRest's state,
    // before their arrange step runs.
    Link link = Link::Radio;
    bool audio = false;  // needs the private sound server
    bool hidden = false; // an invisible duplicate no user sees: clicked all the same
    // Called after arrange, because the list may only then hold the row looked for; a negative
    // result fails the row before the click.
    std::function<int()> item = {}; // the list row of an item gesture (the first when unset)
    QString typed = {};  // what a Type gesture types
};

// Builds the data tag of a row. Controls used by two gestures (Edit7 Enter and typed, Image8 click
// and double click, a list's item click and double click) need distinct tags, so the extra
// gestures add a suffix. Click, Trigger, ItemClick and KeyDown keep the bare name.
QString tagOf(const Row& r)
{
    switch (r.gesture) {
    case Gesture::DoubleClick:
    case Gesture::ItemDoubleClick:
        return r.control + QStringLiteral(" double click");
    case Gesture::Return:
        return r.control + QStringLiteral(" Enter");
    case Gesture::Type:
        return r.control + QStringLiteral(" typed");
    default:
        return r.control;
    }
}

// Closes each modal window as soon as it is ready to be closed, and notes
// which windows were opened.
class ModalWatch : public QObject
{
public:
    // The 20 ms timer keeps firing while a modal window runs its own event loop, so the watch can
    // close a window that blocks the handler that opened it.
    ModalWatch()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    // One class name per showing of a modal window, in order; the tests clear it before each click
    // and compare it afterwards.
    QStringList opened;

private:
    // A port tool window waits until its opening is done and no sequence is running, and TForm9
    // waits until its equalizer values are loaded and it is not busy. Any other modal window is
    // closed on the first tick that sees it.
    static bool readyToClose(QWidget* w)
    {
        if (auto* tool = qobject_cast<PortToolWindow*>(w))
            return tool->openingDone() && !tool->sequenceRunning();
        if (auto* eq = qobject_cast<TForm9*>(w))
            return eq->EqValuesLoaded == 1 && !eq->busy();
        return true;
    }
    void tick()
    {
        // No modal window forgets the current one, so the same window shown again later is noted
        // again.
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            m_current = nullptr;
            return;
        }
        // A window seen for the first time starts its own clock and is recorded in `opened`.
        if (w != m_current) {
            m_current = w;
            m_since.start();
            opened << QLatin1String(w->metaObject()->className());
        }
        // One that never gets ready is closed all the same after a while.
        if (readyToClose(w) || m_since.elapsed() > 15000) {
            // A window that refuses to close stays current, so it is neither recorded twice nor
            // restarted on its clock.
            w->close();
            // The next showing of the same window is another opening.
            if (!w->isVisible())
                m_current = nullptr;
        }
    }
    // Runs for as long as the watch exists; it is started in the constructor.
    QTimer m_timer;
    // A QPointer becomes null when the window is deleted, so a deleted window is never compared or
    // closed.
    QPointer<QWidget> m_current;
    // Time since `m_current` was first seen, measured against the 15 s limit.
    QElapsedTimer m_since;
};

// The two tones of a DTMF key, and none of the other six, in one stretch
// of the recording from `from` on (levels are compared with each other:
// the path through the sound server scales them all alike).
bool heardPair(SoundServerFixture::Recording& rec, std::size_t from, const dtmf::TonePair& pair)
{
    // All samples recorded so far; the search begins at `from`, the sample count noted just before
    // the key was pressed.
    const std::vector<float>& s = rec.samples();
    // Each level is measured over a window of this many samples, and the window moves forward 441
    // samples at a time, a fifth of its length.
    const int span = 2205; // 50 ms
    // The eight DTMF row and column frequencies in Hz, the four low ones followed by the four high
    // ones.
    const double all[8] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    // The tone is heard within a few seconds of the press, or not at all.
    const std::size_t end = std::min(s.size(), from + 3 * std::size_t(SoundServerFixture::Rate));
    // A window is only measured when it fits entirely before `end`.
    for (std::size_t i = from; i + span <= end; i += 441) {
        const double low = SoundServerFixture::level(s.data() + i, span, pair.low);
        const double high = SoundServerFixture::level(s.data() + i, span, pair.high);
        // Both tones of the pair must reach 0.01 in the same window; a window with only one of
        // them is skipped.
        if (low < 0.01 || high < 0.01)
            continue;
        // Every other DTMF frequency must stay at or below a quarter of the weaker tone. With low
        // 0.2 and high 0.1 the limit is 0.025, so a third tone at 0.03 rejects the window.
        bool alone = true;
        for (double f : all)
            if (f != double(pair.low) && f != double(pair.high)
                && SoundServerFixture::level(s.data() + i, span, f) > std::min(low, high) / 4)
                alone = false;
        if (alone)
            return true;
    }
    // No window within the three seconds held the pair on its own.
    return false;
}

// The main window's own control of that name; the tool windows, children
// of the main window, have controls of the same names.
template <class T>
T* mainWindowChild(const QString& name)
{
    // findChildren searches the whole tree below Form1, including the tool windows parented to it,
    // so each match is walked up to see whose it is.
    for (T* candidate : Form1->findChildren<T*>(name)) {
        QObject* p = candidate->parent();
        // The walk stops at Form1 or at the first QDialog above the candidate.
        while (p && p != Form1 && !qobject_cast<QDialog*>(p))
            p = p->parent();
        // Only a control reached at Form1 without passing through a dialog belongs to the main
        // window; the first such match in findChildren order is returned.
        if (p == Form1)
            return candidate;
    }
    return nullptr;
}

} // namespace

// The table is built in the constructor, before QtTest asks for the data, and the program started
// in initTestCase stays up across rows. It is restarted only when a row ends it.
class TestMainWindowClicks : public QObject
{
    Q_OBJECT

    SoundServerFixture sound;
    // The program folder for the run: it receives channels.M9A, the player script and the player's
    // marker file, and it is removed with the test object.
    QTemporaryDir programFolder;
    // The simulated radio, the recorder of file dialogs and messages, and the running program;
    // reset in cleanupTestCase.
    std::unique_ptr<SimFixture> fx;
    // Created in initTestCase before the program starts, so windows opened during start-up are
    // closed too.
    std::unique_ptr<ModalWatch> modal;
    // DTMF goes to the radio's transmit input, "trx", and is heard there.
    QString transmitDevice;
    // Created by the first keypad arrangement and then kept, so later key rows search the same
    // growing recording.
    std::unique_ptr<SoundServerFixture::Recording> transmitAudio;
    // The sample count when the keypad was last arranged; heardPair searches from here, so tones
    // of earlier keys are never counted.
    std::size_t heardFrom = 0;
    // The port the player's UDP socket is expected to bind, chosen by SpeedButton59's arrangement.
    quint16 playerPort = 0;
    // Indexed by clickReachesItsHandler's `index` column, so the order rows are added in is the
    // order they run in.
    std::vector<Row> table;

    // ------------------------------------------------------------ effects

    QList<QByteArray> log() const { return fx->radio.loggedCommands(); }

    // Needs the exact command, with its terminating semicolon, somewhere in the log; the log is
    // cleared just before the click, so only commands sent from then on count.
    std::function<bool()> sent(const QByteArray& command)
    {
        return [this, command] { return log().contains(command); };
    }
    // A setting command (not the query) starting with `prefix`.
    std::function<bool()> sentSetting(const QByteArray& prefix)
    {
        return [this, prefix] {
            for (const QByteArray& c : log())
                if (c.startsWith(prefix) && c.size() > prefix.size() + 1)
                    return true;
            return false;
        };
    }
    // True when a modal window of that class was shown since `opened` was last cleared.
    std::function<bool()> opened(const char* window)
    {
        return [this, window] { return modal->opened.contains(QLatin1String(window)); };
    }

    // ------------------------------------------------------- the program

    bool startProgram()
    {
        // The DTMF device is set after start-up and before the window shows, so keypad tones go to
        // the device found in initTestCase, which is empty when none was found.
        fx->startProgram();
        Form1->DtmfDeviceName = transmitDevice;
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return false;
        // Mouse and key events only reach the main window's controls once it is the active window.
        QApplication::setActiveWindow(Form1);
        return QTest::qWaitForWindowActive(Form1);
    }

    // The panel follows the radio and the poll owns the port.
    static bool panelIdle()
    {
        // All of these must hold together: connected, the radio identified and powered on,
        // SpeedButton2 enabled, the port not leased to a tool window, the Listen timer running,
        // and a connection type set.
        return Form1->RadioConnected && Form1->radioNamed() && Form1->PowerState == QLatin1String("1")
               && Form1->SpeedButton2->isEnabled() && !PortHandOver::leased() && Form1->Listen->isActive()
               && !Form1->ConnectionType.isEmpty();
    }

    bool connected()
    {
        // Connects and identifies the radio only when not yet connected.
        if (!Form1->RadioConnected && !fx->connectAndIdentify())
            return false;
        // A radio that is off is powered on through Button1's handler, but only after Button1
        // shows the plain style, waiting up to 3 s for it.
        if (Form1->PowerState != QLatin1String("1")) {
            if (!QTest::qWaitFor([] { return hasPlainStyle(Form1->Button1); }, 3000))
                return false;
            Form1->Button1Click();
        }
        // Returns once the panel has settled into panelIdle, waiting up to 8 s.
        return QTest::qWaitFor(panelIdle, 8000);
    }

    // VFO-A on USB, not scanning, unlocked, nothing keyed: the front panel
    // as most rows want it.
    bool radioAtRest()
    {
        // The state is written into the simulated radio and then waited for on the panel,
        // rewriting it every 1.5 s until the panel shows it.
        return radioShows(
            [](radiosim::RadioState& s) {
                s.memoryMode = radiosim::MemoryMode::Vfo;
                s.scan = 0;
                s.lock = 0;
                // The mode is set to '2' and the tone mode to '0', which the panel shows as
                // Button6 and SpeedButton6 on and an empty Label16.
                s.vfoA.mode = '2';
                s.vfoA.toneMode = '0';
            },
            [this] {
                return Form1->Button6->isOn() && Form1->SpeedButton6->isOn() && Form1->Label16->text().isEmpty()
                       && !fx->radio.state().transmitting();
            });
    }

    bool disconnected()
    {
        // Button4's handler only runs when connected; an idle program goes straight to the wait.
        if (Form1->RadioConnected)
            Form1->Button4Click();
        // Until the panel reset after Disconnect has run.
        return QTest::qWaitFor(
            [] {
                // Button5 must be shown again, besides the flags and the timer being clear.
                return !Form1->RadioConnected && !Form1->DisconnectRunning && !Form1->Timer_Rozlaczenie->isActive()
                       && !Form1->Button5->isHidden();
            },
            5000);
    }

    bool tunedTo(qint64 hz)
    {
        // Nine zero-padded digits: 145500000 Hz reads "145500000", and 7100000 would read
        // "007100000".
        const QString digits = *frequency::nineDigits(hz);
        // Shown once the panel's displayed frequency equals those digits and is no longer flagged
        // stale.
        return radioShows([hz](radiosim::RadioState& s) { s.vfoA.frequency = hz; },
                          [&] { return Form1->displayedFrequency() == digits && !Form1->FrequencyStale; });
    }

    // The change is made again while the panel does not show it yet: a write
    // of the row before may still be on the line and land after it.
    bool radioShows(const std::function<void(radiosim::RadioState&)>& change, const std::function<bool()>& shown)
    {
        // Each pass writes the change and waits up to 1.5 s for it to appear with the panel idle,
        // so at most about 15 s pass before the row gives up.
        QDeadlineTimer deadline(15000);
        do {
            // Rewritten on every pass, because a later write from the program can overwrite the
            // change in the simulated radio.
            fx->radio.withState(change);
            if (QTest::qWaitFor([&] { return shown() && panelIdle(); }, 1500))
                return true;
        } while (!deadline.hasExpired());
        return false;
    }

    // Memory mode with scanning off; Button2 on with Button9 enabled shows that the panel is in
    // memory mode.
    bool memoryMode()
    {
        return radioShows(
            [](radiosim::RadioState& s) {
                s.memoryMode = radiosim::MemoryMode::Memory;
                s.scan = 0;
            },
            [] { return Form1->Button2->isOn() && Form1->Button9->isEnabled(); });
    }

    // Split is switched on through SpeedButton49's handler, and only when it is off; the result is
    // read back from the button.
    bool splitOn()
    {
        if (!Form1->SpeedButton49->isOn())
            Form1->SpeedButton49Click();
        return Form1->SpeedButton49->isOn();
    }

    // Returns whether the window is enlarged as requested, setting it through selectWindowWidth
    // only when it differs.
    bool enlarged(bool on)
    {
        // Through the width items, which also show the items that lead back.
        zoom::setScreenWidthOverride(1920);
        // Width 1280 enlarges; width 0 returns the window to its normal size.
        if (Form1->Scaled != on)
            Form1->selectWindowWidth(on ? 1280 : 0);
        return Form1->Scaled == on;
    }

    // ------------------------------------------------------------ memory

    bool memoryView()
    {
        // The state is read from SpeedButton39, but SpeedButton31's handler is what switches the
        // view.
        if (!Form1->SpeedButton39->isOn())
            Form1->SpeedButton31Click();
        return Form1->SpeedButton39->isOn();
    }

    static bool channelsRead()
    {
        // Channels count as read when the first list holds 20 rows, its first is "CALL 2M" and the
        // second list starts with "LIST 21", the channel stored in initTestCase.
        return Form1->ListBox1_20a->count() == 20 && Form1->ListBox1_20a->item(0)->text().contains("CALL 2M")
               && Form1->ListBox21_40a->item(0)->text().contains("LIST 21");
    }

    bool memoryViewWithChannels()
    {
        if (!memoryView())
            return false;
        // Reads the channels through SpeedButton32's handler only when they are not yet shown.
        if (!channelsRead())
            Form1->SpeedButton32Click();
        // Reading the channels uses the port, so the panel must return to idle before the row goes
        // on.
        return channelsRead() && QTest::qWaitFor(panelIdle, 5000);
    }

    // Selects a channel in its list, as a click would, with the focus there.
    bool selected(int channel)
    {
        // Channel 21 lands in list (21-1)/20 = 1 at row (21-1)%20 = 0, and channel 5 in list 0 at
        // row 4.
        if (!memoryViewWithChannels())
            return false;
        QListWidget* list = Form1->memoryNameLists()[(channel - 1) / 20];
        list->setFocus();
        // FocusedMemoryList is assigned as well as the focus, and the check reads it back through
        // focusedMemoryList().
        Form1->FocusedMemoryList = list;
        list->setCurrentRow((channel - 1) % 20);
        return Form1->focusedMemoryList() == list;
    }

    static QString record(int channel)
    {
        // ListBox4 holds one record per channel, with channel 1 at row 0; a channel past its end
        // reads as an empty string.
        return channel <= Form1->ListBox4->count() ? Form1->ListBox4->item(channel - 1)->text() : QString();
    }

    // Channel `to` holds a copy of channel 1, in the program and the radio.
    bool copiedInto(int to)
    {
        // Channel 1 is copied (MenuItem6) and pasted into `to` (MenuItem13) only when `to` is
        // empty; a channel already filled is kept as it is.
        if (memrec::isEmptyChannel(record(to))) {
            if (!selected(1))
                return false;
            Form1->MenuItem6Click();
            if (!selected(to))
                return false;
            Form1->MenuItem13Click();
        }
        // Ends with `to` selected, so the row's delete or cut acts on it.
        return !memrec::isEmptyChannel(record(to)) && selected(to) && QTest::qWaitFor(panelIdle, 5000);
    }

    // The single file that every save, open and write-all row uses.
    QString savedFile() const { return programFolder.filePath("channels.M9A"); }

    bool fileLoaded()
    {
        if (!memoryViewWithChannels())
            return false;
        // With no file yet, the channels are saved first, and the queued answer fills the save
        // dialog.
        if (!QFile::exists(savedFile())) {
            fx->recorder.fileAnswers = {savedFile()};
            Form1->SpeedButton51Click();
        }
        // SpeedButton53a only becomes enabled after a file is loaded, so the file is opened only
        // when it is still disabled.
        if (!Form1->SpeedButton53a->isEnabled()) {
            fx->recorder.fileAnswers = {savedFile()};
            Form1->SpeedButton52Click();
        }
        return Form1->SpeedButton53a->isEnabled();
    }

    // ------------------------------------------------------------- audio

    bool audioOn()
    {
        // Switched through SpeedButton38's handler and read back from the button; audioOff does
        // the reverse.
        if (!Form1->SpeedButton38->isOn())
            Form1->SpeedButton38Click();
        return Form1->SpeedButton38->isOn();
    }

    bool audioOff()
    {
        if (Form1->SpeedButton38->isOn())
            Form1->SpeedButton38Click();
        return !Form1->SpeedButton38->isOn();
    }

    bool keypad()
    {
        // The keypad panel, Panel11, is opened through Label74's handler while audio is on.
        if (!audioOn())
            return false;
        if (Form1->Panel11->isHidden())
            Form1->Label74Click();
        if (Form1->Panel11->isHidden())
            return false;
        // The trx monitor is recorded once, and the keypad waits for more than 4410 samples before
        // any key row counts.
        if (!transmitAudio) {
            transmitAudio = std::make_unique<SoundServerFixture::Recording>(QStringLiteral("trx.monitor"));
            if (!QTest::qWaitFor([this] { return transmitAudio->samples().size() > 4410; }, 5000))
                return false;
        }
        // Taken at the end of each arrangement, so each key row hears only its own press.
        heardFrom = transmitAudio->samples().size();
        return true;
    }

    // Recording needs audio on; SpeedButton58's handler toggles it only when it differs from `on`.
    bool recording(bool on)
    {
        if (!audioOn())
            return false;
        if (Form1->SpeedButton58->isOn() != on)
            Form1->SpeedButton58Click();
        return Form1->SpeedButton58->isOn() == on;
    }

    // ------------------------------------------------------------- rows

    void add(Row r) { table.push_back(std::move(r)); }

    // Rows are grouped by area. Rows that end the program or power the radio off come last, and
    // each row's arrangement sets up whatever earlier rows may have changed.
    void buildTable()
    {
        // ---- frequency digits: each step writes the digits it made.
        const char* ups[9] = {"SpeedButton3", "SpeedButton5", "SpeedButton7", "SpeedButton8", "SpeedButton9",
                              "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13"};
        const char* downs[9] = {"SpeedButton4", "SpeedButton14", "SpeedButton15", "SpeedButton16", "SpeedButton17",
                                "SpeedButton18", "SpeedButton19", "SpeedButton20", "SpeedButton21"};
        // Every step starts from 145500000 Hz and expects the new nine digits: a 100 Hz step up
        // would send "FA145500100;".
        for (int position = 0; position < 9; ++position) {
            for (const bool up : {true, false}) {
                const qint64 from = 145500000;
                // digitWeight(position) is the size of that digit's step, added for the up button
                // and subtracted for the down button.
                const qint64 to = from + (up ? 1 : -1) * frequency::digitWeight(position);
                add({.control = QLatin1String(up ? ups[position] : downs[position]),
                     .effect = sent("FA" + frequency::nineDigits(to)->toLatin1() + ';'),
                     .arrange = [this] { return tunedTo(145500000); }});
            }
        }
        // Clicking a digit leaves no focus on it.
        for (const char* digit : {"SpinEdit19", "SpinEdit2", "SpinEdit1", "SpinEdit4", "SpinEdit5", "SpinEdit6",
                                  "SpinEdit7", "SpinEdit3", "SpinEdit15", "SpinEdit18"})
            add({.control = QLatin1String(digit),
                 .effect = [] { return Form1->focusWidget() == Form1->Button17; },
                 .arrange = [] {
                     // The focus is put on Edit7 first, so a click that leaves focus on Button17
                     // is a visible change.
                     Form1->Edit7->setFocus();
                     return Form1->focusWidget() == Form1->Edit7;
                 }});
        // The digits' popup menu.
        add({.control = "MenuItem16",
             .gesture = Gesture::Trigger,
             .effect = [] { return QApplication::clipboard()->text() == Form1->displayedFrequency(); },
             .arrange = [] {
                 // A known text unlike any frequency, so the row only passes if the handler copies
                 // the displayed frequency.
                 QApplication::clipboard()->setText(QStringLiteral("nothing"));
                 return true;
             }});
        add({.control = "MenuItem19",
             .gesture = Gesture::Trigger,
             .effect = [] { return Form1->Edit6->text() == Form1->displayedFrequency(); },
             .arrange = [] {
                 // Nine zeros, which can only match the displayed frequency if the handler
                 // overwrites them.
                 Form1->Edit6->setText(QStringLiteral("000000000"));
                 return true;
             }});
        // Each paste item has its own quick-frequency edit, reached through a member pointer into
        // Form1.
        const std::pair<const char*, QLineEdit* Form1Controls::*> pastes[] = {
            {"MenuItem27", &Form1Controls::Edit7}, {"MenuItem26", &Form1Controls::Edit8},
            {"MenuItem29", &Form1Controls::Edit9}};
        for (const auto& [item, edit] : pastes)
            add({.control = QLatin1String(item),
                 .gesture = Gesture::Trigger,
                 .effect = [edit] {
                     // The expected text is the displayed frequency turned into MHz text by
                     // pasteMhzText, not the nine raw digits.
                     return (Form1->*edit)->text() == frequency::pasteMhzText(Form1->displayedFrequency());
                 },
                 .arrange = [edit] {
                     (Form1->*edit)->setText(QStringLiteral("1.0"));
                     return true;
                 }});
        // Quick frequencies: "Set", Enter in the edit, and the edit's filter.
        const struct {
            const char* edit;
            const char* set;
            QLineEdit* Form1Controls::*member;
            const char* text;
            QByteArray command;
        } quick[] = {
            {"Edit7", "SpeedButton80", &Form1Controls::Edit7, "145.1", "FA145100000;"},
            {"Edit8", "SpeedButton81", &Form1Controls::Edit8, "145,2", "FA145200000;"},
            {"Edit9", "SpeedButton82", &Form1Controls::Edit9, "7.1", "FA007100000;"},
        };
        for (const auto& q : quick) {
            const auto member = q.member;
            const QString text = QLatin1String(q.text);
            // Shared by the Set and Enter rows: the edit is filled with the frequency text before
            // the click.
            const auto filled = [member, text] {
                (Form1->*member)->setText(text);
                return true;
            };
            add({.control = QLatin1String(q.set), .effect = sent(q.command), .arrange = filled});
            add({.control = QLatin1String(q.edit), .gesture = Gesture::Return, .effect = sent(q.command),
                 .arrange = filled});
            // Typing "7x1,5" into the emptied edit must leave "71.5": the edit's filter drops the
            // letter and turns the comma into a point. The row needs no radio.
            add({.control = QLatin1String(q.edit),
                 .gesture = Gesture::Type,
                 .effect = [member] { return (Form1->*member)->text() == QLatin1String("71.5"); },
                 .arrange = [member] {
                     (Form1->*member)->clear();
                     return true;
                 },
                 .link = Link::Any,
                 .typed = QStringLiteral("7x1,5")});
        }

        // ---- mode, band, VFO, memory and scan buttons.
        for (const modeband::ModeButtonRow& m : modeband::ModeButtons)
            add({.control = QLatin1String(m.button), .effect = sent(m.command)});
        for (const modeband::BandButtonRow& b : modeband::BandButtons)
            add({.control = QLatin1String(b.button), .effect = sent(b.band)});
        add({.control = "B_11m", .effect = sent("FA" + QByteArray(modeband::Band11mFrequency) + ';')});
        // Button2 must send both "QR;" and a memory channel setting.
        add({.control = "Button2", .effect = [this] { return sent("QR;")() && sentSetting("MC")(); }});
        // The VFO, channel step and scan buttons are only tried with the panel in memory mode.
        const auto inMemory = [this] { return memoryMode(); };
        add({.control = "Button6", .effect = sent("VM;"), .arrange = inMemory});
        add({.control = "Button9", .effect = sent("CH0;"), .arrange = inMemory});
        add({.control = "Button10", .effect = sent("CH1;"), .arrange = inMemory});
        add({.control = "Button7", .effect = sent("SC1;"), .arrange = inMemory});
        add({.control = "Button8", .effect = sent("SC0;"), .arrange = inMemory});

        // ---- transmit, split and tuner.
        const auto catKeyed = [] {
            Form1->SpeedButton43Click();
            return QTest::qWaitFor([] { return Form1->Label2->isVisible(); }, 5000);
        };
        // The same for MOX: SpeedButton50 keys it, and Label2a shows while it is keyed.
        const auto moxKeyed = [] {
            Form1->SpeedButton50Click();
            return QTest::qWaitFor([] { return Form1->Label2a->isVisible(); }, 5000);
        };
        add({.control = "SpeedButton43", .effect = sent("TX1;")});
        add({.control = "Label6", .effect = sent("TX1;")});
        add({.control = "Label2", .effect = sent("TX0;"), .arrange = catKeyed});
        add({.control = "SpeedButton50", .effect = sent("MX1;")});
        add({.control = "Label9", .effect = sent("MX1;")});
        add({.control = "Label2a", .effect = sent("MX0;"), .arrange = moxKeyed});
        // The item's own text must change when it is triggered; the row needs no link.
        add({.control = "MenuItem20",
             .gesture = Gesture::Trigger,
             .probe = [] { return Form1->MenuItem20->text(); },
             .link = Link::Any});
        // The check state must flip, and Label32 must end up shown to Form1 exactly when split is
        // on.
        add({.control = "SpeedButton49",
             .effect = [] { return Form1->Label32->isVisibleTo(Form1) == Form1->SpeedButton49->isOn(); },
             .probe = [] { return QString::number(Form1->SpeedButton49->isOn()); }});
        // Turns split on, then puts the given digits into Edit6 so the offset labels have a known
        // start.
        const auto splitAt = [this](const char* digits) {
            return [this, digits] {
                if (!splitOn())
                    return false;
                Form1->Edit6->setText(QLatin1String(digits));
                return true;
            };
        };
        // From 145500000, Label32 must leave 145505000 (5 kHz up), and Label36 below must leave
        // 145495000 (5 kHz down).
        add({.control = "Label32",
             .effect = [] { return Form1->Edit6->text() == QLatin1String("145505000"); },
             .arrange = splitAt("145500000")});
        add({.control = "Label36",
             .effect = [] { return Form1->Edit6->text() == QLatin1String("145495000"); },
             .arrange = splitAt("145500000")});
        // A double click must replace the zeros with the displayed frequency.
        add({.control = "Edit6",
             .gesture = Gesture::DoubleClick,
             .effect = [] { return Form1->Edit6->text() == Form1->displayedFrequency(); },
             .arrange = splitAt("000000000")});
        add({.control = "SpeedButton30", .effect = sentSetting("AC00")});
        // SpeedButton35 is only enabled while the simulated tuner is on.
        add({.control = "SpeedButton35",
             .effect = sent("AC002;"),
             .arrange = [this] {
                 return radioShows([](radiosim::RadioState& s) { s.tuner = 1; },
                                   [] { return Form1->SpeedButton35->isEnabled(); });
             }});
        const char* tunerSelects[5] = {"SpeedButton44", "SpeedButton45", "SpeedButton46", "SpeedButton47",
                                       "SpeedButton48"};
        // The five selects send "EX1410;" through "EX1414;", in button order.
        for (int i = 0; i < 5; ++i)
            add({.control = QLatin1String(tunerSelects[i]), .effect = sent("EX141" + QByteArray::number(i) + ';')});

        // ---- receiver switches: each writes what moves the radio from the state shown.
        const auto narrowShown = [this](bool narrow) {
            return [this, narrow] {
                return radioShows([narrow](radiosim::RadioState& s) { s.narrow = narrow ? 1 : 0; },
                                  [narrow] { return Form1->Button11->isOn() == narrow; });
            };
        };
        // Each button must send the command that changes the state shown: wide shown, Button11
        // sends "NA01;", and narrow shown, Button12 sends "NA00;".
        add({.control = "Button11", .effect = sent("NA01;"), .arrange = narrowShown(false)});
        add({.control = "Button12", .effect = sent("NA00;"), .arrange = narrowShown(true)});
        // Only the setting's prefix is fixed, because the value sent depends on the state the
        // switch starts from.
        const std::pair<const char*, QByteArray> switches[] = {
            {"Button21", "CO00"}, {"Button13", "RA0"}, {"Button14", "PA0"}, {"Button15", "LK"},
            {"Button16", "BP00"}, {"Button19", "BC0"}, {"Button3", "NR0"},  {"Button20", "NB0"},
            {"Button18", "GT0"}};
        for (const auto& [button, prefix] : switches)
            add({.control = QLatin1String(button), .effect = sentSetting(prefix)});

        // ---- DSP steppers and sliders, from values a step can leave both ways.
        const auto dspReady = [this] {
            return radioShows(
                [](radiosim::RadioState& s) {
                    s.notchOn = 1;
                    s.contourOn = 1;
                    s.dnrOn = 1;
                    s.rfGain = 128;
                    s.txPower = 50;
                    s.dnrLevel = 8;
                    s.squelch = 50;
                    s.width = 10;
                },
                [] {
                    return Form1->Label35->isEnabled() && Form1->Label31->isEnabled() && Form1->Label37->isEnabled()
                           && Form1->Label1->text() == QLatin1String("128")
                           && Form1->Label12->text() == QLatin1String("50")
                           && Form1->Label37->text() == QLatin1String("8")
                           && Form1->Label49->text() == QLatin1String("50")
                           && Form1->Label42->text().toInt() == 10;
                });
        };
        // Each line pairs a down and an up stepper, the label showing the value, the slider and
        // the setting prefix they send.
        const struct {
            const char* down;
            const char* up;
            const char* value;
            const char* slider;
            QByteArray prefix;
        } dsp[] = {
            {"SpeedButton76", "SpeedButton77", "Label1", "BCFluentSlider1", "RG0"},
            {"SpeedButton74", "SpeedButton75", "Label11", "BCFluentSlider2", "AG0"},
            {"SpeedButton78", "SpeedButton79", "Label12", "BCFluentSlider3", "PC"},
            {"SpeedButton73", "SpeedButton72", "Label35", "Cont1a", "BP01"},
            {"SpeedButton69", "SpeedButton68", "Label31", "Cont1", "CO01"},
            {"SpeedButton71", "SpeedButton70", "Label37", "Cont2", "RL0"},
            {"SpeedButton65", "SpeedButton64", "Label38", "Cont3", "IS0"},
            {"SpeedButton67", "SpeedButton66", "Label43", "Cont4", "SH0"},
            {"SpeedButton62", "SpeedButton63", "Label49", "Cont6", "SQ0"},
        };
        for (const auto& d : dsp) {
            const QString value = QLatin1String(d.value);
            // Read through mainWindowChild, because the tool windows have labels of the same
            // names.
            const auto shown = [value] { return mainWindowChild<Label>(value)->text(); };
            for (const char* step : {d.down, d.up})
                add({.control = QLatin1String(step), .effect = sentSetting(d.prefix), .arrange = dspReady,
                     .probe = shown});
            // Sliders get no probe; the click, left of their middle, must send a setting.
            add({.control = QLatin1String(d.slider), .effect = sentSetting(d.prefix), .arrange = dspReady});
        }

        // ---- meters and the power button (its row comes last among the radio's).
        for (const char* bar : {"BGRAFlashProgressBar1", "BGRAFlashProgressBar2"})
            add({.control = QLatin1String(bar),
                 .probe = [] { return QString::number(Form1->Panel10->isHidden()); }});

        // ---- repeater shift, Semi-REV, offsets and tones.
        add({.control = "SpeedButton27", .effect = sent("OS00;")});
        // Each shift button sends its own fixed OS value.
        add({.control = "SpeedButton28", .effect = sent("OS02;")});
        add({.control = "SpeedButton29", .effect = sent("OS01;")});
        // Channel 2 is a repeater 600 kHz below: Semi-REV listens there.
        add({.control = "SpeedButton36",
             .effect = sent("FA145000000;"),
             .arrange = [this] {
                 return radioShows(
                     [](radiosim::RadioState& s) {
                         s.memoryMode = radiosim::MemoryMode::Memory;
                         s.memoryChannel = 2;
                     },
                     [] {
                         return Form1->Button2->isOn() && Form1->SpeedButton28->isOn()
                                && Form1->displayedFrequency() == QLatin1String("145600000");
                     });
             }});
        add({.control = "SpeedButton40", .effect = opened("TForm4")});
        add({.control = "SpeedButton1", .effect = opened("TForm2")});
        // Tone mode '1' fills Label16, so both tone labels are shown and clickable.
        const auto toneShown = [this] {
            return radioShows([](radiosim::RadioState& s) { s.vfoA.toneMode = '1'; },
                              [] { return !Form1->Label16->text().isEmpty(); });
        };
        add({.control = "Label15", .effect = opened("TForm2"), .arrange = toneShown});
        add({.control = "Label16", .effect = opened("TForm2"), .arrange = toneShown});

        // ---- tool windows.
        add({.control = "SpeedButton42", .effect = opened("TForm5")});
        add({.control = "SpeedButton54", .effect = opened("TForm9")});
        add({.control = "MenuItem10", .gesture = Gesture::Trigger, .effect = opened("TForm6")});
        add({.control = "Label83", .effect = opened("TForm13")});
        // Mode 'E' puts SpeedButton26 on and enables Label72.
        add({.control = "Label72",
             .effect = opened("TForm11"),
             .arrange = [this] {
                 return radioShows([](radiosim::RadioState& s) { s.vfoA.mode = 'E'; },
                                   [] { return Form1->SpeedButton26->isOn() && Form1->Label72->isEnabled(); });
             }});
        // These items open their windows with or without a link.
        add({.control = "MenuItem8", .gesture = Gesture::Trigger, .effect = opened("TForm8"), .link = Link::Any});
        add({.control = "MenuItem9", .gesture = Gesture::Trigger, .effect = opened("TForm7"), .link = Link::Any});

        // ---- the memory view.
        const auto viewProbe = [] { return QString::number(Form1->SpeedButton39->isOn()); };
        add({.control = "SpeedButton39", .probe = viewProbe, .link = Link::Any});
        add({.control = "SpeedButton31", .probe = viewProbe, .link = Link::Any,
             .hidden = true});
        // Reading the channels must fill the lists and send "MT100;".
        add({.control = "SpeedButton32",
             .effect = [this] { return channelsRead() && sent("MT100;")(); },
             .arrange = [this] { return memoryView(); }});
        const char* lists[5] = {"ListBox1_20a", "ListBox21_40a", "ListBox41_60a", "ListBox61_80a", "ListBox81_100a"};
        const char* names[5] = {"CALL 2M", "LIST 21", "LIST 41", "LIST 61", "LIST 81"};
        for (int c = 0; c < 5; ++c) {
            const QString name = QLatin1String(names[c]);
            // The editor row shows another list's channel before the click.
            const int other = c == 0 ? 21 : 1;
            add({.control = QLatin1String(lists[c]),
                 .gesture = Gesture::ItemClick,
                 .effect = [name] { return Form1->Edit5->text().trimmed() == name; },
                 .arrange = [this, other] { return selected(other); }});
            // A double click recalls the list's first channel: for c = 2 that is channel 41, sent
            // as "MC" with its channel text.
            add({.control = QLatin1String(lists[c]),
                 .gesture = Gesture::ItemDoubleClick,
                 .effect = sent("MC" + memrec::channelText(20 * c + 1).toLatin1() + ';'),
                 .arrange = [this] { return memoryViewWithChannels(); }});
        }
        // Index 2 is "CTC Tx", so ComboBox4 holds the CTCSS tones; the Down key moves to "DCS
        // Tx/Rx", which must refill ComboBox4 with the DCS codes.
        add({.control = "ComboBox3",
             .gesture = Gesture::KeyDown,
             .effect = [] { return Form1->ComboBox4->count() == tones::DcsCount; },
             .arrange = [this] {
                 if (!memoryView())
                     return false;
                 Form1->ComboBox3->setCurrentIndex(2); // "CTC Tx"; the next is "DCS Tx/Rx"
                 Form1->ComboBox3Change();
                 return Form1->ComboBox4->count() == tones::CtcssCount;
             },
             .link = Link::Any});
        // Edit4 holds "1" before the double click and must then hold the displayed frequency.
        add({.control = "Edit4",
             .gesture = Gesture::DoubleClick,
             .effect = [] { return Form1->Edit4->text() == Form1->displayedFrequency(); },
             .arrange = [this] {
                 if (!memoryView())
                     return false;
                 Form1->Edit4->setText(QStringLiteral("1"));
                 return true;
             }});
        // Writes channel 1 to the radio, seen as an "MT001" setting.
        add({.control = "SpeedButton34",
             .effect = sentSetting("MT001"),
             .arrange = [this] { return selected(1); }});
        // The menu item and the button are triggered or clicked after their names' first letter,
        // and the cleared clip data must be filled by the copy.
        for (const char* copy : {"MenuItem6", "SpeedButton51a1"})
            add({.control = QLatin1String(copy),
                 .gesture = copy[0] == 'M' ? Gesture::Trigger : Gesture::Click,
                 .effect = [] { return !Form1->ChannelClipData.isEmpty(); },
                 .arrange = [this] {
                     Form1->ChannelClipData.clear();
                     return selected(1);
                 }});
        // Pasted into an empty channel, then deleted and cut again.
        const struct {
            const char* control;
            int channel;
        } pastes2[] = {{"MenuItem13", 5}, {"SpeedButton51a2", 6}};
        for (const auto& p : pastes2) {
            const int channel = p.channel;
            add({.control = QLatin1String(p.control),
                 .gesture = p.control[0] == 'M' ? Gesture::Trigger : Gesture::Click,
                 .effect = sentSetting("MT" + memrec::channelText(channel).toLatin1()),
                 .arrange = [this, channel] {
                     if (!selected(1))
                         return false;
                     Form1->MenuItem6Click();
                     return selected(channel) && memrec::isEmptyChannel(record(channel));
                 }});
        }
        // These run after the paste rows. Deleting must empty the channel, and cutting must also
        // fill the clip data, which is cleared beforehand. copiedInto refills the channel after
        // the delete rows have emptied it.
        const struct {
            const char* control;
            int channel;
            bool cut;
        } removals[] = {{"MenuItem15", 5, false}, {"SpeedButton51a3", 6, false}, {"MenuItem17", 5, true},
                        {"SpeedButton51a4", 6, true}};
        for (const auto& r : removals) {
            const int channel = r.channel;
            const bool cut = r.cut;
            add({.control = QLatin1String(r.control),
                 .gesture = r.control[0] == 'M' ? Gesture::Trigger : Gesture::Click,
                 .effect = [channel, cut] {
                     return memrec::isEmptyChannel(record(channel)) && (!cut || !Form1->ChannelClipData.isEmpty());
                 },
                 .arrange = [this, channel, cut] {
                     if (!copiedInto(channel))
                         return false;
                     if (cut)
                         Form1->ChannelClipData.clear();
                     return true;
                 }});
        }
        // The file is removed and the save dialog's answer queued, so the file can only exist
        // again if the handler saved it.
        for (const auto& [save, hidden] : {std::pair{"SpeedButton51a", false}, std::pair{"SpeedButton51", true}})
            add({.control = QLatin1String(save),
                 .effect = [this] { return QFile::exists(savedFile()); },
                 .arrange = [this] {
                     QFile::remove(savedFile());
                     fx->recorder.fileAnswers = {savedFile()};
                     return memoryViewWithChannels();
                 },
                 .hidden = hidden});
        // The open must ask with the "Open file" dialog and load the file; fileLoaded runs first
        // so a file exists.
        for (const auto& [open, hidden] : {std::pair{"SpeedButton52a", false}, std::pair{"SpeedButton52", true}})
            add({.control = QLatin1String(open),
                 .effect = [this] {
                     return fx->recorder.fileRequests.contains(QStringLiteral("open:Open file"))
                            && Form1->SpeedButton53a->isEnabled();
                 },
                 .arrange = [this] {
                     if (!fileLoaded())
                         return false;
                     fx->recorder.fileRequests.clear();
                     fx->recorder.fileAnswers = {savedFile()};
                     return true;
                 },
                 .hidden = hidden});
        // Writing all channels from the file must send channel 21 and disable SpeedButton53a
        // afterwards.
        for (const auto& [all, hidden] : {std::pair{"SpeedButton53a", false}, std::pair{"SpeedButton53", true}})
            add({.control = QLatin1String(all),
                 .effect = [this] { return sentSetting("MT021")() && !Form1->SpeedButton53a->isEnabled(); },
                 .arrange = [this] { return fileLoaded(); },
                 .hidden = hidden});

        // ---- audio, the mini spectrum, REC, the DTMF keypad.
        const auto on = [this] { return audioOn(); };
        // Audio is switched off first, so the click must switch it on.
        add({.control = "SpeedButton38",
             .effect = [] { return Form1->SpeedButton38->isOn(); },
             .arrange = [this] { return audioOff(); },
             .link = Link::Any,
             .audio = true});
        // Each audio control must change what its probe reads: a button text, the capture level
        // label or the CTCSS scan flag.
        const std::pair<const char*, std::function<QString()>> audioControls[] = {
            {"SpeedButton57", [] { return Form1->SpeedButton57->text(); }},             // mute
            {"Cont5", [] { return Form1->Label64->text(); }},                           // capture volume
            {"SpeedButton55", [] { return QString::number(Form1->CtcssScanEnabled); }}, // "CTC"
            {"SpeedButton56", [] { return Form1->SpeedButton56->text(); }},             // pause
        };
        for (const auto& [control, probe] : audioControls)
            add({.control = QLatin1String(control), .arrange = on, .probe = probe, .link = Link::Any, .audio = true});
        // The click must move Form10 back to the saved RxAudioLeft and RxAudioTop. The arrangement
        // sets these to 123 and 45 and moves Form10 to the origin, so only the handler can bring
        // it back.
        add({.control = "Image8",
             .effect = [] { return Form10->pos() == QPoint(Form1->RxAudioLeft, Form1->RxAudioTop); },
             .arrange = [] {
                 Form1->RxAudioLeft = 123;
                 Form1->RxAudioTop = 45;
                 Form10->move(0, 0);
                 return true;
             },
             .link = Link::Any});
        // With audio on, a double click must show Form10.
        add({.control = "Image8",
             .gesture = Gesture::DoubleClick,
             .effect = [] { return Form10->isVisible(); },
             .arrange = on,
             .link = Link::Any,
             .audio = true});
        add({.control = "SpeedButton58",
             .effect = [] { return Form1->RecModeOn == 1; },
             .arrange = [this] { return recording(false); },
             .link = Link::Any,
             .audio = true});
        // Label70 is only shown while recording, and clicking it must stop recording.
        add({.control = "Label70",
             .effect = [] { return Form1->RecModeOn == 0; },
             .arrange = [this] {
                 return recording(true) && QTest::qWaitFor([] { return Form1->Label70->isVisible(); }, 3000);
             },
             .link = Link::Any,
             .audio = true});
        // Label73's handler closes the keypad first, so the click must open it again.
        add({.control = "Label74",
             .effect = [] { return Form1->DtmfMode == 1 && Form1->Panel11->isVisible(); },
             .arrange = [this] {
                 if (!audioOn())
                     return false;
                 Form1->Label73Click();
                 return true;
             },
             .link = Link::Any,
             .audio = true});
        // The keypad's keys share their names with the band buttons plus a "1"; each key is heard
        // by the tone pair of the first character of its text.
        const char* keys[16] = {"B_160m1", "B_80m1", "B_60m1", "B_40m1", "B_30m1", "B_20m1", "B_17m1", "B_MW1",
                                "B_15m1",  "B_12m1", "B_11m1", "B_10m1", "B_6m1",  "B_2m1",  "B_70cm1", "B_AIR1"};
        for (const char* key : keys) {
            const QString name = QLatin1String(key);
            add({.control = name,
                 .effect = [this, name] {
                     // Read from the main window's own key, because a tool window may have a
                     // button of the same name.
                     const auto pair = dtmf::tonesOf(mainWindowChild<SpeedButton>(name)->text().at(0));
                     return pair && heardPair(*transmitAudio, heardFrom, *pair);
                 },
                 .arrange = [this] { return keypad(); },
                 .link = Link::Any,
                 .audio = true});
        }
        // With the keypad open, Label73 must close it and set DtmfMode back to 0.
        add({.control = "Label73",
             .effect = [] { return Form1->DtmfMode == 0 && Form1->Panel11->isHidden(); },
             .arrange = [this] { return keypad(); },
             .link = Link::Any,
             .audio = true});
        // Both controls must open TForm3 and leave audio switched off; SpeedButton33 is the hidden
        // duplicate.
        for (const auto& [config, gesture, hidden] : {std::tuple{"MenuItem11", Gesture::Trigger, false},
                                                      std::tuple{"SpeedButton33", Gesture::Click, true}})
            add({.control = QLatin1String(config),
                 .gesture = gesture,
                 .effect = [this] { return opened("TForm3")() && !Form1->SpeedButton38->isOn(); },
                 .arrange = on,
                 .link = Link::Any,
                 .audio = true,
                 .hidden = hidden});

        // ---- the settings menu, window size, notification.
        for (const char* sign : {"Label53", "Label54", "Label55"})
            add({.control = QLatin1String(sign),
                 .effect = [] { return Form1->PopupMenu2->isVisible(); },
                 .link = Link::Any});
        // Each width item must enlarge the window to its own width, starting from the normal size.
        const std::pair<const char*, int> widths[] = {
            {"MenuItem18", 1280}, {"MenuItem21", 1340}, {"MenuItem23", 1510}, {"MenuItem25", 1680}, {"MenuItem24", 1920}};
        for (const auto& [item, width] : widths)
            add({.control = QLatin1String(item),
                 .gesture = Gesture::Trigger,
                 .effect = [width] { return Form1->Scaled && Form1->ScaledWidth == width; },
                 .arrange = [this] { return enlarged(false); },
                 .link = Link::Any});
        // From the enlarged window, MenuItem22 must return it to normal size.
        add({.control = "MenuItem22",
             .gesture = Gesture::Trigger,
             .effect = [] { return !Form1->Scaled; },
             .arrange = [this] { return enlarged(true); },
             .link = Link::Any});
        // Hidden duplicates that enlarge the window (SpeedButton37) and return it to normal
        // (SpeedButton41).
        add({.control = "SpeedButton37",
             .effect = [] { return Form1->Scaled; },
             .arrange = [this] { return enlarged(false); },
             .link = Link::Any,
             .hidden = true});
        add({.control = "SpeedButton41",
             .effect = [] { return !Form1->Scaled; },
             .arrange = [this] { return enlarged(true); },
             .link = Link::Any,
             .hidden = true});
        // Each toggle item must change its own text, read through mainWindowChild.
        for (const char* toggle : {"MenuItem28", "MenuItem1"}) {
            const QString name = QLatin1String(toggle);
            add({.control = name,
                 .gesture = Gesture::Trigger,
                 .probe = [name] { return mainWindowChild<QAction>(name)->text(); },
                 .link = Link::Any});
        }

        // ---- the link: Disconnect, the baud menu, the port list, Connect, the game.
        add({.control = "Button4", .effect = [] { return !Form1->RadioConnected; }});
        add({.control = "BitBtn3",
             .effect = [] { return Form1->PopupMenu1->isVisible(); },
             .link = Link::Disconnected});
        // Each baud item must set its poll interval and be checked: MenuItem2 sets 1065 ms and
        // MenuItem5 sets 140 ms.
        const std::pair<const char*, int> bauds[] = {
            {"MenuItem2", 1065}, {"MenuItem3", 535}, {"MenuItem4", 270}, {"MenuItem5", 140}};
        for (const auto& [item, interval] : bauds) {
            const QString name = QLatin1String(item);
            add({.control = name,
                 .gesture = Gesture::Trigger,
                 .effect = [name, interval] {
                     return Form1->PollIntervalMs == interval && mainWindowChild<QAction>(name)->isChecked();
                 },
                 .link = Link::Disconnected});
        }
        // Audio off, then the first four down steppers' handlers, must leave Label84 shown;
        // clicking it must open TForm14.
        add({.control = "Label84",
             .effect = opened("TForm14"),
             .arrange = [this] {
                 if (!audioOff())
                     return false;
                 for (auto step : {&TForm1::SpeedButton4Click, &TForm1::SpeedButton14Click,
                                   &TForm1::SpeedButton15Click, &TForm1::SpeedButton16Click})
                     (Form1->*step)();
                 return Form1->Label84->isVisibleTo(Form1);
             },
             .link = Link::Disconnected});
        // Clicking the simulator's row must copy its port path into the emptied Edit1.
        add({.control = "ListBox1",
             .gesture = Gesture::ItemClick,
             .effect = [this] { return Form1->Edit1->text() == fx->portPath(); },
             .arrange = [this] {
                 Form1->Edit1->clear();
                 return simulatorListed() >= 0;
             },
             .link = Link::Disconnected,
             .item = [this] { return simulatorListed(); }});
        // A double click on the simulator's row must connect.
        add({.control = "ListBox1",
             .gesture = Gesture::ItemDoubleClick,
             .effect = [] { return Form1->RadioConnected; },
             .link = Link::Disconnected,
             .item = [this] { return simulatorListed(); }});
        add({.control = "Button5", .effect = [] { return Form1->RadioConnected; }, .link = Link::Disconnected});

        // ---- last: power off, "Show", then the items that end the program.
        add({.control = "Button1", .effect = sent("PS0;")});
        // The player must have run, seen by its marker file, and the UDP socket must be bound to
        // localhost on the chosen port.
        add({.control = "SpeedButton59",
             .effect = [this] {
                 const QUdpSocket* channel = Form1->LUDPComponent1;
                 return QFile::exists(programFolder.filePath("player-started")) && channel
                        && channel->state() == QAbstractSocket::BoundState
                        && channel->localAddress() == QHostAddress(QHostAddress::LocalHost)
                        && channel->localPort() == playerPort;
             },
             .arrange = [this] {
                 // A stand-in player beside the program: it leaves a mark and ends.
                 QFile player(programFolder.filePath(QLatin1String(recording::PlayerProgram)));
                 // The script is written under the player's program name in the program folder,
                 // where the handler looks for it.
                 if (!player.open(QIODevice::WriteOnly))
                     return false;
                 // When run, the script only creates "player-started" beside itself.
                 player.write("#!/bin/sh\n: > \"$(dirname \"$0\")/player-started\"\n");
                 player.close();
                 player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                 // A marker left over from an earlier run would pass the row without the click.
                 QFile::remove(programFolder.filePath("player-started"));
                 // The port is also handed to recording, so the socket must bind exactly there.
                 playerPort = freePort();
                 recording::setPlayerPort(playerPort);
                 // No socket may exist yet, or the row could pass on an earlier binding.
                 return playerPort != 0 && !Form1->LUDPComponent1;
             }});
        // The theme item must show its restart message and close the program; the next row's
        // linkAsNeeded restarts it.
        add({.control = "MenuItem12",
             .gesture = Gesture::Trigger,
             .effect = [this] {
                 return Form1->closing()
                        && fx->recorder.shown.contains(
                            QStringLiteral("Restart the application to apply the theme change."));
             },
             .link = Link::Any});
        // The last row: the item closes the program.
        add({.control = "MenuItem7",
             .gesture = Gesture::Trigger,
             .effect = [] { return Form1->closing(); },
             .link = Link::Any});
    }

    // The simulated radio's row in the main window's port list, or -1.
    int simulatorListed() const
    {
        // Matches the whole item text against the simulator's port path; the first match is
        // returned.
        for (int i = 0; i < Form1->ListBox1->count(); ++i)
            if (Form1->ListBox1->item(i)->text() == fx->portPath())
                return i;
        return -1;
    }

    bool linkAsNeeded(Link link)
    {
        // A program stopped or closing, after MenuItem12 or MenuItem7, is stopped fully and
        // started again before the row.
        if (!fx->running() || Form1->closing()) {
            fx->stop();
            if (!startProgram())
                return false;
        }
        switch (link) {
        case Link::Radio:
            // Connects if needed, then brings the radio to rest.
            return connected() && radioAtRest();
        case Link::Disconnected:
            return disconnected();
        case Link::Any:
            return true;
        }
        // Reached only for a value outside the three listed.
        return false;
    }

public:
    // QtTest calls the data function after construction, so the table already holds every row.
    TestMainWindowClicks() { buildTable(); }

private slots:
    void initTestCase()
    {
        // The transmit device is only looked for when the sound server started and the audio
        // library loaded.
        if (sound.start() && AudioLib::load() == AudioLib::LoadResult::Loaded) {
            AudioLib::DeviceInfo info;
            // Device numbers start at 1; the last device whose name contains "Radio-TX" becomes
            // the transmit device.
            for (int n = 1; AudioLib::GetDeviceInfo(n, &info); ++n)
                if (info.name.contains(QLatin1String("Radio-TX")))
                    transmitDevice = info.name;
            AudioLib::unload();
        }
        // The program folder must exist before it is handed to recording.
        QVERIFY(programFolder.isValid());
        recording::setProgramFolder(programFolder.path());
        fx = std::make_unique<SimFixture>();
        // A channel at the top of every memory list.
        fx->radio.withState([](radiosim::RadioState& s) {
            // Channel 21 gets 145500000 + 12500 × 21 = 145762500 Hz and the name "LIST 21"
            // followed by five spaces, so each of the lists after the first has a channel at its
            // top.
            for (int channel : {21, 41, 61, 81}) {
                radiosim::Channel c;
                c.frequency = 145500000 + 12500 * channel;
                c.name = QByteArray("LIST ") + QByteArray::number(channel) + QByteArray(5, ' ');
                s.storeChannel(channel, c);
            }
        });
        // Watching starts before the program does, so windows opened while starting are closed
        // too.
        modal = std::make_unique<ModalWatch>();
        QVERIFY(startProgram());
    }

    void cleanupTestCase()
    {
        // The recording and the watch go before the fixture, in the reverse of the order they were
        // created in.
        transmitAudio.reset();
        modal.reset();
        fx.reset();
        // Undoes the screen width that enlarged() forces and the player port that SpeedButton59's
        // row changed.
        zoom::setScreenWidthOverride(0);
        recording::setPlayerPort(recording::PlayerPort);
    }

    void cleanup()
    {
        // Nothing is left to tidy after a row that ended the program; the next row restarts it.
        if (!fx->running() || Form1->closing())
            return;
        // Open popup menus, such as those from BitBtn3 and the signs, are closed one at a time.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // The transmitter is never left keyed, not by a failed row either.
        for (SpeedButton* ptt : {Form1->SpeedButton43, Form1->SpeedButton50})
            if (Form1->releaseOwed(ptt))
                (ptt == Form1->SpeedButton43 ? Form1->SpeedButton43Click() : Form1->SpeedButton50Click());
        // The simulated radio itself must show neither CAT transmit nor MOX, within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx && !fx->radio.state().mox, 5000);
        // Split and Form10 are switched off so later rows start without them.
        if (Form1->SpeedButton49->isOn())
            Form1->SpeedButton49Click();
        if (Form10->isVisible())
            Form10->close();
        // The memory view and the keypad cover the controls of other rows.
        if (Form1->SpeedButton39->isOn())
            Form1->SpeedButton31Click();
        if (Form1->DtmfMode == 1)
            Form1->Label73Click();
    }

    // A tool opener pressed while another opener hands the port over (its
    // wait lets clicks in), or while the connection test holds it: it says
    // another dialogue is using the port and opens nothing; the first one
    // opens as usual.
    void openerInsideAnotherOpening_data()
    {
        // "test" starts the connection test's timer instead of pressing an opener.
        QTest::addColumn<QString>("first"); // an opener, or "test"
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("opened");
        QTest::newRow("TX Equalizer inside TRX Menu's") << "SpeedButton42" << "SpeedButton54" << "TForm5";
        QTest::newRow("TRX Menu inside Measure's") << "Label83" << "SpeedButton42" << "TForm13";
        QTest::newRow("Measure inside Set Date/Time's") << "MenuItem10" << "Label83" << "TForm6";
        // The connection test opens no window of its own, so nothing may be opened at all.
        QTest::newRow("COM Port settings inside the connection test") << "test" << "MenuItem8" << "";
    }
    void openerInsideAnotherOpening()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, opened);
        // Both openers need the connected radio at rest, with the port back with the poll.
        QVERIFY(linkAsNeeded(Link::Radio));
        QVERIFY(radioAtRest());
        QTRY_VERIFY(!PortHandOver::leased());
        fx->recorder.shown.clear();
        modal->opened.clear();
        bool pressed = false;
        // Checks every 2 ms for the moment the port is leased while no modal window is up yet,
        // which is the first opener's wait; the second control is pressed exactly then.
        QTimer watch; // a press not made ends with the row
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (!PortHandOver::leased() || QApplication::activeModalWidget())
                return;
            watch.stop();
            // The second control is clicked as a widget when it is one, and triggered as a menu
            // action otherwise.
            if (QWidget* w = mainWindowChild<QWidget>(second))
                QTest::mouseClick(w, Qt::LeftButton);
            else
                mainWindowChild<QAction>(second)->trigger();
            pressed = true;
        });
        watch.start();
        // The connection test is started through Form8's timer, and an opener by a click or
        // trigger.
        if (first == QLatin1String("test"))
            Form8->Timer_test_RS->start();
        else if (QWidget* w = mainWindowChild<QWidget>(first))
            QTest::mouseClick(w, Qt::LeftButton);
        else
            mainWindowChild<QAction>(first)->trigger();
        // Both presses must have happened, and the port and modal windows must be free again,
        // within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(pressed && !PortHandOver::leased() && !QApplication::activeModalWidget(), 20000);
        // Exactly one busy message is shown: the second opener's.
        QCOMPARE(fx->recorder.shown, QStringList{PortBusyMessage});
        // Only the first opener's window was opened; for the connection test, none was.
        QCOMPARE(modal->opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    void clickReachesItsHandler_data()
    {
        // One data row per table row, tagged by tagOf and carrying its index into the table.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < table.size(); ++i)
            QTest::newRow(qPrintable(tagOf(table[i]))) << int(i);
    }

    void clickReachesItsHandler()
    {
        QFETCH(int, index);
        const Row& row = table[std::size_t(index)];
        // A row that checks nothing would always pass, so it fails here instead.
        QVERIFY2(row.effect || row.probe, "the row checks nothing");
        // Rows that need audio go through REQUIRE_SOUND_SERVER with the private sound server.
        if (row.audio)
            REQUIRE_SOUND_SERVER(sound);
        QVERIFY2(linkAsNeeded(row.link), "the program is not where the row starts");
        if (row.arrange)
            QVERIFY2(row.arrange(), "the row could not be arranged");

        // A widget is looked for first; only a name with no widget is taken as a menu item.
        QWidget* widget = mainWindowChild<QWidget>(row.control);
        QAction* action = widget ? nullptr : mainWindowChild<QAction>(row.control);
        QVERIFY2(widget || action, "no such control");
        if (widget) {
            QVERIFY2(widget->isEnabled(), "the control is disabled");
            // Hidden duplicates are clicked even though no user can see them; every other control
            // must be shown.
            QVERIFY2(row.hidden || widget->isVisibleTo(Form1), "the control is not shown");
        } else {
            QVERIFY2(action->isEnabled() && action->isVisible(), "the menu item cannot be chosen");
        }

        // Cleared after the arrangement, so commands, messages and windows from arranging never
        // count as the click's.
        fx->radio.clearLog();
        fx->recorder.shown.clear();
        modal->opened.clear();
        // Read after arranging and before the click; the probe must differ from this afterwards.
        const QString before = row.probe ? row.probe() : QString();

        switch (row.gesture) {
        case Gesture::Click:
            // Sliders are clicked a quarter of the way along and halfway up, so the click lands
            // away from the middle.
            if (auto* slider = qobject_cast<FluentSlider*>(widget))
                QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, slider->height() / 2));
            else
                QTest::mouseClick(widget, Qt::LeftButton);
            break;
        case Gesture::DoubleClick:
            // A single click comes before the double click, as it does with a user's double click.
            QTest::mouseClick(widget, Qt::LeftButton);
            QTest::mouseDClick(widget, Qt::LeftButton);
            break;
        case Gesture::Trigger:
            action->trigger();
            break;
        case Gesture::Return:
            QTest::keyClick(widget, Qt::Key_Return);
            break;
        case Gesture::Type:
            QTest::keyClicks(widget, row.typed);
            break;
        case Gesture::ItemClick:
        case Gesture::ItemDoubleClick: {
            auto* list = qobject_cast<QListWidget*>(widget);
            // Without `item`, the list's first row is used.
            const int item = row.item ? row.item() : 0;
            QVERIFY(list && item >= 0 && list->count() > item);
            // The item's rectangle is in viewport coordinates, so the click goes to the viewport
            // at its centre.
            const QPoint at = list->visualItemRect(list->item(item)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            if (row.gesture == Gesture::ItemDoubleClick)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case Gesture::KeyDown:
            QTest::keyClick(widget, Qt::Key_Down);
            break;
        }

        // Each check is polled for up to 5 s, since the handlers' effects can arrive after the
        // click returns.
        if (row.effect)
            QTRY_VERIFY_WITH_TIMEOUT(row.effect(), 5000);
        if (row.probe)
            QTRY_VERIFY_WITH_TIMEOUT(row.probe() != before, 5000);
    }
};

// Creates the application object that the widgets need, then runs the test object's slots.
QTEST_MAIN(TestMainWindowClicks)
#include "tst_main_window_clicks.moc"
