#pragma once
// The arithmetic behind the frequency digits, the quick-frequency fields and
// the split edit. No widgets here: the handlers in frequency_digits.cpp read
// the controls, call these and write the results back.

#include <QString>
#include <optional>

namespace frequency {

// The digits span 100 MHz down to 1 Hz; position 0 is the 100 MHz digit.
constexpr int DigitCount = 9;
// The radio's tuning range as the steps allow it.
constexpr long long LowestHz = 30000;
constexpr long long HighestHz = 469999999;
// Largest value nine digits can show.
constexpr long long NineDigitMax = 999999999;

// Weight of the digit at a display position (0 = 100 MHz .. 8 = 1 Hz).
long long digitWeight(int position);

// One step of the digit at `position` up or down. Returns the new frequency,
// or nothing when the step would leave the tuning range (the bounds keep
// every step but the 1 Hz one inside 30,001 .. 469,999,998 Hz).
std::optional<long long> stepFrequency(long long hz, int position, bool up);

// Nine digits with leading zeros; nothing for values that nine digits
// cannot hold.
std::optional<QString> nineDigits(long long hz);

// The displayed frequency from the nine digit texts; nothing unless they
// are exactly nine ASCII digits.
std::optional<long long> parseNineDigits(const QString& text);

// What the quick-frequency fields keep of a typed text: "," becomes ".",
// everything but digits and "." is dropped.
QString filterQuickText(const QString& text);

// A quick-frequency text in MHz ("14.074", "14,074", "0.4755", "145") as
// whole hertz, rounded to the nearest hertz with halves going to even.
// Nothing for a text that is not a plain decimal number or that gives
// 1000 MHz or more (it would not fit the nine digits).
std::optional<long long> parseQuickFrequency(const QString& text);

// The MHz text that "Paste to f1/f2/f3" writes for nine displayed digits:
// "000475500" -> "0.4755", "014074000" -> "14.074", "145500000" -> "145.500",
// "014074120" -> "14.074120".
// Nothing when the text is not nine digits.
std::optional<QString> pasteMhzText(const QString& nineDigitText);

// The split edit's "+5k"/"-5k": a nine-digit text moved by deltaHz.
// Nothing (leave the edit alone) when the text is not nine digits, is
// "000000000" (no split frequency set), or the result would leave
// 0 .. 999,999,999 Hz.
std::optional<QString> stepSplitText(const QString& text, long long deltaHz);

} // namespace frequency
