// The transmit block of the front panel: CAT PTT and MOX with Split and the
// time-out, the Split button, the space key, and the antenna tuner buttons.
// What a press writes is decided in transmit_logic; this file reads the
// controls, writes the port and keeps the poll paused while it does.

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/util.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "panel/frequency_logic.h"
#include "panel/transmit_logic.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/query_order.h"
#include "radio/radio_port.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

using panel::canSend;
using panel::PollPause;
using panel::portOpen;

namespace {

// A new transmission is started only while the link is up and nothing is
// taking it down: a disconnect or the close that began meanwhile would not
// know to release it.
bool canKey(const TForm1* f)
{
    return canSend(f) && f->RadioConnected && !f->DisconnectRunning;
}

// Key preview for the main window: the space key reaches FormKeyDown before
// the focused control, so it never presses a focused button, and a held
// space bar reaches it as one press. Tool windows are left alone.
class SpaceKeyPreview : public QObject
{
public:
    explicit SpaceKeyPreview(TForm1* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowDeactivate && watched == m_form)
            m_repeats.forgetHeld();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_form)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space)
            return false;
        // Settled before acting: a press runs the PTT routine, which may
        // process the next events of the same key meanwhile.
        const bool isPress = type == QEvent::KeyPress;
        const bool counts = m_repeats.counts(isPress, key->isAutoRepeat(), key->timestamp());
        try {
            if (!isPress) {
                const bool inName = m_form->Edit5->hasFocus() || watched == m_form->Edit5;
                return transmit::spaceKeyAction(Qt::Key_Space, false, key->isAutoRepeat(), inName, false)
                       != transmit::SpaceKeyAction::Pass;
            }
            int code = key->key();
            m_form->FormKeyDown(watched, code, key->modifiers(), !counts);
            return code == 0;
        } catch (...) {
            return true;
        }
    }

private:
    TForm1* m_form;
    transmit::SpaceKeyRepeats m_repeats;
};

enum class Ptt { Cat, Mox };

void pttPress(TForm1* f, Ptt which)
{
    // Once the close has begun it releases the radio itself; a press now
    // would only make it forget the frequency to tune back to.
    if (f->closing())
        return;
    const transmit::PttKind kind = which == Ptt::Cat ? transmit::PttKind::Cat : transmit::PttKind::Mox;
    SpeedButton* button = which == Ptt::Cat ? f->SpeedButton43 : f->SpeedButton50;
    TForm1::PttRelease& track = f->releaseRecordFor(button);
    const TForm1::PttRelease& other = which == Ptt::Cat ? f->MoxRelease : f->CatRelease;
    const QByteArray keyCommand = which == Ptt::Cat ? QByteArrayLiteral("TX1;") : QByteArrayLiteral("MX1;");
    const QByteArray releaseCommand = which == Ptt::Cat ? QByteArrayLiteral("TX0;") : QByteArrayLiteral("MX0;");

    // The button shows what was last written, or what the poll read back
    // since: on = release.
    const bool shownKeyed = button->isOn();
    if (!portOpen(f)) {
        // The port is gone (cable pulled): the release goes out as soon as
        // it is back. Keying waits for the port.
        if (shownKeyed)
            f->noteReleaseOwed(button);
        return;
    }
    if (f->portLeased())
        return;
    if (!shownKeyed && !canKey(f))
        return;

    const long long displayed = frequency::parseNineDigits(f->displayedFrequency()).value_or(0);
    // Keying while the other PTT is on the air with Split: the display shows
    // the split frequency, and the receive frequency is the one it keeps.
    const long long remembered = shownKeyed || track.splitRx > 0 ? track.splitRx : other.splitRx;
    const transmit::PressPlan plan =
        transmit::planPress(kind, shownKeyed, f->SpeedButton49->isOn(), f->Edit6->text(), displayed, remembered);

    qint64 timeoutMs = 0;
    if (plan.armTimeout) {
        // Settled before anything goes out, so that whatever the time-out
        // edit holds, a keyed radio always has a time-out.
        timeoutMs = transmit::timeoutMs(f->Edit3->text());
        track.splitRx = plan.remember;
        if (plan.remember > 0)
            f->SavedRxFrequency = plan.remember;
    }

    QPointer<TForm1> self(f);
    PollPause pause(f);
    // A keying with Split waits before its key: the button shows the keying
    // from the start, so that a second press meanwhile is a release, and
    // this press stops once a later one has taken over. Until it is over,
    // peers that asked for the keying wait for their answer.
    const unsigned press = ++track.press;
    bool keyWritten = false;
    if (plan.armTimeout) {
        f->showPttLook(button, true);
        ++track.keying;
    }
    const auto settled = qScopeGuard([&] {
        if (plan.armTimeout && self && --track.keying == 0)
            f->pttSettled(button);
    });
    for (const transmit::Step& step : plan.steps) {
        if (step.waitMs > 0) {
            DelayWithMessages(step.waitMs);
            // The wait looks at the window's messages only now and then: a
            // press made in its last moments is taken now, before the key,
            // and so is a request handed on as an event of its own (a
            // peer's over the UDP bridge).
            if (self && !delaysAborted()) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents();
            }
            if (!self || track.press != press)
                return;
            continue;
        }
        const bool isKey = step.command == keyCommand;
        const bool isRelease = step.command == releaseCommand;
        if (isKey ? !canKey(f) : !canSend(f)) {
            if (isRelease && !portOpen(f))
                f->noteReleaseOwed(button);
            break;
        }
        // Owed before it goes out: a signal that ends the program while the
        // write is stuck still releases.
        if (isKey)
            f->noteReleaseOwed(button);
        const bool written = f->Comport2a->writeCommand(step.command);
        if (isKey) {
            // Even a write that failed may have reached the radio: the
            // release stays owed.
            keyWritten = true;
            f->notePttWritten(button, true, timeoutMs);
        } else if (isRelease) {
            if (!written) {
                // Stays owed; the receive frequency stays on record until it
                // has been written back, so a disconnect or the close
                // meanwhile still restores it.
                f->noteReleaseOwed(button);
                break;
            }
            f->notePttWritten(button, false);
        } else if (!plan.armTimeout && written) {
            track.splitRx = 0;
        }
    }
    // A keying that did not get out shows released again, unless a later
    // press has taken the button over.
    if (plan.armTimeout && !keyWritten && track.press == press && !track.keyed)
        f->showPttLook(button, false);
}

void tunerSelect(TForm1* f, int index)
{
    if (!canSend(f))
        return;
    QPointer<TForm1> self(f);
    PollPause pause(f);
    if (transmit::knownModel(f->RadioId)) {
        if (const auto command = transmit::tunerSelectCommand(index))
            f->Comport2a->writeCommand(*command);
    }
    DelayWithMessages(transmit::TunerSelectWaitMs);
}

} // namespace

// ------------------------------------------------------------ PTT and MOX

void TForm1::SpeedButton43Click()
{
    guarded([this] { pttPress(this, Ptt::Cat); });
}

void TForm1::SpeedButton50Click()
{
    guarded([this] { pttPress(this, Ptt::Mox); });
}

TForm1::PttRelease& TForm1::releaseRecordFor(SpeedButton* button)
{
    return button == SpeedButton50 ? MoxRelease : CatRelease;
}

qint64& TForm1::timeoutFor(SpeedButton* button)
{
    return button == SpeedButton50 ? TotDeadlineMox : TotDeadlineCat;
}

qint64& TForm1::timeLeftFor(SpeedButton* button)
{
    return button == SpeedButton50 ? TotLeftMox : TotLeftCat;
}

bool TForm1::releaseOwed(SpeedButton* button)
{
    const PttRelease& track = releaseRecordFor(button);
    return button->isOn() || track.keyed || track.pending;
}

bool TForm1::transmitterBusy(QWidget* parent)
{
    if (!releaseOwed(SpeedButton43) && !releaseOwed(SpeedButton50))
        return false;
    if (parent)
        dialogs::showMessage(QLatin1String(transmit::TransmittingMessage), parent);
    return true;
}

void TForm1::paintPttLook(SpeedButton* button, bool keyed)
{
    button->setOn(keyed);
    button->setFontColour(keyed ? util::bgr(transmit::KeyedButtonColour) : QColor());
}

void TForm1::showPttLook(SpeedButton* button, bool keyed)
{
    paintPttLook(button, keyed);
    // Answers to the queries already on their way tell what the radio did
    // before this: they must not turn the look back.
    PttWrittenAfter = PollQueries.lastSent();
}

void TForm1::notePttWritten(SpeedButton* button, bool keyed, qint64 timeoutMs)
{
    PttRelease& track = releaseRecordFor(button);
    track.keyed = keyed;
    track.shown = false;
    track.pending = false;
    const qint64 now = polling::steadyMs();
    qint64& deadline = timeoutFor(button);
    if (!keyed && deadline > 0)
        timeLeftFor(button) = std::max<qint64>(deadline - now, 0);
    deadline = keyed ? now + std::max<qint64>(timeoutMs, 0) : 0;
    showPttLook(button, keyed);
    if (!keyed)
        (button == SpeedButton50 ? Label2a : Label2)->hide();
    armTotTimer();
    syncFinalRelease();
}

void TForm1::noteReleaseOwed(SpeedButton* button)
{
    releaseRecordFor(button).pending = true;
    syncFinalRelease();
}

void TForm1::notePttShown(SpeedButton* button)
{
    PttRelease& track = releaseRecordFor(button);
    if (track.keyed)
        track.shown = true;
    // Keyed, but not by a press of this program's: it gets what the last
    // release left of its time-out, nothing when none was keyed since
    // Connect (a radio left keyed before the program connected).
    qint64& deadline = timeoutFor(button);
    if (deadline == 0) {
        deadline = polling::steadyMs() + timeLeftFor(button);
        armTotTimer();
    }
    syncFinalRelease();
}

void TForm1::notePttNotKeyed(SpeedButton* button, bool radioReleased)
{
    // The time-out is left running either way: a keying the radio shows
    // late, or one that no press made, is still bounded by it.
    PttRelease& track = releaseRecordFor(button);
    // A release that could not be written is owed no more once the radio
    // says it receives.
    if (radioReleased)
        track.pending = false;
    if (track.keyed && track.shown) {
        // The radio ended a transmission the poll had shown (its own
        // time-out): nothing is left to release or to tune back.
        const unsigned press = track.press;
        const int keying = track.keying;
        track = {};
        track.press = press;
        track.keying = keying;
    } else if (track.keyed) {
        // The radio did not take the keying: nothing to release. The
        // frequency to tune back stays on record.
        track.keyed = false;
    }
    syncFinalRelease();
}

void TForm1::TotTimerTimer()
{
    // The close releases whatever is keyed itself.
    if (closing())
        return;
    const qint64 now = polling::steadyMs();
    for (SpeedButton* button : {SpeedButton43, SpeedButton50}) {
        qint64& deadline = timeoutFor(button);
        if (deadline == 0 || now < deadline)
            continue;
        // A tool holds the port: its give-back runs this again first.
        if (portLeased())
            continue;
        deadline = 0;
        if (button->isOn()) {
            if (button == SpeedButton50)
                SpeedButton50Click();
            else
                SpeedButton43Click();
        } else if (releaseRecordFor(button).keyed) {
            // Keyed, though the look was turned back meanwhile: a press
            // would key, so the release is written as Disconnect writes it.
            PollPause pause(this);
            releasePtt(button, transmit::ReleaseRestoreWaitMs);
        }
    }
    armTotTimer();
}

void TForm1::armTotTimer()
{
    qint64 next = 0;
    for (qint64 deadline : {TotDeadlineCat, TotDeadlineMox})
        if (deadline > 0 && (next == 0 || deadline < next))
            next = deadline;
    const qint64 now = polling::steadyMs();
    // Passed while a tool holds the port: the give-back releases.
    if (next == 0 || (next <= now && portLeased())) {
        TotTimer->stop();
        return;
    }
    TotTimer->start(int(std::clamp<qint64>(next - now, 0, INT_MAX)));
}

void TForm1::syncFinalRelease()
{
    const bool cat = releaseOwed(SpeedButton43);
    const bool mox = releaseOwed(SpeedButton50);
    // The leading ";" ends whatever command the program had half written
    // when it was cut short, so that the release is heard as a command.
    const char* release = cat && mox ? ";TX0;MX0;" : cat ? ";TX0;" : mox ? ";MX0;" : nullptr;
    if (Comport2a)
        Comport2a->setFinalWrite(release);
}

void TForm1::requestCatPtt(bool keyed, std::function<void(bool keyed)> answer)
{
    QPointer<TForm1> self(this);
    if (SpeedButton43->isOn() != keyed)
        SpeedButton43Click();
    if (!self)
        return;
    // A keying still in Split's pause (this press's, or one further down
    // the stack) has not reached the radio yet.
    if (CatRelease.keying > 0) {
        CatPttAnswers.push_back(std::move(answer));
        return;
    }
    answer(CatRelease.keyed);
}

void TForm1::pttSettled(SpeedButton* button)
{
    if (button != SpeedButton43)
        return;
    const auto answers = std::exchange(CatPttAnswers, {});
    for (const auto& answer : answers)
        answer(CatRelease.keyed);
}

bool TForm1::releasePtt(SpeedButton* button, int restoreWaitMs)
{
    PttRelease& track = releaseRecordFor(button);
    QByteArray release = button == SpeedButton50 ? QByteArrayLiteral("MX0;") : QByteArrayLiteral("TX0;");
    // On the way out the release also ends whatever half command is on the
    // line (noise, another writer), as the radio would otherwise take the
    // two for one unknown command. While the program runs it goes bare: the
    // radio answers a lone ";" with "?;".
    if (closing())
        release.prepend(';');
    if (releaseOwed(button)) {
        if (!portOpen(this) || !Comport2a->writeCommand(release)) {
            // Nothing reached the radio: the release (and the receive
            // frequency after it) waits for the port to come back.
            noteReleaseOwed(button);
            return true;
        }
        notePttWritten(button, false);
    }
    if (track.splitRx <= 0 || !portOpen(this))
        return true;
    if (!DelayWithMessages(restoreWaitMs))
        return false;
    // Whoever writes the receive frequency first takes it off the record, so
    // it goes out once however Disconnect, the close and presses interleave.
    // A new keying meanwhile owns the frequency now.
    if (track.splitRx > 0 && !track.keyed && portOpen(this)) {
        if (const auto restore = transmit::frequencyCommand(track.splitRx)) {
            if (Comport2a->writeCommand(*restore))
                track.splitRx = 0;
        } else {
            track.splitRx = 0;
        }
    }
    return true;
}

void TForm1::releaseAfterReopen()
{
    if (!releaseOwed(SpeedButton43) && !releaseOwed(SpeedButton50) && CatRelease.splitRx <= 0
        && MoxRelease.splitRx <= 0)
        return;
    // The 300 ms wait can let another reopening or a Connect in.
    static bool running = false;
    if (running)
        return;
    running = true;
    const auto done = qScopeGuard([] { running = false; });
    // Before the poll resumes, so no poll answer shows the stale transmission.
    PollPause pause(this);
    bool going = releasePtt(SpeedButton43, transmit::ReleaseRestoreWaitMs);
    if (going)
        going = releasePtt(SpeedButton50, transmit::ReleaseRestoreWaitMs);
    if (going && !closing() && !CatRelease.pending && !MoxRelease.pending)
        showPttReleased();
}

void TForm1::showPttReleased()
{
    for (SpeedButton* b : {SpeedButton43, SpeedButton50})
        showPttLook(b, false);
    SpeedButton43->setText(QStringLiteral("PTT"));
    Label2->hide();
    Label2a->hide();
}

// ------------------------------------------------------------ Split

void TForm1::SpeedButton49Click()
{
    QPointer<TForm1> self(this);
    DelayWithMessages(transmit::SplitToggleWaitMs);
    if (!self || closing())
        return;
    const bool on = !SpeedButton49->isOn();
    SpeedButton49->setOn(on);
    Edit6->setEnabled(on);
    Label56->setEnabled(on);
    Label32->setVisible(on);
    Label36->setVisible(on);
}

// ------------------------------------------------------------ space key

void TForm1::FormKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift, bool autoRepeat)
{
    Q_UNUSED(shift);
    const bool inName = Edit5->hasFocus() || sender == Edit5;
    const auto action = transmit::spaceKeyAction(key, true, autoRepeat, inName, SpacebarPtt == 1);
    if (action == transmit::SpaceKeyAction::Pass)
        return;
    key = 0;
    if (action == transmit::SpaceKeyAction::Press)
        SpeedButton43Click();
}

void TForm1::MenuItem20Click()
{
    if (SpacebarPtt == 1) {
        SpacebarPtt = 0;
        MenuItem20->setText(QStringLiteral("Enable spacebar for PTT"));
    } else {
        SpacebarPtt = 1;
        MenuItem20->setText(QStringLiteral("Disable spacebar for PTT"));
    }
}

// ------------------------------------------------------------ tuner

void TForm1::SpeedButton30Click()
{
    if (!canSend(this))
        return;
    PollPause pause(this);
    Comport2a->writeCommand(transmit::tunerOnOffCommand(SpeedButton30->isOn()));
}

void TForm1::SpeedButton35Click()
{
    if (!canSend(this))
        return;
    PollPause pause(this);
    Comport2a->writeCommand(transmit::TuneCommand);
    Label48->clear();
    Label51->clear();
}

void TForm1::SpeedButton44Click() { tunerSelect(this, 0); }
void TForm1::SpeedButton45Click() { tunerSelect(this, 1); }
void TForm1::SpeedButton46Click() { tunerSelect(this, 2); }
void TForm1::SpeedButton47Click() { tunerSelect(this, 3); }
void TForm1::SpeedButton48Click() { tunerSelect(this, 4); }

// ------------------------------------------------------------ wiring

void TForm1::setupTransmitControls()
{
    const auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, guardedSlot([this, handler] { (this->*handler)(); }));
    };
    bind(SpeedButton43, &SpeedButton::clicked, &TForm1::SpeedButton43Click);
    bind(Label6, &Label::clicked, &TForm1::SpeedButton43Click);
    bind(Label2, &Label::clicked, &TForm1::SpeedButton43Click);
    bind(SpeedButton50, &SpeedButton::clicked, &TForm1::SpeedButton50Click);
    bind(Label9, &Label::clicked, &TForm1::SpeedButton50Click);
    bind(Label2a, &Label::clicked, &TForm1::SpeedButton50Click);
    bind(SpeedButton49, &SpeedButton::clicked, &TForm1::SpeedButton49Click);
    bind(MenuItem20, &QAction::triggered, &TForm1::MenuItem20Click);
    bind(TotTimer, &QTimer::timeout, &TForm1::TotTimerTimer);
    bind(SpeedButton30, &SpeedButton::clicked, &TForm1::SpeedButton30Click);
    bind(SpeedButton35, &SpeedButton::clicked, &TForm1::SpeedButton35Click);
    bind(SpeedButton44, &SpeedButton::clicked, &TForm1::SpeedButton44Click);
    bind(SpeedButton45, &SpeedButton::clicked, &TForm1::SpeedButton45Click);
    bind(SpeedButton46, &SpeedButton::clicked, &TForm1::SpeedButton46Click);
    bind(SpeedButton47, &SpeedButton::clicked, &TForm1::SpeedButton47Click);
    bind(SpeedButton48, &SpeedButton::clicked, &TForm1::SpeedButton48Click);

    qApp->installEventFilter(new SpaceKeyPreview(this));
}
