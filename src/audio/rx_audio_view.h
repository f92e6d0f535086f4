#pragma once
// The Rx Audio analyser as the main window's spectrum code sees it, without
// its window: the spectrum tick draws into it while it shows, the audio
// switch blanks it, the mini spectrum's pause freezes its picture, and its
// Pause and CTCSS Scan buttons follow the main window's. The window
// (rx_audio_window.h) uses the same drawing for itself.

class TForm10;

namespace rxaudio {

// The window once made, else null; the window while it shows, else null.
TForm10* window();
TForm10* shown();

// One spectrum tick: spectrum, waterfall, readings, marker lines and the
// difference line under the markers.
void drawSpectrum(TForm10& w);
// The empty analyser (on showing, audio off or failed).
void drawGrid(TForm10& w);
// While paused: the frozen picture with the marker lines as they are now.
void drawFrozen(TForm10& w);
// The live picture becomes the frozen one.
void freezePicture(TForm10& w);

// Marker1Enabled / Marker2Enabled again for each marker button that is on.
void restoreMarkers(TForm10& w);
void startFrozenRefresh(TForm10& w);
void stopFrozenRefresh(TForm10& w);
// The window's "Pause" / "Play" caption, and its CTCSS Scan button.
void showLive(TForm10& w, bool live);
void showToneSearch(TForm10& w, bool on);

} // namespace rxaudio
