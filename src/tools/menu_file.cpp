/*
 * Reads and writes menu files. A file is built as the RadioId followed by one value line per
 * stored answer. On reading, the first line must name the connected model. Each value line must
 * pass acceptableValue, which sends the value through DecodeMenuAnswer, prepareEditor and
 * EncodeMenuValue and requires the same command back. Items without options or tables are instead
 * checked against a pattern and the item's range bounds.
 */
#include "tools/menu_file.h"

#include "app/util.h"
#include "tools/menu_coding.h"
#include "tools/menu_items.h"

#include <QRegularExpression>

namespace menu {

QString fileExtension(const QString& radioId)
{
    const QString filter = fileFilter(radioId);
    // From "FT991A Menu File (*.F9A)", the text after '*' with the final ')' cut off gives ".F9A".
    return filter.isEmpty() ? QString() : filter.mid(filter.indexOf(QLatin1Char('*')) + 1).chopped(1);
}

QString fileFilter(const QString& radioId)
{
    if (radioId == QLatin1String("0670"))
        return QStringLiteral("FT991A Menu File (*.F9A)");
    if (radioId == QLatin1String("0570"))
        return QStringLiteral("FT991 Menu File (*.F9B)");
    return {};
}

QString fileLine(const QString& answer)
{
    // "EX0051;" is written as "1". Text of any other form is written whole.
    if (answer.size() >= 7 && answer.startsWith(QLatin1String("EX")) && answer.endsWith(QLatin1Char(';')))
        return answer.mid(5, answer.size() - 6);
    return answer;
}

QByteArray buildMenuFile(const QString& radioId, const QStringList& answers)
{
    // Each answer takes one line in the order given, ended by CR LF after the RadioId line.
    QByteArray out = radioId.toLatin1() + "\r\n";
    for (const QString& a : answers)
        out += fileLine(a).toLatin1() + "\r\n";
    return out;
}

bool acceptableValue(const QString& radioId, int number, const QString& range, const QString& value)
{
    const Kind kind = MenuValueKind(number, range);
    // A value with ';' is always refused, so a line can never carry a second command.
    if (kind == Kind::ReadOnly || value.isEmpty() || value.contains(QLatin1Char(';')))
        return false;
    // Item 58 value "1" decodes to "2ms", selects index 0 and encodes back to "EX0581;", so it is
    // accepted. "01" also decodes to "2ms" but encodes as "EX0581;", not "EX05801;", so it is
    // refused.
    if (kind == Kind::Option || (kind == Kind::Table && number != 27)) {
        // Shown the way a read would show it, chosen in the editor, written
        // again: only a value that survives unchanged is one the editor makes.
        const QString answer = QStringLiteral("EX") + itemText(number) + value + QLatin1Char(';');
        const QString shown = DecodeMenuAnswer(radioId, number, range, answer, QString());
        const Editor editor = prepareEditor(number, range, shown, int(value.size()));
        const Encoded again = EncodeMenuValue(radioId, number, range, editor.selected, QString(), int(value.size()));
        return again.command && *again.command == answer.toLatin1();
    }
    if (number == 27) {
        // The radio's time zones: sign, hours and minutes, half hours only,
        // from -12:00 to +14:00.
        static const QRegularExpression zone(QStringLiteral("^([+-])(\\d\\d)(00|30)$"));
        const auto m = zone.match(value);
        if (!m.hasMatch())
            return false;
        // "+1430" gives 870 minutes, above 840, and is refused. "-1200" gives 720 and is accepted.
        const int minutes = m.captured(2).toInt() * 60 + m.captured(3).toInt();
        return m.captured(1) == QLatin1String("-") ? minutes <= 12 * 60 : minutes <= 14 * 60;
    }
    static const QRegularExpression signedValue(QStringLiteral("^[+-][0-9]+$"));
    static const QRegularExpression plainValue(QStringLiteral("^[0-9]+$"));
    // A signed item needs an explicit sign. A plain item allows digits only.
    if (!(kind == Kind::Signed ? signedValue : plainValue).match(value).hasMatch())
        return false;
    const auto bounds = rangeBounds(range);
    const auto v = util::parseInt(value);
    // A range without digits gives no bounds, and every value is then refused.
    return bounds && v && *v >= bounds->first && *v <= bounds->second;
}

FileLoad readMenuFile(const QByteArray& data, const QString& radioId)
{
    FileLoad load;
    // Each CR before an LF is removed, so files with CR LF and with bare LF both read.
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    // The line break after the last line ends it; it starts no further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The first line must equal radioId exactly. Otherwise modelMatches stays false and no value
    // is taken.
    if (lines.isEmpty() || !knownModel(radioId) || QString::fromLatin1(lines.first()) != radioId)
        return load;
    load.modelMatches = true;

    const QList<MenuItem> items = MenuItemTable(radioId);
    // Index k is file line k + 1 and holds item k. Lines past the item count are ignored.
    for (int k = 1; k < lines.size() && k <= items.size(); ++k) {
        const QString value = QString::fromLatin1(lines[k]);
        // Empty lines are items never read. They are skipped silently and do not appear in the
        // skipped list.
        if (value.isEmpty() || k == 31 || k == 87)
            continue;
        if (acceptableValue(radioId, k, items[k - 1].range, value))
            load.values.insert(k, value);
        else
            load.skipped << QStringLiteral("line %1 (item %2): %3")
                                .arg(k + 1)
                                .arg(itemText(k), value.size() > 40 ? value.left(40) + QStringLiteral("...") : value);
    }
    return load;
}

} // namespace menu
