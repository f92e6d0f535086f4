#pragma once
// The four CAT rates: menu captions, the stored name, the poll interval and
// the per-channel reply wait of the memory read.

#include <QString>
#include <array>

struct BaudRow
{
    const char* mainCaption;  // main window's baud menu
    const char* comCaption;   // COM Port window's baud menu
    const char* name;         // stored as "Last BaudRate"
    int baud;
    int pollIntervalMs;
    int replyWaitMs;
};

inline constexpr std::array<BaudRow, 4> BaudTable{{
    {"br__4800 (FPS: 1)", "br__4800 (FPS: 1)", "br__4800", 4800, 1065, 110},
    {"br__9600 (FPS: 2)", "br__9600 (FPS: 2)", "br__9600", 9600, 535, 75},
    {"br_19200 (FPS: 3)", "br_19200 (FPS: 4)", "br_19200", 19200, 270, 60},
    {"br_38400 (FPS: 6)", "br_38400 (FPS: 8)", "br_38400", 38400, 140, 50},
}};

// Row index of a stored name, or -1 when it matches none.
inline int baudRowByName(const QString& name)
{
    for (int i = 0; i < int(BaudTable.size()); ++i)
        if (name == QLatin1String(BaudTable[size_t(i)].name))
            return i;
    return -1;
}
