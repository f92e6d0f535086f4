#pragma once
// The release guard: a small second process, started with the program,
// that writes the release of a keyed transmitter when the program dies in
// a way no handler of its own survives (SIGKILL, the out-of-memory killer,
// a stack overflow on a thread without a signal stack, an exit-time
// clean-up that never returns and is then cut short).
//
// The program tells it, before the keying goes out, which bytes are owed
// and hands it a duplicate of the port's descriptor; it tells it again when
// nothing is owed, and the guard then lets the descriptor go. The guard sits
// in recv(); the end of the socket with a release owed is the program's
// death, however it came, and the guard writes the release then. A line
// that does not move (the device's buffer full) gets KeepTryingMs of tries;
// the guard has nothing else to do. It ends once the release is out, or at
// once when nothing is owed.
//
// The program never waits on it for long: the socket is non-blocking and
// tell() waits AnswerMs at most for the answer. A thread of the program's
// watches it instead: a guard that dies, or leaves a message unanswered for
// DeadlineMs, is ended by its process id, reaped and replaced, and the new
// one is told at once what is owed. A "nothing owed" left unanswered past
// tell()'s wait ends the guard at once: the program may be closing the port,
// and a guard keeping its duplicate would keep the device open (it is opened
// for exclusive use) after the program has let it go.
//
// The guard is a fork without exec, from the program's first moments or,
// for a replacement, from the watching thread: whatever binary started it
// (the program, a test that runs the program in a process of its own) gets
// the same guard without a start mode of its own, and a program file
// replaced on disk while it runs does not matter. So it makes only calls
// that are safe after a fork from a process with threads, like a signal
// handler's. It leaves the terminal's session, so that Ctrl+C and
// Ctrl+\ typed there reach the program alone.

#include <sys/types.h>

namespace platform::releaseguard {

// Starts the guard and the thread that watches it. False when no guard
// could be started now (the thread tries again every RetryMs; the program
// meanwhile has its own handlers only). Later calls change nothing.
bool start();

// Called the first time no guard could be started (once for the whole
// run), from start() or from the watching thread. Set before start().
void onCannotStart(void (*tellUser)());
inline constexpr const char* NotStartedMessage =
    "The release guard (corvane-guard) could not be started: if Corvane is killed while the radio transmits, "
    "the transmitter stays on. Corvane keeps trying to start it.";

// Tells the guard what is owed: `bytes` (a literal of at most MaxBytes) on
// the device `fd`; fd < 0 or no bytes: nothing is owed. Returns once the
// guard has taken it in, or after AnswerMs at most; never blocks on the
// guard. While a guard is being replaced, the new one is told. One thread
// only; `fd` stays open until the next call.
void tell(int fd, const char* bytes);

// The program closes the device at its end while the release is still
// owed (it could not be written: the line does not move). The guard keeps
// its duplicate and goes on trying once the program has gone; a guard
// started after this call is told nothing.
void keepOwed();

inline constexpr int AnswerMs = 5;
inline constexpr int DeadlineMs = 1000;
// While a release is owed the guard is asked this often whether it answers.
inline constexpr int CheckMs = 1000;
inline constexpr int RetryMs = 2000;
inline constexpr int KeepTryingMs = 60000;
inline constexpr int MaxBytes = 32;

// The guard's process id, or -1 while none runs.
pid_t pid();

} // namespace platform::releaseguard
