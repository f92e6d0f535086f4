/*
 * Holds the menu tables. Each row gives the item's name and its value range text for the "0670"
 * model, and four rows replace items 115..118 for "0570". MenuValueKind uses the range text and
 * item number to choose how a value is shown and edited. valueTextTable gives the entries of the
 * table items, where an entry's index is the value the radio sends. rangeOptions and rangeBounds
 * pull the choices and numeric limits out of the range text.
 */
#include "tools/menu_items.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace menu {

namespace {

// Rows hold plain literals; fromRow turns them into QStrings.
struct Row
{
    const char* name;
    const char* range; // UTF-8: the signed ranges hold an en dash
};

// The FT-991A's menu. Item 132's range really ends in a blank.
constexpr std::array<Row, ItemCount> Ft991aRows{{
    {"AGC FAST DELAY", "20~4000ms"}, // 001
    {"AGC MID DELAY", "20~4000ms"}, // 002
    {"AGC SLOW DELAY", "20~4000ms"}, // 003
    {"HOME FUNCTION", "SCOPE; FUNCTION"}, // 004
    {"MY CALL INDICATION", "0~5s"}, // 005
    {"DISPLAY COLOR", "BLUE; GRAY; GREEN; ORANGE; PURPLE; RED; SKY-BLUE"}, // 006
    {"DIMMER LED", "1; 2"}, // 007
    {"DIMMER TFT", "0~15"}, // 008
    {"BAR MTR PEAK HOLD", "OFF; 0.5s; 1.0s; 2.0s"}, // 009
    {"DVS RX OUT LEVEL", "0~100"}, // 010
    {"DVS TX OUT LEVEL", "0~100"}, // 011
    {"KEYER TYPE", "OFF; BUG; ELEKEY-A; ELEKEY-B; ELEKEY-Y; ACS"}, // 012
    {"KEYER DOT/DASH", "NORMAL; REVERSE"}, // 013
    {"CW WEIGHT", "2.5~4.5"}, // 014
    {"BEACON INTERVAL", "OFF/1~690s"}, // 015
    {"NUMBER STYLE", "1290; AUNO; AUNT; A2NO; A2NT; 12NO; 12NT"}, // 016
    {"CONTEST NUMBER", "0~9999"}, // 017
    {"CW MEMORY 1", "TEXT; MESSAGE"}, // 018
    {"CW MEMORY 2", "TEXT; MESSAGE"}, // 019
    {"CW MEMORY 3", "TEXT; MESSAGE"}, // 020
    {"CW MEMORY 4", "TEXT; MESSAGE"}, // 021
    {"CW MEMORY 5", "TEXT; MESSAGE"}, // 022
    {"NB WIDTH", "1ms; 3ms; 10ms"}, // 023
    {"NB REJECTION", "10dB; 30dB; 50dB"}, // 024
    {"NB LEVEL", "0~10"}, // 025
    {"BEEP LEVEL", "0~100"}, // 026
    {"TIME ZONE", "UTC –12:00 +14:00"}, // 027
    {"GPS/232C SELECT", "GPS1; GPS2; RS232C"}, // 028
    {"232C RATE", "4800bps; 9600bps; 19200bps; 38400bps"}, // 029
    {"232C TOT", "10ms; 100ms; 1000ms; 3000ms"}, // 030
    {"CAT RATE", "4800bps; 9600bps; 19200bps; 38400bps"}, // 031
    {"CAT TOT", "10ms; 100ms; 1000ms; 3000ms"}, // 032
    {"CAT RTS", "DISABLE; ENABLE"}, // 033
    {"MEM GROUP", "DISABLE; ENABLE"}, // 034
    {"QUICK SPLIT FREQ", "–20kHz~+20kHz"}, // 035
    {"TX TOT", "OFF~30min"}, // 036
    {"MIC SCAN", "DISABLE; ENABLE"}, // 037
    {"MIC SCAN RESUME", "PAUSE; TIME"}, // 038
    {"REF FREQ ADJ", "–25~+25"}, // 039
    {"CLAR MODE SELECT", "RX; TX; TRX"}, // 040
    {"AM LCUT FREQ", "OFF 100Hz~1000Hz"}, // 041
    {"AM LCUT SLOPE", "6dB/oct; 18dB/oct"}, // 042
    {"AM HCUT FREQ", "OFF 700Hz~4000Hz"}, // 043
    {"AM HCUT SLOPE", "6dB/oct; 18dB/oct"}, // 044
    {"AM MIC SELECT", "MIC; REAR"}, // 045
    {"AM OUT LEVEL", "0~100"}, // 046
    {"AM PTT SELECT", "DAKY; RTS; DTR"}, // 047
    {"AM PORT SELECT", "DATA; USB"}, // 048
    {"AM DATA GAIN", "0~100"}, // 049
    {"CW LCUT FREQ", "OFF 100Hz~1000Hz"}, // 050
    {"CW LCUT SLOPE", "6dB/oct; 18dB/oct"}, // 051
    {"CW HCUT FREQ", "OFF 700Hz~4000Hz"}, // 052
    {"CW HCUT SLOPE", "6dB/oct; 18dB/oct"}, // 053
    {"CW OUT LEVEL", "0~100"}, // 054
    {"CW AUTO MODE", "OFF; 50MHz; ON"}, // 055
    {"CW BK-IN TYPE", "SEMI-BREAK-IN; FULL-BREAK-IN"}, // 056
    {"CW BK-IN DELAY", "30~3000ms"}, // 057
    {"CW WAVE SHAPE", "2ms; 4ms"}, // 058
    {"CW FREQ DISPLAY", "DIRECT-FREQ; PITCH-OFFSET"}, // 059
    {"PC KEYING", "OFF; DAKY; RTS; DTR"}, // 060
    {"QSK DELAY TIME", "15ms; 20ms; 25ms; 30ms"}, // 061
    {"DATA MODE", "PSK; OTHER"}, // 062
    {"PSK TONE", "1000Hz; 1500Hz; 2000Hz"}, // 063
    {"OTHER DISP (SSB)", "–3000Hz~0~+3000Hz"}, // 064
    {"OTHER SHIFT (SSB)", "–3000Hz~0~+3000Hz"}, // 065
    {"DATA LCUT FREQ", "OFF 100Hz 1000Hz"}, // 066
    {"DATA LCUT SLOPE", "6dB/oct; 18dB/oct"}, // 067
    {"DATA HCUT FREQ", "OFF 700Hz~4000Hz"}, // 068
    {"DATA HCUT SLOPE", "6dB/oct; 18dB/oct"}, // 069
    {"DATA IN SELECT", "MIC; REAR"}, // 070
    {"DATA PTT SELECT", "DAKY; RTS; DTR"}, // 071
    {"DATA PORT SELECT", "DATA; USB"}, // 072
    {"DATA OUT LEVEL", "0~100"}, // 073
    {"FM MIC SELECT", "MIC; REAR"}, // 074
    {"FM OUT LEVEL", "0~100"}, // 075
    {"FM PKT PTT SELECT", "DAKY; RTS; DTR"}, // 076
    {"FM PKT PORT SELECT", "DATA; USB"}, // 077
    {"FM PKT TX GAIN", "0~100"}, // 078
    {"FM PKT MODE", "1200; 9600"}, // 079
    {"RPT SHIFT 28MHz", "0~1000kHz"}, // 080
    {"RPT SHIFT 50MHz", "0~4000kHz"}, // 081
    {"RPT SHIFT 144MHz", "0~4000kHz"}, // 082
    {"RPT SHIFT 430MHz", "0~10000kHz"}, // 083
    {"ARS 144MHz", "OFF; ON"}, // 084
    {"ARS 430MHz", "OFF; ON"}, // 085
    {"DCS POLARITY", "Tn-Rn; Tn-Riv; Tiv-Rn; Tiv-Riv"}, // 086
    {"RADIO ID", "- - - - - - - - - -"}, // 087
    {"GM DISPLY", "DISTANCE; STRENGTH"}, // 088
    {"DISTANCE", "km; mile"}, // 089
    {"AMS TX MODE", "AUTO; MANUAL; DN; VW; ANALOG"}, // 090
    {"STANDBY BEEP", "OFF; ON"}, // 091
    {"RTTY LCUT FREQ", "OFF 100Hz~1000Hz"}, // 092
    {"RTTY LCUT SLOPE", "6dB/oct; 18dB/oct"}, // 093
    {"RTTY HCUT FREQ", "OFF 700Hz~4000Hz"}, // 094
    {"RTTY HCUT SLOPE", "6dB/oct; 18dB/oct"}, // 095
    {"RTTY SHIFT PORT", "SHIFT; DTR; RTS"}, // 096
    {"RTTY POLARITY-RX", "NORMAL; REVERSE"}, // 097
    {"RTTY POLARITY-TX", "NORMAL; REVERSE"}, // 098
    {"RTTY OUT LEVEL", "0~100"}, // 099
    {"RTTY SHIFT FREQ", "170Hz; 200Hz; 425Hz; 850Hz"}, // 100
    {"RTTY MARK FREQ", "1275Hz; 2125Hz"}, // 101
    {"SSB LCUT FREQ", "OFF 100Hz~1000Hz"}, // 102
    {"SSB LCUT SLOPE", "6dB/oct; 18dB/oct"}, // 103
    {"SSB HCUT FREQ", "OFF 700Hz~4000Hz"}, // 104
    {"SSB HCUT SLOPE", "6dB/oct; 18dB/oct"}, // 105
    {"SSB MIC SELECT", "MIC; REAR"}, // 106
    {"SSB OUT LEVEL", "0~100"}, // 107
    {"SSB PTT SELECT", "DAKY; RTS; DTR"}, // 108
    {"SSB PORT SELECT", "DATA; USB"}, // 109
    {"SSB TX BPF", "50~3000; 100~2900; 200~2800; 300~2700; 400~2600"}, // 110
    {"APF WIDTH", "NARROW; MEDIUM; WIDE"}, // 111
    {"CONTOUR LEVEL", "–40~0~+20"}, // 112
    {"CONTOUR WIDTH", "1~11"}, // 113
    {"IF NOTCH WIDTH", "NARROW; WIDE"}, // 114
    {"SCP DISPLAY MODE", "SPECTRUM; WATERFALL"}, // 115
    {"SCP SPAN FREQ", "50kHz; 100kHz; 200kHz; 500kHz; 1000kHz"}, // 116
    {"SPECTRUM COLOR", "BLUE; GRAY; GREEN; ORANGE; PURPLE; RED; SKY-BLUE"}, // 117
    {"WATER FALL COLOR", "BLUE; GRAY; GREEN; ORANGE; PURPLE; RED; SKY-BLUE; MULTI"}, // 118
    {"PRMTRC EQ1 FREQ", "OFF 100Hz~700Hz"}, // 119
    {"PRMTRC EQ1 LEVEL", "–20~0~+10"}, // 120
    {"PRMTRC EQ1 BWTH", "1~10"}, // 121
    {"PRMTRC EQ2 FREQ", "OFF 700Hz~1500Hz"}, // 122
    {"PRMTRC EQ2 LEVEL", "–20~0~+10"}, // 123
    {"PRMTRC EQ2 BWTH", "1~10"}, // 124
    {"PRMTRC EQ3 FREQ", "OFF 1500~3200Hz"}, // 125
    {"PRMTRC EQ3 LEVEL", "–20~0~+10"}, // 126
    {"PRMTRC EQ3 BWTH", "1~10"}, // 127
    {"P-PRMTRC EQ1 FREQ", "OFF 100Hz~700Hz"}, // 128
    {"P-PRMTRC EQ1 LEVEL", "–20~0~+10"}, // 129
    {"P-PRMTRC EQ1 BWTH", "1~10"}, // 130
    {"P-PRMTRC EQ2 FREQ", "OFF 700Hz~1500Hz"}, // 131
    {"P-PRMTRC EQ2 LEVEL", "–20~0~+10 "}, // 132
    {"P-PRMTRC EQ2 BWTH", "1~10"}, // 133
    {"P-PRMTRC EQ3 FREQ", "OFF 1500~3200Hz"}, // 134
    {"P-PRMTRC EQ3 LEVEL", "–20~0~+10"}, // 135
    {"P-PRMTRC EQ3 BWTH", "1~10"}, // 136
    {"HF TX MAX POWER", "5~100"}, // 137
    {"50M TX MAX POWER", "5~100"}, // 138
    {"144M TX MAX POWER", "5~50"}, // 139
    {"430M TX MAX POWER", "5~50"}, // 140
    {"TUNER SELECT", "OFF; INTERNAL; EXTERNAL; ATAS; LAMP"}, // 141
    {"VOX SELECT", "MIC; DATA"}, // 142
    {"VOX GAIN", "0~100"}, // 143
    {"VOX DELAY", "30~3000ms"}, // 144
    {"ANTI VOX GAIN", "0~100"}, // 145
    {"DATA VOX GAIN", "0~100"}, // 146
    {"DATA VOX DELAY", "30~3000ms"}, // 147
    {"ANTI DVOX GAIN", "0~100"}, // 148
    {"EMERGENCY FREQ TX", "DISABLE; ENABLE"}, // 149
    {"PRT/WIRES FREQ", "MANUAL; PRESET"}, // 150
    {"PRESET FREQUENCY", "30000~47000000"}, // 151
    {"SEARCH SETUP", "HISTORY; ACTIVITY"}, // 152
    {"WIRES DG-ID", "AUTO/DG-ID:01~99"}, // 153
}};

// Where the FT-991 differs: its scope and dial items sit at 115..118.
struct Difference
{
    int number;
    Row row;
};
// Each difference replaces the whole row, name and range, at its item number.
constexpr std::array<Difference, 4> Ft991Differences{{
    {115, {"SCP DISPLAY MODE", "SPECTRUM; WATERFALL; WATERFALL2"}},
    {116, {"SCP START CYCLE", "OFF; 3s; 5s; 10s"}},
    {117, {"ASC DIAL SPEED", "0.25kHz/s; 0.5kHz/s; 1kHz/s; 2kHz/s; 4kHz/s; DISABLE"}},
    {118, {"SCP SPAN FREQ", "50kHz; 100kHz; 200kHz; 500kHz; 1000kHz"}},
}};

// steps("OFF", 100, 1000, 50, "Hz") gives OFF, 100Hz … 1000Hz, 20 entries. Entry k then matches
// value k. An empty first entry is left out.
QStringList steps(const QString& first, int from, int to, int step, const char* unit)
{
    QStringList out;
    if (!first.isEmpty())
        out << first;
    for (int v = from; v <= to; v += step)
        out << QString::number(v) + QLatin1String(unit);
    return out;
}

const QStringList& DgIdTable()
{
    // "AUTO" is at index 0 and "01".."99" follow, so index i is DG-ID i, 100 entries in all.
    static const QStringList t = [] {
        QStringList out{QStringLiteral("AUTO")};
        for (int i = 1; i <= 99; ++i)
            out << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return t;
}

const QStringList& CwWeightTable()
{
    // The index here is not what is written; item 14 is encoded as the entry's number × 10.
    static const QStringList t{QStringLiteral("2.5"), QStringLiteral("3.0"), QStringLiteral("3.5"),
                               QStringLiteral("4.0"), QStringLiteral("4.5")};
    return t;
}

const QStringList& BeaconIntervalTable()
{
    // OFF, 1s..9s, then 10s..690s in tens: 1 + 9 + 69 = 79 entries.
    static const QStringList t = steps(QStringLiteral("OFF"), 1, 9, 1, "s") + steps(QString(), 10, 690, 10, "s");
    return t;
}

const QStringList& TimeZoneTable()
{
    static const QStringList t = [] {
        QStringList out;
        // This runs from -12:00 to +12:00 in half hours, 49 entries. Zero is written "+00:00",
        // matching sign() in encoding.
        for (int m = -12 * 60; m <= 12 * 60; m += 30) {
            const int a = m < 0 ? -m : m;
            out << QStringLiteral("%1%2:%3")
                       .arg(m < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(a / 60, 2, 10, QLatin1Char('0'))
                       .arg(a % 60, 2, 10, QLatin1Char('0'));
        }
        return out;
    }();
    return t;
}

bool isOneOf(int n, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

MenuItem fromRow(int number, const Row& row)
{
    // The text is converted from UTF-8 because the signed ranges hold an en dash.
    return {number, QString::fromUtf8(row.name), QString::fromUtf8(row.range)};
}

} // namespace

bool knownModel(const QString& radioId)
{
    return radioId == QLatin1String("0670") || radioId == QLatin1String("0570");
}

QList<MenuItem> MenuItemTable(const QString& radioId)
{
    // An unknown model gets a single placeholder row numbered 1 instead of the 153 items.
    if (!knownModel(radioId)) {
        const QString unsupported = QStringLiteral("Unsupported radio model");
        return {{1, unsupported, unsupported}};
    }
    QList<MenuItem> items;
    items.reserve(ItemCount);
    // Row i is item i + 1.
    for (int i = 0; i < ItemCount; ++i)
        items << fromRow(i + 1, Ft991aRows[size_t(i)]);
    if (radioId == QLatin1String("0570"))
        for (const Difference& d : Ft991Differences)
            items[d.number - 1] = fromRow(d.number, d.row);
    return items;
}

Kind MenuValueKind(int number, const QString& range)
{
    // The order of the tests matters. Any range with ';' makes an option item, whatever its
    // number. Item 87 is read-only only because its range has no ';'.
    if (range.contains(QLatin1Char(';')))
        return Kind::Option;
    if (number == 87)
        return Kind::ReadOnly;
    if (!valueTextTable(number).isEmpty())
        return Kind::Table;
    // These items hold signed values; their ranges have an en dash or '+'.
    if (isOneOf(number, {35, 39, 64, 65, 112, 120, 123, 126, 129, 132, 135}))
        return Kind::Signed;
    return Kind::Plain;
}

QStringList rangeOptions(const QString& range)
{
    // "SCOPE; FUNCTION" gives "SCOPE" and "FUNCTION". Items are trimmed because the separators are
    // "; ".
    QStringList out = range.split(QLatin1Char(';'));
    for (QString& o : out)
        o = o.trimmed();
    return out;
}

const QStringList& valueTextTable(int number)
{
    // The tables are built on first use and returned by reference, so callers may hold the
    // reference for the program's life.
    static const QStringList none;
    static const QStringList TxTotTable = steps(QStringLiteral("OFF"), 1, 30, 1, "min");
    static const QStringList LcutFreqTable = steps(QStringLiteral("OFF"), 100, 1000, 50, "Hz");
    static const QStringList HcutFreqTable = steps(QStringLiteral("OFF"), 700, 4000, 50, "Hz");
    static const QStringList Eq1FreqHzTable = steps(QStringLiteral("OFF"), 100, 700, 100, "Hz");
    static const QStringList Eq2FreqHzTable = steps(QStringLiteral("OFF"), 700, 1500, 100, "Hz");
    static const QStringList Eq3FreqHzTable = steps(QStringLiteral("OFF"), 1500, 3200, 100, "Hz");
    switch (number) {
    case 14: return CwWeightTable();
    case 15: return BeaconIntervalTable();
    case 27: return TimeZoneTable();
    case 36: return TxTotTable;
    case 41: case 50: case 66: case 92: case 102: return LcutFreqTable;
    case 43: case 52: case 68: case 94: case 104: return HcutFreqTable;
    case 119: case 128: return Eq1FreqHzTable;
    case 122: case 131: return Eq2FreqHzTable;
    case 125: case 134: return Eq3FreqHzTable;
    case 153: return DgIdTable();
    default: return none;
    }
}

std::optional<std::pair<long long, long long>> rangeBounds(const QString& range)
{
    // A sign of hyphen or en dash (U+2013) makes the number negative, and '+' or no sign keeps it
    // positive. "–20~0~+10" gives bounds (-20, 10). "AUTO/DG-ID:01~99" gives (1, 99), because the
    // hyphen in "DG-ID" is not followed by a digit.
    static const QRegularExpression number(QStringLiteral("([-+\u2013]?)(\\d+)"));
    std::optional<std::pair<long long, long long>> out;
    for (auto it = number.globalMatch(range); it.hasNext();) {
        const auto m = it.next();
        long long v = m.captured(2).toLongLong();
        if (!m.captured(1).isEmpty() && m.captured(1) != QLatin1String("+"))
            v = -v;
        if (!out)
            out = std::make_pair(v, v);
        else
            out = std::make_pair(std::min(out->first, v), std::max(out->second, v));
    }
    return out;
}

QString itemText(int number)
{
    // For example, itemText(5) gives "005"; this is the three-digit item part of every command.
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

} // namespace menu
