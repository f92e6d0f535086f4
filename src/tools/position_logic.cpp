/*
 * Converts a station position between decimal degrees, zero-padded degree/minute/second text in
 * StationPosition, and the radio's memory bytes, where degrees and minutes are BCD and seconds
 * travel as BCD fractions of a minute. FormatDms and clickedPosition go from degrees to text, and
 * DmsToDegrees and positionDegrees go back. positionWrites and hemisphereFlags turn the text into
 * memory writes, and decodePosition checks the matching read replies and turns them back into
 * text. Further helpers pack call signs as space-padded printable ASCII, build the DT date and
 * time commands, and read a point from JSON with a "loc" field.
 */
#include "tools/position_logic.h"

#include "app/util.h"
#include "radio/radio_memory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace position {

namespace {

const QChar Degree(0x00B0);

// Zero-padded decimal: digits(7, 2) gives "07" and digits(7, 3) gives "007"; a value wider than
// width is kept whole, not cut.
QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Joins the stored parts as they are, with no check, e.g. 48°07'30"N.
QString dmsText(const QString& deg, const QString& min, const QString& sec, const QString& hemi)
{
    return deg + Degree + min + QLatin1Char('\'') + sec + QLatin1Char('"') + hemi;
}

struct Dms
{
    int deg = 0;
    int min = 0;
    int sec = 0;
};

// Latitude degrees are padded to two digits and longitude degrees to three, the width
// positionWrites later requires.
void store(bool latitude, const Dms& v, const QString& hemi, StationPosition& into)
{
    if (latitude) {
        into.latDeg = digits(v.deg, 2);
        into.latMin = digits(v.min, 2);
        into.latSec = digits(v.sec, 2);
        into.latHemi = hemi;
    } else {
        into.lonDeg = digits(v.deg, 3);
        into.lonMin = digits(v.min, 2);
        into.lonSec = digits(v.sec, 2);
        into.lonHemi = hemi;
    }
}

// Parsing uses the C locale, so a decimal point is expected whatever the user's locale; NaN and
// infinities are refused.
std::optional<double> readNumber(QStringView text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Seconds that round to 60 belong to the next minute, and so on.
void carry(Dms& v)
{
    // sec is reset to 0 rather than reduced by 60, so callers pass at most 60 seconds and 60
    // minutes: 12°59'60" becomes 13°00'00".
    if (v.sec >= 60) {
        v.sec = 0;
        ++v.min;
    }
    if (v.min >= 60) {
        v.min = 0;
        ++v.deg;
    }
}

} // namespace

QString latitudeText(const StationPosition& p)
{
    return dmsText(p.latDeg, p.latMin, p.latSec, p.latHemi);
}

QString longitudeText(const StationPosition& p)
{
    return dmsText(p.lonDeg, p.lonMin, p.lonSec, p.lonHemi);
}

// Works on the magnitude and takes the hemisphere from the sign, then fills only that half of
// `into`. For example, 0.99999 gives 0°, floor(59.9994) = 59 minutes and 59.964 seconds; the
// seconds round to 60, and carry turns the result into 1°00'00".
QString FormatDms(bool latitude, double degrees, StationPosition& into)
{
    QString hemi = latitude ? QStringLiteral("N") : QStringLiteral("E");
    double x = degrees;
    if (x < 0) {
        hemi = latitude ? QStringLiteral("S") : QStringLiteral("W");
        x = -x;
    }
    Dms v;
    v.deg = int(std::floor(x));
    const double rest = x - v.deg;
    v.min = int(std::floor(rest * 60.0));
    v.sec = util::nearestInt((rest - v.min / 60.0) * 3600.0);
    carry(v);
    store(latitude, v, hemi, into);
    return latitude ? latitudeText(into) : longitudeText(into);
}

// Any hemisphere text other than exactly W or S counts as positive; for example 12, 30, 36 with W
// gives -(12 + 0.5 + 0.01) = -12.51. There is no range check here.
std::optional<double> DmsToDegrees(QStringView d, QStringView m, QStringView s, QStringView hemisphere)
{
    const auto deg = readNumber(d);
    const auto min = readNumber(m);
    const auto sec = readNumber(s);
    if (!deg || !min || !sec)
        return std::nullopt;
    const double value = *deg + *min / 60.0 + *sec / 3600.0;
    const bool negative = hemisphere == QLatin1String("W") || hemisphere == QLatin1String("S");
    return negative ? -value : value;
}

// Both halves must parse, or no point is returned.
std::optional<GeoPoint> positionDegrees(const StationPosition& p)
{
    const auto lat = DmsToDegrees(p.latDeg, p.latMin, p.latSec, p.latHemi);
    const auto lon = DmsToDegrees(p.lonDeg, p.lonMin, p.lonSec, p.lonHemi);
    if (!lat || !lon)
        return std::nullopt;
    return GeoPoint{*lat, *lon};
}

StationPosition clickedPosition(double latitude, double longitude)
{
    // Worked out from the numbers themselves: whole degrees and minutes, and
    // the seconds cut, not rounded, so that no click shows 60 seconds.
    const auto dms = [](double value) {
        const double a = std::fabs(value);
        Dms v;
        v.deg = int(std::floor(a));
        const double minutes = (a - v.deg) * 60.0;
        v.min = int(std::floor(minutes));
        double seconds = (minutes - v.min) * 60.0;
        // A fraction within a thousandth of a second of 60 moves to the next minute, so no click
        // shows 60 seconds.
        if (seconds > 60.0 - 0.001) {
            seconds = 0;
            ++v.min;
        }
        // v.sec is still 0 here, so carry only moves a minute count of 60 into the degrees; the
        // cut seconds are filled in afterwards.
        carry(v);
        v.sec = std::min(59, int(std::floor(seconds)));
        return v;
    };
    StationPosition p;
    store(true, dms(latitude), latitude < 0 ? QStringLiteral("S") : QStringLiteral("N"), p);
    store(false, dms(longitude), longitude < 0 ? QStringLiteral("W") : QStringLiteral("E"), p);
    return p;
}

// Packs two digit characters into one byte, the first digit in the high nibble: "47" gives 0x47.
// Text that util::isDigits refuses for width 2 gives none.
std::optional<quint8> bcdByte(QStringView twoDigits)
{
    if (!util::isDigits(twoDigits, 2))
        return std::nullopt;
    return quint8(((twoDigits[0].unicode() - '0') << 4) | (twoDigits[1].unicode() - '0'));
}

// Reverses bcdByte: 0x47 gives 47, and a nibble above 9, as in 0x4A, gives none.
std::optional<int> bcdValue(quint8 byte)
{
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    return high * 10 + low;
}

// Seconds become thousandths of a minute in three BCD digits: hundreds and tens go in ss, units in
// the high nibble of s0. For example 59 s gives 983, so 0x98 and 0x30. The clamp keeps 60 s, which
// would be 1000, at 999.
FractionBytes secondsToFraction(double seconds)
{
    const int n = std::clamp(util::nearestInt(seconds / 60.0 * 1000.0), 0, 999);
    return {quint8(((n / 100) << 4) | (n / 10 % 10)), quint8((n % 10) << 4)};
}

std::optional<int> fractionToSeconds(quint8 ss, quint8 s0)
{
    // ss and s0 together hold four BCD digits of ten-thousandths of a minute: 0x98 and 0x30 give
    // 9830, which is 58.98 s, rounded to 59.
    const auto high = bcdValue(ss);
    const auto low = bcdValue(s0);
    if (!high || !low)
        return std::nullopt;
    // Ten-thousandths of a minute: v * 60 / 10000 seconds, in whole numbers
    // so that a half rounds as a half.
    const int v = *high * 100 + *low;
    return util::nearestInt(double(v * 6) / 1000.0);
}

// Builds five two-byte memory writes from the stored text. Any seconds text that util::parseInt
// refuses for 0 to 60, longitude degrees that are not three digits, or a degree or minute field
// that bcdByte refuses gives none.
std::optional<std::array<PairWrite, 5>> positionWrites(const StationPosition& p)
{
    const auto latSec = util::parseInt(QStringView(p.latSec), 0, 60);
    const auto lonSec = util::parseInt(QStringView(p.lonSec), 0, 60);
    if (!latSec || !lonSec || !util::isDigits(QStringView(p.lonDeg), 3))
        return std::nullopt;
    const auto latDeg = bcdByte(p.latDeg);
    const auto latMin = bcdByte(p.latMin);
    // Prefixing "0" makes the hundreds digit its own BCD byte: "123" gives 0x01 here and 0x23 from
    // mid(1, 2).
    const auto lonHundreds = bcdByte(QStringLiteral("0") + p.lonDeg.left(1));
    const auto lonTensUnits = bcdByte(QStringView(p.lonDeg).mid(1, 2));
    const auto lonMin = bcdByte(p.lonMin);
    if (!latDeg || !latMin || !lonHundreds || !lonTensUnits || !lonMin)
        return std::nullopt;
    const FractionBytes lat = secondsToFraction(double(*latSec));
    const FractionBytes lon = secondsToFraction(double(*lonSec));
    return std::array<PairWrite, 5>{{
        {0x01AB, *latDeg, *latMin},
        {0x01AD, lat.ss, lat.s0},
        {0x01AF, *lonHundreds, *lonTensUnits},
        {0x01B1, *lonMin, lon.ss},
        // Every write covers two bytes: this one repeats $01B2.
        {0x01B2, lon.ss, lon.s0},
    }};
}

// Clears SouthBit and WestBit and sets each only for exactly S or W, keeping every other bit of
// the flags as read.
quint8 hemisphereFlags(quint8 flags, const StationPosition& p)
{
    flags = quint8((flags & ~SouthBit) | (p.latHemi == QLatin1String("S") ? SouthBit : 0));
    flags = quint8((flags & ~WestBit) | (p.lonHemi == QLatin1String("W") ? WestBit : 0));
    return flags;
}

// Reverses positionWrites. Every reply must be a memory read and every nibble valid BCD. The
// hundreds of longitude degrees must be below 10 and both minute values below 60; after carrying,
// latitude may be at most 90° and longitude at most 180°.
std::optional<StationPosition> decodePosition(const std::array<QByteArray, 5>& replies,
                                              const QByteArray& flagsReply)
{
    for (const QByteArray& r : replies)
        if (!radiomem::isMemoryReadReply(r))
            return std::nullopt;
    if (!radiomem::isMemoryReadReply(flagsReply))
        return std::nullopt;
    const auto d0 = [&](int i) { return radiomem::replyData0(replies[size_t(i)]); };
    const auto d1 = [&](int i) { return radiomem::replyData1(replies[size_t(i)]); };

    const auto latDeg = bcdValue(d0(0));
    const auto latMin = bcdValue(d1(0));
    const auto latSec = fractionToSeconds(d0(1), d1(1));
    const auto lonHundreds = bcdValue(d0(2));
    const auto lonTensUnits = bcdValue(d1(2));
    const auto lonMin = bcdValue(d0(3));
    const auto lonSec = fractionToSeconds(d0(4), d1(4));
    if (!latDeg || !latMin || !latSec || !lonHundreds || !lonTensUnits || !lonMin || !lonSec)
        return std::nullopt;
    if (*lonHundreds > 9 || *latMin > 59 || *lonMin > 59)
        return std::nullopt;

    Dms lat{*latDeg, *latMin, *latSec};
    // Longitude degrees join the hundreds and the tens and units: 1 and 23 give 123.
    Dms lon{*lonHundreds * 100 + *lonTensUnits, *lonMin, *lonSec};
    carry(lat);
    carry(lon);
    // Comparing total seconds lets 90°00'00" pass but refuses 90°00'01".
    const auto seconds = [](const Dms& v) { return v.deg * 3600 + v.min * 60 + v.sec; };
    if (seconds(lat) > 90 * 3600 || seconds(lon) > 180 * 3600)
        return std::nullopt;

    // Only the first data byte of the flags reply is read for SouthBit and WestBit.
    const quint8 flags = radiomem::replyData0(flagsReply);
    StationPosition p;
    store(true, lat, (flags & SouthBit) ? QStringLiteral("S") : QStringLiteral("N"), p);
    store(false, lon, (flags & WestBit) ? QStringLiteral("W") : QStringLiteral("E"), p);
    return p;
}

bool isCallSignText(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Cuts the text to CallSignLength characters, then pads it with spaces to exactly that length;
// only the kept part is checked for printable ASCII.
std::optional<QByteArray> callSignBytes(QStringView text)
{
    const QStringView cut = text.left(CallSignLength);
    if (!isCallSignText(cut))
        return std::nullopt;
    QByteArray bytes = cut.toLatin1();
    bytes.append(QByteArray(CallSignLength - bytes.size(), ' '));
    return bytes;
}

// Gives the reply's two data bytes as upper-case characters and drops any byte outside printable
// ASCII, so the pair can have fewer than two characters; a reply that is not a memory read gives
// an empty string.
QString callSignPair(const QByteArray& reply)
{
    if (!radiomem::isMemoryReadReply(reply))
        return {};
    QString pair;
    for (quint8 b : {radiomem::replyData0(reply), radiomem::replyData1(reply)})
        if (b >= 0x20 && b <= 0x7E)
            pair += QChar(b).toUpper();
    return pair;
}

// The local offset in whole minutes as ±HH:MM; for example -330 minutes gives a = 330, 330 / 60 =
// 5 and 330 % 60 = 30, so "-05:30".
QString LocalZoneText(const QDateTime& at)
{
    const int m = at.toLocalTime().offsetFromUtc() / 60;
    const int a = std::abs(m);
    return QString(m >= 0 ? QLatin1Char('+') : QLatin1Char('-')) + digits(a / 60, 2) + QLatin1Char(':')
           + digits(a % 60, 2);
}

// Three commands in local time: DT0 with yyyyMMdd, DT1 with HHmmss, and DT2 with the zone without
// its colon, e.g. +0530.
std::array<QByteArray, 3> dateTimeCommands(const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    const QString zone = LocalZoneText(local).remove(QLatin1Char(':'));
    return {"DT0" + local.toString(QStringLiteral("yyyyMMdd")).toLatin1() + ';',
            "DT1" + local.toString(QStringLiteral("HHmmss")).toLatin1() + ';', "DT2" + zone.toLatin1() + ';'};
}

std::optional<GeoPoint> parseGeolocation(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue loc = doc.object().value(QLatin1String("loc"));
    if (!loc.isString())
        return std::nullopt;
    const QStringList parts = loc.toString().split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const auto lat = readNumber(parts[0].trimmed());
    const auto lon = readNumber(parts[1].trimmed());
    if (!lat || !lon || *lat < -90.0 || *lat > 90.0 || *lon < -180.0 || *lon > 180.0)
        return std::nullopt;
    return GeoPoint{*lat, *lon};
}

} // namespace position
