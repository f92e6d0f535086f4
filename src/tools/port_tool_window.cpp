/*
 * Implements the port lease and session counting behind PortToolWindow. takePort keeps a
 * PortHandOver only when it reports ready. port() hands out the main window's serial port only
 * while that lease holds and the port is open. givePortBack moves the session number on before
 * dropping the lease; each Sequence copies that number when it starts and checks it after every
 * wait or query, so a sequence from an earlier session stops.
 */
#include "tools/port_tool_window.h"

#include "app/guarded.h"
#include "app/main_window.h"
#include "radio/delay.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"

PortToolWindow::PortToolWindow(QWidget* parent) : QDialog(parent) {}

PortToolWindow::~PortToolWindow() = default;

bool PortToolWindow::takePort()
{
    PortHandOver::Options options;
    options.waitMs = 600;
    options.pumpIntervalMs = MainPumpMs;
    options.clearWorkFrame = true;
    auto lease = std::make_unique<PortHandOver>(options);
    if (!lease->ready())
        return false;
    m_lease = std::move(lease);
    return true;
}

RadioPort* PortToolWindow::port() const
{
    if (!m_lease || !m_lease->ready() || !Form1 || !Form1->Comport2a || !Form1->Comport2a->isOpen())
        return nullptr;
    return Form1->Comport2a;
}

void PortToolWindow::givePortBack()
{
    // Moving the session number first means any Sequence still inside a wait finds alive() false
    // before the lease is released.
    ++m_session;
    m_lease.reset();
}

void PortToolWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_openingDone = false;
    // The opening steps wait; they run from the dialog's own loop, not
    // inside the show.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // FormShow waits with messages pumping, so the window may be closed and deleted inside
            // it; the QPointer is checked before the member is touched.
            QPointer<PortToolWindow> self(this);
            guarded([this] { FormShow(); });
            if (self)
                m_openingDone = true;
        },
        Qt::QueuedConnection);
}

void PortToolWindow::done(int result)
{
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

PortToolWindow::Sequence::Sequence(PortToolWindow* window)
    : m_window(window), m_session(window->m_session), m_hold(window->m_gate.start())
{
}

PortToolWindow::Sequence::~Sequence() = default;

bool PortToolWindow::Sequence::wait(int ms)
{
    DelayWithMessages(ms, ToolPumpMs);
    return alive();
}

QByteArray PortToolWindow::Sequence::ask(const QByteArray& query, int ms)
{
    return AskRadio(m_window ? m_window->port() : nullptr, query, ms, ToolPumpMs, [this] { return alive(); });
}

bool PortToolWindow::Sequence::alive() const
{
    return m_window && m_window->m_session == m_session && Form1 && !Form1->closing() && !delaysAborted();
}
