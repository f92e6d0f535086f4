/*
 * Reads, checks and builds the fixed-width channel records shared by the memory list, the files
 * and the radio transfer. The layout: "MT" at 0, the channel at 2, nine frequency digits at 5, a
 * signed six-digit clarifier at 14, the mode code and a digit at 21, the tone mode and "00" at 23,
 * the shift and "0" at 26, the name from 28, "CN01" with a DCS index at 40, "CN00" with a CTCSS
 * index at 47, then in the stored form "_" and the skip flag at 54, and a closing ";".
 * isValidRecord, editorValues and the command getters read these offsets, and buildRecord writes
 * the same layout, so they must change together.
 */
#include "memory/memory_record.h"

#include "app/util.h"
#include "radio/tone_tables.h"

#include <QStringList>

namespace memrec {

namespace {

// Offsets (from 0) of the record's fields.
constexpr int ChannelAt = 2;
constexpr int FrequencyAt = 5;
constexpr int ClarifierAt = 14;
constexpr int ModeAt = 21;
constexpr int ToneModeAt = 23;
constexpr int ShiftAt = 26;
constexpr int NameAt = 28;
constexpr int DcsPartAt = 40;
constexpr int DcsIndexAt = 44;
constexpr int CtcssPartAt = 47;
constexpr int CtcssIndexAt = 51;
constexpr int ToneEnd = 54;
constexpr int PartLength = 7;
constexpr int BodyLength = 40;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A digit field as a number below `count`, or nothing.
std::optional<int> indexField(QStringView record, int at, int width, int count)
{
    const QStringView field = record.mid(at, width);
    if (!util::isDigits(field, width))
        return std::nullopt;
    // The field holds exactly `width` digits, so the parse succeeds; with count 104, "023" gives
    // 23 and "104" gives nothing.
    const int v = int(*util::parseInt(field));
    if (v >= count)
        return std::nullopt;
    return v;
}

// A single digit field: its value, -1 for no digit, nothing for a digit
// outside the list of `count` entries.
std::optional<int> digitChoice(QChar c, int count)
{
    // A blank or other mark counts as no choice (-1); only a digit past the list is refused.
    if (!isDigit(c))
        return -1;
    const int v = c.unicode() - '0';
    if (v >= count)
        return std::nullopt;
    return v;
}

QString threeDigits(int v)
{
    // Zero-padded to three digits: 7 gives "007".
    return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
}

// Any of the radio's mode codes, including those the editor does not list.
bool isRadioModeCode(QChar c)
{
    return (c >= QLatin1Char('1') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('E'));
}

QByteArray part(QStringView record, int at, int length)
{
    // A record too short to hold both tone parts gives no command at all, not a partial one.
    if (record.size() < ToneEnd)
        return {};
    // channelCommand thus gives "MT" + ccc + 35 characters + ";", the same shape as the radio's
    // channel answer.
    return record.mid(at, length).toLatin1() + ';';
}

} // namespace

int modeIndex(QChar code)
{
    for (int i = 0; i < int(ModeCodes.size()); ++i)
        if (code == QLatin1Char(ModeCodes[size_t(i)].code))
            return i;
    return -1;
}

char modeCode(int index)
{
    // 0 stands for no mode; recordFromEditor counts it as not filled in.
    if (index < 0 || index >= int(ModeCodes.size()))
        return 0;
    return ModeCodes[size_t(index)].code;
}

QString channelText(int channel)
{
    return threeDigits(channel);
}

bool isEmptyChannel(QStringView record)
{
    return record == EmptyRecord;
}

QString aboutChannels(const QList<int>& channels, const QString& one, const QString& many)
{
    QStringList numbers;
    for (int c : channels)
        numbers << QString::number(c);
    return (channels.size() == 1 ? one : many).arg(numbers.join(QStringLiteral(", ")));
}

QChar skipFlag(QStringView record)
{
    // The search starts at the DCS part, so a "_" in the name is never taken for the mark; no
    // mark, or a mark as the last character, reads as not skipped.
    const qsizetype mark = record.indexOf(QLatin1Char('_'), DcsPartAt);
    if (mark < 0 || mark + 1 >= record.size())
        return QLatin1Char('0');
    return record.at(mark + 1);
}

bool isSkipped(QStringView record)
{
    return skipFlag(record) == QLatin1Char('1');
}

QString nameField(QStringView record)
{
    return record.mid(NameAt, NameLength).toString();
}

QString listItemText(QStringView record)
{
    if (isEmptyChannel(record))
        return QString();
    const QString name = nameField(record);
    // A full-length blank name gets the placeholder item; a shorter text, from a record cut short,
    // is shown as it is.
    if (name.size() == NameLength && name.trimmed().isEmpty())
        return EmptyNameItem;
    return name;
}

QString listItemForName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return EmptyNameItem;
    // Padded or cut to the name's length, the same text listItemText gives for a stored record
    // with that name.
    return name.leftJustified(NameLength, QLatin1Char(' '), true);
}

bool isValidName(QStringView name)
{
    if (name.size() > NameLength)
        return false;
    for (QChar c : name)
        if (!isPrintableAscii(c) || c == QLatin1Char(';'))
            return false;
    return true;
}

QString withChannel(QStringView record, int channel)
{
    QString out = record.toString();
    // Only text that starts like a record is renumbered; anything else comes back unchanged.
    if (out.size() > FrequencyAt && out.startsWith(QLatin1String("MT")))
        out.replace(ChannelAt, 3, channelText(channel));
    return out;
}

bool isValidRecord(QStringView r)
{
    // Both forms pass: the stored one with "_" and the skip flag, and the import form without
    // them.
    if (r.size() != RecordLength && r.size() != ImportRecordLength)
        return false;
    const auto fixed = [&](int at, const char* text) { return r.mid(at, qsizetype(qstrlen(text))) == QLatin1String(text); };
    const auto digits = [&](int at, int n) { return util::isDigits(r.mid(at, n), n); };
    const auto inRange = [&](QChar c, char lo, char hi) { return c >= QLatin1Char(lo) && c <= QLatin1Char(hi); };
    if (!fixed(0, "MT") || !digits(ChannelAt, 3) || !digits(FrequencyAt, 9))
        return false;
    const int channel = int(*util::parseInt(r.mid(ChannelAt, 3)));
    if (channel < 1 || channel > ChannelCount)
        return false;
    // The clarifier part keeps the radio's characters: a sign and six digits.
    if ((r.at(ClarifierAt) != QLatin1Char('+') && r.at(ClarifierAt) != QLatin1Char('-'))
        || !digits(ClarifierAt + 1, 6))
        return false;
    // Any radio mode code passes, not only those the editor lists; the tone mode may be 0 to 4
    // here.
    if (!isRadioModeCode(r.at(ModeAt)) || !isDigit(r.at(ModeAt + 1)) || !inRange(r.at(ToneModeAt), '0', '4')
        || !fixed(ToneModeAt + 1, "00") || !inRange(r.at(ShiftAt), '0', '2') || r.at(ShiftAt + 1) != QLatin1Char('0'))
        return false;
    if (!isValidName(r.mid(NameAt, NameLength)))
        return false;
    if (!fixed(DcsPartAt, "CN01") || !indexField(r, DcsIndexAt, 3, tones::DcsCount) || !fixed(CtcssPartAt, "CN00")
        || !indexField(r, CtcssIndexAt, 3, tones::CtcssCount))
        return false;
    // Only the longer form has the skip mark, and its flag must be 0 or 1.
    if (r.size() == RecordLength
        && (r.at(ToneEnd) != QLatin1Char('_') || !inRange(r.at(ToneEnd + 1), '0', '1')))
        return false;
    return r.back() == QLatin1Char(';');
}

QByteArray channelCommand(QStringView record)
{
    return part(record, 0, BodyLength);
}

QByteArray dcsCommand(QStringView record)
{
    return part(record, DcsPartAt, PartLength);
}

QByteArray ctcssCommand(QStringView record)
{
    return part(record, CtcssPartAt, PartLength);
}

std::optional<EditorValues> editorValues(QStringView record)
{
    if (record.size() < ShownLength)
        return std::nullopt;
    EditorValues v;
    const QStringView frequency = record.mid(FrequencyAt, 9);
    if (!util::isDigits(frequency, 9))
        return std::nullopt;
    v.frequency = frequency.toString();
    QStringView name = record.mid(NameAt, NameLength);
    // Trailing blanks are the name's padding and are dropped; leading blanks stay.
    while (!name.isEmpty() && name.back() == QLatin1Char(' '))
        name.chop(1);
    v.name = name.toString();

    // A blank shift or tone mode reads as -1 and is shown unset; a digit past its list refuses the
    // record.
    const auto shift = digitChoice(record.at(ShiftAt), ShiftCount);
    const auto toneMode = digitChoice(record.at(ToneModeAt), ToneModeCount);
    if (!shift || !toneMode)
        return std::nullopt;
    v.shift = *shift;
    v.toneMode = *toneMode;
    // -1 when the code is not one the editor lists.
    v.mode = modeIndex(record.at(ModeAt));

    if (usesCtcss(v.toneMode) || usesDcs(v.toneMode)) {
        // The index comes from the DCS part when the tone mode uses DCS, else from the CTCSS part;
        // a tone mode using neither reads no index.
        const auto index = usesDcs(v.toneMode) ? indexField(record, DcsIndexAt, 3, tones::DcsCount)
                                               : indexField(record, CtcssIndexAt, 3, tones::CtcssCount);
        if (!index)
            return std::nullopt;
        v.toneIndex = *index;
    }
    v.skip = isSkipped(record);
    return v;
}

std::optional<QString> buildRecord(const ChannelFields& f, SkipPart skip)
{
    // Every field is checked first, so the fixed widths below hold: at most nine frequency digits,
    // one-digit codes and three-digit indexes.
    if (f.channel < 1 || f.channel > ChannelCount || f.frequency < 0 || f.frequency > 999999999LL
        || modeIndex(QLatin1Char(f.modeCode)) < 0 || f.toneMode < 0 || f.toneMode >= ToneModeCount
        || f.shift < 0 || f.shift >= ShiftCount || !isValidName(f.name) || f.dcsIndex < 0
        || f.dcsIndex >= tones::DcsCount || f.ctcssIndex < 0 || f.ctcssIndex >= tones::CtcssCount)
        return std::nullopt;
    // The clarifier is always written as +000000 and the digit after the mode as 1; a frequency of
    // 7074000 is written as "007074000".
    QString r = QStringLiteral("MT") + channelText(f.channel)
                + QStringLiteral("%1").arg(f.frequency, 9, 10, QLatin1Char('0')) + QStringLiteral("+000000")
                + QLatin1Char(f.modeCode) + QLatin1Char('1') + QChar(u'0' + f.toneMode) + QStringLiteral("00")
                + QChar(u'0' + f.shift) + QLatin1Char('0') + f.name.leftJustified(NameLength, QLatin1Char(' '))
                + QStringLiteral("CN01") + threeDigits(f.dcsIndex) + QStringLiteral("CN00")
                + threeDigits(f.ctcssIndex);
    // None gives the import form; the others give the stored form with "_1" or "_0".
    if (skip != SkipPart::None)
        r += skip == SkipPart::Skipped ? QLatin1String("_1") : QLatin1String("_0");
    return r + QLatin1Char(';');
}

EditorRecord recordFromEditor(int channel, const EditorValues& v)
{
    EditorRecord out;
    if (channel < 1 || channel > ChannelCount) {
        out.error = EditorError::InvalidChannel;
        return out;
    }
    const bool toneNeeded = usesCtcss(v.toneMode) || usesDcs(v.toneMode);
    const int toneCount = usesDcs(v.toneMode) ? tones::DcsCount : tones::CtcssCount;
    // The edit takes up to nine digits only, so anything else counts as not filled in.
    const qsizetype digits = v.frequency.size();
    // A frequency with a blank or a sign, or none at all, is reported as missing, not as a
    // separate error.
    const bool frequencyOk = digits >= 1 && digits <= 9 && util::isDigits(v.frequency, int(digits));
    if (!frequencyOk || v.shift < 0
        || v.shift >= ShiftCount || modeCode(v.mode) == 0 || v.toneMode < 0 || v.toneMode >= ToneModeCount
        || (toneNeeded && (v.toneIndex < 0 || v.toneIndex >= toneCount))) {
        out.error = EditorError::MissingFields;
        return out;
    }
    if (!isValidName(v.name)) {
        out.error = EditorError::InvalidName;
        return out;
    }
    ChannelFields f;
    f.channel = channel;
    f.frequency = *util::parseInt(v.frequency);
    f.modeCode = modeCode(v.mode);
    f.toneMode = v.toneMode;
    f.shift = v.shift;
    f.name = v.name;
    // Only the tone part the tone mode uses gets the chosen index; the other is written as 0.
    f.dcsIndex = usesDcs(v.toneMode) ? v.toneIndex : 0;
    f.ctcssIndex = usesCtcss(v.toneMode) ? v.toneIndex : 0;
    out.record = *buildRecord(f, v.skip ? SkipPart::Skipped : SkipPart::NotSkipped);
    out.listItem = listItemForName(v.name);
    return out;
}

PanelPlace memoryPanelPlace(bool viewOn, bool enlarged, int scaledWidth)
{
    struct Row
    {
        int width;
        PanelPlace on, off;
    };
    // Width 0 is the window at its design size; the enlarged rows are the
    // design places scaled by each width's factor.
    static constexpr std::array<Row, 6> Rows{{
        {0, {302, 145}, {25, 422}},
        {1280, {460, 221}, {38, 643}},
        {1340, {483, 232}, {40, 675}},
        {1510, {544, 261}, {45, 759}},
        {1680, {576, 277}, {50, 844}},
        {1920, {691, 332}, {57, 966}},
    }};
    // A window not enlarged always uses the design row, whose key is 0.
    const int key = enlarged ? scaledWidth : 0;
    const Row* row = &Rows[2]; // any other enlarged width: as 1340
    // An enlarged width of 1366 matches no row, so the 1340 row stays.
    for (const Row& r : Rows)
        if (r.width == key)
            row = &r;
    return viewOn ? row->on : row->off;
}

} // namespace memrec
