#pragma once
// Calls into the sound libraries that can wait on the sound server.
//
// A sound server that dies under a running stream can leave the library's
// own threads deadlocked inside it; stopping that stream then waits for
// ever. So such calls run here: each job on a thread of its own, one job at
// a time, while the calling thread goes on processing its events (the poll
// and the transmitter's time-out keep running).
//
// A job that has not returned when its bound has passed is abandoned then,
// even while the wait is held further up by a nested event loop (a message
// box shown from an event handled during it): it is left where it hangs,
// and from then on the sound system counts as stuck: nothing more is called
// in it, and the program ends without the libraries' own clean-up. The
// caller learns the outcome when its wait gets control back, which a nested
// loop can delay; the outcome itself is settled at the bound.
//
// The caller is the window thread. A job must not touch the window's
// objects: it gets what it needs by value, and hands results back through
// something it shares (a shared_ptr), since an abandoned job may still run
// after its caller has gone.

#include <functional>

namespace platform::soundcalls {

inline constexpr int BoundMs = 2000;

enum class Outcome {
    Done,      // the job returned within its bound
    Abandoned, // it had not returned when its bound passed: the sound system
               // is stuck
    Queued,    // another call's wait was running below this one (mayQueue
               // only): the job runs once the jobs before it have returned,
               // within that wait; its own end is told to `ended`
    Refused,   // not run: the sound system is stuck, or another call's wait
               // was running below this one; told to `ended` for a queued
               // job that was dropped because a job before it was abandoned
};

// Runs `job` and waits for it, processing events, until it has returned or
// `boundMs` have passed, and then on until the jobs queued meanwhile have
// ended. The outcome is that of `job` alone: a job queued behind it that
// hangs does not change it. `ended` is called, on the calling thread, only
// for a job that was queued: with Done, Abandoned, or Refused when it was
// dropped unrun.
Outcome run(std::function<void()> job, bool mayQueue = false, int boundMs = BoundMs,
            std::function<void(Outcome)> ended = {});

// A job has been abandoned: no further call is made.
bool stuck();
// A call's wait is running (further down the window thread's stack).
bool running();

} // namespace platform::soundcalls
