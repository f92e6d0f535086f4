#pragma once
// The model's files: the memory file (one record a line, Latin-1, CRLF
// after every line) and the import of another program's XML channel list.
// Pure code; the handlers behind the file buttons do the dialogs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace memfile {

// Larger files are refused before they are read.
inline constexpr qint64 MaxMemoryFileBytes = 64 * 1024;
inline constexpr qint64 MaxXmlFileBytes = 16 * 1024 * 1024;

// A line as a memory file keeps it: each character that is not printable
// Latin-1, and a ";" before the line's end, made a blank; an empty line an
// empty channel. The reader takes only lines that are their own file line.
QString fileLine(const QString& line);

// The file's bytes for the model's lines, each as fileLine makes it;
// `changed` gets the channels whose line had to be changed.
QByteArray encodeMemoryFile(const QStringList& lines, QList<int>* changed = nullptr);

struct Loaded
{
    QStringList lines; // exactly 100 when error is empty
    QString error;
    // Channels that got a fallback or a replacement (XML import only).
    QList<int> adjusted;
};

// Lines end with CRLF, LF or CR. A file of other than 100 lines, or with an
// empty line, a control character or a ";" before a line's end, is refused.
Loaded decodeMemoryFile(const QByteArray& bytes);

// The root's first 100 child elements, each read from its FREQUENCY, MODE,
// CTCSS, OFFSET, LABEL and TONE children. A document that does not parse,
// has fewer than 100 children or a child without one of the six is refused.
Loaded importMemoryXml(const QByteArray& bytes);

// Whether every line is an empty channel (nothing worth a file).
bool allEmpty(const QStringList& lines);

// The name list item of a loaded line: its name field when the line has
// one, else the empty text.
QString loadedName(const QString& line);

} // namespace memfile
