#pragma once

// The simulated radio's CAT command set: one table of handlers over one
// RadioState. Pure code, no I/O: give it a complete command, get the reply.
//
// Adding a command: write a handler in radio_commands.cpp and add it to the
// table there; menu items: the table in radio_menu.cpp.

#include "sim/radio_state.h"

#include <QByteArray>

#include <optional>

namespace radiosim {

// Length of the first complete command at the start of buffer, 0 while it is
// still incomplete. Text commands end at the first ";"; "SPR" and "SPW"
// frames are framed by length (7 and 9 bytes) because their binary bytes may
// be ";".
int commandLength(const QByteArray& buffer);

// Runs one complete command (as cut by commandLength) against the state at
// the given time. Returns the radio's reply, or nothing when the radio stays
// silent (set commands, "AI0;", anything sent to a switched-off radio but
// "PS;"). Malformed and out-of-range commands give "?;".
std::optional<QByteArray> executeCommand(RadioState& state, const QByteArray& command,
                                         qint64 nowMs);

// Lets time-driven state (tuning, a pending power-on) catch up with nowMs.
void advanceTime(RadioState& state, qint64 nowMs);

// What the receiver reports at a time (busy schedule, band activity, or
// the state's own busy and sMeter), and the SWR meter while transmitting.
bool receiverBusy(const RadioState& state, qint64 nowMs);
int sMeterReading(const RadioState& state, qint64 nowMs);
int swrReading(const RadioState& state);

// Radio-memory frames, as the program builds them.
quint8 memoryChecksum(const QByteArray& bytes);  // low 8 bits of the byte sum
QByteArray memoryReadRequest(quint16 address);
QByteArray memoryWriteRequest(quint16 address, char data, char dataNext);

// The text of one answer, for tests that compare against the radio's formats.
QByteArray ifAnswer(const RadioState& state);
QByteArray mtAnswer(const RadioState& state, int channel);  // "?;" when empty

// The PollQuery for a memory channel (three digits), 43 commands.
QByteArray pollQuery(const QByteArray& channel = "001");

}  // namespace radiosim
