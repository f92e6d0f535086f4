#include "radio/port_handover.h"

#include "app/dialogs.h"
#include "app/main_window.h"
#include "radio/line_ledger.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <thread>

namespace {
PortHandOver* g_current = nullptr;
}

PortHandOver::PortHandOver() : PortHandOver(Options{}) {}

PortHandOver::PortHandOver(Options options) : m_options(options)
{
    if (g_current || !Form1 || Form1->closing() || delaysAborted())
        return;
    if (!m_options.whileTransmitting && Form1->transmitterBusy())
        return;
    m_form = Form1;
    m_formAlive = Form1->RadioLifeToken;
    m_held = true;
    g_current = this;
    take();
}

PortHandOver::~PortHandOver()
{
    giveBack();
}

bool PortHandOver::leased() { return g_current != nullptr; }

void PortHandOver::take()
{
    TForm1* f = m_form;
    f->Listen->stop();
    if (m_options.stopParsingBeforeWait)
        f->RxParsingEnabled = 0;
    m_ready = DelayWithMessages(m_options.waitMs, m_options.pumpIntervalMs);
    if (m_formAlive.expired())
        return;

    RadioPort* port = f->Comport2a;
    if (m_ready && port && port->isOpen()) {
        LineLedger* ledger = LineLedger::of(port);
        ledger->take(port->readAllBuffered());
        // Keep draining until the line has been quiet for a while: at 4800
        // baud a poll answer can still be arriving after the fixed wait.
        QElapsedTimer clock;
        clock.start();
        qint64 lastData = 0;
        qint64 lastPump = 0;
        while (port->isOpen() && clock.elapsed() < m_options.maxDrainMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (clock.elapsed() - lastPump >= m_options.pumpIntervalMs) {
                lastPump = clock.elapsed();
                // The receive handler must not take the reply's bytes while
                // messages are processed here.
                f->RxParsingEnabled = 0;
                QCoreApplication::processEvents();
                if (m_formAlive.expired() || delaysAborted()) {
                    m_ready = false;
                    return;
                }
            }
            // Quiet counts only from a read made after the pause: on a busy
            // machine the pump can take longer than the quiet time, and
            // what arrived meanwhile is still tail.
            if (const QByteArray bytes = port->readAllBuffered(); !bytes.isEmpty()) {
                lastData = clock.elapsed();
                ledger->take(bytes);
            } else if (clock.elapsed() - lastData >= m_options.quietMs) {
                break;
            }
        }
        // The poll's answers are in: only a query of an earlier dialogue
        // that gave up may still be answered.
        if (port->isOpen())
            ledger->forgetAllButOwed();
    }
    f->RxParsingEnabled = 0;
    // Whatever the receive handler kept of an unfinished poll answer is
    // stale now; joined to the next answer it would make a false frame.
    f->RxBuffer.clear();
    if (m_options.clearWorkFrame)
        f->WorkFrame.clear();
}

QByteArray PortHandOver::exchange(const QByteArray& command, int waitMs, const AnswerArriving& arriving,
                                  const std::function<bool()>& goesOn)
{
    if (!m_held || m_formAlive.expired())
        return {};
    return TimedExchange(m_form->Comport2a, command, waitMs, m_options.pumpIntervalMs, arriving, goesOn);
}

QByteArray PortHandOver::ask(const QByteArray& query, int waitMs, const std::function<bool()>& goesOn)
{
    if (!m_held || m_formAlive.expired())
        return {};
    return AskRadio(m_form->Comport2a, query, waitMs, m_options.pumpIntervalMs, goesOn);
}

void PortHandOver::giveBack()
{
    if (!m_held)
        return;
    m_held = false;
    if (g_current == this)
        g_current = nullptr;
    if (m_formAlive.expired())
        return;
    m_form->RxParsingEnabled = 1;
    // A time-out that ran out meanwhile releases before anything else.
    m_form->TotTimerTimer();
    // A lease taken inside a panel handler's wait must not start the poll
    // under that handler: its own pause gives the poll back when it ends.
    panel::resumePoll(m_form);
}

bool TForm1::portLeased() const { return PortHandOver::leased(); }

bool TForm1::portBusy(QWidget* parent)
{
    if (!PortHandOver::leased())
        return false;
    if (parent)
        dialogs::showMessage(QLatin1String(PortBusyMessage), parent);
    return true;
}

QByteArray TimedExchange(RadioPort* port, const QByteArray& command, int waitMs, int pumpIntervalMs,
                         const AnswerArriving& arriving, const std::function<bool()>& goesOn)
{
    // A late answer to an earlier query is dropped first, not shown as
    // this command's.
    if (!SettleLine(port, pumpIntervalMs, goesOn))
        return {};
    port->writeCommand(command);
    return AwaitAnswer(port, waitMs, pumpIntervalMs, arriving, goesOn);
}
