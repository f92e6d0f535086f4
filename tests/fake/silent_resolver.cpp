// A resolver that never answers: every host-name lookup waits for ever, as
// it does on a DNS server that has gone silent. Loaded ahead of the C
// library (LD_PRELOAD) by the endings test.

#include <netdb.h>
#include <unistd.h>

extern "C" int getaddrinfo(const char*, const char*, const addrinfo*, addrinfo**)
{
    for (;;)
        ::pause();
}
