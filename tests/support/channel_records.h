#pragma once
// Channel records written out field by field, so that tests do not lean on
// the code that builds records.

#include <QString>

// "MT" channel frequency clarifier mode "1" tone-mode "00" shift "0" name
// "CN01" dcs "CN00" ctcss, then the tail ("_0;" stored, "_1;" skipped, ";"
// as the XML import leaves it).
inline QString testRecord(const char* channel, const char* frequency, char mode, char toneMode, char shift,
                          const char* name, const char* dcs, const char* ctcss, const char* tail = "_0;",
                          const char* clarifier = "+000000")
{
    return QStringLiteral("MT") + QLatin1String(channel) + QLatin1String(frequency) + QLatin1String(clarifier)
           + QLatin1Char(mode) + QLatin1Char('1') + QLatin1Char(toneMode) + QStringLiteral("00") + QLatin1Char(shift)
           + QLatin1Char('0') + QString::fromLatin1(name).leftJustified(12, QLatin1Char(' '), true)
           + QStringLiteral("CN01") + QLatin1String(dcs) + QStringLiteral("CN00") + QLatin1String(ctcss)
           + QLatin1String(tail);
}
