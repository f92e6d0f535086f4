#pragma once
// What the mode and band buttons of the front panel write. Pure tables: the
// handlers in mode_band_buttons.cpp look their commands up here, and the
// tests check the tables against the radio's command set.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace modeband {

// One mode button: its objectName, caption and the mode command it writes.
struct ModeButtonRow {
    const char* button;
    const char* caption;
    const char* command;
};

// In the order of the captions in the panel's "Mode" row.
inline constexpr std::array<ModeButtonRow, 10> ModeButtons{{
    {"SpeedButton2", "LSB", "MD01;"},
    {"SpeedButton6", "USB", "MD02;"},
    {"SpeedButton22", "AM", "MD05;"},
    {"SpeedButton23", "CW-L", "MD07;"},
    {"SpeedButton60", "CW-U", "MD03;"},
    {"SpeedButton61", "D-LSB", "MD08;"},
    {"SpeedButton24", "D-USB", "MD0C;"},
    {"SpeedButton83", "D-FM", "MD0A;"},
    {"SpeedButton25", "FM", "MD04;"},
    {"SpeedButton26", "C4FM", "MD0E;"},
}};

// One band button. `mode` is empty for the bands whose mode the radio keeps
// itself (2 m, 70 cm). `semiRevOff`: the V/UHF and air bands have no use for
// a Semi-REV left on from a repeater channel.
struct BandButtonRow {
    const char* button;
    const char* caption;
    const char* band;
    const char* mode;
    bool semiRevOff;
};

// Every band button but "11m", which tunes a fixed frequency instead.
inline constexpr std::array<BandButtonRow, 15> BandButtons{{
    {"B_160m", "160m", "BS00;", "MD01;", false},
    {"B_80m", "80m", "BS01;", "MD01;", false},
    {"B_60m", "60m", "BS02;", "MD02;", false},
    {"B_40m", "40m", "BS03;", "MD01;", false},
    {"B_30m", "30m", "BS04;", "MD02;", false},
    {"B_20m", "20m", "BS05;", "MD02;", false},
    {"B_17m", "17m", "BS06;", "MD02;", false},
    {"B_15m", "15m", "BS07;", "MD02;", false},
    {"B_12m", "12m", "BS08;", "MD02;", false},
    {"B_10m", "10m", "BS09;", "MD02;", false},
    {"B_6m", "6m", "BS10;", "MD02;", false},
    {"B_MW", "MW", "BS12;", "MD05;", false},
    {"B_AIR", "AIR", "BS14;", "MD05;", true},
    {"B_2m", "2m", "BS15;", "", true},
    {"B_70cm", "70cm", "BS16;", "", true},
}};

// The 11 m button: AM on 27.180 MHz.
inline constexpr const char* Band11mMode = "MD05;";
inline constexpr const char* Band11mFrequency = "027180000";

// Pause after a band change before the poll resumes, so that the radio has
// switched bands before it is asked again.
inline constexpr int BandReadDelayMs = 120;

// The row of a band button by objectName, or nullptr.
const BandButtonRow* bandRow(const QString& objectName);
// The mode command of a mode button by objectName, or an empty array.
QByteArray modeCommand(const QString& objectName);

// The three commands that make the radio show a memory channel. The
// channel comes from the radio's IF answer: anything but three digits
// (nothing received yet, or a damaged answer) recalls channel "001".
QList<QByteArray> recallSequence(const QString& channel);

} // namespace modeband
