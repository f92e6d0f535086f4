#pragma once
// The arithmetic of the meters the poll answers drive: the supply voltage
// and the PO and SWR bars while transmitting (the S-meter's peak marker is in
// panel/power_meters.h). No widgets here; the decoder reads the controls,
// asks these functions and writes the results back.

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace meters {

// Bar colours ($BBGGRR).
inline constexpr std::uint32_t NormalBarColour = 0xE2A366;
inline constexpr std::uint32_t WarningBarColour = 0x4040FF;

// Characters 2-4 of a four-character meter answer ("5120" -> 120). Nothing
// when the slot is not four characters long or those three are no number.
std::optional<int> meterReading(const QByteArray& slot);

// The supply-voltage reading of an RM8 answer and its twin: both must be
// four characters and the first must read 140..225.
std::optional<int> supplyReading(const QByteArray& slot, const QByteArray& twin);
// Volts for a reading: 9.9 V at 140, 12.0 V at 169, 15.0 V at 210.
double supplyVolts(int reading);
// The hint of the supply bars: one decimal in the given locale, then " V".
QString supplyHint(int reading, const QLocale& locale);
// The supply bar is normal between about 12 and 15 V, else a warning.
std::uint32_t supplyColour(int barValue);

// The PO bar's next value from its current value and the two RM5 answers:
// it rises at once and falls 40 a frame while the drop is larger than 10.
// Nothing when the two answers disagree by 255 or more.
// Throws nothing: answers that are not readings give nothing as well.
std::optional<int> poNext(int current, const QByteArray& slot, const QByteArray& twin);

// The SWR bar's value from the two RM6 answers, or nothing to leave it.
std::optional<int> swrValue(const QByteArray& slot, const QByteArray& twin);
std::uint32_t swrColour(int barValue);

} // namespace meters
