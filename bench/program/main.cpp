// The program as main() runs it, in a process of its own, for the
// benchmark's whole-program figures. Only the program's own code is linked
// in, so what it costs is the program's. With "--connect" it presses Connect
// as soon as the port watch has listed the ports, as the user would.

#include <QApplication>
#include <QTimer>

#include "app/program.h"
#include "app/tform1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTimer connect;
    connect.setInterval(100);
    QObject::connect(&connect, &QTimer::timeout, [&connect] {
        if (Form1->KnownPortList.isEmpty())
            return;
        connect.stop();
        Form1->Button5Click();
    });
    const bool connecting = QApplication::arguments().contains(QStringLiteral("--connect"));
    return runProgram([&] {
        if (connecting)
            connect.start();
    });
}
