#pragma once

// The simulated transceiver's state: one plain struct that the CAT command
// table (radio_commands.h) reads and changes, and that tests may inspect or
// preset through RadioSim::withState(). Everything the poll reads lives here.

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <map>
#include <utility>
#include <vector>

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
    Channel vfoB{7074000, '1', '0', '0', 0, 0, "+000000", '0', QByteArray(12, ' ')};
    bool split = false;                    // FT / ST: transmit on VFO-B
    int vfoSelect = 0;                     // VS: 0 VFO-A, 1 VFO-B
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
    int apfOn = 0;         // CO02
    int apfFreq = 25;      // CO03 0..50: -250..+250 Hz in 10 Hz steps
    int nbLevel = 5;       // NL0 0..10
    // SH0 of the mode shown. The radio keeps a width per mode: widthMode is
    // the mode `width` belongs to, widthByMode the others (see syncWidth()).
    int width = 14;        // 2400 Hz: USB with WIDE
    char widthMode = '2';
    std::map<char, int> widthByMode;

    // Transmitter, keyer and VOX settings.
    int micGain = 50;        // MG 0..100
    int processorLevel = 50; // PL 0..100
    int processor = 0;       // PR0 speech processor 0..1
    int micEq = 0;           // PR1 microphone equalizer 0..1
    int monitorOn = 0;       // ML0 0..1
    int monitorLevel = 50;   // ML1 0..100
    int vox = 0;             // VX 0..1
    int voxGain = 50;        // VG 0..100
    int voxDelay = 500;      // VD 30..3000 ms
    int breakIn = 0;         // BI 0..1
    int keyer = 0;           // KR 0..1
    int keySpeed = 20;       // KS 4..60 words a minute
    int keyPitch = 40;       // KP 0..75: 300..1050 Hz in 10 Hz steps (700 Hz)
    int semiBreakInDelay = 200;  // SD 30..3000 ms
    int cwSpot = 0;          // CS 0..1
    int meterSelect = 0;     // MS 0 COMP, 1 ALC, 2 PO, 3 SWR, 4 ID, 5 VDD
    int fastStep = 0;        // FS 0..1
    int txWatch = 0;         // TS 0..1
    int playback = 0;        // PB0 0 stopped, 1..5 the message playing
    int dimmerLed = 2;       // DA: LED 1..2
    int dimmerTft = 8;       // DA: TFT 0..15
    std::array<QByteArray, 5> keyerMemory{};  // KM1..KM5

    // The radio's clock (DT0/DT1; the zone DT2 is menu item 027). It runs on
    // from the moment it was set.
    qint64 clockJulianDay = 2460311;       // 2024-01-01
    int clockSeconds = 0;                  // since midnight, when set
    qint64 clockSetAtMs = 0;

    // Tuner: 0 off, 1 on, 2 tuning (ends tuneDurationMs after "AC002;").
    int tuner = 0;
    int tuneDurationMs = 1500;
    qint64 tuneEndsAtMs = -1;

    // Meters (raw 0..255) and receiver state. With no busy schedule and no
    // band activity, `busy` and `sMeter` are what the receiver reports; the
    // schedule's and the band's stations are not heard while transmitting.
    int sMeter = 0;
    bool busy = false;
    // Busy for onMs, quiet for offMs, over and over from fromMs, with the
    // S-meter at sMeter while busy (onMs 0: no schedule).
    struct BusySchedule {
        int onMs = 0;
        int offMs = 0;
        int sMeter = 0;
        qint64 fromMs = 0;
    } busySchedule;
    // Stations come and go: busy periods of varying length with a slowly
    // varying S-meter (used when no schedule is set).
    bool bandActivity = false;
    int supplyVoltage = 194;   // RM8: 194 is about 13.8 V
    int poReading = 120;       // RM5 while transmitting
    int alcReading = 20;       // RM4 while transmitting
    int swrReading = 30;       // RM6 while transmitting, when no profile is set
    // RM6 over the transmit frequency: points of (Hz, reading), sorted by
    // frequency, linear between them and flat beyond the ends.
    std::vector<std::pair<qint64, int>> swrProfile;
    int idReading = 110;       // RM7 (drain current) while transmitting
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
    // The frequency the transmitter uses: VFO-B in split, else the set shown.
    qint64 transmitFrequency() const;
};

}  // namespace radiosim
