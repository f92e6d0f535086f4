#pragma once
// A UDP port on the loopback address that nobody listens on right now.

#include <QHostAddress>
#include <QUdpSocket>

inline quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}
