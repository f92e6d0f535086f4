#pragma once
// Where an over begins in the received audio, so that its recording holds
// it from the first syllable although the busy report comes late.
//
// The poll learns that the receiver turned busy up to a poll interval after
// it did, and the voice-operated recorder then takes another 0.25-0.75 s to
// start the file. So the recorder keeps the last seconds of input, and a new
// file begins with that kept audio, from shortly before the over began.
//
// Where that is can be judged by the clock or by the audio. By the clock,
// the over began somewhere between the last quiet and the first busy poll
// answer: that window is a whole poll interval wide (140 ms at 38400 baud,
// over a second at 4800), and an input block's arrival is a poor clock for
// its samples, as the sound server hands them over in bursts. Measured
// against the simulated radio at 38400 baud on a loaded machine, the
// over's first sample lay from 97 ms before to 147 ms after the audio taken
// by the time the last quiet answer was decoded (18 overs), and from
// 236 ms before to 14 ms after the audio taken by the time the busy one
// was (54 overs): no fixed offset from either keeps within 100 ms, and the
// first can even cut the over. The audio itself says it to a few
// milliseconds: a squelched receiver is silent, and an over opens it.
//
// So the poll answers only bound the search. It starts with the audio taken
// when the frame before the last quiet one was decoded: the receiver was
// still quiet when the radio answered the next query, as an answer comes
// back within a poll interval (measured 76-369 ms before the over). It ends
// 1.5 s of audio after the busy answer's decode: a slower way through the
// sound server than the simulator's, or an input stream that a busy machine
// lets fall behind, brings the over's sound later than measured here. The
// file's writer looks as the audio comes, until the sound is found or the
// search's end has come, so a file started before the over's sound arrived
// still finds it. The first 5 ms clearly louder than the search's start are
// the over; the file begins OnsetLeadMs before them (the tone's first
// sample lay 50-55 ms into each file). When nothing is louder (the over
// began with a silent carrier, or the search began in the previous over's
// end), the file starts where the search did: some quiet too many, nothing
// missing.
//
// None of this runs on the audio thread: the reports come from the window
// thread, the search runs on the recording's writer thread.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace recording {

// The first sample of `count` at which a file should start: a little
// (OnsetLeadMs, but not before 0) before the first 5 ms that are 12 dB
// louder than the first 20 ms and above -60 dBFS; none when there are no
// such 5 ms. The first 20 ms are taken for the receiver's quiet. What is
// found in a part of the samples is what is found in all of them.
std::optional<std::size_t> overStart(const float* samples, std::size_t count, int rate);

constexpr int OnsetLeadMs = 50;
// How far past the busy answer's decode the over's first sound may lie in
// the audio taken: the way through the sound server, and a late input
// stream on a busy machine.
constexpr int OnsetLateMs = 1500;

// The poll's busy reports in terms of the recorder's sample count (the
// samples taken when each frame was decoded), so that a file can start
// where its over did.
class BusyReports
{
public:
    // One decoded frame's busy report. `turnsBusy`: the receiver was shown
    // quiet (or not at all) before this frame.
    void report(bool busy, bool turnsBusy, std::uint64_t taken);

    struct Turn
    {
        std::uint64_t quietSince; // the over began after this sample
        std::uint64_t busySeen;   // the samples taken when it was reported
    };
    // The latest turn to busy, if any was seen.
    std::optional<Turn> lastTurn() const { return m_turn; }

private:
    std::optional<std::uint64_t> m_frameBefore; // taken at the previous frame
    std::uint64_t m_quietSince = 0;
    std::optional<Turn> m_turn;
};

} // namespace recording
