// The UDP command bridge in the COM Port window. Every datagram is answered
// to its own sender from what the main window shows, and every action is a
// press of the panel's own button, so it takes the same path as a click.
// Nothing is pressed or written while a tool holds the port, the program is
// closing or the port is closed; the writing commands then get no answer,
// since an echo would claim a change that did not happen.

#include "app/guarded.h"
#include "radio/com_port_window.h"

#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QUdpSocket>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "tools/udp_bridge.h"
#include "widgets/label.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

namespace {

using udpbridge::Verb;

// The main window's mode handlers by the objectName of their buttons.
struct ModeHandler {
    const char* button;
    void (TForm1::*press)();
};
constexpr ModeHandler ModeHandlers[] = {
    {"SpeedButton2", &TForm1::SpeedButton2Click},   {"SpeedButton6", &TForm1::SpeedButton6Click},
    {"SpeedButton60", &TForm1::SpeedButton60Click}, {"SpeedButton25", &TForm1::SpeedButton25Click},
    {"SpeedButton22", &TForm1::SpeedButton22Click}, {"SpeedButton23", &TForm1::SpeedButton23Click},
    {"SpeedButton61", &TForm1::SpeedButton61Click}, {"SpeedButton83", &TForm1::SpeedButton83Click},
    {"SpeedButton24", &TForm1::SpeedButton24Click}, {"SpeedButton26", &TForm1::SpeedButton26Click},
};

void pressModeButton(TForm1* f, const char* button)
{
    for (const ModeHandler& h : ModeHandlers)
        if (qstrcmp(h.button, button) == 0)
            (f->*h.press)();
}

bool highlighted(const TForm1* f, const char* button)
{
    const auto* b = f->findChild<SpeedButton*>(QLatin1String(button));
    return b && b->isOn();
}

// The frequency write of the bridge: out of scanning, to VFO, the digits.
// Returns false when the frequency did not reach the port.
bool writeFrequency(TForm1* f, const QByteArray& digits)
{
    if (f->Button7->isOn() && !f->Comport2a->writeCommand("SC0;"))
        return false;
    // "VM;" toggles: in VFO mode it would switch the radio to a memory
    // channel, so it goes out only where the VFO button would send it.
    if (hasPlainStyle(f->Button6) && !f->Comport2a->writeCommand("VM;"))
        return false;
    if (!f->Comport2a->writeCommand("FA" + digits + ';'))
        return false;
    // The digits show the old frequency until the poll brings the new one;
    // a mode press meanwhile must not write them back.
    f->markFrequencyStale();
    return true;
}

} // namespace

void TForm8::setupUdpBridge()
{
    const int top = UdpAreaTop;
    place(new Label(QStringLiteral("Adress"), this), "Label_udp_address", 8, top + 6, 50, 18);
    Edit2 = place(new QLineEdit(QStringLiteral("127.0.0.1"), this), "Edit2", 60, top + 4, 120, 24);
    place(new Label(QStringLiteral("Port"), this), "Label_udp_port", 8, top + 36, 50, 18);
    Edit3 = place(new QLineEdit(QStringLiteral("50001"), this), "Edit3", 60, top + 34, 70, 24);
    Edit3->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), Edit3));
    SpeedButton6 = place(new SpeedButton(QStringLiteral("Start UDP"), this), "SpeedButton6", 190, top + 4, 112, 24);
    SpeedButton7 = place(new SpeedButton(QStringLiteral("Info"), this), "SpeedButton7", 190, top + 34, 112, 24);
    LUDPComponent1 = new QUdpSocket(this);
    LUDPComponent1->setObjectName(QStringLiteral("LUDPComponent1"));

    bindGuarded(this, SpeedButton6, &SpeedButton::clicked, &TForm8::SpeedButton6Click);
    bindGuarded(this, SpeedButton7, &SpeedButton::clicked, &TForm8::SpeedButton7Click);
    bindGuarded(this, LUDPComponent1, &QUdpSocket::readyRead, &TForm8::LUDPComponent1Receive);
}

void TForm8::SpeedButton6Click()
{
    if (SpeedButton6->isOn()) {
        SpeedButton6->setOn(false);
        SpeedButton6->setText(QStringLiteral("Start UDP"));
        LUDPComponent1->abort();
        Edit2->setEnabled(true);
        Edit3->setEnabled(true);
        return;
    }
    // Anyone who can reach the port can key the transmitter: the bridge
    // serves this computer only.
    const auto address = udpbridge::listenAddress(Edit2->text());
    if (!address) {
        dialogs::showError(QLatin1String(udpbridge::AddressRefusedMessage), this);
        return;
    }
    const auto port = udpbridge::listenPort(Edit3->text());
    if (!port) {
        dialogs::showError(QLatin1String(udpbridge::PortRefusedMessage), this);
        return;
    }
    if (!LUDPComponent1->bind(*address, *port, QAbstractSocket::DontShareAddress)) {
        const QString reason = LUDPComponent1->errorString();
        LUDPComponent1->abort();
        dialogs::showError(QLatin1String(udpbridge::BindFailedMessage) + reason, this);
        return;
    }
    SpeedButton6->setOn(true);
    SpeedButton6->setText(QStringLiteral("Stop UDP"));
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
}

void TForm8::SpeedButton7Click()
{
    dialogs::showMessage(udpbridge::infoLines().join(QLatin1Char('\n')), this);
}

void TForm8::LUDPComponent1Receive()
{
    // Each datagram is answered from an event of its own, so that this
    // returns at once: a press that waits (Split's pause before a keying, a
    // frequency write) then still hears the datagrams that come meanwhile,
    // as it hears clicks, and a release called for in the pause calls the
    // keying off. A socket does not report new datagrams again while the
    // handler of the last report is still running.
    while (LUDPComponent1->state() == QAbstractSocket::BoundState && LUDPComponent1->hasPendingDatagrams()) {
        // One byte over the longest command is enough to know it is too long.
        const QNetworkDatagram datagram = LUDPComponent1->receiveDatagram(udpbridge::MaxDatagramBytes + 1);
        if (!datagram.isValid())
            break;
        if (!datagram.senderAddress().isLoopback())
            continue;
        QMetaObject::invokeMethod(
            this,
            [this, datagram] {
                // Not once the bridge has been stopped meanwhile.
                if (LUDPComponent1->state() == QAbstractSocket::BoundState)
                    guarded([&] { answerDatagram(datagram); });
            },
            Qt::QueuedConnection);
    }
}

void TForm8::answerDatagram(const QNetworkDatagram& datagram)
{
    TForm1* f = Form1;
    if (!f)
        return;
    const udpbridge::Command command = udpbridge::parse(datagram.data());
    if (command.verb == Verb::None)
        return;
    const bool mayAct = panel::canSend(f);
    QPointer<QUdpSocket> socket(LUDPComponent1);
    const auto reply = [&](const QByteArray& answer) {
        if (socket && socket->state() == QAbstractSocket::BoundState)
            socket->writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort()));
    };

    switch (command.verb) {
    case Verb::None:
        return;
    case Verb::ReadFrequency: {
        const QByteArray digits = f->displayedFrequency().toLatin1();
        if (digits.size() == 9)
            reply("FA" + digits + ';');
        return;
    }
    case Verb::ReadMode:
        reply(QByteArray("MD0") + udpbridge::modeAnswer([f](const char* b) { return highlighted(f, b); }) + ';');
        return;
    case Verb::ReadId:
        reply("ID" + (f->radioNamed() ? f->RadioId.toLatin1() : QByteArray("1")) + ';');
        return;
    case Verb::ReadPower: {
        const bool off = !panel::portOpen(f) || f->windowTitle().contains(QLatin1String("ON/OFF"));
        reply(off ? "PS0;" : "PS1;");
        return;
    }
    case Verb::SetMode:
        if (!mayAct)
            return;
        pressModeButton(f, command.mode->button);
        reply(QByteArray("MD1") + udpbridge::modeCode(*command.mode) + ';');
        return;
    case Verb::Ptt: {
        if (!mayAct)
            return;
        // The answer is what was written, never an echo of a request that
        // was not carried out: it may come once Split's pause is over.
        f->requestCatPtt(command.keyed, [socket, sender = datagram.senderAddress(),
                                         port = quint16(datagram.senderPort())](bool keyed) {
            if (socket && socket->state() == QAbstractSocket::BoundState)
                socket->writeDatagram(keyed ? "TX1;" : "TX0;", sender, port);
        });
        return;
    }
    case Verb::WriteFrequency: {
        if (!mayAct)
            return;
        panel::PollPause pause(f);
        if (!writeFrequency(f, command.digits))
            return;
        reply("FA" + command.digits + ';');
        DelayWithMessages(100, ToolPumpMs);
        return;
    }
    }
}
