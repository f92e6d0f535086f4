// Hooks that start-up and close call into code built later. Whoever builds
// one moves it to its own file and deletes it here.

#include "app/tform1.h"
#include "app/theme.h"
#include "widgets/speed_button.h"

void TForm1::FillWidthTable() {}
void TForm1::DrawShiftGraphic() {}
void TForm1::DrawWidthGraphic() {}
void TForm1::DrawNotchGraphic() {}
void TForm1::DrawContourGraphic() {}
QString TForm1::WidthText(int, bool) { return QString(); }
void TForm1::SpeedButton38Click() {}
void TForm1::DrawEmptySpectrum() {}
void TForm1::CloseRecordingPlayerWindow() {}
void TForm1::EggSequenceStep(QWidget*) {}
// Decoder sections.
void TForm1::DecodeMainSliders() {}
void TForm1::DecodeContourValue() {}
void TForm1::DecodeNotchDnrShiftWidth() {}
void TForm1::DecodeSquelch() {}
