#pragma once
// Window enlargement. The main window is designed 840 pixels wide; the user
// can enlarge it by a factor to one of five widths and return it to its
// design size, and the tool windows follow by 1.6 when they are opened from
// an enlarged main window. Every scaled position, size and font size is
// rounded to the nearest integer, halves to even.
//
// A zoomed window remembers its design state (geometry, size limits and font
// size of every control), and returning to the design size puts exactly that
// back, so that enlarging and reducing any number of times never drifts.

#include <QRect>
#include <array>
#include <functional>

class QWidget;

namespace zoom {

struct WidthRow
{
    int key;              // ScaledWidth, the text stored as "Scaled_width"
    int leastScreenWidth; // a narrower screen refuses this width
    double factor;        // the main window's enlarge factor
};
// The five enlarged widths, in menu order (1280, 1340, 1510, 1680, 1920).
extern const std::array<WidthRow, 5> WidthTable;
// Enlarge factor of a ScaledWidth; any other key enlarges by 1.6.
double enlargeFactor(int scaledWidth);
// The least screen width for a ScaledWidth; 0 for a key outside the table.
int leastScreenWidth(int scaledWidth);

// Every tool window is zoomed by this factor, whatever the main window's width.
constexpr double DialogFactor = 1.6;

// A control's rectangle scaled by f, then clipped so that it ends inside the
// bounds: a right or bottom edge beyond boundW / boundH is pulled back to it
// (never below a size of 0).
QRect scaledRect(const QRect& r, int boundW, int boundH, double f);
// A font size (points or pixels) scaled by f; at least 1.
int scaledFontSize(double size, double f);

// Width of the screen the window is on. Tests pin it with the override
// (0 returns to the real screen).
int screenWidth(const QWidget* window);
void setScreenWidthOverride(int px);

// Zooms a window by f once: remembers its design state, runs beforeZoom
// (changes the design state should not keep), then ZoomForm. Returns false,
// doing nothing, when the window is zoomed already.
bool zoomWindow(QWidget* window, double f, const std::function<void()>& beforeZoom = {});
// Whether the window is zoomed (its design state is remembered).
bool isZoomed(const QWidget* window);
// Puts a zoomed window back into its remembered design state; its position
// is scaled back and kept on the screen. Nothing for a window not zoomed.
void restoreWindow(QWidget* window);
// Restores every tool window zoomed by DialogZoom.
void restoreZoomedDialogs();

} // namespace zoom

// Scales the control by f and, for a container, all its controls: position
// and size (clipped to the bounds boundW x boundH) and font size. Controls
// placed by a layout keep their place and get the font only; the inner parts
// of compound widgets (scroll bars, viewports, spin box editors) are left to
// their owner.
void ZoomControls(QWidget* control, int boundW, int boundH, double f);
// Scales a whole window by f: its position, its size and all its controls.
// A window that has been placed on the screen is kept inside the screen's
// available area.
void ZoomForm(QWidget* form, double f);

// Called by the opener of a tool window before showing it: while the main
// window is enlarged, zooms the window by 1.6, once (a window stays zoomed
// until the main window returns to its design size). beforeZoom runs first,
// for changes the opener makes only in the enlarged look. Returns true when
// the window was zoomed by this call, so that the opener can adjust it.
// The game window is never zoomed.
bool DialogZoom(QWidget* dialog, const std::function<void()>& beforeZoom = {});
