#pragma once
// The pure side of the DSP and level sliders: which CAT command a value
// becomes, the bounds of each stepper and the WIDTH slider's range by mode.
// No widgets here.

#include <QByteArray>

#include <optional>

namespace dsp {

// The nine level controls, in the order the panel shows them.
enum Control : int {
    RfGain,
    RxVolume,
    TxPower,
    Notch,
    Contour,
    Dnr,
    Shift,
    Width,
    Squelch,
    ControlCount
};

// The set command for a value in the command's own unit (contour and shift
// in Hz, the rest as the slider position). Values the radio's command does
// not take (or that would not fit the command's digits) give no command.
std::optional<QByteArray> command(Control c, int value);

// SHIFT rests only on even positions (20 Hz steps); halves go to even.
int snapShift(int position);

// The mode groups the WIDTH control knows; every other mode leaves it alone.
enum class WidthGroup { Other, Ssb, CwData };
struct Range {
    int min;
    int max;
    bool operator==(const Range&) const = default;
};
std::optional<Range> widthRange(WidthGroup group, bool wide);

// One stepper: the bounds and the step in the unit of the label it reads.
struct StepRule {
    int low;
    int high;
    int step;
};
// The TX POWER maximum comes from the panel (it follows band and mode).
StepRule stepRule(Control c, int txPowerMax = 100);

// The stepped value, or nothing when the value is already at its bound (the
// stepper then sends nothing). A value that does not sit on the step grid
// stops at the bound instead of overshooting it.
std::optional<int> stepped(const StepRule& rule, int value, bool up);

// The TX POWER maximum by frequency (Hz) and whether AM is on.
int txPowerMaximum(long long hz, bool am);

} // namespace dsp
