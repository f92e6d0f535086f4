/*
 * Implements the strict integer parser for UTF-16 and byte texts, the frequency splitter, the
 * digit checks and the $BBGGRR colour conversion declared in util.h. Both parseInt overloads hand
 * a pointer and a length to one template, which reads each unit as unsigned. Because of that, no
 * character outside '0'..'9' is accepted, in any encoding.
 */
#include "app/util.h"

namespace util {

namespace {
template <typename Ch>
std::optional<long long> parseIntImpl(const Ch* p, qsizetype n, long long min, long long max)
{
    if (n <= 0)
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (p[0] == Ch('+') || p[0] == Ch('-')) {
        negative = p[0] == Ch('-');
        i = 1;
    }
    // A lone sign, with no digits after it, is no number.
    if (i >= n)
        return std::nullopt;
    // Accumulate as a negative number so INT64_MIN parses too.
    long long acc = 0;
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned>(p[i]);
        if (c < '0' || c > '9')
            return std::nullopt;
        const int d = int(c - '0');
        // Guards acc*10 - d >= INT64_MIN. Take "9223372036854775808": at the last digit acc is
        // -922337203685477580 and d is 8. The bound (INT64_MIN+8)/10, truncated toward zero, is
        // also -922337203685477580, so the step is allowed and acc becomes INT64_MIN. The positive
        // check below then rejects it.
        if (acc < (INT64_MIN + d) / 10)
            return std::nullopt;
        acc = acc * 10 - d;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so an unsigned or "+" text of that magnitude
        // fails. "-9223372036854775808" passes.
        if (acc == INT64_MIN)
            return std::nullopt;
        acc = -acc;
    }
    // The range is checked only after parsing, so an out-of-range text and a non-number both give
    // nothing.
    if (acc < min || acc > max)
        return std::nullopt;
    return acc;
}
} // namespace

std::optional<long long> parseInt(QStringView text, long long min, long long max)
{
    return parseIntImpl(text.utf16(), text.size(), min, max);
}

std::optional<long long> parseInt(const QByteArray& text, long long min, long long max)
{
    // Read as unsigned char, so bytes of 0x80 and above count as large values and fail the digit
    // test rather than turning negative.
    return parseIntImpl(reinterpret_cast<const unsigned char*>(text.constData()), text.size(), min, max);
}

FrequencyParts frequencyParts(const QString& nineDigits)
{
    // For "014074000", the first three digits are not "000", so this is MHz. The decimals "074000"
    // are trimmed down to three places, "074". toInt drops the leading zero, giving "14.074" MHz.
    if (nineDigits.left(3) != QLatin1String("000")) {
        QString decimals = nineDigits.mid(3);
        while (decimals.size() > 3 && decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        return {QString::number(nineDigits.left(3).toInt()) + QLatin1Char('.') + decimals, QStringLiteral("MHz")};
    }
    // For "000474200", the text is "474" and the Hz part "200" trims to "2", giving "474.2" kHz.
    // "000474000" gives "474" with no decimal point.
    QString text = nineDigits.mid(3, 3);
    QString hz = nineDigits.mid(6);
    if (hz != QLatin1String("000")) {
        while (hz.endsWith(QLatin1Char('0')))
            hz.chop(1);
        text += QLatin1Char('.') + hz;
    }
    return {text, QStringLiteral("kHz")};
}

bool isDigits(QStringView text, int n)
{
    if (text.size() != n)
        return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

bool isDigits(const QByteArray& text, int n)
{
    if (text.size() != n)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QColor bgr(std::uint32_t value)
{
    // The low byte is red and the third byte is blue, matching the $BBGGRR layout. Bits above 24,
    // such as DefaultColour's flag, are ignored here.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

bool isDefaultColour(std::uint32_t value) { return value == DefaultColour; }

} // namespace util
