#pragma once

// The simulated transceiver's state: one plain struct that the CAT command
// table (radio_commands.h) reads and changes, and that tests may inspect or
// preset through RadioSim::withState(). Everything the poll reads lives here.

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <map>

namespace radiosim {

enum class Connection { Usb, Rs232 };

// The radio's VFO/memory indicator as its IF answer reports it.
enum class MemoryMode { Vfo = 0, Memory = 1, MemoryTune = 2 };

// One frequency/mode/tone set: VFO-A, a memory channel, or the working copy
// the radio tunes in memory-tune mode. The clarifier field is kept as the
// radio's own seven characters (sign, four digits, RX and TX clarifier flags).
struct Channel {
    qint64 frequency = 145500000;
    char mode = '4';        // MD code: 1 LSB, 2 USB, 3 CW-U, 4 FM, 5 AM, ... E C4FM
    char toneMode = '0';    // 0 off, 1 CTCSS TX/RX, 2 CTCSS TX, 3 DCS TX/RX, 4 DCS TX
    char shift = '0';       // 0 simplex, 1 plus, 2 minus
    int ctcss = 0;          // index into the 50 CTCSS tones (CN00)
    int dcs = 0;            // index into the 104 DCS codes (CN01)
    QByteArray clarifier = "+000000";
    char memoryFlag = '1';  // the MT record's character after the mode
    QByteArray name = QByteArray(12, ' ');
};

// Radio-memory addresses the program uses.
constexpr int kChannelBitmapAddress = 0x3229;  // one in-use bit per channel
constexpr int kChannelBlockAddress = 0x3249;   // skip flag: bit 7 of the 2nd byte
constexpr int kChannelBlockStride = 96;
constexpr int kCallSignAddress = 0x013E;
constexpr int kChannelCount = 100;

struct RadioState {
    // Identity and link.
    bool power = true;
    QByteArray model = "0670";             // "0670" FT-991A, "0570" FT-991
    int catBaud = 38400;                   // the radio's CAT RATE (4800..38400)
    Connection connection = Connection::Usb;
    bool offAnswerNul = false;             // "PS0;" followed by a NUL when off
    int powerOnDelayMs = 0;                // "PS1;" takes effect after this long
    qint64 powerOnAtMs = -1;               // pending power-on time, -1 = none

    // Frequency, mode, memory.
    Channel vfoA{14074000, '2', '0', '0', 0, 0, "+000000", '0', QByteArray(12, ' ')};
    MemoryMode memoryMode = MemoryMode::Vfo;
    int memoryChannel = 1;                 // 1..100, reported by IF in every mode
    Channel tune;                          // working copy in memory-tune mode
    std::array<Channel, kChannelCount> channels{};  // in use: see channelInUse()
    struct BandEntry { qint64 frequency; char mode; };
    std::map<int, BandEntry> bandStack;    // last frequency and mode per BS band
    int scan = 0;                          // SC: 0 off, 1 up, 2 down
    int lock = 0;                          // LK 0..1
    bool autoInformation = false;

    // Receiver switches and DSP values, in the radio's own units.
    int txPower = 100;     // PC 5..100
    int afGain = 40;       // AG0 0..255
    int rfGain = 255;      // RG0 0..255
    int squelch = 0;       // SQ0 0..100
    int att = 0;           // RA0 0..1
    int preamp = 0;        // PA0 0 IPO, 1 AMP1, 2 AMP2
    int dnf = 0;           // BC0 0..1
    int noiseBlanker = 0;  // NB0 0..1
    int narrow = 0;        // NA0 0 wide, 1 narrow
    int agc = 4;           // GT0 as set: 0 off, 1 fast, 2 mid, 3 slow, 4 auto
    int contourOn = 0;     // CO00
    int contourFreq = 1000;// CO01 10..3200 Hz
    int dnrOn = 0;         // NR0
    int dnrLevel = 1;      // RL0 1..15
    int notchOn = 0;       // BP00
    int notchFreq = 100;   // BP01 1..320 (tens of Hz)
    int ifShift = 0;       // IS0 -1200..1200 Hz
    int width = 8;         // SH0 0..21

    // Tuner: 0 off, 1 on, 2 tuning (ends tuneDurationMs after "AC002;").
    int tuner = 0;
    int tuneDurationMs = 1500;
    qint64 tuneEndsAtMs = -1;

    // Meters (raw 0..255) and receiver state.
    int sMeter = 0;
    bool busy = false;
    int supplyVoltage = 194;   // RM8: 194 is about 13.8 V
    int poReading = 120;       // RM5 while transmitting
    int alcReading = 20;       // RM4 while transmitting
    int swrReading = 30;       // RM6 while transmitting
    int compReading = 0;       // RM3 while transmitting

    // Transmit: CAT TX ("TX1;"), MOX ("MX1;"), and keyed at the radio itself.
    bool catTx = false;
    bool mox = false;
    bool radioTx = false;

    // Menu items by number, as the digits the radio reports after "EX" + item.
    std::map<int, QByteArray> menu;

    // The radio's internal memory reached by SPR/SPW.
    QByteArray memoryImage = QByteArray(0x10000, '\0');

    RadioState();

    bool transmitting() const { return catTx || mox || radioTx; }
    bool channelInUse(int channel) const;         // channel 1..100
    void setChannelInUse(int channel, bool used);
    bool channelSkipped(int channel) const;
    void setChannelSkipped(int channel, bool skipped);
    // Stores a channel and marks it in use.
    void storeChannel(int channel, const Channel& record);
    // Fills every empty channel with a varied record (HF, 2 m and 70 cm,
    // tones, shifts, names; every fifth channel skipped), so that all 100
    // are in use.
    void storeSampleChannels();
    // The set the radio is operating on now (VFO-A, channel, or tune copy).
    const Channel& current() const;
    Channel& current();
};

}  // namespace radiosim
