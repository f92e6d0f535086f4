// Hooks that start-up and close call into code built later. Whoever builds
// one moves it to its own file and deletes it here.

#include "app/tform1.h"
#include "app/theme.h"
#include "widgets/speed_button.h"

void TForm1::FillWidthTable() {}
void TForm1::SpeedButton37Click() {}
void TForm1::SpeedButton38Click() {}
void TForm1::DrawEmptySpectrum() {}
void TForm1::CloseRecordingPlayerWindow() {}
void TForm1::EggSequenceStep(QWidget*) {}
long long TForm1::splitSavedFrequencyFor(SpeedButton*) const { return SavedRxFrequency; }
// Decoder sections.
void TForm1::DecodeSMeter() {}
void TForm1::DecodeBusy() {}
void TForm1::DecodeSupplyVoltage() {}
void TForm1::DecodeTransmitMeters() {}
void TForm1::DecodeMainSliders() {}
void TForm1::DecodeContourValue() {}
void TForm1::DecodeNotchDnrShiftWidth() {}
void TForm1::DecodeSquelch() {}
// Wiring of each subsystem.
void TForm1::setupTransmitControls() {}
void TForm1::setupZoomAndTheme() {}
