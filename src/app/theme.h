#pragma once
// Colour theme: the application style (Fusion with a dark or a light
// palette, chosen once at start) and the colouring routines every window
// uses for its labels and buttons. A theme change is stored and applied at
// the next start; nothing of a running program changes its style.

#include <QColor>

class QWidget;

namespace theme {
// Label text of the dark and the light theme.
QColor darkLabelColour();
QColor lightLabelColour();
// Caption colours of disabled speed buttons.
QColor greyButtonColour();
QColor whiteButtonColour();
} // namespace theme

// Sets Fusion with the dark or the light palette for the whole application.
void applyColourStyle(bool dark);

// Colours every label of the window for the current theme (the main
// window's DarkTheme). Panels and frequency digits are not labels.
void ApplyLabelTheme(QWidget* form);
// Gives the disabled speed buttons of the window a grey or a white caption
// for as long as they stay disabled; enabled, they show their own colour.
// Nothing is done while the main window's B_160m already has that colour
// for its disabled state: then the panel has been coloured that way already.
void GreyDisabledButtons(QWidget* form);
void WhitenDisabledButtons(QWidget* form);
