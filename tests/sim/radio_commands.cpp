/*
 * Simulates a radio's text command set for tests. executeCommand takes one command, first fires
 * any timed events (delayed power-on, end of a tune), and then either answers, returns nothing for
 * an accepted setting, or returns "?;". Two-letter names are looked up first in the kCommands
 * handler table and then in the kSettings rows, each of which reads or writes one int field of
 * RadioState. Frames starting with SPR or SPW skip that lookup and read or write two bytes of a
 * memory image under a checksum. Channel records sit beside in-use and skip bits in that image,
 * and current() picks VFO-A, the recalled channel or its working copy.
 */
#include "sim/radio_commands.h"

#include "sim/radio_menu.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace radiosim {

namespace {

// The answer for every refused command; an accepted setting answers std::nullopt, that is nothing
// at all.
const QByteArray kError = "?;";
constexpr int kTimeZoneItem = 27;
constexpr int kHighSwrReading = 204;  // SWR 3.0 on the meter's 0..255 scale

// ---------------------------------------------------------------- helpers

QByteArray number(qint64 value, int digits)
{
    char buf[32];
    // Zero-pads to at least `digits` places. A longer value is not cut, and a negative one keeps
    // its '-' inside the width: number(-5, 3) gives "-05".
    std::snprintf(buf, sizeof buf, "%0*lld", digits, static_cast<long long>(value));
    return QByteArray(buf);
}

// Strict: exactly `count` decimal digits at `from`.
bool readDigits(const QByteArray& text, int from, int count, int& out)
{
    // Also refuses a span that runs past the end, so handlers can pass fixed offsets into short
    // parameters without checking the size first.
    if (from < 0 || count <= 0 || from + count > text.size())
        return false;
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool readFrequency(const QByteArray& text, int from, qint64& out)
{
    // Nine digits are the width of every frequency field here; "014074000" reads as 14074000, and
    // nine digits always fit in qint64.
    if (from + 9 > text.size())
        return false;
    qint64 value = 0;
    for (int i = from; i < from + 9; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// The FT-991's receive coverage.
bool frequencyInRange(qint64 hz)
{
    return (hz >= 30000 && hz <= 56000000) || (hz >= 118000000 && hz <= 164000000)
        || (hz >= 420000000 && hz <= 470000000);
}

bool validMode(char c)
{
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'E');
}

// What every handler receives: the state to read or change, and the command's time in ms, which
// drives the clock, the tuner and the simulated receiver.
struct Ctx {
    RadioState& s;
    qint64 now;
};

using Reply = std::optional<QByteArray>;
using Handler = Reply (*)(Ctx&, const QByteArray& param);

// Changing frequency or mode of a memory channel tunes a working copy.
Channel& tunable(RadioState& s)
{
    // Only plain Memory mode makes the copy. Once in MemoryTune, later changes keep tuning the
    // same copy, and the stored channel is never altered, so VM returns to it unchanged.
    if (s.memoryMode == MemoryMode::Memory) {
        s.tune = s.channels[s.memoryChannel - 1];
        s.memoryMode = MemoryMode::MemoryTune;
    }
    return s.current();
}

int nextUsedChannel(const RadioState& s, int from, int step)
{
    int ch = from;
    for (int i = 0; i < kChannelCount; ++i) {
        // Wraps through 1..kChannelCount in either direction; from channel 1 with step -1 the
        // first candidate is kChannelCount. The loop tries every channel once and reaches `from`
        // last, so a lone used channel is found even when it is `from`. A result of 0 means no
        // channel is in use.
        ch = (ch - 1 + step + kChannelCount) % kChannelCount + 1;
        if (s.channelInUse(ch))
            return ch;
    }
    return 0;
}

// ------------------------------------------------------------------ bands

struct Band {
    // code is the number BS takes and bandCodeOf returns; low..high is the inclusive range that
    // belongs to the band; start and mode are what VFO-A gets the first time the band is chosen.
    int code;
    qint64 low;
    qint64 high;
    qint64 start;
    char mode;
};

// The row order is what BU and BD step through, wrapping at both ends. GEN (11) is reached by
// stepping too, and code 13 has no row.
constexpr std::array<Band, 16> kBands{{
    {0, 1800000, 2000000, 1840000, '1'},
    {1, 3500000, 4000000, 3573000, '1'},
    {2, 5250000, 5450000, 5357000, '2'},
    {3, 7000000, 7300000, 7074000, '1'},
    {4, 10100000, 10150000, 10136000, '2'},
    {5, 14000000, 14350000, 14074000, '2'},
    {6, 18068000, 18168000, 18100000, '2'},
    {7, 21000000, 21450000, 21074000, '2'},
    {8, 24890000, 24990000, 24915000, '2'},
    {9, 28000000, 29700000, 28074000, '2'},
    {10, 50000000, 54000000, 50313000, '2'},
    {11, 0, 0, 10000000, '5'},  // GEN: whatever lies outside the others
    {12, 500000, 1700000, 999000, '5'},
    {14, 118000000, 137000000, 118000000, '5'},
    {15, 144000000, 148000000, 145000000, '4'},
    {16, 430000000, 450000000, 433000000, '4'},
}};

const Band* bandByCode(int code)
{
    for (const Band& b : kBands)
        if (b.code == code)
            return &b;
    return nullptr;
}

int bandCodeOf(qint64 hz)
{
    // GEN's row is skipped, so any frequency that matches no other row, such as 10000000, gets
    // code 11.
    for (const Band& b : kBands)
        if (b.high > 0 && hz >= b.low && hz <= b.high)
            return b.code;
    return 11;
}

void selectBand(RadioState& s, const Band& band)
{
    // Band keys work on VFO-A: leave memory mode and remember where we were.
    s.memoryMode = MemoryMode::Vfo;
    // The band being left is saved before the target is looked up, so choosing the same band again
    // restores exactly where VFO-A was. A band never visited before starts at its start frequency
    // and mode.
    s.bandStack[bandCodeOf(s.vfoA.frequency)] = {s.vfoA.frequency, s.vfoA.mode};
    const auto it = s.bandStack.find(band.code);
    if (it != s.bandStack.end()) {
        s.vfoA.frequency = it->second.frequency;
        s.vfoA.mode = it->second.mode;
    } else {
        s.vfoA.frequency = band.start;
        s.vfoA.mode = band.mode;
    }
}

// The 25 characters the IF, OI and MR answers share: channel, frequency,
// clarifier (sign, four digits, RX and TX flags), mode, VFO/memory, tone
// mode, "00", shift.
QByteArray infoBody(int channel, const Channel& ch, char vfoOrMemory)
{
    // 3 + 9 + 7 (clarifier) + mode + VFO/memory + tone mode + "00" + shift makes the 25
    // characters. The clarifier must already be 7 characters long for the offsets readInfoBody
    // checks to line up.
    QByteArray r = number(channel, 3) + number(ch.frequency, 9) + ch.clarifier;
    r += ch.mode;
    r += vfoOrMemory;
    r += ch.toneMode;
    r += "00";
    r += ch.shift;
    return r;
}

// Reads the same 25 characters from a channel write ("MT", "MW") into rec.
bool readInfoBody(const QByteArray& p, Channel& rec)
{
    int clar = 0;
    // Characters 0..2, the channel, are checked by the caller. The frequency is written into rec
    // before the other checks run, so on failure rec is partly changed; every caller passes a
    // local copy and drops it.
    if (p.size() < 25 || !readFrequency(p, 3, rec.frequency) || !frequencyInRange(rec.frequency)
        || (p.at(12) != '+' && p.at(12) != '-') || !readDigits(p, 13, 4, clar)
        || (p.at(17) != '0' && p.at(17) != '1') || (p.at(18) != '0' && p.at(18) != '1')
        || !validMode(p.at(19)) || p.at(20) < '0' || p.at(20) > '9'
        || p.at(21) < '0' || p.at(21) > '4' || p.mid(22, 2) != "00"
        || p.at(24) < '0' || p.at(24) > '2')
        return false;
    rec.clarifier = p.mid(12, 7);
    rec.mode = p.at(19);
    rec.memoryFlag = p.at(20);
    rec.toneMode = p.at(21);
    rec.shift = p.at(24);
    return true;
}

// -------------------------------------------------------------- handlers

Reply cmdAC(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "AC00" + number(c.s.tuner, 1) + ';';
    int v = 0;
    if (p.size() != 3 || !p.startsWith("00") || !readDigits(p, 2, 1, v) || v > 2)
        return kError;
    c.s.tuner = v;
    // Only "000".."002" are accepted. Value 2 starts a tune, which advanceTime turns back to 1 at
    // its end: at now 1000 with a duration of 3000 ms, it ends at 4000. Any other value clears the
    // end time.
    c.s.tuneEndsAtMs = v == 2 ? c.now + c.s.tuneDurationMs : -1;
    return std::nullopt;
}

Reply cmdAI(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "AI" + number(c.s.autoInformation ? 1 : 0, 1) + ';';
    if (p != "0" && p != "1")
        return kError;
    c.s.autoInformation = p == "1";
    return std::nullopt;
}

Reply cmdBand(Ctx& c, const QByteArray& p, int step)
{
    if (p != "0")
        return kError;
    // Finds the row of the current band, then moves one row with wrap-around: BU from code 16, the
    // last row, goes to code 0, and BD from 0 goes to 16. bandCodeOf only returns codes that have
    // a row, so idx is always found.
    const int code = bandCodeOf(c.s.vfoA.frequency);
    int idx = 0;
    for (int i = 0; i < int(kBands.size()); ++i)
        if (kBands[i].code == code)
            idx = i;
    idx = (idx + step + int(kBands.size())) % int(kBands.size());
    selectBand(c.s, kBands[idx]);
    return std::nullopt;
}

Reply cmdBS(Ctx& c, const QByteArray& p)
{
    int v = 0;
    if (p.size() != 2 || !readDigits(p, 0, 2, v))
        return kError;
    // Two digits that have no row, such as 13 or 17, are refused.
    const Band* band = bandByCode(v);
    if (!band)
        return kError;
    selectBand(c.s, *band);
    return std::nullopt;
}

Reply cmdBY(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    return QByteArray(receiverBusy(c.s, c.now) ? "BY10;" : "BY00;");
}

Reply cmdCH(Ctx& c, const QByteArray& p)
{
    if (p != "0" && p != "1")
        return kError;
    // In VFO mode CH is accepted and ignored. From MemoryTune it leaves the working copy and goes
    // to the next used channel: "0" steps up and "1" steps down.
    if (c.s.memoryMode == MemoryMode::Vfo)
        return std::nullopt;
    const int ch = nextUsedChannel(c.s, c.s.memoryChannel, p == "0" ? 1 : -1);
    if (ch > 0) {
        c.s.memoryChannel = ch;
        c.s.memoryMode = MemoryMode::Memory;
    }
    return std::nullopt;
}

// Tone settings (CN, CT, OS) apply to what the radio operates on now; in
// memory mode that is the channel itself, so a channel written with "MT"
// and recalled keeps the tones set afterwards.
Reply cmdCN(Ctx& c, const QByteArray& p)
{
    Channel& ch = c.s.current();
    if (p == "00")
        return "CN00" + number(ch.ctcss, 3) + ';';
    if (p == "01")
        return "CN01" + number(ch.dcs, 3) + ';';
    int v = 0;
    // Sets are five characters, for example "00012" sets CTCSS index 12 and "01103" sets the
    // highest DCS index. They apply to current(), so in MemoryTune only the working copy changes.
    if (p.size() != 5 || !readDigits(p, 2, 3, v))
        return kError;
    if (p.startsWith("00") && v <= 49)
        ch.ctcss = v;
    else if (p.startsWith("01") && v <= 103)
        ch.dcs = v;
    else
        return kError;
    return std::nullopt;
}

Reply cmdCT(Ctx& c, const QByteArray& p)
{
    Channel& ch = c.s.current();
    if (p == "0")
        return "CT0" + QByteArray(1, ch.toneMode) + ';';
    int v = 0;
    // Accepts only "00".."04", stored as the tone-mode character that infoBody reports at
    // character 21.
    if (p.size() != 2 || p.at(0) != '0' || !readDigits(p, 1, 1, v) || v > 4)
        return kError;
    ch.toneMode = char('0' + v);
    return std::nullopt;
}

Reply cmdEX(Ctx& c, const QByteArray& p)
{
    return menuCommand(c.s, p);
}

Reply cmdFA(Ctx& c, const QByteArray& p)
{
    // A query reads whatever current() is, a channel included; a set goes through tunable, so
    // setting while on a channel switches to MemoryTune.
    if (p.isEmpty())
        return "FA" + number(c.s.current().frequency, 9) + ';';
    qint64 hz = 0;
    if (p.size() != 9 || !readFrequency(p, 0, hz) || !frequencyInRange(hz))
        return kError;
    tunable(c.s).frequency = hz;
    return std::nullopt;
}

// AGC as reported: "auto" shows the time constant the mode picks.
int reportedAgc(const RadioState& s)
{
    // Any stored value other than 4 is reported unchanged; 4 is replaced by 4, 5 or 6 depending on
    // the current mode.
    if (s.agc != 4)
        return s.agc;
    switch (s.current().mode) {
    case '1': case '2': return 6;            // SSB: auto-slow
    case '4': case '5': case 'B': case 'D':
    case 'A': case 'E': return 5;            // AM, FM: auto-mid
    default: return 4;                       // CW, data: auto-fast
    }
}

Reply cmdGT(Ctx& c, const QByteArray& p)
{
    if (p == "0")
        return "GT0" + number(reportedAgc(c.s), 1) + ';';
    int v = 0;
    // A set takes 0..4, so after "04" in mode '2' a query answers GT06 and not GT04.
    if (p.size() != 2 || p.at(0) != '0' || !readDigits(p, 1, 1, v) || v > 4)
        return kError;
    c.s.agc = v;
    return std::nullopt;
}

Reply cmdID(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    return "ID" + c.s.model + ';';
}

Reply cmdIF(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    return ifAnswer(c.s);
}

Reply cmdIS(Ctx& c, const QByteArray& p)
{
    // The sign is always written: an offset of -50 answers "IS0-0050;". A set takes -1200..+1200.
    if (p == "0")
        return "IS0" + QByteArray(1, c.s.ifShift < 0 ? '-' : '+')
            + number(std::abs(c.s.ifShift), 4) + ';';
    int v = 0;
    if (p.size() != 6 || p.at(0) != '0' || (p.at(1) != '+' && p.at(1) != '-')
        || !readDigits(p, 2, 4, v) || v > 1200)
        return kError;
    c.s.ifShift = p.at(1) == '-' ? -v : v;
    return std::nullopt;
}

Reply cmdMA(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    // Copies frequency, mode, tones and shift into VFO-A, but not the clarifier or the name. In
    // VFO mode nothing happens.
    if (c.s.memoryMode != MemoryMode::Vfo) {
        const Channel from = c.s.current();
        c.s.vfoA.frequency = from.frequency;
        c.s.vfoA.mode = from.mode;
        c.s.vfoA.toneMode = from.toneMode;
        c.s.vfoA.shift = from.shift;
        c.s.vfoA.ctcss = from.ctcss;
        c.s.vfoA.dcs = from.dcs;
        c.s.memoryMode = MemoryMode::Vfo;
    }
    return std::nullopt;
}

Reply cmdMC(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "MC" + number(c.s.memoryChannel, 3) + ';';
    int ch = 0;
    // Channels not in use are refused, so a successful MC always leaves memoryChannel on a stored
    // channel.
    if (p.size() != 3 || !readDigits(p, 0, 3, ch) || ch < 1 || ch > kChannelCount
        || !c.s.channelInUse(ch))
        return kError;
    c.s.memoryChannel = ch;
    c.s.memoryMode = MemoryMode::Memory;
    return std::nullopt;
}

Reply cmdMD(Ctx& c, const QByteArray& p)
{
    if (p == "0")
        return "MD0" + QByteArray(1, c.s.current().mode) + ';';
    if (p.size() != 2 || p.at(0) != '0' || !validMode(p.at(1)))
        return kError;
    tunable(c.s).mode = p.at(1);
    return std::nullopt;
}

Reply cmdMT(Ctx& c, const QByteArray& p)
{
    int ch = 0;
    if (p.size() < 3 || !readDigits(p, 0, 3, ch) || ch < 1 || ch > kChannelCount)
        return kError;
    // Three digits alone are the query, answered by mtAnswer.
    if (p.size() == 3)
        return mtAnswer(c.s, ch);
    // Channel write: the same 38 characters the query answers.
    Channel rec = c.s.channelInUse(ch) ? c.s.channels[ch - 1] : Channel{};
    // A write is 38 characters: the 25-character body, the '0' at character 25 that mtAnswer also
    // writes, and the 12-character name. rec starts from the stored channel, so CTCSS and DCS,
    // which the body lacks, stay as they were.
    if (p.size() != 38 || !readInfoBody(p, rec) || p.at(25) != '0')
        return kError;
    const QByteArray name = p.mid(26, 12);
    // Name characters must be printable and not ';', which would end the command. The 12
    // characters are stored as given, spaces included.
    for (char n : name)
        if (static_cast<unsigned char>(n) < 0x20 || static_cast<unsigned char>(n) > 0x7E || n == ';')
            return kError;
    rec.name = name;
    c.s.storeChannel(ch, rec);
    return std::nullopt;
}

Reply cmdOS(Ctx& c, const QByteArray& p)
{
    Channel& ch = c.s.current();
    if (p == "0")
        return "OS0" + QByteArray(1, ch.shift) + ';';
    int v = 0;
    if (p.size() != 2 || p.at(0) != '0' || !readDigits(p, 1, 1, v) || v > 2)
        return kError;
    ch.shift = char('0' + v);
    return std::nullopt;
}

Reply cmdPS(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return QByteArray(c.s.power ? "PS1;" : "PS0;");
    // Switching off also ends every kind of transmit and turns a running tune (2) back to on (1),
    // so nothing is left to finish while the radio is off.
    if (p == "0") {
        c.s.power = false;
        c.s.powerOnAtMs = -1;
        c.s.catTx = c.s.mox = c.s.radioTx = false;
        if (c.s.tuner == 2)
            c.s.tuner = 1;
        return std::nullopt;
    }
    if (p == "1")
        return std::nullopt;  // already on; power-on from off is handled before
    return kError;
}

Reply cmdQR(Ctx&, const QByteArray& p)
{
    // Quick-memory recall: the sequence the program sends around it ends in
    // "MC", so the radio's QMB slot need not be modelled.
    return p.isEmpty() ? std::nullopt : Reply(kError);
}

Reply cmdRM(Ctx& c, const QByteArray& p)
{
    int meter = 0;
    // Meters 1..8. Meter 2 always reads 0, transmit meters 3..7 read 0 while receiving, and 8, the
    // supply voltage, reads either way. The answer echoes the meter digit: "RM6" with a reading of
    // 204 gives "RM6204;".
    if (p.size() != 1 || !readDigits(p, 0, 1, meter) || meter < 1 || meter > 8)
        return kError;
    const bool tx = c.s.transmitting();
    int v = 0;
    switch (meter) {
    case 1: v = sMeterReading(c.s, c.now); break;
    case 3: v = tx ? c.s.compReading : 0; break;
    case 4: v = tx ? c.s.alcReading : 0; break;
    case 5: v = tx ? c.s.poReading : 0; break;
    case 6: v = tx ? swrReading(c.s) : 0; break;
    case 7: v = tx ? c.s.idReading : 0; break;
    case 8: v = c.s.supplyVoltage; break;
    default: break;
    }
    return "RM" + p + number(v, 3) + ';';
}

Reply cmdSC(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "SC" + number(c.s.scan, 1) + ';';
    int v = 0;
    if (p.size() != 1 || !readDigits(p, 0, 1, v) || v > 2)
        return kError;
    c.s.scan = v;
    return std::nullopt;
}

Reply cmdSM(Ctx& c, const QByteArray& p)
{
    if (p != "0")
        return kError;
    // The same reading that RM1 gives.
    return "SM0" + number(sMeterReading(c.s, c.now), 3) + ';';
}

Reply cmdMX(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "MX" + number(c.s.mox ? 1 : 0, 1) + ';';
    if (p != "0" && p != "1")
        return kError;
    c.s.mox = p == "1";
    return std::nullopt;
}

Reply cmdTX(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty()) {
        // A query reports 1 for a transmit started by this command, otherwise 2 for one by MOX or
        // by the radio itself, otherwise 0. A set changes only catTx.
        const int v = c.s.catTx ? 1 : (c.s.mox || c.s.radioTx) ? 2 : 0;
        return "TX" + number(v, 1) + ';';
    }
    if (p != "0" && p != "1")
        return kError;
    c.s.catTx = p == "1";
    return std::nullopt;
}

Reply cmdVM(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    // Toggles between VFO and memory. From VFO it recalls memoryChannel if that is stored,
    // otherwise the next used channel above it, and fails when none is stored. From MemoryTune it
    // drops the working copy and goes back to the stored channel.
    switch (c.s.memoryMode) {
    case MemoryMode::Vfo: {
        int ch = c.s.channelInUse(c.s.memoryChannel) ? c.s.memoryChannel
                                                     : nextUsedChannel(c.s, c.s.memoryChannel, 1);
        if (ch == 0)
            return kError;  // no channel stored
        c.s.memoryChannel = ch;
        c.s.memoryMode = MemoryMode::Memory;
        break;
    }
    case MemoryMode::Memory:
        c.s.memoryMode = MemoryMode::Vfo;
        break;
    case MemoryMode::MemoryTune:
        c.s.memoryMode = MemoryMode::Memory;
        break;
    }
    return std::nullopt;
}

// ----------------------------------------------- VFO-B, split, memories

// Copies what a VFO carries from one set to another (not a channel's name).
void copyVfo(Channel& to, const Channel& from)
{
    // Tones, shift, clarifier and name stay with the target.
    to.frequency = from.frequency;
    to.mode = from.mode;
}

Reply cmdAB(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    copyVfo(c.s.vfoB, c.s.current());
    return std::nullopt;
}

Reply cmdBA(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    // Goes through tunable, so on a memory channel BA changes the working copy and not the
    // channel.
    copyVfo(tunable(c.s), c.s.vfoB);
    return std::nullopt;
}

Reply cmdSV(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    Channel& a = tunable(c.s);
    // b is copied out before vfoB is overwritten; a reference would read the new value and leave
    // both sides equal.
    const Channel b = c.s.vfoB;
    copyVfo(c.s.vfoB, a);
    copyVfo(a, b);
    return std::nullopt;
}

Reply cmdAM(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    // VFO-A into the memory channel last chosen; a stored name stays.
    const int ch = c.s.memoryChannel;
    Channel rec = c.s.vfoA;
    rec.memoryFlag = '1';
    // memoryChannel may name an unused channel; it is then stored with a blank name and marked in
    // use.
    rec.name = c.s.channelInUse(ch) ? c.s.channels[ch - 1].name : QByteArray(12, ' ');
    c.s.storeChannel(ch, rec);
    return std::nullopt;
}

void quickSplit(RadioState& s)
{
    const Channel& a = s.current();
    // VFO-B goes 5 kHz above the current frequency, capped at 470000000, so 14074000 gives
    // 14079000. Mode is copied and split turns on.
    s.vfoB.frequency = std::min<qint64>(a.frequency + 5000, 470000000);
    s.vfoB.mode = a.mode;
    s.split = true;
}

Reply cmdQS(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    quickSplit(c.s);
    return std::nullopt;
}

Reply cmdFB(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "FB" + number(c.s.vfoB.frequency, 9) + ';';
    qint64 hz = 0;
    if (p.size() != 9 || !readFrequency(p, 0, hz) || !frequencyInRange(hz))
        return kError;
    c.s.vfoB.frequency = hz;
    return std::nullopt;
}

// FT sets with 2 (VFO-A transmits) or 3 (VFO-B), also 0 and 1, and reports 0 or 1.
Reply cmdFT(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return QByteArray(c.s.split ? "FT1;" : "FT0;");
    if (p.size() != 1 || p.at(0) < '0' || p.at(0) > '3')
        return kError;
    // '1' and '3' both turn split on; '0' and '2' turn it off.
    c.s.split = p.at(0) == '1' || p.at(0) == '3';
    return std::nullopt;
}

Reply cmdST(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return QByteArray(c.s.split ? "ST1;" : "ST0;");
    // "2" is the quick split, which also turns split on.
    if (p == "2")
        quickSplit(c.s);
    else if (p == "0" || p == "1")
        c.s.split = p == "1";
    else
        return kError;
    return std::nullopt;
}

Reply cmdOI(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    // VFO-B is reported in the IF layout, with memoryChannel as the channel and '0' in the
    // VFO/memory position.
    return "OI" + infoBody(c.s.memoryChannel, c.s.vfoB, '0') + ';';
}

Reply cmdMR(Ctx& c, const QByteArray& p)
{
    int ch = 0;
    if (p.size() != 3 || !readDigits(p, 0, 3, ch) || ch < 1 || ch > kChannelCount)
        return kError;
    if (!c.s.channelInUse(ch))
        return kError;
    const Channel& rec = c.s.channels[ch - 1];
    // The channel's own memoryFlag goes in the VFO/memory position.
    return "MR" + infoBody(ch, rec, rec.memoryFlag) + ';';
}

// A channel write without tag: the name and the tones of a stored channel stay.
Reply cmdMW(Ctx& c, const QByteArray& p)
{
    int ch = 0;
    // Exactly the 25-character body, with no tag or name. A channel not in use starts from a
    // default Channel, whose name storeChannel pads to 12 characters.
    if (p.size() != 25 || !readDigits(p, 0, 3, ch) || ch < 1 || ch > kChannelCount)
        return kError;
    Channel rec = c.s.channelInUse(ch) ? c.s.channels[ch - 1] : Channel{};
    if (!readInfoBody(p, rec))
        return kError;
    c.s.storeChannel(ch, rec);
    return std::nullopt;
}

// ------------------------------------------------------------ clarifier

int clarifierOffset(const Channel& ch)
{
    // Character 0 is the sign and 1..4 the amount, so "-0120" followed by the switch flags gives
    // -120. A field that fails to read gives 0.
    int v = 0;
    readDigits(ch.clarifier, 1, 4, v);
    return ch.clarifier.startsWith('-') ? -v : v;
}

void setClarifierOffset(Channel& ch, int hz)
{
    hz = std::clamp(hz, -9999, 9999);
    // Clamped to four digits; characters 5 and 6, the switches, are carried over unchanged.
    ch.clarifier = QByteArray(1, hz < 0 ? '-' : '+') + number(std::abs(hz), 4) + ch.clarifier.mid(5, 2);
}

// RT and XT: the RX and TX clarifier switches, characters 6 and 7 of the field.
Reply clarifierSwitch(Ctx& c, const QByteArray& p, const char* name, int at)
{
    // `at` counts from 0, so RT's 5 and XT's 6 are the sixth and seventh characters.
    Channel& ch = c.s.current();
    if (p.isEmpty())
        return name + QByteArray(1, ch.clarifier.at(at)) + ';';
    if (p != "0" && p != "1")
        return kError;
    ch.clarifier[at] = p.at(0);
    return std::nullopt;
}

Reply cmdRT(Ctx& c, const QByteArray& p) { return clarifierSwitch(c, p, "RT", 5); }
Reply cmdXT(Ctx& c, const QByteArray& p) { return clarifierSwitch(c, p, "XT", 6); }

Reply clarifierStep(Ctx& c, const QByteArray& p, int sign)
{
    int v = 0;
    if (p.size() != 4 || !readDigits(p, 0, 4, v))
        return kError;
    Channel& ch = c.s.current();
    // RU0100 on +0050 gives +0150. Steps past ±9999 stop at the limit instead of wrapping.
    setClarifierOffset(ch, clarifierOffset(ch) + sign * v);
    return std::nullopt;
}

Reply cmdRU(Ctx& c, const QByteArray& p) { return clarifierStep(c, p, 1); }
Reply cmdRD(Ctx& c, const QByteArray& p) { return clarifierStep(c, p, -1); }

Reply cmdRC(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    setClarifierOffset(c.s.current(), 0);
    return std::nullopt;
}

// ------------------------------------------------------------ width

struct WidthRange {
    int min;
    int max;
    int byDefault;
};

// The SH index range of a mode with NARROW on or off; no range for the
// modes without a width choice (AM, FM, C4FM).
std::optional<WidthRange> widthRange(char mode, bool narrow)
{
    switch (mode) {
    case '1': case '2':                                   // SSB
        // Each range is {min, max, byDefault}; the two SSB ranges meet at 9 and the other two at
        // 10.
        return narrow ? WidthRange{1, 9, 9} : WidthRange{9, 21, 14};
    case '3': case '7': case '6': case '9': case '8': case 'C':  // CW, RTTY, data
        return narrow ? WidthRange{1, 10, 10} : WidthRange{10, 17, 16};
    default:
        return std::nullopt;
    }
}

// Brings `width` to the mode shown: the width kept for it, or its default;
// a kept width outside what NARROW allows now falls back to the default.
void syncWidth(RadioState& s)
{
    const char mode = s.current().mode;
    // widthMode is the mode that `width` belongs to. On a mode change the old width is filed under
    // the old mode and the new mode's kept width comes back.
    if (mode != s.widthMode) {
        s.widthByMode[s.widthMode] = s.width;
        const auto kept = s.widthByMode.find(mode);
        const auto range = widthRange(mode, s.narrow != 0);
        // A mode never seen before gets its default, or 0 when it has no width choice.
        s.width = kept != s.widthByMode.end() ? kept->second : range ? range->byDefault : 0;
        s.widthMode = mode;
    }
    // A kept width can fall outside the range when NARROW changed meanwhile; SSB kept at 14 with
    // NARROW now on becomes 9.
    const auto range = widthRange(mode, s.narrow != 0);
    if (range && (s.width < range->min || s.width > range->max))
        s.width = range->byDefault;
}

Reply cmdSH(Ctx& c, const QByteArray& p)
{
    // Synced first, so a query after a mode change reports the new mode's width. A set must fit
    // the current range: in SSB with NARROW off, 09..21 are accepted. A mode with no range accepts
    // 00..21.
    syncWidth(c.s);
    if (p == "0")
        return "SH0" + number(c.s.width, 2) + ';';
    int v = 0;
    if (p.size() != 3 || p.at(0) != '0' || !readDigits(p, 1, 2, v) || v > 21)
        return kError;
    const auto range = widthRange(c.s.current().mode, c.s.narrow != 0);
    if (range && (v < range->min || v > range->max))
        return kError;
    c.s.width = v;
    return std::nullopt;
}

Reply cmdNA(Ctx& c, const QByteArray& p)
{
    if (p == "0")
        return "NA0" + number(c.s.narrow, 1) + ';';
    if (p != "00" && p != "01")
        return kError;
    // Synced before the change so the old width is filed against the old state, and after it so a
    // width the new range forbids falls back to the default: SSB 14 becomes 9 when NARROW turns
    // on.
    syncWidth(c.s);
    c.s.narrow = p == "01";
    syncWidth(c.s);
    return std::nullopt;
}

// ---------------------------------------------------- keyer, display, clock

Reply cmdKM(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty() || p.at(0) < '1' || p.at(0) > '5')
        return kError;
    // The first character picks memory 1..5. "KM1" alone is the query, so an empty text can never
    // be stored; a set stores up to 50 printable characters.
    QByteArray& message = c.s.keyerMemory[size_t(p.at(0) - '1')];
    if (p.size() == 1)
        return "KM" + p + message + ';';
    const QByteArray text = p.mid(1);
    if (text.size() > 50)
        return kError;
    for (char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
            return kError;
    message = text;
    return std::nullopt;
}

// Sends keyer memory 1..5 ("1".."5") or message 1..5 ("6".."A").
Reply cmdKY(Ctx&, const QByteArray& p)
{
    if (p.size() != 1 || !((p.at(0) >= '1' && p.at(0) <= '9') || p.at(0) == 'A'))
        return kError;
    return std::nullopt;
}

// Records voice message 1..5, or stops ("LM00;").
Reply cmdLM(Ctx&, const QByteArray& p)
{
    if (p.size() != 2 || p.at(0) != '0' || p.at(1) < '0' || p.at(1) > '5')
        return kError;
    return std::nullopt;
}

Reply cmdDA(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "DA00" + number(c.s.dimmerLed, 2) + number(c.s.dimmerTft, 2) + ';';
    int led = 0;
    int tft = 0;
    // After "00", two digits for the LED level (1..2) and two for the TFT level (0..15).
    if (p.size() != 6 || !p.startsWith("00") || !readDigits(p, 2, 2, led) || !readDigits(p, 4, 2, tft)
        || led < 1 || led > 2 || tft > 15)
        return kError;
    c.s.dimmerLed = led;
    c.s.dimmerTft = tft;
    return std::nullopt;
}

// The clock as it runs now: day and seconds since midnight.
std::pair<qint64, int> clockNow(const RadioState& s, qint64 nowMs)
{
    // The clock is a set point (a Julian day plus seconds at clockSetAtMs) plus the whole seconds
    // since then. Set to 86390 s, 15000 ms later the total is 86405, which is the next day at 5 s.
    // Time before the set point counts as 0.
    const qint64 total = s.clockSeconds + std::max<qint64>(0, nowMs - s.clockSetAtMs) / 1000;
    return {s.clockJulianDay + total / 86400, int(total % 86400)};
}

Reply cmdDT(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return kError;
    const auto [day, seconds] = clockNow(c.s, c.now);
    const QByteArray value = p.mid(1);
    switch (p.at(0)) {
    case '0': {
        if (value.isEmpty())
            return "DT0" + QDate::fromJulianDay(day).toString(QStringLiteral("yyyyMMdd")).toLatin1() + ';';
        int digits = 0;
        const QDate date = QDate::fromString(QString::fromLatin1(value), QStringLiteral("yyyyMMdd"));
        if (value.size() != 8 || !readDigits(value, 0, 8, digits) || !date.isValid())
            return kError;
        c.s.clockJulianDay = date.toJulianDay();
        // Setting the date keeps the current time of day. Restarting clockSetAtMs at now keeps the
        // two in step, as the time branch does for the day.
        c.s.clockSeconds = seconds;
        c.s.clockSetAtMs = c.now;
        return std::nullopt;
    }
    case '1': {
        if (value.isEmpty())
            return "DT1" + number(seconds / 3600, 2) + number(seconds / 60 % 60, 2) + number(seconds % 60, 2)
                + ';';
        int h = 0, m = 0, sec = 0;
        if (value.size() != 6 || !readDigits(value, 0, 2, h) || !readDigits(value, 2, 2, m)
            || !readDigits(value, 4, 2, sec) || h > 23 || m > 59 || sec > 59)
            return kError;
        c.s.clockJulianDay = day;
        c.s.clockSeconds = h * 3600 + m * 60 + sec;
        c.s.clockSetAtMs = c.now;
        return std::nullopt;
    }
    case '2':
        // The time zone is the radio's menu item 027.
        if (value.isEmpty())
            return "DT2" + menuValue(c.s, kTimeZoneItem) + ';';
        // A set goes through the menu as "027" plus the value, so the menu's own rules check it.
        return menuCommand(c.s, number(kTimeZoneItem, 3) + value);
    default:
        return kError;
    }
}

// RI: 0 high SWR, 7 transmitting, 8 receiving a signal; the others (REC,
// PLAY, ...) are off.
Reply cmdRI(Ctx& c, const QByteArray& p)
{
    int item = 0;
    if (p.size() != 1 || !readDigits(p, 0, 1, item) || item > 8)
        return kError;
    bool on = false;
    // Items 1..6 always answer 0.
    if (item == 0)
        on = c.s.transmitting() && swrReading(c.s) >= kHighSwrReading;
    else if (item == 7)
        on = c.s.transmitting();
    else if (item == 8)
        on = receiverBusy(c.s, c.now);
    return "RI" + p + (on ? "1;" : "0;");
}

// Commands with no parameter whose effect lies outside the state kept here
// (zero-in, microphone up/down, QMB store).
Reply cmdPlain(Ctx&, const QByteArray& p)
{
    return p.isEmpty() ? std::nullopt : Reply(kError);
}

// Encoder up/down: dial (0) or multi knob, 01..99 steps.
Reply cmdEncoder(Ctx&, const QByteArray& p)
{
    int steps = 0;
    // The first digit picks the dial or the knob, then 01..99 steps follow; "000" is refused.
    if (p.size() != 3 || p.at(0) < '0' || p.at(0) > '9' || !readDigits(p, 1, 2, steps) || steps < 1)
        return kError;
    return std::nullopt;
}

Reply fixedAnswer(const QByteArray& p, const char* answer)
{
    // Any parameter makes the fixed query an error.
    return p.isEmpty() ? Reply(QByteArray(answer)) : Reply(kError);
}

Reply cmdRS(Ctx&, const QByteArray& p) { return fixedAnswer(p, "RS0;"); }  // not in menu mode
Reply cmdUL(Ctx&, const QByteArray& p) { return fixedAnswer(p, "UL0;"); }  // PLL locked
Reply cmdBU(Ctx& c, const QByteArray& p) { return cmdBand(c, p, 1); }
Reply cmdBD(Ctx& c, const QByteArray& p) { return cmdBand(c, p, -1); }

struct Command {
    std::string_view name;
    Handler handler;
};

// The commands with a shape of their own, by name.
constexpr Command kCommands[] = {
    {"AB", cmdAB},   {"AC", cmdAC},   {"AI", cmdAI},   {"AM", cmdAM},   {"BA", cmdBA},
    {"BD", cmdBD},   {"BS", cmdBS},   {"BU", cmdBU},   {"BY", cmdBY},   {"CH", cmdCH},
    {"CN", cmdCN},   {"CT", cmdCT},   {"DA", cmdDA},   {"DN", cmdPlain}, {"DT", cmdDT},
    {"ED", cmdEncoder}, {"EU", cmdEncoder}, {"EX", cmdEX}, {"FA", cmdFA}, {"FB", cmdFB},
    {"FT", cmdFT},   {"GT", cmdGT},   {"ID", cmdID},   {"IF", cmdIF},   {"IS", cmdIS},
    {"KM", cmdKM},   {"KY", cmdKY},   {"LM", cmdLM},   {"MA", cmdMA},   {"MC", cmdMC},
    {"MD", cmdMD},   {"MR", cmdMR},   {"MT", cmdMT},   {"MW", cmdMW},   {"MX", cmdMX},
    {"NA", cmdNA},   {"OI", cmdOI},   {"OS", cmdOS},   {"PS", cmdPS},   {"QI", cmdPlain},
    {"QR", cmdQR},   {"QS", cmdQS},   {"RC", cmdRC},   {"RD", cmdRD},   {"RI", cmdRI},
    {"RM", cmdRM},   {"RS", cmdRS},   {"RT", cmdRT},   {"RU", cmdRU},   {"SC", cmdSC},
    {"SH", cmdSH},   {"SM", cmdSM},   {"ST", cmdST},   {"SV", cmdSV},   {"TX", cmdTX},
    {"UL", cmdUL},   {"UP", cmdPlain}, {"VM", cmdVM},  {"XT", cmdXT},   {"ZI", cmdPlain},
};

// Linear search. executeCommand tries this table before kSettings, so a name here never reaches
// settingCommand.
const Command* findCommand(std::string_view name)
{
    for (const Command& c : kCommands)
        if (c.name == name)
            return &c;
    return nullptr;
}

// --------------------------------------------------------------- settings

// A value the radio reports as name + `fixed` + `digits` digits and sets with
// the same text: most switches and levels follow this shape. A command with
// several values (CO00..CO03) has a row for each.
struct Setting {
    std::string_view name;
    std::string_view fixed;
    int digits;
    int min;
    int max;
    // Pointer to the int member that the row reads and writes, so one row serves any RadioState
    // field.
    int RadioState::*field;
};

// Rows that share a name are told apart by `fixed`. With an empty `fixed` the parameter is just
// the digits, so "KS020" sets keySpeed to 20.
constexpr Setting kSettings[] = {
    {"AG", "0", 3, 0, 255, &RadioState::afGain},
    {"BC", "0", 1, 0, 1, &RadioState::dnf},
    {"BI", "", 1, 0, 1, &RadioState::breakIn},
    {"BP", "00", 3, 0, 1, &RadioState::notchOn},
    {"BP", "01", 3, 1, 320, &RadioState::notchFreq},
    {"CO", "00", 4, 0, 1, &RadioState::contourOn},
    {"CO", "01", 4, 10, 3200, &RadioState::contourFreq},
    {"CO", "02", 4, 0, 1, &RadioState::apfOn},
    {"CO", "03", 4, 0, 50, &RadioState::apfFreq},
    {"CS", "", 1, 0, 1, &RadioState::cwSpot},
    {"FS", "", 1, 0, 1, &RadioState::fastStep},
    {"KP", "", 2, 0, 75, &RadioState::keyPitch},
    {"KR", "", 1, 0, 1, &RadioState::keyer},
    {"KS", "", 3, 4, 60, &RadioState::keySpeed},
    {"LK", "", 1, 0, 1, &RadioState::lock},
    {"MG", "", 3, 0, 100, &RadioState::micGain},
    {"ML", "0", 3, 0, 1, &RadioState::monitorOn},
    {"ML", "1", 3, 0, 100, &RadioState::monitorLevel},
    {"MS", "", 1, 0, 5, &RadioState::meterSelect},
    {"NB", "0", 1, 0, 1, &RadioState::noiseBlanker},
    {"NL", "0", 3, 0, 10, &RadioState::nbLevel},
    {"NR", "0", 1, 0, 1, &RadioState::dnrOn},
    {"PA", "0", 1, 0, 2, &RadioState::preamp},
    {"PB", "0", 1, 0, 5, &RadioState::playback},
    {"PC", "", 3, 5, 100, &RadioState::txPower},
    {"PL", "", 3, 0, 100, &RadioState::processorLevel},
    {"PR", "0", 1, 0, 1, &RadioState::processor},
    {"PR", "1", 1, 0, 1, &RadioState::micEq},
    {"RA", "0", 1, 0, 1, &RadioState::att},
    {"RG", "0", 3, 0, 255, &RadioState::rfGain},
    {"RL", "0", 2, 1, 15, &RadioState::dnrLevel},
    {"SD", "", 4, 30, 3000, &RadioState::semiBreakInDelay},
    {"SQ", "0", 3, 0, 100, &RadioState::squelch},
    {"TS", "", 1, 0, 1, &RadioState::txWatch},
    {"VD", "", 4, 30, 3000, &RadioState::voxDelay},
    {"VG", "", 3, 0, 100, &RadioState::voxGain},
    {"VS", "", 1, 0, 1, &RadioState::vfoSelect},
    {"VX", "", 1, 0, 1, &RadioState::vox},
};

bool isSetting(std::string_view name)
{
    // This only routes the name; a bad parameter is still refused in settingCommand.
    return std::any_of(std::begin(kSettings), std::end(kSettings),
                       [&](const Setting& s) { return s.name == name; });
}

Reply settingCommand(Ctx& c, std::string_view name, const QByteArray& p)
{
    for (const Setting& row : kSettings) {
        const QByteArray fixed(row.fixed.data(), qsizetype(row.fixed.size()));
        // The first row whose name matches and whose prefix starts the parameter wins, so "BP00…"
        // uses the "00" row. A parameter that fits no row, such as "BP02001", is refused.
        if (row.name != name || !p.startsWith(fixed))
            continue;
        if (p.size() == fixed.size())
            return QByteArray(row.name.data(), 2) + fixed + number(c.s.*row.field, row.digits) + ';';
        int v = 0;
        // The digit count must match exactly, and the value must lie within min..max.
        if (p.size() != fixed.size() + row.digits || !readDigits(p, int(fixed.size()), row.digits, v)
            || v < row.min || v > row.max)
            return kError;
        c.s.*row.field = v;
        return std::nullopt;
    }
    return kError;
}

// ------------------------------------------------------- radio memory

std::optional<QByteArray> memoryFrame(RadioState& s, const QByteArray& frame)
{
    const bool read = frame.startsWith("SPR");
    const int length = read ? 7 : 9;
    // A read frame is "SPR", two address bytes, checksum, ';' (7); a write adds two data bytes
    // (9). The checksum covers every byte before it and is compared as an unsigned byte.
    if (frame.size() != length || frame.at(length - 1) != ';'
        || memoryChecksum(frame.left(length - 2)) != static_cast<quint8>(frame.at(length - 2)))
        return kError;
    // The RS-232 CAT port has no access to the radio's memory.
    if (s.connection == Connection::Rs232)
        return kError;
    // The address is big-endian, and the second byte of the pair wraps, so address 0xFFFF pairs
    // with 0.
    const int address = (static_cast<quint8>(frame.at(3)) << 8) | static_cast<quint8>(frame.at(4));
    const int next = (address + 1) & 0xFFFF;
    if (read) {
        // The reply echoes "SPR" and the address, then adds the two bytes and a checksum over all
        // of that.
        QByteArray reply = frame.left(5);
        reply += s.memoryImage.at(address);
        reply += s.memoryImage.at(next);
        reply += static_cast<char>(memoryChecksum(reply));
        reply += ';';
        return reply;
    }
    s.memoryImage[address] = frame.at(5);
    s.memoryImage[next] = frame.at(6);
    // A write is acknowledged with "A;" and no data.
    return QByteArray("A;");
}

// ------------------------------------------------------------ receiver

struct ReceiverReading {
    bool busy;
    int sMeter;
};

// Band activity: stations of different strengths, each for a while, then
// quiet; the pattern repeats every half minute.
struct ActivityPeriod {
    int ms;
    int level;  // S-meter of the station heard, 0 for quiet
};
// The durations add up to 29500 ms, the length of one cycle.
constexpr ActivityPeriod kActivity[] = {
    {4200, 150}, {2600, 0}, {1800, 90}, {5400, 0}, {7300, 200}, {1200, 0}, {3100, 60}, {3900, 0},
};

ReceiverReading receiverReading(const RadioState& s, qint64 nowMs)
{
    // Order of precedence: a radio that is off hears nothing; a transmit mutes only the simulated
    // signals; an explicit schedule beats band activity; with neither, the fixed busy and sMeter
    // fields are returned, even while transmitting.
    if (!s.power)
        return {false, 0};
    const RadioState::BusySchedule& schedule = s.busySchedule;
    // On the air the receiver is muted: the stations it would hear move
    // neither the busy flag nor the S-meter.
    if (s.transmitting() && (schedule.onMs > 0 || s.bandActivity))
        return {false, 0};
    if (schedule.onMs > 0) {
        const qint64 cycle = qint64(schedule.onMs) + std::max(0, schedule.offMs);
        // The double modulo keeps the phase in 0..cycle-1 even before fromMs: on 1000 and off 2000
        // at fromMs-500 gives 2500, which is off. A negative offMs counts as 0.
        const qint64 at = ((nowMs - schedule.fromMs) % cycle + cycle) % cycle;
        return at < schedule.onMs ? ReceiverReading{true, schedule.sMeter} : ReceiverReading{false, 0};
    }
    if (s.bandActivity) {
        qint64 cycle = 0;
        for (const ActivityPeriod& p : kActivity)
            cycle += p.ms;
        // The phase comes from the time value alone; at 5000 the 2600 ms quiet period is running.
        qint64 at = nowMs % cycle;
        for (const ActivityPeriod& p : kActivity) {
            if (at >= p.ms) {
                at -= p.ms;
                continue;
            }
            if (p.level == 0)
                return {false, 0};
            // Fading: two slow swings around the station's level.
            const double t = double(nowMs);
            // Sines with periods of 3100 and 1300 ms add up to ±35, so level 60 moves between 25
            // and 95. The clamp to 1..255 keeps a busy reading from ever showing 0.
            const double v = p.level + 25.0 * std::sin(t * 2.0 * std::numbers::pi / 3100.0)
                + 10.0 * std::sin(t * 2.0 * std::numbers::pi / 1300.0);
            return {true, std::clamp(int(std::lround(v)), 1, 255)};
        }
    }
    return {s.busy, s.sMeter};
}

}  // namespace

// ------------------------------------------------------------ public

int commandLength(const QByteArray& buffer)
{
    // Memory frames get fixed lengths because their binary bytes may contain ';'. A result of 0
    // means the buffer does not yet hold a whole command: "FA0140" gives 0 and "FA;IF;" gives 3.
    if (buffer.startsWith("SPR"))
        return buffer.size() >= 7 ? 7 : 0;
    if (buffer.startsWith("SPW"))
        return buffer.size() >= 9 ? 9 : 0;
    const int end = buffer.indexOf(';');
    return end < 0 ? 0 : end + 1;
}

void advanceTime(RadioState& s, qint64 nowMs)
{
    // Timed events fire on the first call at or after their time, and executeCommand makes that
    // call before every command.
    if (!s.power && s.powerOnAtMs >= 0 && nowMs >= s.powerOnAtMs) {
        s.power = true;
        s.powerOnAtMs = -1;
    }
    if (s.tuner == 2 && s.tuneEndsAtMs >= 0 && nowMs >= s.tuneEndsAtMs) {
        s.tuner = 1;
        s.tuneEndsAtMs = -1;
    }
}

std::optional<QByteArray> executeCommand(RadioState& s, const QByteArray& command, qint64 nowMs)
{
    advanceTime(s, nowMs);
    const bool memory = command.startsWith("SPR") || command.startsWith("SPW");
    if (!s.power) {
        // A switched-off radio hears only its power commands.
        if (command == "PS;")
            return s.offAnswerNul ? QByteArray("PS0;", 5) : QByteArray("PS0;");
        // A second PS1 while a delayed power-on is pending does not restart the delay.
        if (command == "PS1;" && s.powerOnAtMs < 0) {
            if (s.powerOnDelayMs <= 0)
                s.power = true;
            else
                s.powerOnAtMs = nowMs + s.powerOnDelayMs;
        }
        return std::nullopt;
    }
    if (memory)
        return memoryFrame(s, command);
    // At least a two-letter name and ';' are needed. The parameter is what lies between them, so
    // "MD02;" gives name "MD" and parameter "02".
    if (command.size() < 3 || !command.endsWith(';'))
        return kError;
    const char a = command.at(0);
    const char b = command.at(1);
    if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z')
        return kError;
    const std::string_view name(command.constData(), 2);
    const QByteArray param = command.mid(2, command.size() - 3);
    Ctx ctx{s, nowMs};
    if (const Command* cmd = findCommand(name))
        return cmd->handler(ctx, param);
    if (isSetting(name))
        return settingCommand(ctx, name, param);
    return kError;
}

quint8 memoryChecksum(const QByteArray& bytes)
{
    // Sum of the bytes modulo 256: bytes 0x53 and 0x50 give 0xA3.
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<quint8>(c);
    return static_cast<quint8>(sum & 0xFF);
}

QByteArray memoryReadRequest(quint16 address)
{
    QByteArray f("SPR");
    // High byte first, as memoryFrame reads it.
    f += static_cast<char>(address >> 8);
    f += static_cast<char>(address & 0xFF);
    f += static_cast<char>(memoryChecksum(f));
    f += ';';
    return f;
}

QByteArray memoryWriteRequest(quint16 address, char data, char dataNext)
{
    QByteArray f("SPW");
    f += static_cast<char>(address >> 8);
    f += static_cast<char>(address & 0xFF);
    f += data;
    f += dataNext;
    f += static_cast<char>(memoryChecksum(f));
    f += ';';
    return f;
}

QByteArray ifAnswer(const RadioState& s)
{
    // The VFO/memory digit is '0' plus the MemoryMode enumerator's value.
    return "IF" + infoBody(s.memoryChannel, s.current(), char('0' + int(s.memoryMode))) + ';';
}

QByteArray mtAnswer(const RadioState& s, int channel)
{
    if (channel < 1 || channel > kChannelCount || !s.channelInUse(channel))
        return kError;
    const Channel& ch = s.channels[channel - 1];
    // The name is padded or cut to exactly 12, so the answer is always 2 + 25 + 1 + 12 + 1 = 41
    // characters.
    return "MT" + infoBody(channel, ch, ch.memoryFlag) + '0' + ch.name.leftJustified(12, ' ', true) + ';';
}

bool receiverBusy(const RadioState& s, qint64 nowMs)
{
    return receiverReading(s, nowMs).busy;
}

int sMeterReading(const RadioState& s, qint64 nowMs)
{
    return receiverReading(s, nowMs).sMeter;
}

int swrReading(const RadioState& s)
{
    // With no profile the fixed swrReading is used. Otherwise the reading is interpolated between
    // (frequency, reading) points, with the ends held flat: (14000000, 50) and (14350000, 120) at
    // 14175000 give 85. The interpolation is only reached with f0 < hz <= f1, so f1 - f0 is never
    // 0.
    const auto& points = s.swrProfile;
    if (points.empty())
        return s.swrReading;
    const qint64 hz = s.transmitFrequency();
    if (hz <= points.front().first)
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [f1, r1] = points[i];
        if (hz > f1)
            continue;
        const auto& [f0, r0] = points[i - 1];
        const double t = double(hz - f0) / double(f1 - f0);
        return std::clamp(int(std::lround(r0 + t * (r1 - r0))), 0, 255);
    }
    return points.back().second;
}

QByteArray pollQuery(const QByteArray& channel)
{
    // `channel` goes straight after "MT" and needs no ';' of its own, so "002" gives
    // "...LK;MT002;CN00;...". Several queries appear more than once.
    return "PS;FA;SM0;PC;AG0;RG0;SC;IF;LK;MT" + channel
        + ";CN00;CN01;NA0;RM6;RM8;RM4;RM5;BY;AG0;RG0;MX;AI0;RM6;RM8;RM4;RM5;TX;RA0;PA0;BC0;"
          "CO00;CO01;NR0;BP00;BP01;RL0;IS0;SH0;AC;SQ0;NB0;GT0;EX141;";
}

// ------------------------------------------------------------ state

RadioState::RadioState()
{
    // The call-sign field of a new radio is blank.
    for (int i = 0; i < 10; ++i)
        memoryImage[kCallSignAddress + i] = ' ';
    menu[141] = "1";  // internal tuner

    // Channel 1 keeps a default Channel's frequency and mode; only its name is set.
    Channel call2m;
    call2m.name = "CALL 2M     ";
    storeChannel(1, call2m);

    Channel repeater;
    repeater.frequency = 145600000;
    repeater.shift = '2';
    repeater.toneMode = '2';
    repeater.ctcss = 8;  // 88.5 Hz
    repeater.name = "REPEATER    ";
    storeChannel(2, repeater);

    Channel call70;
    call70.frequency = 433500000;
    call70.name = "CALL 70CM   ";
    storeChannel(3, call70);
}

void RadioState::storeSampleChannels()
{
    struct Kind {
        qint64 base;
        qint64 step;
        char mode;
        char toneMode;
        char shift;
        const char* label;
    };
    static constexpr Kind kKinds[] = {
        {3700000, 5000, '1', '0', '0', "80M SSB"},    {7030000, 1000, '3', '0', '0', "40M CW"},
        {14200000, 5000, '2', '0', '0', "20M SSB"},   {145600000, 12500, '4', '2', '2', "2M RPT"},
        {438650000, 25000, '4', '1', '2', "70CM RPT"}, {145350000, 12500, '4', '3', '0', "2M DCS"},
        {28500000, 10000, '5', '0', '0', "10M AM"},   {144800000, 12500, 'E', '0', '0', "2M C4FM"},
    };
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (channelInUse(ch))
            continue;
        // Channel ch takes kind ch % 8 at base + (ch / 8) * step. Channel 11 is kind 3 at
        // 145600000 + 12500 = 145612500, named "2M RPT 011". Channels already in use are left
        // alone.
        const Kind& k = kKinds[ch % std::size(kKinds)];
        Channel c;
        c.frequency = k.base + qint64(ch / int(std::size(kKinds))) * k.step;
        c.mode = k.mode;
        c.toneMode = k.toneMode;
        c.shift = k.shift;
        // CTCSS and DCS cycle through 0..49 and 0..103, the ranges CN accepts.
        c.ctcss = ch % 50;
        c.dcs = ch % 104;
        c.name = QByteArray(k.label) + ' ' + number(ch, 3);
        storeChannel(ch, c);
        // Every fifth channel is marked skipped and the others are cleared.
        setChannelSkipped(ch, ch % 5 == 0);
    }
}

bool RadioState::channelInUse(int channel) const
{
    if (channel < 1 || channel > kChannelCount)
        return false;
    // One bit per channel, with channel 1 in bit 0 of the first bitmap byte; channel 10 is bit 1
    // of byte 1.
    const int bit = (channel - 1) % 8;
    return (static_cast<quint8>(memoryImage.at(kChannelBitmapAddress + (channel - 1) / 8)) >> bit) & 1;
}

void RadioState::setChannelInUse(int channel, bool used)
{
    if (channel < 1 || channel > kChannelCount)
        return;
    const int at = kChannelBitmapAddress + (channel - 1) / 8;
    quint8 byte = static_cast<quint8>(memoryImage.at(at));
    const quint8 mask = quint8(1u << ((channel - 1) % 8));
    byte = used ? (byte | mask) : (byte & ~mask);
    memoryImage[at] = static_cast<char>(byte);
}

bool RadioState::channelSkipped(int channel) const
{
    if (channel < 1 || channel > kChannelCount)
        return false;
    // The skip flag is the top bit of the second byte of the channel's block in the memory image.
    const int at = kChannelBlockAddress + kChannelBlockStride * (channel - 1) + 1;
    return static_cast<quint8>(memoryImage.at(at)) & 0x80;
}

void RadioState::setChannelSkipped(int channel, bool skipped)
{
    if (channel < 1 || channel > kChannelCount)
        return;
    const int at = kChannelBlockAddress + kChannelBlockStride * (channel - 1) + 1;
    quint8 byte = static_cast<quint8>(memoryImage.at(at));
    byte = skipped ? (byte | 0x80) : (byte & 0x7F);
    memoryImage[at] = static_cast<char>(byte);
}

void RadioState::storeChannel(int channel, const Channel& record)
{
    if (channel < 1 || channel > kChannelCount)
        return;
    // Writes the record and sets the in-use bit, but leaves the skip bit as it was.
    channels[channel - 1] = record;
    channels[channel - 1].name = record.name.leftJustified(12, ' ', true);
    setChannelInUse(channel, true);
}

qint64 RadioState::transmitFrequency() const
{
    return split ? vfoB.frequency : current().frequency;
}

const Channel& RadioState::current() const
{
    switch (memoryMode) {
    // Indexes with no range check, so memoryChannel must be 1..kChannelCount whenever the mode is
    // Memory.
    case MemoryMode::Memory: return channels[memoryChannel - 1];
    case MemoryMode::MemoryTune: return tune;
    case MemoryMode::Vfo: break;
    }
    return vfoA;
}

Channel& RadioState::current()
{
    // The non-const overload reuses the const one and returns the same object.
    return const_cast<Channel&>(static_cast<const RadioState*>(this)->current());
}

}  // namespace radiosim
