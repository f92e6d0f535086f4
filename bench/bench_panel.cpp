// What the front panel costs: one poll answer through the receive path, and
// the whole program idle or polling the simulated radio, measured from
// outside as the system sees it.

#include "bench/bench.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "app/forms.h"
#include "bench/program_process.h"
#include "radio/radio_port.h"
#include "sim/radio_commands.h"
#include "sim/radio_sim.h"
#include "support/app_fixture.h"

namespace {

// The radio's whole answer to one PollQuery, as the simulator gives it.
QByteArray pollAnswer(radiosim::RadioState& state)
{
    const QByteArray query = radiosim::pollQuery("001");
    QByteArray answer;
    for (qsizetype at = 0; at < query.size();) {
        const qsizetype end = query.indexOf(';', at) + 1;
        if (const auto reply = radiosim::executeCommand(state, query.mid(at, end - at), 0))
            answer += *reply;
        at = end;
    }
    return answer;
}

// The program with its port open on a pseudo-terminal whose other end this
// rig writes: bytes reach the program exactly as the radio's would.
class ReceiveRig
{
public:
    ReceiveRig()
    {
        char name[256] = {};
        int slave = -1;
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::close(slave);
        m_app.start();
        Form1->show();
        // Only the receive path runs: no port list, no desktop watch.
        Form1->COMSeeker->stop();
        Form1->Timer_FT8->stop();
        Form1->Comport2a->setDevice(QString::fromLocal8Bit(name));
        Form1->Comport2a->setBaudRate(38400);
        m_ok = Form1->Comport2a->open();
        Form1->RxParsingEnabled = 1;
        Form1->PanelEnablePending = 1;
    }
    ~ReceiveRig()
    {
        m_app.stop();
        if (m_master >= 0)
            ::close(m_master);
    }
    bool ok() const { return m_ok; }

    // Puts the bytes on the line and waits, untimed, until all of them are
    // readable at the program's end.
    void send(const QByteArray& bytes)
    {
        if (::write(m_master, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return;
        const int fd = int(Form1->Comport2a->serial()->handle());
        for (int i = 0; i < 100000; ++i) {
            int n = 0;
            if (::ioctl(fd, FIONREAD, &n) != 0 || n >= bytes.size())
                return;
            ::usleep(20);
        }
    }

    // The receive event, the decoding and the repaint of what changed.
    static void receive()
    {
        Form1->ComPort2aRxData();
        QCoreApplication::processEvents();
    }

    // Median over the frames, each first put on the line untimed.
    double medianUs(const QList<QByteArray>& frames)
    {
        std::vector<double> us;
        us.reserve(size_t(frames.size()));
        for (const QByteArray& frame : frames) {
            send(frame);
            us.push_back(bench::medianUs(1, receive));
        }
        std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
        return us.empty() ? 0 : us[us.size() / 2];
    }

private:
    AppFixture m_app;
    int m_master = -1;
    bool m_ok = false;
};

} // namespace

BENCH_SUITE(panel_decode)
{
    ReceiveRig rig;
    if (!rig.ok()) {
        bench::report(QStringLiteral("decode_error"), QStringLiteral("no pseudo-terminal"));
        return;
    }
    radiosim::RadioState state;
    // The radio names itself, then a few frames bring the panel up.
    rig.send("PS1;ID0670;");
    ReceiveRig::receive();
    const QByteArray steady = pollAnswer(state);
    rig.medianUs(QList<QByteArray>(50, steady));

    bench::report(QStringLiteral("decode_steady_us"), rig.medianUs(QList<QByteArray>(3000, steady)));

    QList<QByteArray> changing;
    for (int i = 0; i < 3000; ++i) {
        state.vfoA.frequency = 14074000 + 10 * i;
        state.sMeter = (i * 37) % 256;
        state.supplyVoltage = 180 + i % 30;
        changing << pollAnswer(state);
    }
    bench::report(QStringLiteral("decode_changing_us"), rig.medianUs(changing));
}

// ------------------------------------------------------- the whole program

BENCH_SUITE(panel_idle)
{
    if (!bench::haveDisplay(QStringLiteral("idle_error")))
        return;
    bench::ProgramProcess program;
    if (!program.start(QStringLiteral("/dev/null-port"), {})) {
        bench::report(QStringLiteral("idle_error"), QStringLiteral("the program did not start"));
        return;
    }
    QThread::sleep(5); // past the start-up
    bench::report(QStringLiteral("idle_cpu_ms_per_s"), bench::cpuMsPerSecond(program.pid(), 30));
}

BENCH_SUITE(panel_poll)
{
    if (!bench::haveDisplay(QStringLiteral("poll_error")))
        return;
    QTemporaryDir dir;
    radiosim::RadioSim radio;
    radio.setPaced(true);
    const QString link = dir.filePath(QStringLiteral("ttyCAT"));
    if (radio.start(link).isEmpty()) {
        bench::report(QStringLiteral("poll_error"), radio.errorString());
        return;
    }
    bench::ProgramProcess program;
    const auto polls = [&radio] { return radio.loggedCommands().count("EX141;"); };
    QDeadlineTimer connected(20000);
    if (program.start(link, {QStringLiteral("--connect")}))
        while (polls() == 0 && program.running() && !connected.hasExpired())
            QThread::msleep(50);
    if (polls() == 0) {
        bench::report(QStringLiteral("poll_error"), QStringLiteral("the program did not poll the radio"));
        return;
    }
    QThread::sleep(3); // past the connection-type test

    constexpr int Seconds = 60;
    const qsizetype polls0 = polls();
    const double cpu = bench::cpuMsPerSecond(program.pid(), Seconds);
    bench::report(QStringLiteral("poll_cpu_ms_per_s"), cpu);
    bench::report(QStringLiteral("poll_frames_per_s"), double(polls() - polls0) / Seconds);
    bench::report(QStringLiteral("rss_kb"), double(bench::residentKb(program.pid())));
}
