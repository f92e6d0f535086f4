#pragma once
// The release of a keyed transmitter, written however the process ends.
//
// The normal close releases the radio itself. These are the endings that
// skip it: a second termination signal during the close, the display
// connection breaking, exit() called by anyone, std::terminate, a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and SIGQUIT. Each writes the
// registered bytes to the port before the process goes, within WriteMs
// twice. What no handler survives (SIGKILL, a stack overflow on a thread
// without a signal stack), and a line that does not take the release
// within that bound, are the release guard's (platform/release_guard.h),
// which is told everything registered here.
//
// While a release is owed the port registers its descriptor and the bytes
// (RadioPort keeps them current); the write itself only makes calls that
// are safe in a signal handler, and is bounded in time. Every release
// written here starts with ";", which ends whatever command was half
// written when the program was cut short.

namespace platform::finalrelease {

// Names the device and the bytes to write to it. `bytes` must live for the
// whole run (a literal); nullptr names nothing. fd < 0 with bytes: the
// device is being closed while they are still owed (they could not be
// written); once the end has begun (see endWithin) the release guard keeps
// them and goes on trying after the program has gone, otherwise they wait
// for the port to come back. One thread only. Newly named bytes are owed
// again, even after an earlier write.
void set(int fd, const char* bytes);

// Writes the registered bytes, once for each time they were named: a write
// bounded to WriteMs, then their leaving the device bounded to WriteMs
// more. A crash inside the write (in the handler of another ending) writes
// nothing more.
void write();
inline constexpr int WriteMs = 200;

// The write itself, for any descriptor (the release guard's too): a write
// bounded to `ms`, then their leaving the device bounded to `ms` more.
void writeBounded(int fd, const char* bytes, int ms = WriteMs);
// The monotonic clock in milliseconds, safe in a signal handler.
long long monotonicMs();

// From now on every ending above writes the release first, then ends as it
// would have (a crash still dumps core); the display connection is watched,
// so that its end writes the release at once and ends the process within
// ExitBoundMs, whatever exit-time clean-up is pending; exit(), called from
// anywhere in the process (Qt's display plugin calls it itself), writes the
// release and arms that bound before any clean-up registered with atexit
// runs; the release guard is started. The program's start calls this once,
// after the display connection has been made.
void coverEveryEnding();

// The display connection is over for the program (its end is near): it is
// no longer watched.
void stopWatchingDisplay();

// Once `ms` have passed the process ends with `code`, whatever it is doing
// then. The first call counts; later ones change nothing.
void endWithin(int ms, int code);
// While held, the time does not run (a message waits for the user who
// closed the program); once let go, the whole bound runs again from then.
void holdEnd(bool held);

// How long exit() and the rest of a close may take.
inline constexpr int ExitBoundMs = 3000;

} // namespace platform::finalrelease
