#pragma once
// The station's date, time, call sign and position in the radio's own forms.
//
// The radio keeps its position as BCD bytes: degrees and whole minutes, and
// the minute's fraction in thousandths over two bytes (digits 1-2, then digit
// 3 in the high nibble). The window shows and keeps seconds, so the seconds
// travel through that fraction both ways (30" is .500, 1" is .017).
//
// Everything here is pure: the window reads its controls, asks, and writes.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace position {

// Radio memory used by the window.
constexpr int CallSignAddress = 0x013E;     // 10 characters, blank padded
constexpr int CallSignLength = 10;
constexpr int PositionFlagsAddress = 0x01AA; // bit 4 south, bit 3 west; others are the radio's
constexpr quint8 SouthBit = 0x10;
constexpr quint8 WestBit = 0x08;

// The position as the window keeps it: texts of whole degrees, minutes and
// seconds with their hemisphere letter ("52", "13", "45", "N"; longitude
// degrees have three digits). Empty until a position is known.
struct StationPosition
{
    QString latDeg, latMin, latSec, latHemi;
    QString lonDeg, lonMin, lonSec, lonHemi;
    bool operator==(const StationPosition&) const = default;
};

// 52°13'45"N and 021°00'30"E.
QString latitudeText(const StationPosition& p);
QString longitudeText(const StationPosition& p);

// Decimal degrees as whole degrees, minutes and rounded seconds, with the
// hemisphere from the sign; 60 seconds carry into the minute and 60 minutes
// into the degree. Stores the parts into `into` and returns the text.
QString FormatDms(bool latitude, double degrees, StationPosition& into);

// d + m/60 + s/3600, negative for "S" and "W"; nothing when a part does not
// read as a number.
std::optional<double> DmsToDegrees(QStringView d, QStringView m, QStringView s, QStringView hemisphere);

struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;
};
// Both halves of the position in decimal degrees.
std::optional<GeoPoint> positionDegrees(const StationPosition& p);

// The clicked point of the map: whole degrees and whole minutes, seconds
// cut to whole seconds after seconds within 0.001 of 60 have carried into
// the minute (and 60 minutes into the degree); exactly 0 counts as N or E.
StationPosition clickedPosition(double latitude, double longitude);

// Two decimal digits read as BCD ("52" -> $52); nothing unless exactly two digits.
std::optional<quint8> bcdByte(QStringView twoDigits);
// $52 -> 52; nothing when a nibble is not a decimal digit.
std::optional<int> bcdValue(quint8 byte);

// Seconds as the minute fraction's two bytes: seconds / 60 in thousandths,
// rounded and limited to 0..999 (1" -> $01 $70, 30" -> $50 $00).
struct FractionBytes
{
    quint8 ss = 0;
    quint8 s0 = 0;
    bool operator==(const FractionBytes&) const = default;
};
FractionBytes secondsToFraction(double seconds);
// The two bytes' four digits as ten-thousandths of a minute, in rounded
// seconds ($01 $70 -> 1, $98 $30 -> 59); may give 60. Nothing unless all
// four nibbles are decimal digits.
std::optional<int> fractionToSeconds(quint8 ss, quint8 s0);

// One SPW of two bytes.
struct PairWrite
{
    int address = 0;
    quint8 data = 0;
    quint8 next = 0;
    bool operator==(const PairWrite&) const = default;
};
// The five writes that store a position's numbers ($01AB .. $01B3; the
// fourth and fifth overlap at $01B2 with the same byte). Nothing when a
// part is not what the window stores (no position known yet).
std::optional<std::array<PairWrite, 5>> positionWrites(const StationPosition& p);
// The flags byte with the two hemisphere bits set from the position and
// every other bit as the radio had it.
quint8 hemisphereFlags(quint8 flags, const StationPosition& p);

// The five reads of a position, in this order, then the flags at $01AA.
constexpr std::array<int, 5> PositionReadAddresses = {0x01AB, 0x01AD, 0x01AF, 0x01B1, 0x01B2};
// The position from the replies to those reads and the flags read: only
// when every reply is a whole read reply with BCD digits, minutes up to 59,
// a latitude up to 90° and a longitude up to 180°.
std::optional<StationPosition> decodePosition(const std::array<QByteArray, 5>& replies,
                                              const QByteArray& flagsReply);

// The call sign as the radio stores it: blank padded to 10 characters and
// cut to 10. Nothing when a character is not printable ASCII.
std::optional<QByteArray> callSignBytes(QStringView text);
// Printable ASCII (blank included), nothing else.
bool isCallSignText(QStringView text);
// The two characters of a call-sign read reply, upper case, without bytes
// that are not printable; empty for anything but a whole read reply.
QString callSignPair(const QByteArray& reply);

// The local offset from UTC at that moment as "+05:30" / "-03:00".
QString LocalZoneText(const QDateTime& at);
// "DT0yyyymmdd;", "DT1hhnnss;" and "DT2+hhmm;" for one reading of the clock.
std::array<QByteArray, 3> dateTimeCommands(const QDateTime& at);

// The member "loc" ("52.2297,21.0122") of an IP-geolocation reply: two
// numbers with "." as decimal separator, a latitude within ±90 and a
// longitude within ±180. Anything else gives nothing.
std::optional<GeoPoint> parseGeolocation(const QByteArray& json);

} // namespace position
