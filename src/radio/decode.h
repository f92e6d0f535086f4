#pragma once
// The pure half of the answer decoder: what kind of frame arrived, which
// radio named itself, and how one frame's answers land in the 42 answer
// slots. No widgets here, so all of it is testable from tables.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace decode {

constexpr int AnswerSlotCount = 42;

// Slot numbers, named by the answer they hold. Where the poll asks the same
// thing twice, "Late" is the later answer of the frame, "Early" the earlier.
enum Slot : int {
    SlotPS = 0,
    SlotFA = 1,
    SlotSM = 2,
    SlotPC = 3,
    SlotAGLate = 4,
    SlotRGLate = 5,
    SlotSC = 6,
    SlotIF = 7,
    SlotLK = 8,
    SlotMT = 9,
    SlotCN01 = 10,
    SlotCN00 = 11,
    SlotNA = 12,
    SlotRM5Late = 13,
    SlotRM4Late = 14,
    SlotRM8Late = 15,
    SlotRM6Late = 16,
    SlotBY = 17,
    SlotAGEarly = 18,
    SlotRGEarly = 19,
    SlotMX = 20,
    SlotRM5Early = 21,
    SlotRM4Early = 22,
    SlotRM8Early = 23,
    SlotRM6Early = 24,
    SlotTX = 25,
    SlotRA = 26,
    SlotPA = 27,
    SlotBC = 28,
    SlotCO01 = 29,
    SlotCO00 = 30,
    SlotNR = 31,
    SlotBP01 = 32,
    SlotBP00 = 33,
    SlotRL = 34,
    SlotIS = 35,
    SlotSH = 36,
    SlotAC = 37,
    SlotSQ = 38,
    SlotNB = 39,
    SlotGT = 40,
    SlotEX141 = 41,
};

// The two-letter prefix each slot's answer begins with, in slot order.
extern const std::array<const char*, AnswerSlotCount> SlotPrefixes;

enum class FrameKind {
    RadioOff,        // "PS0;" (optionally followed by one NUL): the radio is off
    Identification,  // any frame of exactly 11 bytes ("PS1;ID0670;" and the like)
    Poll,            // everything else is split like a poll answer
};

FrameKind classifyFrame(const QByteArray& frame);

// The identity an 11-byte frame gives the radio: "0670" (FT-991A), "0570"
// (FT-991), or "1" for anything else.
QString identityOf(const QByteArray& frame);

// Which sections a frame runs beyond the every-frame ones, by its SC and BY
// answers: a scanning radio with a quiet receiver shows only its VFO/memory
// indicator; the main group runs when the radio does not scan or hears
// something; any other pair runs neither.
enum class Group { ScanningQuiet, Main, Neither };
Group groupFor(const QByteArray& sc, const QByteArray& by);

// Fills `target` from one frame. Grows the list to 42 entries first; an
// answer found for a slot replaces its text (without the two-letter
// prefix), a slot without an answer keeps what it had. Answers are taken
// from the end of the frame backwards and each is used once, so of two
// answers with the same prefix the lower slot gets the later one.
void SplitReplyIntoSlots(const QByteArray& frame, QList<QByteArray>& target);

} // namespace decode
