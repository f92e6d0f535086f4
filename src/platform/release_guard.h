#pragma once
// The release guard: a small second process, started with the program,
// that writes the release of a keyed transmitter when the program dies in
// a way no handler of its own survives (SIGKILL, the out-of-memory killer,
// a stack overflow on a thread without a signal stack, an exit-time
// clean-up that never returns and is then cut short).
//
// The program tells it, before the keying goes out, which bytes are owed
// and hands it a duplicate of the port's descriptor; it tells it again when
// nothing is owed, and the guard then lets the descriptor go, so that it
// never keeps the device open while the program has closed it, handed it to
// another program or opens it anew (the port is opened for exclusive use).
// The guard sits in recv(); the end of the socket with a release owed is the
// program's death, however it came, and the guard writes the release then.
//
// The guard is a fork without exec: it lives in the program's first moments'
// copy of memory and makes only calls that are safe after a fork from a
// process with threads. It leaves the terminal's session, so that Ctrl+C
// and Ctrl+\ typed there reach the program alone, and ends as soon as the
// program has gone.

#include <sys/types.h>

namespace platform::releaseguard {

// Starts the guard; false when it could not be started (the program then
// has its own handlers only). Later calls change nothing.
bool start();

// Tells the guard what is owed: `bytes` (a literal of at most MaxBytes) on
// the device `fd`; fd < 0 or no bytes: nothing is owed. Returns once the
// guard has taken it in, or after AnswerMs when it does not answer. Does
// nothing while no guard runs. One thread only.
void tell(int fd, const char* bytes);
inline constexpr int AnswerMs = 500;
inline constexpr int MaxBytes = 32;

// The guard's process id, or -1 while none runs.
pid_t pid();

} // namespace platform::releaseguard
