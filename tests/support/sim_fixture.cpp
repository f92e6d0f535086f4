/*
 * Sets up a simulated radio for the program under test. The constructor starts the simulator on a
 * link in the config folder and publishes that link through an environment variable whose earlier
 * state the destructor puts back. startProgram writes settings naming the link and starts the
 * program, and connectAndIdentify presses Connect and waits for the radio to answer. The other
 * helpers poll the simulator's command log with short waits that keep events flowing.
 */
#include "support/sim_fixture.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include "app/forms.h"
#include "radio/port_handover.h"

SimFixture::SimFixture()
{
    m_link = configDir() + QStringLiteral("/ttyCAT0");
    radio.start(m_link);
    // Both whether the variable was set and its old value are saved, so an empty value and an
    // unset variable are put back differently.
    m_hadExtraPorts = qEnvironmentVariableIsSet("CORVANE_EXTRA_PORTS");
    m_oldExtraPorts = qgetenv("CORVANE_EXTRA_PORTS");
    qputenv("CORVANE_EXTRA_PORTS", m_link.toLocal8Bit());
}

SimFixture::~SimFixture()
{
    if (running())
        stop();
    radio.stop();
    if (m_hadExtraPorts)
        qputenv("CORVANE_EXTRA_PORTS", m_oldExtraPorts);
    else
        qunsetenv("CORVANE_EXTRA_PORTS");
}

void SimFixture::startProgram(const QString& extraIni)
{
    writeProgramSettings(extraIni);
    start();
}

void SimFixture::writeProgramSettings(const QString& extraIni)
{
    // The simulator's CAT RATE is 38400 unless a test chooses another.
    QString ini = QStringLiteral("[General]\nLast%20Com%20Port=") + m_link + QStringLiteral("\n") + extraIni;
    // A test's own baud rate line takes precedence; otherwise 38400 is added to match the
    // simulator.
    if (!extraIni.contains(QLatin1String("Last%20BaudRate")))
        ini += QStringLiteral("Last%20BaudRate=br_38400\n");
    writeSettingsFile(ini);
}

bool SimFixture::connectAndIdentify(int timeoutMs)
{
    // The port watch fills the port list on its first tick.
    QDeadlineTimer deadline(timeoutMs);
    // One deadline covers both this wait and identification, so time spent here shortens the later
    // wait.
    while (Form1->KnownPortList.isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    Form1->Button5Click();
    while (!deadline.hasExpired()) {
        // Identified means model 0670 or 0570, power on, and 42 answer slots with the second one
        // filled.
        if ((Form1->RadioId == QLatin1String("0670") || Form1->RadioId == QLatin1String("0570"))
            && Form1->PowerState == QLatin1String("1") && Form1->AnswerSlots.size() == 42
            && !Form1->AnswerSlots[1].isEmpty()) {
            // One second after Connect the connection-type test takes the port
            // for a moment; let it finish (it has given the port back) so that
            // it does not fall between the commands a test is about to check.
            QDeadlineTimer typeDeadline(10000);
            // This wait has its own 10 s on top of timeoutMs, and running out of it still returns
            // true.
            while ((Form1->ConnectionType.isEmpty() || PortHandOver::leased()) && !typeDeadline.hasExpired())
                QTest::qWait(20);
            return true;
        }
        QTest::qWait(20);
    }
    return false;
}

void SimFixture::quietPoll()
{
    // The poll is stopped first, then the wait runs until FrameQuery equals the last poll query
    // sent. A time-out is ignored.
    Form1->Listen->stop();
    (void)QTest::qWaitFor([] { return Form1->FrameQuery == Form1->PollQueries.lastSent(); }, 5000);
}

int SimFixture::waitForCommand(const QByteArray& command, int fromIndex, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QList<QByteArray> cmds = radio.loggedCommands();
        // Returns the index of the first exact match at or after fromIndex, checking every 10 ms,
        // or -1 after the time-out.
        for (int i = fromIndex; i < cmds.size(); ++i)
            if (cmds[i] == command)
                return i;
        if (deadline.hasExpired())
            return -1;
        QTest::qWait(10);
    }
}

bool SimFixture::waitForPolls(int n, int timeoutMs)
{
    // Polls are counted by EX141; entries: n more than were logged at the call must appear.
    const qsizetype start = radio.loggedCommands().count("EX141;");
    return QTest::qWaitFor([&] { return radio.loggedCommands().count("EX141;") >= start + n; }, timeoutMs);
}

void SimFixture::whenLogged(QObject* owner, const QByteArray& command, int fromIndex, std::function<void()> action)
{
    // The timer belongs to owner and dies with it. It is stopped and marked for deletion before
    // the action runs, so an action that runs its own wait cannot trigger it a second time.
    auto* t = new QTimer(owner);
    t->setInterval(2);
    QObject::connect(t, &QTimer::timeout, owner, [this, t, command, fromIndex, action] {
        if (!radio.loggedCommands().mid(fromIndex).contains(command))
            return;
        t->stop();
        t->deleteLater();
        action();
    });
    t->start();
}
