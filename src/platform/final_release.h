#pragma once
// The release of a keyed transmitter, written however the process ends.
//
// The normal close releases the radio itself. These are the endings that
// skip it: a second termination signal during the close, the display
// connection breaking (Qt and Xlib end the process with exit()),
// std::terminate, a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and
// SIGQUIT. Each writes the registered bytes to the port before the process
// goes. Only SIGKILL and a power cut are beyond reach.
//
// While a release is owed the port registers its descriptor and the bytes
// (RadioPort keeps them current); the write itself only makes calls that
// are safe in a signal handler, and is bounded in time.

namespace platform::finalrelease {

// Names the device and the bytes to write to it. `bytes` must live for the
// whole run (a literal); nullptr or fd < 0 names nothing. One thread only.
void set(int fd, const char* bytes);

// Writes the registered bytes: a write bounded to WriteMs, then their
// leaving the device bounded to WriteMs more. Once per process: later calls
// (a crash inside the handler of another ending) write nothing.
void write();
inline constexpr int WriteMs = 200;

// From now on every ending above writes the release first, then ends as it
// would have (a crash still dumps core). Also bounds an exit() that hangs
// in the clean-up of some library: see endWithin. The program's start
// calls this once, after the display connection has been made.
void coverEveryEnding();

// Once `ms` have passed the process ends with `code`, whatever it is doing
// then. The first call counts; later ones change nothing.
void endWithin(int ms, int code);

// How long exit() and the rest of a finished close may take.
inline constexpr int ExitBoundMs = 3000;

} // namespace platform::finalrelease
