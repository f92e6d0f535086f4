#pragma once
// Calls into the sound libraries that can wait on the sound server.
//
// A sound server that is stopped, or dies under a running stream, can keep
// such a call waiting for a long time, or for ever. So such calls run here:
// each job on a thread of its own, one job at a time, while the calling
// thread goes on processing its events (the poll and the transmitter's
// time-out keep running).
//
// A server that is merely slow is not a stuck one: a job is a few calls of
// the sound system (stopping two streams, then letting the library go), and
// the bound holds for each of them, not for their sum. The job says when
// the server has answered one (answered()), and is abandoned only when one
// call has not returned within the bound. That holds even while the wait
// is held further up by a nested event loop (a message box shown from an
// event handled during it); the caller learns the outcome when its wait
// gets control back.
//
// An abandoned job is left where it hangs, and the sound system counts as
// stuck until it returns: nothing more is called in it meanwhile (calls
// that may wait are held until then, the others are refused), and a program
// that ends meanwhile skips the libraries' own clean-up. Once it has
// returned, what it made that its caller no longer takes is undone on its
// thread (ifAbandoned), and the sound system is used again as before.
//
// The caller is the window thread. A job must not touch the window's
// objects: it gets what it needs by value, and hands results back through
// something it shares (a shared_ptr), since an abandoned job may still run
// after its caller has gone.

#include <functional>

namespace platform::soundcalls {

inline constexpr int BoundMs = 2000;

enum class Outcome {
    Done,      // the job returned, none of its calls over the bound
    Abandoned, // one of its calls had not returned when its bound passed:
               // the sound system is stuck until it does
    Queued,    // (mayQueue only) not run yet: another call's wait was
               // running below this one, or the sound system is stuck; the
               // job runs once the jobs before it have returned, and its end
               // is told to `ended`
    Refused,   // not run: the sound system is stuck, or another call's wait
               // was running below this one
};

// Runs `job` and waits for it, processing events, until it has returned or
// been abandoned, and then on until the jobs queued meanwhile have ended
// (or one of them has been abandoned). The outcome is that of `job` alone:
// a job queued behind it that hangs does not change it. `ended` is called,
// on the calling thread, only for a job that was queued (Queued returned):
// with Done or Abandoned once it has run; a job held behind a call that
// never returns is never told.
Outcome run(std::function<void()> job, bool mayQueue = false, int boundMs = BoundMs,
            std::function<void(Outcome)> ended = {});

// Called by a job (on its thread) each time the sound system has answered
// one of its calls: the bound starts again for the next one.
void answered();
// Called by a job (on its thread) for what it has made: should the job turn
// out to have been abandoned, `undo` runs on its thread right after it
// returns, before the sound system counts as answering again. The last
// one given counts.
void ifAbandoned(std::function<void()> undo);

// A job has been abandoned and has not returned yet: no further call is made.
bool stuck();
// How many jobs have been abandoned so far: each counts as one hang of the
// sound system, told once.
unsigned hangs();
// A call's wait is running (further down the window thread's stack).
bool running();
// A job is at work, or held until one that hangs returns.
bool busy();

} // namespace platform::soundcalls
