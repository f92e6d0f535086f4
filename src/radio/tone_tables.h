#pragma once
// The radio's CTCSS tones and DCS codes in the order of its CN command
// numbers. The tone dialog lists them and the decoder turns the radio's
// numbers back into text with them, so both read this one table.

#include <QString>
#include <QStringList>
#include <optional>

namespace tones {

constexpr int CtcssCount = 50;
constexpr int DcsCount = 104;

// "67.0 Hz" .. "254.1 Hz", index = CN00 number.
QStringList ctcssItems();
// The same tones without the unit ("67.0" .. "254.1"), as the channel
// editor lists them.
QStringList ctcssValues();
// "023" .. "754", index = CN01 number.
QStringList dcsItems();

// One item by its number; nothing when the number is outside the table.
std::optional<QString> ctcssItem(long long index);
std::optional<QString> dcsItem(long long index);

} // namespace tones
