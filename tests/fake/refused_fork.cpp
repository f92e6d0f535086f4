// fork() refused, as once the user's process limit is reached: loaded ahead
// of the C library (LD_PRELOAD) by the endings test. Each refusal is said on
// the standard error output.

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

extern "C" pid_t fork()
{
    static const char said[] = "fork refused\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, said, sizeof said - 1);
    errno = EAGAIN;
    return -1;
}
