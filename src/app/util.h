#pragma once
// Small helpers every subsystem shares: rounding, strict number parsing and
// the $BBGGRR colour values the panel's colour tables are written in.

#include <QColor>
#include <QString>
#include <QStringView>
#include <QByteArray>
#include <cmath>
#include <optional>
#include <cstdint>

namespace util {

// Rounds to the nearest integer with halves going to the even neighbour
// (2.5 -> 2, 3.5 -> 4), which is how every computed position and value is rounded.
inline long long nearest(double v) { return static_cast<long long>(std::nearbyint(v)); }
inline int nearestInt(double v) { return static_cast<int>(std::nearbyint(v)); }

// Strict decimal integer: optional leading '+' or '-', then ASCII digits only,
// no blanks, within [min, max]. Anything else is no number at all.
std::optional<long long> parseInt(QStringView text,
                                  long long min = INT64_MIN, long long max = INT64_MAX);
std::optional<long long> parseInt(const QByteArray& text,
                                  long long min = INT64_MIN, long long max = INT64_MAX);

// True when text is exactly n ASCII digits.
bool isDigits(QStringView text, int n);
// A nine-digit frequency in Hz as its shortest reading: "14.074" with unit
// "MHz" (at least three decimals), or "474.2" with unit "kHz" below 1 MHz.
struct FrequencyParts
{
    QString number;
    QString unit;
};
FrequencyParts frequencyParts(const QString& nineDigits);
bool isDigits(const QByteArray& text, int n);

// Colours are given as $BBGGRR; 0x20000000 means "the toolkit's default colour".
constexpr std::uint32_t DefaultColour = 0x20000000u;
QColor bgr(std::uint32_t value);
bool isDefaultColour(std::uint32_t value);

} // namespace util
