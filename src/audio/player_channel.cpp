// "Show": the recording player, a program of its own beside this one, and
// the channel over which it keys and unkeys the transmitter.
//
// The channel listens on the loopback address only: whoever can send to it
// can key the transmitter.

#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include <csignal>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "audio/player_channel.h"
#include "audio/recording_name.h"
#include "panel/transmit_logic.h"
#include "platform/settings_store.h"
#include "platform/window_finder.h"
#include "radio/poll_pause.h"
#include "widgets/speed_button.h"

namespace recording {

namespace {

quint16& portSetting()
{
    static quint16 port = PlayerPort;
    return port;
}

} // namespace

quint16 playerPort() { return portSetting(); }
void setPlayerPort(quint16 port) { portSetting() = port; }

bool isPlayerTitle(const QString& title) { return title.contains(QLatin1String(PlayerTitle), Qt::CaseInsensitive); }

std::optional<bool> playerCommand(const QByteArray& datagram)
{
    if (datagram.size() > MaxPlayerDatagram)
        return std::nullopt;
    const QByteArray text = datagram.toUpper();
    if (text == "TX1;")
        return true;
    if (text == "TX0;")
        return false;
    return std::nullopt;
}

} // namespace recording

bool TForm1::FindPlayerWindow()
{
    bool display = false;
    const QStringList titles = platform::visibleX11WindowTitles(&display);
    if (display)
        return std::any_of(titles.begin(), titles.end(), recording::isPlayerTitle);
    return platform::runningProcessNames().contains(QLatin1String(recording::PlayerProgram));
}

void TForm1::CloseRecordingPlayerWindow()
{
    PlayerWindowFound = 0;
    bool display = false;
    platform::closeVisibleX11Windows(recording::isPlayerTitle, &display);
    if (display || PlayerPid <= 0)
        return;
    // Without a display only the player this program started is ended, and
    // only while that process is still the player.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(PlayerPid));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == recording::PlayerProgram)
        ::kill(pid_t(PlayerPid), SIGTERM);
    PlayerPid = 0;
}

void TForm1::SpeedButton59Click()
{
    if (SettingsStore::keyExists()) {
        SettingsStore settings(false);
        if (settings.isOpen()) {
            settings.write(QStringLiteral("Scaled"), Scaled ? QStringLiteral("True") : QStringLiteral("False"));
            settings.sync();
        }
    }
    PlayerWindowFound = FindPlayerWindow() ? 1 : 0;
    bool started = false;
    if (!PlayerWindowFound) {
        const QString program = QDir(recording::programFolder()).filePath(QLatin1String(recording::PlayerProgram));
        // The player is a program of its own: a press that finds none says
        // where it looked, so that the user knows where to put it.
        if (!QFileInfo(program).isFile()) {
            dialogs::showError(QStringLiteral("The recording player \"%1\" was not found in %2\n\"Show\" starts it "
                                              "from the program's folder.")
                                   .arg(QLatin1String(recording::PlayerProgram),
                                        QDir::toNativeSeparators(recording::programFolder())),
                               this);
            return;
        }
        qint64 pid = 0;
        started = QProcess::startDetached(program, {}, recording::programFolder(), &pid);
        if (started) {
            PlayerPid = pid;
        } else {
            dialogs::showError(QStringLiteral("The recording player could not be started: ")
                                   + QDir::toNativeSeparators(program),
                               this);
            return;
        }
    }
    if (!started && !PlayerWindowFound)
        return;
    if (!LUDPComponent1) {
        LUDPComponent1 = new QUdpSocket(this);
        LUDPComponent1->setObjectName(QStringLiteral("LUDPComponent1"));
        bindGuarded(this, LUDPComponent1, &QUdpSocket::readyRead, &TForm1::LUDPComponent1Receive);
    }
    if (LUDPComponent1->state() == QAbstractSocket::BoundState)
        return;
    if (!LUDPComponent1->bind(QHostAddress(QHostAddress::LocalHost), recording::playerPort(),
                              QAbstractSocket::DontShareAddress)) {
        const QString reason = LUDPComponent1->errorString();
        LUDPComponent1->abort();
        dialogs::showError(QStringLiteral("The recording player's channel could not be opened on 127.0.0.1:%1: ")
                               .arg(recording::playerPort())
                               + reason,
                           this);
    }
}

void TForm1::LUDPComponent1Receive()
{
    // A press waits, and the datagrams that arrive meanwhile are read here
    // by the running call, in order, once that press is done.
    if (PlayerChannelBusy)
        return;
    PlayerChannelBusy = true;
    QPointer<TForm1> self(this);
    QPointer<QUdpSocket> socket(LUDPComponent1);
    while (self && socket && socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        const QNetworkDatagram datagram = socket->receiveDatagram(recording::MaxPlayerDatagram);
        if (size > recording::MaxPlayerDatagram || !datagram.isValid())
            continue;
        answerPlayer(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
    if (self)
        PlayerChannelBusy = false;
}

void TForm1::answerPlayer(const QByteArray& data, const QHostAddress& sender, quint16 port)
{
    const auto keyed = recording::playerCommand(data);
    if (!keyed)
        return;
    QPointer<QUdpSocket> socket(LUDPComponent1);
    requestCatPtt(*keyed, [socket, sender, port](bool answerKeyed) {
        if (!socket || socket->state() != QAbstractSocket::BoundState)
            return;
        socket->writeDatagram(answerKeyed ? QByteArrayLiteral("TX1;") : QByteArrayLiteral("TX0;"), sender, port);
    });
}
