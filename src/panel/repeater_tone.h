#pragma once
// Repeater shift, Semi-REV and tone commands. Every number put into a
// command is checked here against what the command's fixed width can carry,
// so a damaged display, a list without a selection or an odd stored offset
// can never produce a malformed command.

#include <QByteArray>
#include <QString>
#include <optional>

namespace repeater {

// The shift buttons' commands.
inline constexpr char SimplexCommand[] = "OS00;";
inline constexpr char MinusCommand[] = "OS02;";
inline constexpr char PlusCommand[] = "OS01;";

// The offset Semi-REV uses when the 100 MHz digit is neither "1" (2 m) nor
// "4" (70 cm).
constexpr long long OtherBandOffset = 600000;
// The offset edits take at most seven digits.
constexpr int OffsetDigits = 7;
constexpr long long MaxOffset = 9999999;

enum class Shift { Simplex, Minus, Plus };

// "FA" + the repeater's input frequency + ";" for a memory channel shown as
// nine digits. Nothing for a simplex channel, a display that is not nine
// digits, or a result that does not fit in nine digits.
std::optional<QByteArray> semiRevCommand(const QString& displayedNineDigits, Shift shift,
                                         long long offset2m, long long offset70cm);

// An offset typed by the user: digits only, at most seven of them.
// Nothing for anything else (an empty edit included).
std::optional<long long> parseOffset(const QString& text);

// "CN00nnn;" for CTCSS tone number 0..49, "CN01nnn;" for DCS code number
// 0..103; nothing for a number outside the table.
std::optional<QByteArray> ctcssToneCommand(int index);
std::optional<QByteArray> dcsCodeCommand(int index);

// "CT0m;" for tone mode 0..4; nothing otherwise.
std::optional<QByteArray> toneModeCommand(int mode);

} // namespace repeater
