// Hooks that start-up and close call into code built later. Whoever builds
// one moves it to its own file and deletes it here.

#include "app/tform1.h"
#include "app/theme.h"
#include "audio/monitor.h"
#include "widgets/speed_button.h"

void TForm1::CloseRecordingPlayerWindow() {}
void TForm1::StopRecMode() {}
void audio::MonitorRecordingHook(const float*, unsigned long) noexcept {}
