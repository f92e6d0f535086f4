#pragma once
// The recording player's side of things: its program, its window title and
// the channel's port and dialect ("TX1;" / "TX0;", any letter case).

#include <QByteArray>
#include <QString>
#include <optional>

namespace recording {

inline constexpr const char* PlayerProgram = "Sollex";
inline constexpr const char* PlayerTitle = "Recordings Corvane";
inline constexpr quint16 PlayerPort = 50171;
// No command is longer; anything longer is dropped unread.
inline constexpr int MaxPlayerDatagram = 16;

// The port "Show" listens on; tests choose 0 (any free port).
quint16 playerPort();
void setPlayerPort(quint16 port);

bool isPlayerTitle(const QString& title);

// true for "TX1;", false for "TX0;", nothing for anything else.
std::optional<bool> playerCommand(const QByteArray& datagram);

} // namespace recording
