/*
 * Converts menu values between the radio's replies, the editor and write commands.
 * DecodeMenuAnswer takes the value out of a stored "EXnnn…;" answer and turns it into an option
 * name, a table entry or formatted text. prepareEditor turns that text back into chooser entries
 * with a selection, or into edit text. EncodeMenuValue builds "EX" + three-digit item + value +
 * ";", padded to the width the radio's answer had. Items 14, 15, 27, 36, 58, 87 and the SCP SPAN
 * FREQ item get their own rules on both sides. ReplyCutter pulls complete replies out of the
 * port's bytes and keeps an unfinished tail in m_pending between calls.
 */
#include "tools/menu_coding.h"

#include "app/util.h"

#include <QLocale>

#include <cstdlib>

namespace menu {

namespace {

// SCP SPAN FREQ: the radio counts its five spans from 3.
bool isSpanItem(const QString& radioId, int number)
{
    // On "0570", item 116 is SCP START CYCLE, so only item 118 is shifted there.
    return (number == 116 && radioId == QLatin1String("0670")) || (number == 118 && radioId == QLatin1String("0570"));
}

// The option an answer's number stands for.
std::optional<int> optionIndex(const QString& radioId, int number, long long k, int count)
{
    // Item 58 (CW WAVE SHAPE) counts from 1, so answer "1" gives index 0, "2ms". A span answer
    // "05" gives k 5, index 2, "200kHz".
    long long index = k;
    if (number == 58)
        index = k - 1;
    else if (isSpanItem(radioId, number))
        index = k - 3;
    // An out-of-range number gives no option, and the caller then keeps its current text instead
    // of indexing past the list.
    if (index < 0 || index >= count)
        return std::nullopt;
    return int(index);
}

// The value an option is written with.
QString optionValue(const QString& radioId, int number, int index)
{
    // This is the inverse of optionIndex. Item 58 index 1 writes "2", and span index 4 writes "0"
    // + "7" = "07".
    if (number == 58)
        return QString::number(index + 1);
    if (isSpanItem(radioId, number))
        return QLatin1Char('0') + QString::number(index + 3);
    return QString::number(index);
}

// The unit a number of this range is shown with; the later tests win
// ("kHz" over "Hz").
QString rangeUnit(const QString& range)
{
    // "0~10000kHz" holds both "Hz" and "kHz", and the later "kHz" wins. "0~5s" is the only kind of
    // range matched by "5s", and it is shown as "s".
    QString unit;
    for (const char* u : {"5s", "ms", "Hz", "kHz", "min"})
        if (range.contains(QLatin1String(u)))
            unit = QLatin1String(u);
    return unit == QLatin1String("5s") ? QStringLiteral("s") : unit;
}

// The value is used directly as the table index. For item 104, k 5 gives "900Hz" (OFF, 700Hz,
// 750Hz, 800Hz, 850Hz, 900Hz). A negative k or one past the end falls back to the numeric text.
QString tableEntry(int number, long long k, const QString& fallback)
{
    const QStringList& t = valueTextTable(number);
    return k >= 0 && k < t.size() ? t[int(k)] : fallback;
}

// "ms" is removed before "s", and "kHz" before "Hz". Otherwise "20ms" would become "20m" and
// "5kHz" would keep its "k".
QString stripUnits(QString s)
{
    for (const char* u : {"ms", "s", "kHz", "Hz", "min"})
        s.remove(QLatin1String(u), Qt::CaseInsensitive);
    return s;
}

// |value| in `digits` digits with leading zeros; nothing when it needs more.
std::optional<QString> padded(long long value, int digits)
{
    // Only the magnitude is padded; callers add the sign. For example, padded(-5, 2) gives "05"
    // and padded(123, 2) gives nothing. When digits is below 1, a one-character value still fits
    // and is left unpadded.
    const QString text = QString::number(std::llabs(value));
    if (text.size() > std::max(digits, 1))
        return std::nullopt;
    return text.rightJustified(digits, QLatin1Char('0'));
}

QString sign(long long v)
{
    // Zero is written with "+".
    return v < 0 ? QStringLiteral("-") : QStringLiteral("+");
}

Encoded command(int number, const QString& value)
{
    // The number is padded to three digits, so command(8, "05") gives "EX00805;". The error stays
    // empty.
    return {QByteArray("EX") + itemText(number).toLatin1() + value.toLatin1() + ';', {}};
}

Encoded failure(const QString& message)
{
    return {std::nullopt, message};
}

Encoded tooWide(int width)
{
    // The width counts the whole value, sign included.
    return failure(QStringLiteral("The value does not fit the %1 characters this item has.").arg(width));
}

// Signed and plain values typed by the user: a number inside the range's bounds.
std::optional<long long> typedNumber(const QString& range, const QString& text, QString& error)
{
    // Text that does not parse is refused before the bounds are checked. A range with no digits
    // gives no bounds, and then any integer passes. With "–20~0~+10", the bounds are -20..10, so
    // "15" is refused.
    const auto t = util::parseInt(text);
    if (!t) {
        error = QStringLiteral("\"%1\" is an invalid integer").arg(text);
        return std::nullopt;
    }
    const auto bounds = rangeBounds(range);
    if (bounds && (*t < bounds->first || *t > bounds->second)) {
        error = QStringLiteral("The value must be between %1 and %2.").arg(bounds->first).arg(bounds->second);
        return std::nullopt;
    }
    return t;
}

} // namespace

QByteArray readCommand(int number)
{
    // For example, readCommand(5) gives "EX005;".
    return QByteArray("EX") + itemText(number).toLatin1() + ';';
}

std::optional<QString> answerValue(const QString& answer)
{
    // "EX" + three digits + ";" is six characters, so seven or more means a value of at least one
    // character. mid(5, size - 6) drops the five-character prefix and the last character.
    if (answer.size() < 7)
        return std::nullopt;
    return answer.mid(5, answer.size() - 6);
}

QString DecodeMenuAnswer(const QString& radioId, int number, const QString& range, const QString& answer,
                         const QString& current)
{
    const auto v = answerValue(answer);
    if (!v)
        return current;
    const auto k = util::parseInt(*v);

    // For option items, a value that does not parse or names no option keeps the current text.
    if (range.contains(QLatin1Char(';'))) {
        if (!k)
            return current;
        const QStringList options = rangeOptions(range);
        const auto index = optionIndex(radioId, number, *k, int(options.size()));
        return index ? options[*index] : current;
    }

    // A numeric value is shown as the parsed number plus its range's unit. Item 87 gets no unit. A
    // value that does not parse is shown as received.
    QString shown = *v;
    if (k) {
        shown = QString::number(*k);
        if (number != 87)
            shown += rangeUnit(range);
    }
    // The per-item formats below apply only to the two known models.
    if (!knownModel(radioId))
        return shown;

    // The sign test comes before the integer test, so "+0530" becomes "UTC+05:30" rather than a
    // plain number.
    if (number == 27) {
        if (v->startsWith(QLatin1Char('+')) || v->startsWith(QLatin1Char('-')))
            return QStringLiteral("UTC") + v->left(1) + v->mid(1, 2) + QLatin1Char(':') + v->mid(3, 2);
        return shown;
    }
    if (!k)
        return shown;
    switch (number) {
    // CW weight is stored in tenths, so 35 is shown as "3.5". The C locale keeps the point
    // regardless of the system locale.
    case 14: return QLocale::c().toString(double(*k) / 10.0, 'f', 1);
    case 15: return *k == 0 ? QStringLiteral("OFF") : QString::number(*k) + QLatin1Char('s');
    case 36: return *k == 0 ? QStringLiteral("OFF") : QString::number(*k) + QStringLiteral("min");
    default: break;
    }
    // Here the value is an index into the item's table; see tableEntry.
    if (MenuValueKind(number, range) == Kind::Table)
        return tableEntry(number, *k, shown);
    return shown;
}

Editor prepareEditor(int number, const QString& range, const QString& shown, std::optional<int> valueWidth)
{
    Editor e;
    e.kind = MenuValueKind(number, range);
    // Without a known answer width, the edit field allows 8 characters.
    e.maxLength = valueWidth.value_or(8);
    switch (e.kind) {
    case Kind::Option:
        e.entries = rangeOptions(range);
        // The loop stops at the first case-insensitive match.
        for (int i = 0; i < e.entries.size() && e.selected < 0; ++i)
            if (e.entries[i].compare(shown, Qt::CaseInsensitive) == 0)
                e.selected = i;
        break;
    case Kind::Table: {
        e.entries = valueTextTable(number);
        // An empty value would be found in every entry; it selects none.
        if (shown.isEmpty())
            break;
        // For these items, an entry can contain a shorter one. "700Hz" is inside "1700Hz",
        // "2700Hz" and "3700Hz", and item 15's "10s" is inside "110s" to "610s". Requiring equal
        // length keeps the exact entry.
        const bool sameLength = number == 15 || number == 36 || number == 43 || number == 52 || number == 68
                                || number == 94 || number == 104;
        for (int i = 0; i < e.entries.size(); ++i) {
            const QString& entry = e.entries[i];
            bool match = false;
            // Item 27's shown text is "UTC+05:30" and its entries are "+05:30", so the entry is
            // searched for inside the shown text, the reverse of the other items.
            if (number == 27)
                match = shown.contains(entry);
            else
                match = entry.contains(shown) && (!sameLength || entry.size() == shown.size());
            // There is no break, so when several entries match, the last one is selected.
            if (match)
                e.selected = i;
        }
        break;
    }
    case Kind::Signed:
    case Kind::Plain:
        e.editText = stripUnits(shown);
        break;
    case Kind::ReadOnly:
        e.editText = shown;
        break;
    }
    return e;
}

Encoded EncodeMenuValue(const QString& radioId, int number, const QString& range, int chosenIndex,
                        const QString& editText, int valueWidth)
{
    const Kind kind = MenuValueKind(number, range);
    if (kind == Kind::Option) {
        const QStringList options = rangeOptions(range);
        // With no valid choice, the result has neither a command nor an error, so nothing is
        // written and nothing is reported.
        if (chosenIndex < 0 || chosenIndex >= options.size())
            return {};
        // Option items are encoded even for an unknown model, because this runs before the
        // knownModel test.
        return command(number, optionValue(radioId, number, chosenIndex));
    }
    if (kind == Kind::ReadOnly || !knownModel(radioId))
        return {};

    if (kind == Kind::Table) {
        const QStringList& entries = valueTextTable(number);
        if (chosenIndex < 0 || chosenIndex >= entries.size())
            return {};
        QString entry = entries[chosenIndex];
        // "3.5" becomes 3.5 × 10, rounded by util::nearest to 35, so the command is "EX01435;".
        // This value is not padded to the width.
        if (number == 14)
            return command(number, QString::number(util::nearest(QLocale::c().toDouble(entry) * 10.0)));
        // "+05:30" becomes "+0530" and parses to 530. It is padded to width - 1 = 4 as "0530",
        // then the sign is put back, giving "+0530". "-00:30" parses to -30 and becomes "-0030".
        if (number == 27) {
            entry.remove(QLatin1Char(':'));
            const long long t = util::parseInt(entry).value_or(0);
            const auto digits = padded(t, valueWidth - 1);
            return digits ? command(number, sign(t) + *digits) : tooWide(valueWidth);
        }
        // Table items write their index, except items 15 and 36. These write the seconds or
        // minutes in the entry: "120s" gives 120 and "OFF" gives 0.
        long long value = chosenIndex;
        if (number == 15 || number == 36) {
            entry.remove(QLatin1String(number == 15 ? "s" : "min"), Qt::CaseInsensitive);
            value = entry == QLatin1String("OFF") ? 0 : util::parseInt(entry).value_or(0);
        }
        const auto digits = padded(value, valueWidth);
        return digits ? command(number, *digits) : tooWide(valueWidth);
    }

    // An empty plain field writes nothing. An empty signed field goes on to typedNumber and is
    // refused as an invalid integer.
    if (kind == Kind::Plain && editText.isEmpty())
        return {};
    QString error;
    const auto t = typedNumber(range, editText, error);
    if (!t)
        return failure(error);
    // One character is kept for the sign, so -5 with width 3 gives "-05" and 10 gives "+10".
    if (kind == Kind::Signed) {
        const auto digits = padded(*t, valueWidth - 1);
        return digits ? command(number, sign(*t) + *digits) : tooWide(valueWidth);
    }
    // A plain value uses the full width for digits, so 250 with width 4 gives "0250".
    const auto digits = padded(*t, valueWidth);
    if (!digits)
        return tooWide(valueWidth);
    return command(number, (*t < 0 ? QStringLiteral("-") : QString()) + *digits);
}

// ---------------------------------------------------------------------------

QList<Reply> ReplyCutter::take(const QByteArray& arrival)
{
    // Bytes kept from the last call go first, so a reply split across two arrivals is joined.
    const QByteArray b = m_pending + arrival;
    m_pending.clear();
    QList<Reply> out;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isAlnum = [&](char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };

    qsizetype pos = 0;
    while (pos < b.size()) {
        // Bytes before the next "EX" cannot start a reply and are dropped.
        const qsizetype p = b.indexOf("EX", pos);
        if (p < 0) {
            // A lone "E" at the very end may be the start of the next reply.
            if (b.endsWith('E'))
                m_pending = "E";
            break;
        }
        qsizetype i = p + 2;
        int number = 0;
        // At most three digits are read for the item number.
        for (; i < b.size() && i < p + 5 && isDigit(b.at(i)); ++i)
            number = number * 10 + (b.at(i) - '0');
        // If the data ends inside the number, everything from "EX" on is kept for the next
        // arrival.
        if (i == b.size()) {
            m_pending = b.mid(p);
            break;
        }
        // Fewer than three digits, or an item outside 1..ItemCount, means this "EX" is not a
        // reply. The scan resumes one byte further on, so a genuine "EX" right after garbage is
        // still found.
        if (i < p + 5 || number < 1 || number > ItemCount) {
            pos = p + 1;
            continue;
        }
        const qsizetype valueStart = i;
        // Item 87 (RADIO ID) carries letters and digits. All other items carry an optional sign
        // followed by digits.
        if (number == 87) {
            while (i < b.size() && isAlnum(b.at(i)))
                ++i;
        } else {
            if (i < b.size() && (b.at(i) == '+' || b.at(i) == '-'))
                ++i;
            while (i < b.size() && isDigit(b.at(i)))
                ++i;
        }
        // If the data ends before the terminator, the reply is still arriving and is kept from
        // "EX" on.
        if (i == b.size()) {
            m_pending = b.mid(p);
            break;
        }
        // The value must end in a digit or letter. A bare sign such as "EX039+;" is dropped. So is
        // a refusal such as "EX005?;", because '?' stops the scan before the ';'.
        const bool hasDigits = i > valueStart && isAlnum(b.at(i - 1));
        if (b.at(i) == ';' && hasDigits) {
            // The stored answer includes "EX" and the ';', the form that answerValue and fileLine
            // expect.
            out.append({number, QString::fromLatin1(b.mid(p, i + 1 - p))});
            pos = i + 1;
        } else {
            pos = p + 1;
        }
    }
    // Bytes that never become a reply are not kept for ever.
    if (m_pending.size() > 64)
        m_pending.clear();
    return out;
}

} // namespace menu
