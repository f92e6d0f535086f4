// The program as main() runs it, in a process of its own, for the
// benchmark's whole-program figures. Only the program's own code is linked
// in, so what it costs is the program's. With "--connect" it presses Connect
// as soon as the port watch has listed the ports, as the user would; with
// "--audio" it then presses Audio, and with "--rx-audio" it also opens the
// Rx Audio window (a double click on the mini spectrum).

#include <QApplication>
#include <QTimer>

#include "app/main_window.h"
#include "app/program.h"
#include "app/update_check.h"
#include "audio/rx_audio_window.h"

int main(int argc, char* argv[])
{
    if (const auto rc = update::runRequestProcess(argc, argv))
        return *rc;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const bool connecting = args.contains(QStringLiteral("--connect"));
    const bool rxAudio = args.contains(QStringLiteral("--rx-audio"));
    const bool audio = rxAudio || args.contains(QStringLiteral("--audio"));
    QTimer connect;
    connect.setInterval(100);
    QObject::connect(&connect, &QTimer::timeout, [&] {
        if (Form1->KnownPortList.isEmpty())
            return;
        connect.stop();
        Form1->Button5Click();
        if (audio)
            Form1->SpeedButton38Click();
        if (rxAudio)
            Form1->Image1DblClick();
    });
    return runProgram([&] {
        if (connecting)
            connect.start();
    });
}
