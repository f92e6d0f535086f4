#pragma once
// Menu files (".F9A" for the FT-991A, ".F9B" for the FT-991): Latin-1 text,
// every line ended by CR LF. Line 1 is the model's RadioId, line n + 1 the
// value of item n as the radio reported it (empty when never read).
//
// A file comes from outside: it is taken only for the model it names, and a
// value only when the item's editor could have produced it, so a line can
// never smuggle a second command (";") to the radio.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace menu {

// Larger files are refused unread.
inline constexpr qint64 MaxFileBytes = 64 * 1024;

// ".F9A", ".F9B", or empty for an unknown model.
QString fileExtension(const QString& radioId);
// The file dialogs' filter in Qt's syntax; empty for an unknown model.
QString fileFilter(const QString& radioId);

// The line of one stored answer: its value part when it has the form
// "EXnnn...;", else the answer whole.
QString fileLine(const QString& answer);
// The whole file: RadioId, then one line per answer in item order.
QByteArray buildMenuFile(const QString& radioId, const QStringList& answers);

// Whether a value read from a file is one the item's editor could produce.
bool acceptableValue(const QString& radioId, int number, const QString& range, const QString& value);

struct FileLoad
{
    bool modelMatches = false;   // line 1 names the connected model
    QMap<int, QString> values;   // item number -> value, for the lines taken
    QStringList skipped;         // a description of every line refused
};
// Items 031 (CAT RATE) and 087 (RADIO ID) are never taken from a file: they
// are not written back, so the grid would show values the radio does not have.
FileLoad readMenuFile(const QByteArray& data, const QString& radioId);

} // namespace menu
