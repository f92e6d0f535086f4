#pragma once
// The two C4FM options that have no CAT command live in one byte of the
// radio's memory: bit 6 chooses VW over DN, bit 7 switches AMS on. The byte
// after it belongs to the radio and is written back as read.

#include <QtGlobal>
#include <optional>

namespace c4fm {

constexpr int DigitalModeFlagsAddress = 0x0151;
constexpr quint8 VwBit = 0x40;
constexpr quint8 AmsBit = 0x80;

enum class Button { Dn, Vw, Ams };

inline bool vwOn(quint8 d0) { return (d0 & VwBit) != 0; }
inline bool amsOn(quint8 d0) { return (d0 & AmsBit) != 0; }

// The byte a press writes, from the byte just read and whether the pressed
// button shows on. DN and VW only switch to themselves (nothing to write
// when already on); AMS toggles.
inline std::optional<quint8> pressedByte(Button button, bool buttonOn, quint8 d0)
{
    switch (button) {
    case Button::Dn:
        if (buttonOn)
            return std::nullopt;
        return quint8(d0 & ~VwBit);
    case Button::Vw:
        if (buttonOn)
            return std::nullopt;
        return quint8(d0 | VwBit);
    case Button::Ams:
        return buttonOn ? quint8(d0 & ~AmsBit) : quint8(d0 | AmsBit);
    }
    return std::nullopt;
}

} // namespace c4fm
