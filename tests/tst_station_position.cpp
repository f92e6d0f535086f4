// The station position, call sign and clock in the radio's own forms:
// degrees-minutes-seconds texts, the BCD bytes and minute fractions of the
// radio's memory, the zone text and the geolocation reply.

#include "radio/radio_memory.h"
#include "tools/c4fm_flags.h"
#include "tools/position_logic.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace position;

// Registers StationPosition with Qt's meta-type system so positionBytes_data can hold it in a
// QTest data column and QFETCH can read it back.
Q_DECLARE_METATYPE(position::StationPosition)

namespace {

// Builds a memory-read reply as the radio would send it: the first five bytes of the read request
// for that address, then the two data bytes, then the checksum MemoryChecksum computes over those
// seven bytes, then a closing ';'.
QByteArray readReply(int address, quint8 d0, quint8 d1)
{
    QByteArray r = radiomem::memoryReadRequest(quint16(address)).left(5);
    r.append(char(d0));
    r.append(char(d1));
    // The checksum is taken after both data bytes are appended, so it covers them. A row that
    // builds an out-of-range value through readReply still gets a matching checksum, and only the
    // value itself can make the decode fail.
    r.append(char(radiomem::MemoryChecksum(r)));
    r.append(';');
    return r;
}

// Aggregate order is latitude degrees, minutes, seconds and hemisphere, then the same four for
// longitude. The texts go straight into the fields with no check.
StationPosition place(const char* latDeg, const char* latMin, const char* latSec, const char* latHemi,
                      const char* lonDeg, const char* lonMin, const char* lonSec, const char* lonHemi)
{
    return {latDeg, latMin, latSec, latHemi, lonDeg, lonMin, lonSec, lonHemi};
}

// Runs with the process's local zone set to tz, and back afterwards.
class LocalZone
{
public:
    // Records whether TZ was set at all, not just its value, so the destructor can tell an unset
    // variable from an empty one.
    explicit LocalZone(const char* tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        // tzset makes the C runtime reread TZ. Without it, local-time conversions could keep the
        // zone read earlier in the process.
        tzset();
    }
    ~LocalZone()
    {
        // When TZ was absent it is unset again rather than written empty, which leaves the process
        // as it was for the functions that follow.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestStationPosition : public QObject
{
    Q_OBJECT

private slots:
    // FormatDms rounds to the nearest second and carries. 10.99999° is 10°59.9994', which is
    // 10°59'59.964"; that rounds to 60" and carries into minutes and then degrees, giving
    // 11°00'00". For -33.8688°, 0.8688° is 52.128' and 0.128' is 7.68", shown as 08. Latitude gets
    // two degree digits and longitude three, and the hemisphere follows the sign even when the
    // value rounds to zero.
    void formatDms_data()
    {
        QTest::addColumn<bool>("latitude");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("text");
        QTest::newRow("half degree") << true << 52.5 << QStringLiteral("52°30'00\"N");
        QTest::newRow("a hair west of Greenwich") << false << -0.0001 << QStringLiteral("000°00'00\"W");
        QTest::newRow("seconds carry twice") << true << 10.99999 << QStringLiteral("11°00'00\"N");
        QTest::newRow("south") << true << -33.8688 << QStringLiteral("33°52'08\"S");
        QTest::newRow("three degree digits") << false << 119.3225 << QStringLiteral("119°19'21\"E");
    }

    // FormatDms both returns the text and fills the latitude or longitude fields of p. The second
    // compare checks that those fields alone give the same text.
    void formatDms()
    {
        QFETCH(bool, latitude);
        QFETCH(double, degrees);
        QFETCH(QString, text);
        StationPosition p;
        QCOMPARE(FormatDms(latitude, degrees, p), text);
        QCOMPARE(latitude ? latitudeText(p) : longitudeText(p), text);
        // Back to degrees within half a second.
        const auto back = latitude ? DmsToDegrees(p.latDeg, p.latMin, p.latSec, p.latHemi)
                                   : DmsToDegrees(p.lonDeg, p.lonMin, p.lonSec, p.lonHemi);
        QVERIFY(back);
        // Half a second, 0.5/3600 degrees, is the most that rounding to whole seconds can move the
        // value. For example, 11.0 against 10.99999 differs by only 0.00001.
        QVERIFY(std::abs(*back - degrees) <= 0.5 / 3600);
    }

    // A southern hemisphere makes the result negative, an empty degree field gives no value, and a
    // default StationPosition gives no degrees at all.
    void dmsToDegreesNeedsNumbers()
    {
        QCOMPARE(DmsToDegrees(u"52", u"30", u"00", u"S").value(), -52.5);
        QVERIFY(!DmsToDegrees(u"", u"30", u"00", u"N"));
        QVERIFY(!positionDegrees(StationPosition{}));
    }

    // The map click: whole seconds cut, never 60.
    void clickedPosition_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("latText");
        QTest::addColumn<QString>("lonText");
        // The position is cut, not rounded. 52.2299° is 52°13.794', and 0.794' is 47.64", kept as
        // 47. Longitude 21.0124° gives 44.64", kept as 44.
        QTest::newRow("cut, not rounded") << 52.2299 << 21.0124 << "52°13'47\"N" << "021°00'44\"E";
        // 59.9995" lies within 0.001 of 60, so it counts as a full minute and carries twice. The
        // 59.99" in the next row is further away and is cut to 59.
        QTest::newRow("within 0.001 of 60 carries") << 10.0 + 59.0 / 60 + 59.9995 / 3600 << -(179.0 + 59.0 / 60 + 59.9995 / 3600)
                                                   << "11°00'00\"N" << "180°00'00\"W";
        QTest::newRow("59.99 cuts to 59") << 1.0 + 59.99 / 3600 << 0.0 << "01°00'59\"N" << "000°00'00\"E";
        QTest::newRow("south west") << -33.5 << -70.25 << "33°30'00\"S" << "070°15'00\"W";
    }

    void clickedPosition()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, latText);
        QFETCH(QString, lonText);
        const StationPosition p = position::clickedPosition(lat, lon);
        QCOMPARE(latitudeText(p), latText);
        QCOMPARE(longitudeText(p), lonText);
    }

    // Each row pairs whole seconds with the two bytes secondsToFraction writes. For example, 30 s,
    // half a minute, is 0x50 0x00, and fractionToSeconds must read the same bytes back to the same
    // seconds.
    void secondsAndFraction_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("ss");
        QTest::addColumn<int>("s0");
        QTest::newRow("01") << 1 << 0x01 << 0x70;
        QTest::newRow("59") << 59 << 0x98 << 0x30;
        QTest::newRow("30") << 30 << 0x50 << 0x00;
        QTest::newRow("00") << 0 << 0x00 << 0x00;
    }

    void secondsAndFraction()
    {
        QFETCH(int, seconds);
        QFETCH(int, ss);
        QFETCH(int, s0);
        QCOMPARE(secondsToFraction(seconds), (FractionBytes{quint8(ss), quint8(s0)}));
        QCOMPARE(fractionToSeconds(quint8(ss), quint8(s0)), std::optional<int>(seconds));
    }

    // A nibble above 9 in either byte (0x1A low, 0xF0 high) makes the fraction unreadable. bcdByte
    // needs exactly two decimal digits, and bcdValue refuses a byte with a nibble above 9.
    void fractionNeedsBcd()
    {
        QVERIFY(!fractionToSeconds(0x1A, 0x00));
        QVERIFY(!fractionToSeconds(0x00, 0xF0));
        QCOMPARE(bcdByte(u"52"), std::optional<quint8>(0x52));
        QVERIFY(!bcdByte(u"5"));
        QVERIFY(!bcdByte(u"5x"));
        QVERIFY(!bcdValue(0x5A));
    }

    // The five writes with the overlap at $01B2, and the hemisphere bits
    // set into the flags the radio had.
    void positionBytes_data()
    {
        QTest::addColumn<StationPosition>("p");
        QTest::addColumn<QList<int>>("bytes"); // address, data, next for each write
        QTest::addColumn<int>("flagsIn");
        QTest::addColumn<int>("flagsOut");
        // Latitude 21°13'01" goes to 0x01AB as degrees and minutes, and to 0x01AD as the fraction
        // for 1 s (0x01 0x70, as in secondsAndFraction). Longitude 119°19'59" puts 0x01 0x19 at
        // 0x01AF, then 0x19 and the first fraction byte at 0x01B1, then that byte 0x98 again with
        // 0x30 at 0x01B2. North and east clear the bits 0x18, so 0xFF becomes 0xE7.
        QTest::newRow("119 E, 21 N") << place("21", "13", "01", "N", "119", "19", "59", "E")
                                     << QList<int>{0x01AB, 0x21, 0x13, 0x01AD, 0x01, 0x70, 0x01AF, 0x01, 0x19,
                                                   0x01B1, 0x19, 0x98, 0x01B2, 0x98, 0x30}
                                     << 0xFF << 0xE7;
        // South and west set the same bits 0x18, so 0x41 becomes 0x59. All other flag bits pass
        // through unchanged in both rows.
        QTest::newRow("21 W, 52 S") << place("52", "30", "30", "S", "021", "00", "00", "W")
                                    << QList<int>{0x01AB, 0x52, 0x30, 0x01AD, 0x50, 0x00, 0x01AF, 0x00, 0x21,
                                                  0x01B1, 0x00, 0x00, 0x01B2, 0x00, 0x00}
                                    << 0x41 << 0x59;
    }

    void positionBytes()
    {
        QFETCH(StationPosition, p);
        QFETCH(QList<int>, bytes);
        QFETCH(int, flagsIn);
        QFETCH(int, flagsOut);
        const auto writes = positionWrites(p);
        QVERIFY(writes);
        QList<int> got;
        // Each PairWrite is flattened into address, data and next, so the whole sequence,
        // including its order, is compared against one list.
        for (const PairWrite& w : *writes)
            got << w.address << w.data << w.next;
        QCOMPARE(got, bytes);
        QCOMPARE(int(hemisphereFlags(quint8(flagsIn), p)), flagsOut);
    }

    void noWritesWithoutPosition()
    {
        QVERIFY(!positionWrites(StationPosition{}));
        // The fields as the window starts: ten blanks are no position.
        StationPosition blanks = place("52", "30", "  ", "N", "021", "00", "00", "E");
        // Every other field here is valid, so the two blank seconds alone must make positionWrites
        // give nothing.
        QVERIFY(!positionWrites(blanks));
    }

    // The read: six whole replies with BCD in range, or nothing.
    void decodePosition_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies"); // five reads, then the flags
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        // The six replies agree where the reads overlap. The latitude degree byte comes first at
        // 0x01AB and second in the flags read at 0x01AA, and 0x98 ends 0x01B1 and starts 0x01B2.
        // With 0x50 0x00 as the latitude fraction, the good rows decode to 30 seconds.
        const auto good = [](quint8 latDeg, quint8 flags) {
            return QList<QByteArray>{readReply(0x01AB, latDeg, 0x13), readReply(0x01AD, 0x50, 0x00),
                                     readReply(0x01AF, 0x01, 0x19), readReply(0x01B1, 0x19, 0x98),
                                     readReply(0x01B2, 0x98, 0x30), readReply(0x01AA, flags, latDeg)};
        };
        QTest::newRow("north east") << good(0x52, 0x00) << "52°13'30\"N" << "119°19'59\"E";
        // Flags 0xFF set every bit, so both hemispheres turn to S and W. The degrees, minutes and
        // seconds stay as in the first row.
        QTest::newRow("south west, other bits kept apart") << good(0x52, 0xFF) << "52°13'30\"S" << "119°19'59\"W";
        // 0x91 is valid BCD, but 91° is beyond the 90° a latitude allows, so nothing is decoded.
        QTest::newRow("latitude over 90") << good(0x91, 0x00) << "" << "";
        QTest::newRow("not BCD") << good(0x5A, 0x00) << "" << "";
        QList<QByteArray> refused = good(0x52, 0x00);
        // "?;" is the refused answer. Without the flags the hemispheres are unknown, and the whole
        // position is dropped.
        refused[5] = "?;";
        QTest::newRow("flags refused") << refused << "" << "";
        QList<QByteArray> shortReply = good(0x52, 0x00);
        // Chopping the last byte removes the ';', so the third reply is one byte short.
        shortReply[2].chop(1);
        QTest::newRow("cut reply") << shortReply << "" << "";
        QList<QByteArray> minutes = good(0x52, 0x00);
        // The second byte keeps the overlap with 0x01B2 intact, so only the minutes value 60 can
        // cause the refusal.
        minutes[3] = readReply(0x01B1, 0x60, 0x98);
        QTest::newRow("minutes over 59") << minutes << "" << "";
    }

    void decodePosition()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        // decodePosition takes exactly five memory reads plus the flags reply. An empty expected
        // latitude means the row must decode to nothing.
        const std::array<QByteArray, 5> reads{replies[0], replies[1], replies[2], replies[3], replies[4]};
        const auto p = position::decodePosition(reads, replies[5]);
        QCOMPARE(bool(p), !lat.isEmpty());
        if (p) {
            QCOMPARE(latitudeText(*p), lat);
            QCOMPARE(longitudeText(*p), lon);
        }
    }

    void callSign()
    {
        // callSignBytes pads to ten bytes with spaces, cuts longer texts to ten, and gives nothing
        // for a non-ASCII letter or a tab. callSignPair upper-cases the reply bytes, drops the
        // 0x07 byte, and gives an empty text for a refused "?;".
        QCOMPARE(callSignBytes(u"AB1CD"), std::optional<QByteArray>("AB1CD     "));
        QCOMPARE(callSignBytes(u"DL/AB1CDEFGH"), std::optional<QByteArray>("DL/AB1CDEF"));
        QVERIFY(!callSignBytes(u"AB\u00C41"));
        QVERIFY(!callSignBytes(u"AB\t1"));
        QCOMPARE(callSignPair(readReply(0x013E, 'a', 'B')), QStringLiteral("AB"));
        QCOMPARE(callSignPair(readReply(0x013E, 0x07, 'D')), QStringLiteral("D"));
        QCOMPARE(callSignPair("?;"), QString());
    }

    void zoneAndClockCommands_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QByteArray>("dt0");
        QTest::addColumn<QByteArray>("dt1");
        QTest::addColumn<QByteArray>("dt2");
        // The fixed instant, 20:45 UTC, falls on the next day in Kolkata at +05:30 (02:15), so DT0
        // carries the later day and DT1 carries 021500. In Sao Paulo at -03:00 it stays on the
        // same day at 17:45. The zone text has a colon; the DT2 command has none.
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << "+05:30" << QByteArray("DT020240116;")
                                 << QByteArray("DT1021500;") << QByteArray("DT2+0530;");
        QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << "-03:00" << QByteArray("DT020240115;")
                                   << QByteArray("DT1174500;") << QByteArray("DT2-0300;");
    }

    void zoneAndClockCommands()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QString, zone);
        QFETCH(QByteArray, dt0);
        QFETCH(QByteArray, dt1);
        QFETCH(QByteArray, dt2);
        // The guard lives to the end of the function, so LocalZoneText and dateTimeCommands both
        // see the row's zone.
        LocalZone local(tz.constData());
        const QDateTime at(QDate(2024, 1, 15), QTime(20, 45), QTimeZone::utc());
        QCOMPARE(LocalZoneText(at), zone);
        const auto commands = dateTimeCommands(at);
        QCOMPARE(commands[0], dt0);
        QCOMPARE(commands[1], dt1);
        QCOMPARE(commands[2], dt2);
    }

    void geolocation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        // Only the "loc" text is read, split at its comma into latitude and longitude, and blanks
        // around the numbers are allowed. A missing or empty part, an extra comma, a latitude
        // above 90, nan or inf, a missing or non-text "loc", or input that is not JSON all give
        // nothing.
        QTest::newRow("plain") << QByteArray(R"({"ip":"192.0.2.1","loc":"52.2297,21.0122"})") << true << 52.2297
                               << 21.0122;
        QTest::newRow("blanks, signs") << QByteArray(R"({"loc":" -33.86 , -70.5 "})") << true << -33.86 << -70.5;
        QTest::newRow("no second part") << QByteArray(R"({"loc":"52.2297"})") << false << 0.0 << 0.0;
        QTest::newRow("empty second part") << QByteArray(R"({"loc":"52.2297,"})") << false << 0.0 << 0.0;
        QTest::newRow("comma decimals") << QByteArray(R"({"loc":"52,2297,21,0122"})") << false << 0.0 << 0.0;
        QTest::newRow("out of range") << QByteArray(R"({"loc":"95.0,21.0"})") << false << 0.0 << 0.0;
        QTest::newRow("not a number") << QByteArray(R"({"loc":"nan,inf"})") << false << 0.0 << 0.0;
        QTest::newRow("no loc") << QByteArray(R"({"city":"Warsaw"})") << false << 0.0 << 0.0;
        QTest::newRow("loc not text") << QByteArray(R"({"loc":[52,21]})") << false << 0.0 << 0.0;
        QTest::newRow("garbage") << QByteArray("<html>") << false << 0.0 << 0.0;
    }

    void geolocation()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, found);
        QFETCH(double, lat);
        QFETCH(double, lon);
        const auto point = parseGeolocation(json);
        QCOMPARE(bool(point), found);
        if (point) {
            // The expected values and the parsed text are the same decimal digits, so converting
            // either gives the same double and an exact compare holds.
            QCOMPARE(point->latitude, lat);
            QCOMPARE(point->longitude, lon);
        }
    }

    // What a press of DN, VW or AMS writes for the byte just read.
    void c4fmPress_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("d0");
        QTest::addColumn<int>("written"); // -1: nothing
        // In every row the written byte differs from d0 only in the top two bits, and the low 0x05
        // passes through. DN off clears 0x40, VW off sets it, AMS off sets 0x80 and AMS on clears
        // it. DN or VW with on true writes nothing.
        QTest::newRow("DN off") << int(c4fm::Button::Dn) << false << 0xC5 << 0x85;
        QTest::newRow("DN on") << int(c4fm::Button::Dn) << true << 0x05 << -1;
        QTest::newRow("VW off") << int(c4fm::Button::Vw) << false << 0x85 << 0xC5;
        QTest::newRow("VW on") << int(c4fm::Button::Vw) << true << 0x45 << -1;
        QTest::newRow("AMS off") << int(c4fm::Button::Ams) << false << 0x45 << 0xC5;
        QTest::newRow("AMS on") << int(c4fm::Button::Ams) << true << 0xC5 << 0x45;
    }

    void c4fmPress()
    {
        QFETCH(int, button);
        QFETCH(bool, on);
        QFETCH(int, d0);
        QFETCH(int, written);
        // The button travels through the data table as an int and is cast back to c4fm::Button
        // here. -1 stands for an empty optional.
        const auto byte = c4fm::pressedByte(c4fm::Button(button), on, quint8(d0));
        QCOMPARE(byte ? int(*byte) : -1, written);
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, which is enough because nothing in
// this file creates widgets.
QTEST_GUILESS_MAIN(TestStationPosition)
#include "tst_station_position.moc"
