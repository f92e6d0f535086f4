// A shared library that calls exit() itself, as Qt's display plugin does
// when the X server goes away: the keyed program loads it and calls it.

#include <cstdlib>

extern "C" void corvane_test_exit(int code)
{
    std::exit(code);
}
