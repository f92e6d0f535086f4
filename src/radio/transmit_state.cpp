#include "radio/transmit_state.h"

#include <climits>

namespace transmit {

namespace {

// num / den to the nearest integer, halves to the even neighbour; num >= 0, den > 0.
long long divideNearest(long long num, long long den)
{
    const long long q = num / den;
    const long long r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1)))
        return q + 1;
    return q;
}

} // namespace

std::uint32_t transmitDigitColour(bool darkTheme) { return darkTheme ? 0x3C3CFF : 0x0000FF; }
std::uint32_t receiveDigitColour(bool darkTheme) { return darkTheme ? 0xD29F78 : 0x9E5A00; }

int secondsLeft(qint64 msLeft)
{
    if (msLeft <= 0)
        return 0;
    const long long seconds = divideNearest(msLeft, 1000);
    return seconds > INT_MAX ? INT_MAX : int(seconds);
}

DigitColour digitColourFor(const QByteArray& tx, const QByteArray& mx)
{
    if (tx == "1" || tx == "2" || mx == "1")
        return DigitColour::Transmit;
    if (tx == "0" && mx == "0")
        return DigitColour::Receive;
    return DigitColour::Unchanged;
}

CatState catStateFor(const QByteArray& tx, const QByteArray& mx)
{
    if (tx == "0")
        return CatState::Receiving;
    // With MOX on the air as well both transmissions are shown, and each
    // runs its own time-out.
    if (tx == "1")
        return CatState::CatKeyed;
    if (tx == "2" && mx != "1")
        return CatState::RadioKeyed;
    if (tx == "2" && mx == "1")
        return CatState::RadioKeyedWithMox;
    return CatState::Unchanged;
}

MoxState moxStateFor(const QByteArray& tx, const QByteArray& mx)
{
    if (tx == "0" && mx == "0")
        return MoxState::Receiving;
    if ((tx == "2" || tx == "1") && mx == "1")
        return MoxState::MoxKeyed;
    return MoxState::Unchanged;
}

} // namespace transmit
