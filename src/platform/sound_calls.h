#pragma once
// Calls into the sound libraries that can wait on the sound server.
//
// A sound server that dies under a running stream can leave the library's
// own threads deadlocked inside it; stopping that stream then waits for
// ever. So such calls run here: on a thread of their own, one at a time,
// while the calling thread goes on processing its events (the poll and the
// transmitter's time-out keep running). A call that has not returned within
// its bound is left where it hangs; from then on the sound system counts as
// stuck: nothing more is called in it, and the program ends without the
// libraries' own clean-up.
//
// The caller is the window thread. A job must not touch the window's
// objects: it gets what it needs by value, and hands results back through
// something it shares (a shared_ptr), since an abandoned job may still run
// after its caller has gone.

#include <functional>

namespace platform::soundcalls {

inline constexpr int BoundMs = 2000;

enum class Outcome {
    Done,      // the job ran and returned within the bound
    Abandoned, // it did not return within the bound: the sound system is stuck
    Queued,    // another call's wait was running below this one: the job runs
               // right after that call's (mayQueue only)
    Refused,   // not run: the sound system is stuck, or another call's wait
               // was running below this one
};

// Runs `job` and waits for it, processing events, for at most `boundMs`.
Outcome run(std::function<void()> job, bool mayQueue = false, int boundMs = BoundMs);

// A job has been abandoned: no further call is made.
bool stuck();
// A call's wait is running (further down the window thread's stack).
bool running();

} // namespace platform::soundcalls
