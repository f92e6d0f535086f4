#pragma once
// Reading the fields of a WAV file's header in tests.

#include <QByteArray>
#include <cstdint>

// The little-endian 32-bit field at offset.
inline std::uint32_t wavU32At(const QByteArray& bytes, int offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[offset + i]);
    return v;
}
