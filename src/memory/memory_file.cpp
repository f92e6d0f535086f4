/*
 * Converts between the memory list's record lines and two file forms. Saving passes each line
 * through fileLine and ends it with CRLF; loading a memory file splits the Latin-1 text into lines
 * and refuses the whole file unless it has exactly 100 lines, each unchanged by fileLine. The XML
 * import gathers the six named child texts of each channel in one pass of a stream reader, then
 * builds each record with importChannel, which falls back to defaults and marks the channel where
 * a value cannot be used.
 */
#include "memory/memory_file.h"

#include <QXmlStreamReader>

#include <array>
#include <optional>

#include "memory/memory_record.h"
#include "radio/tone_tables.h"

namespace memfile {

namespace {

bool isFileCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Printable ASCII and the printable upper half of Latin-1; control characters, DEL and 0x80 to
    // 0x9F are not kept.
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
}

// The lines of a text, each ended by CRLF, LF or CR; a last line without
// an ending counts all the same.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            // A CR directly followed by LF ends one line, not two: "A\r\nB", "A\rB" and "A\nB"
            // each give two lines.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    // An ending after the last line adds no empty line, so "A\r\nB\r\n" is two lines; an empty
    // line between two endings still counts.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

struct Choice
{
    const char* text;
    const char* code;
};

// The code for a text in a table, or nothing.
std::optional<QString> choose(const QString& text, std::initializer_list<Choice> table)
{
    // Exact, case-sensitive text: " FM" or "fm" matches nothing and leaves the caller's fallback.
    for (const Choice& c : table)
        if (text == QLatin1String(c.text))
            return QString::fromLatin1(c.code);
    return std::nullopt;
}

// The order is that of the fields importChannel reads: index 0 is the frequency, 2 the tone mode,
// 4 the label, 5 the CTCSS table index.
const std::array<const char*, 6> ChannelElements{"FREQUENCY", "MODE", "CTCSS", "OFFSET", "LABEL", "TONE"};

// One channel of the import: its line, and whether anything in it had to
// be replaced or fall back.
QString importChannel(int channel, const std::array<QString, 6>& field, bool& adjusted)
{
    QString frequency = field[0].trimmed();
    // A channel without a frequency becomes an empty channel and is not marked as adjusted.
    if (frequency.isEmpty())
        return memrec::EmptyRecord;
    // Separators are dropped, not read as a decimal point: "145.500.000" becomes the nine digits
    // 145500000, and "14,074" becomes 14074.
    frequency.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    bool digits = !frequency.isEmpty() && frequency.size() <= 9;
    for (QChar c : frequency)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        adjusted = true;
        return memrec::EmptyRecord;
    }

    const auto mode = choose(field[1], {{"LSB", "1"}, {"USB", "2"}, {"CW", "3"}, {"FM", "4"}, {"AM", "5"},
                                        {"C4FM", "E"}, {"FM-N", "B"}, {"AM-N", "D"}});
    const auto toneMode = choose(field[2], {{"CTCSS OFF", "0"}, {"CTCSS ENC", "2"}, {"CTCSS ENC/DEC", "1"}});
    const auto shift = choose(field[3], {{"Simplex", "0"}, {"Plus Shift", "1"}, {"Minus Shift", "2"}});
    // Mode falls back to "1", tone mode and shift to "0" below; each fallback marks the channel.
    adjusted = adjusted || !mode || !toneMode || !shift;

    QString label = field[4];
    for (QChar& c : label)
        if (!memrec::isPrintableAscii(c) || c == QLatin1Char(';')) {
            c = QLatin1Char(' ');
            adjusted = true;
        }

    // An empty or unreadable tone is replaced by the first tone like any other.
    bool toneOk = false;
    int tone = field[5].trimmed().toInt(&toneOk);
    if (!toneOk || tone < 0 || tone >= tones::CtcssCount) {
        tone = 0;
        adjusted = true;
    }

    memrec::ChannelFields f;
    f.channel = channel;
    f.frequency = frequency.toLongLong();
    f.modeCode = mode.value_or(QStringLiteral("1")).at(0).toLatin1();
    f.toneMode = toneMode.value_or(QStringLiteral("0")).toInt();
    f.shift = shift.value_or(QStringLiteral("0")).toInt();
    // Padded with blanks and cut to the name's length; a label cut short is not marked.
    f.name = label.leftJustified(memrec::NameLength, QLatin1Char(' '), true);
    f.ctcssIndex = tone;
    // A field set buildRecord refuses also gives the empty channel.
    return memrec::buildRecord(f, memrec::SkipPart::None).value_or(memrec::EmptyRecord);
}

} // namespace

QString fileLine(const QString& line)
{
    if (line.isEmpty())
        return memrec::EmptyRecord;
    QString out = line;
    // A ";" is kept only as the last character, where it ends the record: "a;b;" becomes "a b;".
    for (qsizetype k = 0; k < out.size(); ++k)
        if (!isFileCharacter(out.at(k)) || (out.at(k) == QLatin1Char(';') && k + 1 < out.size()))
            out[k] = QLatin1Char(' ');
    return out;
}

QByteArray encodeMemoryFile(const QStringList& lines, QList<int>* changed)
{
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = fileLine(lines[i]);
        if (changed && line != lines[i])
            changed->append(i + 1);
        // fileLine leaves only Latin-1 characters, so the conversion keeps every one; every line,
        // the last too, gets CRLF.
        out += line.toLatin1() + "\r\n";
    }
    return out;
}

Loaded decodeMemoryFile(const QByteArray& bytes)
{
    Loaded result;
    // The file button reads one byte past the limit, so a file longer than the limit reaches this
    // check.
    if (bytes.size() > MaxMemoryFileBytes) {
        result.error = QStringLiteral("The file is too large to be a memory file.");
        return result;
    }
    const QStringList lines = splitLines(QString::fromLatin1(bytes));
    if (lines.size() != memrec::ChannelCount) {
        result.error = QStringLiteral("The file has %1 lines; a memory file has %2.")
                           .arg(lines.size())
                           .arg(memrec::ChannelCount);
        return result;
    }
    // Only the characters are checked here: any line fileLine would alter refuses the file, named
    // by its 1-based number.
    for (int i = 0; i < lines.size(); ++i)
        if (fileLine(lines[i]) != lines[i]) {
            result.error = QStringLiteral("Line %1 of the file is not a memory channel.").arg(i + 1);
            return result;
        }
    result.lines = lines;
    return result;
}

Loaded importMemoryXml(const QByteArray& bytes)
{
    Loaded result;
    if (bytes.size() > MaxXmlFileBytes) {
        result.error = QStringLiteral("The file is too large to be a memory list.");
        return result;
    }
    QXmlStreamReader xml(bytes);
    QList<std::array<QString, 6>> channels;
    QList<std::array<bool, 6>> found;
    int depth = 0;
    int field = -1;
    bool collecting = false; // inside one of the root's first 100 children
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Depth 1 is the root, 2 a channel, 3 one of its fields; children after the first 100
            // are skipped whole.
            if (depth == 2) {
                collecting = channels.size() < memrec::ChannelCount;
                if (collecting) {
                    channels.append(std::array<QString, 6>{});
                    found.append(std::array<bool, 6>{});
                }
            } else if (depth == 3 && collecting) {
                field = -1;
                for (int k = 0; k < int(ChannelElements.size()); ++k)
                    if (xml.name() == QLatin1String(ChannelElements[size_t(k)]) && !found.last()[size_t(k)])
                        field = k;
                if (field >= 0)
                    found.last()[size_t(field)] = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3)
                field = -1;
            if (depth == 2)
                collecting = false;
            --depth;
        } else if (token == QXmlStreamReader::Characters && collecting && depth >= 3 && field >= 0) {
            channels.last()[size_t(field)] += xml.text().toString();
        }
    }
    // A parse error also ends the loop above, as atEnd turns true on it.
    if (xml.hasError()) {
        result.error = QStringLiteral("The file is not a readable XML document: %1 (line %2).")
                           .arg(xml.errorString())
                           .arg(xml.lineNumber());
        return result;
    }
    if (channels.size() < memrec::ChannelCount) {
        result.error = QStringLiteral("The memory list holds %1 channels; 100 are needed.").arg(channels.size());
        return result;
    }
    // Every channel's six elements are checked before it is converted; adjusted collects 1-based
    // channel numbers.
    for (int i = 0; i < memrec::ChannelCount; ++i) {
        for (int k = 0; k < int(ChannelElements.size()); ++k)
            if (!found[i][size_t(k)]) {
                result.error = QStringLiteral("Channel %1 of the memory list has no %2 element.")
                                   .arg(i + 1)
                                   .arg(QLatin1String(ChannelElements[size_t(k)]));
                return result;
            }
        bool adjusted = false;
        result.lines << importChannel(i + 1, channels[i], adjusted);
        if (adjusted)
            result.adjusted << i + 1;
    }
    return result;
}

bool allEmpty(const QStringList& lines)
{
    for (const QString& line : lines)
        if (!memrec::isEmptyChannel(line))
            return false;
    return true;
}

QString loadedName(const QString& line)
{
    // A line shorter than the import form has no whole name field.
    return line.size() >= memrec::ImportRecordLength ? memrec::nameField(line) : QString();
}

} // namespace memfile
