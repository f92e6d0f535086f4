#include "sim/radio_commands.h"

#include "sim/radio_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace radiosim {

namespace {

const QByteArray kError = "?;";

// ---------------------------------------------------------------- helpers

QByteArray number(qint64 value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", digits, static_cast<long long>(value));
    return QByteArray(buf);
}

// Strict: exactly `count` decimal digits at `from`.
bool readDigits(const QByteArray& text, int from, int count, int& out)
{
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

struct Ctx {
    RadioState& s;
    qint64 now;
};

using Reply = std::optional<QByteArray>;
using Handler = Reply (*)(Ctx&, const QByteArray& param);

// A value the radio reports as `fixed` + `digits` digits and sets with the
// same text: most of the receiver's switches and levels follow this shape.
struct NumberFormat {
    const char* name;
    const char* fixed;
    int digits;
    int min;
    int max;
    int RadioState::*field;
};

Reply numberCommand(Ctx& c, const QByteArray& p, const NumberFormat& n)
{
    const QByteArray fixed(n.fixed);
    if (!p.startsWith(fixed))
        return kError;
    if (p.size() == fixed.size())
        return QByteArray(n.name) + fixed + number(c.s.*n.field, n.digits) + ';';
    int v = 0;
    if (p.size() != fixed.size() + n.digits || !readDigits(p, fixed.size(), n.digits, v)
        || v < n.min || v > n.max)
        return kError;
    c.s.*n.field = v;
    return std::nullopt;
}

// Changing frequency or mode of a memory channel tunes a working copy.
Channel& tunable(RadioState& s)
{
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
        ch = (ch - 1 + step + kChannelCount) % kChannelCount + 1;
        if (s.channelInUse(ch))
            return ch;
    }
    return 0;
}

// ------------------------------------------------------------------ bands

struct Band {
    int code;
    qint64 low;
    qint64 high;
    qint64 start;
    char mode;
};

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
    for (const Band& b : kBands)
        if (b.high > 0 && hz >= b.low && hz <= b.high)
            return b.code;
    return 11;
}

void selectBand(RadioState& s, const Band& band)
{
    // Band keys work on VFO-A: leave memory mode and remember where we were.
    s.memoryMode = MemoryMode::Vfo;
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

// -------------------------------------------------------------- handlers

Reply cmdAC(Ctx& c, const QByteArray& p)
{
    if (p.isEmpty())
        return "AC00" + number(c.s.tuner, 1) + ';';
    int v = 0;
    if (p.size() != 3 || !p.startsWith("00") || !readDigits(p, 2, 1, v) || v > 2)
        return kError;
    c.s.tuner = v;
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
    const Band* band = bandByCode(v);
    if (!band)
        return kError;
    selectBand(c.s, *band);
    return std::nullopt;
}

Reply cmdBP(Ctx& c, const QByteArray& p)
{
    if (p == "00")
        return "BP00" + number(c.s.notchOn, 3) + ';';
    if (p == "01")
        return "BP01" + number(c.s.notchFreq, 3) + ';';
    int v = 0;
    if (p.size() != 5 || !readDigits(p, 2, 3, v))
        return kError;
    if (p.startsWith("00") && v <= 1)
        c.s.notchOn = v;
    else if (p.startsWith("01") && v >= 1 && v <= 320)
        c.s.notchFreq = v;
    else
        return kError;
    return std::nullopt;
}

Reply cmdBY(Ctx& c, const QByteArray& p)
{
    if (!p.isEmpty())
        return kError;
    return QByteArray(c.s.busy ? "BY10;" : "BY00;");
}

Reply cmdCH(Ctx& c, const QByteArray& p)
{
    if (p != "0" && p != "1")
        return kError;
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

Reply cmdCO(Ctx& c, const QByteArray& p)
{
    if (p == "00")
        return "CO00" + number(c.s.contourOn, 4) + ';';
    if (p == "01")
        return "CO01" + number(c.s.contourFreq, 4) + ';';
    int v = 0;
    if (p.size() != 6 || !readDigits(p, 2, 4, v))
        return kError;
    if (p.startsWith("00") && v <= 1)
        c.s.contourOn = v;
    else if (p.startsWith("01") && v >= 10 && v <= 3200)
        c.s.contourFreq = v;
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
    if (p.size() == 3)
        return mtAnswer(c.s, ch);
    // Channel write: the same 38 characters the query answers.
    Channel rec = c.s.channelInUse(ch) ? c.s.channels[ch - 1] : Channel{};
    int clar = 0;
    if (p.size() != 38 || !readFrequency(p, 3, rec.frequency) || !frequencyInRange(rec.frequency)
        || (p.at(12) != '+' && p.at(12) != '-') || !readDigits(p, 13, 4, clar)
        || (p.at(17) != '0' && p.at(17) != '1') || (p.at(18) != '0' && p.at(18) != '1')
        || !validMode(p.at(19)) || p.at(20) < '0' || p.at(20) > '9'
        || p.at(21) < '0' || p.at(21) > '4' || p.mid(22, 2) != "00"
        || p.at(24) < '0' || p.at(24) > '2' || p.at(25) != '0')
        return kError;
    const QByteArray name = p.mid(26, 12);
    for (char n : name)
        if (static_cast<unsigned char>(n) < 0x20 || static_cast<unsigned char>(n) > 0x7E || n == ';')
            return kError;
    rec.clarifier = p.mid(12, 7);
    rec.mode = p.at(19);
    rec.memoryFlag = p.at(20);
    rec.toneMode = p.at(21);
    rec.shift = p.at(24);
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
    if (p.size() != 1 || !readDigits(p, 0, 1, meter) || meter < 1 || meter > 8)
        return kError;
    const bool tx = c.s.transmitting();
    int v = 0;
    switch (meter) {
    case 1: v = c.s.sMeter; break;
    case 3: v = tx ? c.s.compReading : 0; break;
    case 4: v = tx ? c.s.alcReading : 0; break;
    case 5: v = tx ? c.s.poReading : 0; break;
    case 6: v = tx ? c.s.swrReading : 0; break;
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
    return "SM0" + number(c.s.sMeter, 3) + ';';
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

// The numeric ones differ only in their format.
#define NUMBER_COMMAND(fn, name, fixed, digits, min, max, field)                          \
    Reply fn(Ctx& c, const QByteArray& p)                                                 \
    {                                                                                     \
        return numberCommand(c, p, NumberFormat{name, fixed, digits, min, max, field});     \
    }

NUMBER_COMMAND(cmdAG, "AG", "0", 3, 0, 255, &RadioState::afGain)
NUMBER_COMMAND(cmdBC, "BC", "0", 1, 0, 1, &RadioState::dnf)
NUMBER_COMMAND(cmdNA, "NA", "0", 1, 0, 1, &RadioState::narrow)
NUMBER_COMMAND(cmdNB, "NB", "0", 1, 0, 1, &RadioState::noiseBlanker)
NUMBER_COMMAND(cmdNR, "NR", "0", 1, 0, 1, &RadioState::dnrOn)
NUMBER_COMMAND(cmdPA, "PA", "0", 1, 0, 2, &RadioState::preamp)
NUMBER_COMMAND(cmdPC, "PC", "", 3, 5, 100, &RadioState::txPower)
NUMBER_COMMAND(cmdRA, "RA", "0", 1, 0, 1, &RadioState::att)
NUMBER_COMMAND(cmdRG, "RG", "0", 3, 0, 255, &RadioState::rfGain)
NUMBER_COMMAND(cmdRL, "RL", "0", 2, 1, 15, &RadioState::dnrLevel)
NUMBER_COMMAND(cmdSH, "SH", "0", 2, 0, 21, &RadioState::width)
NUMBER_COMMAND(cmdSQ, "SQ", "0", 3, 0, 100, &RadioState::squelch)
NUMBER_COMMAND(cmdLK, "LK", "", 1, 0, 1, &RadioState::lock)
#undef NUMBER_COMMAND

Reply cmdBU(Ctx& c, const QByteArray& p) { return cmdBand(c, p, 1); }
Reply cmdBD(Ctx& c, const QByteArray& p) { return cmdBand(c, p, -1); }

struct Command {
    std::string_view name;
    Handler handler;
};

// The command table, sorted by name.
constexpr Command kCommands[] = {
    {"AC", cmdAC}, {"AG", cmdAG}, {"AI", cmdAI}, {"BC", cmdBC}, {"BD", cmdBD},
    {"BP", cmdBP}, {"BS", cmdBS}, {"BU", cmdBU}, {"BY", cmdBY}, {"CH", cmdCH},
    {"CN", cmdCN}, {"CO", cmdCO}, {"CT", cmdCT}, {"EX", cmdEX}, {"FA", cmdFA},
    {"GT", cmdGT}, {"ID", cmdID}, {"IF", cmdIF}, {"IS", cmdIS}, {"LK", cmdLK},
    {"MA", cmdMA}, {"MC", cmdMC}, {"MD", cmdMD}, {"MT", cmdMT}, {"MX", cmdMX},
    {"NA", cmdNA}, {"NB", cmdNB}, {"NR", cmdNR}, {"OS", cmdOS}, {"PA", cmdPA},
    {"PC", cmdPC}, {"PS", cmdPS}, {"QR", cmdQR}, {"RA", cmdRA}, {"RG", cmdRG},
    {"RL", cmdRL}, {"RM", cmdRM}, {"SC", cmdSC}, {"SH", cmdSH}, {"SM", cmdSM},
    {"SQ", cmdSQ}, {"TX", cmdTX}, {"VM", cmdVM},
};

const Command* findCommand(std::string_view name)
{
    for (const Command& c : kCommands)
        if (c.name == name)
            return &c;
    return nullptr;
}

// ------------------------------------------------------- radio memory

std::optional<QByteArray> memoryFrame(RadioState& s, const QByteArray& frame)
{
    const bool read = frame.startsWith("SPR");
    const int length = read ? 7 : 9;
    if (frame.size() != length || frame.at(length - 1) != ';'
        || memoryChecksum(frame.left(length - 2)) != static_cast<quint8>(frame.at(length - 2)))
        return kError;
    // The RS-232 CAT port has no access to the radio's memory.
    if (s.connection == Connection::Rs232)
        return kError;
    const int address = (static_cast<quint8>(frame.at(3)) << 8) | static_cast<quint8>(frame.at(4));
    const int next = (address + 1) & 0xFFFF;
    if (read) {
        QByteArray reply = frame.left(5);
        reply += s.memoryImage.at(address);
        reply += s.memoryImage.at(next);
        reply += static_cast<char>(memoryChecksum(reply));
        reply += ';';
        return reply;
    }
    s.memoryImage[address] = frame.at(5);
    s.memoryImage[next] = frame.at(6);
    return QByteArray("A;");
}

}  // namespace

// ------------------------------------------------------------ public

int commandLength(const QByteArray& buffer)
{
    if (buffer.startsWith("SPR"))
        return buffer.size() >= 7 ? 7 : 0;
    if (buffer.startsWith("SPW"))
        return buffer.size() >= 9 ? 9 : 0;
    const int end = buffer.indexOf(';');
    return end < 0 ? 0 : end + 1;
}

void advanceTime(RadioState& s, qint64 nowMs)
{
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
    if (command.size() < 3 || !command.endsWith(';'))
        return kError;
    const char a = command.at(0);
    const char b = command.at(1);
    if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z')
        return kError;
    const Command* cmd = findCommand(std::string_view(command.constData(), 2));
    if (!cmd)
        return kError;
    Ctx ctx{s, nowMs};
    return cmd->handler(ctx, command.mid(2, command.size() - 3));
}

quint8 memoryChecksum(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<quint8>(c);
    return static_cast<quint8>(sum & 0xFF);
}

QByteArray memoryReadRequest(quint16 address)
{
    QByteArray f("SPR");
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
    const Channel& ch = s.current();
    const QByteArray clar = s.memoryMode == MemoryMode::Vfo ? QByteArray("+000000") : ch.clarifier;
    QByteArray r = "IF" + number(s.memoryChannel, 3) + number(ch.frequency, 9) + clar;
    r += ch.mode;
    r += char('0' + int(s.memoryMode));
    r += ch.toneMode;
    r += "00";
    r += ch.shift;
    r += ';';
    return r;
}

QByteArray mtAnswer(const RadioState& s, int channel)
{
    if (channel < 1 || channel > kChannelCount || !s.channelInUse(channel))
        return kError;
    const Channel& ch = s.channels[channel - 1];
    QByteArray r = "MT" + number(channel, 3) + number(ch.frequency, 9) + ch.clarifier;
    r += ch.mode;
    r += ch.memoryFlag;
    r += ch.toneMode;
    r += "00";
    r += ch.shift;
    r += '0';
    r += ch.name.leftJustified(12, ' ', true);
    r += ';';
    return r;
}

QByteArray pollQuery(const QByteArray& channel)
{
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
        const Kind& k = kKinds[ch % std::size(kKinds)];
        Channel c;
        c.frequency = k.base + qint64(ch / int(std::size(kKinds))) * k.step;
        c.mode = k.mode;
        c.toneMode = k.toneMode;
        c.shift = k.shift;
        c.ctcss = ch % 50;
        c.dcs = ch % 104;
        c.name = QByteArray(k.label) + ' ' + number(ch, 3);
        storeChannel(ch, c);
        setChannelSkipped(ch, ch % 5 == 0);
    }
}

bool RadioState::channelInUse(int channel) const
{
    if (channel < 1 || channel > kChannelCount)
        return false;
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
    channels[channel - 1] = record;
    channels[channel - 1].name = record.name.leftJustified(12, ' ', true);
    setChannelInUse(channel, true);
}

const Channel& RadioState::current() const
{
    switch (memoryMode) {
    case MemoryMode::Memory: return channels[memoryChannel - 1];
    case MemoryMode::MemoryTune: return tune;
    case MemoryMode::Vfo: break;
    }
    return vfoA;
}

Channel& RadioState::current()
{
    return const_cast<Channel&>(static_cast<const RadioState*>(this)->current());
}

}  // namespace radiosim
