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
// Font colours given to disabled speed buttons, shown once they are enabled.
QColor greyButtonColour();
QColor whiteButtonColour();
} // namespace theme

// Sets Fusion with the dark or the light palette for the whole application;
// in the dark one, check boxes are edged in a grey that stands out from
// the window.
void applyColourStyle(bool dark);

// Colours every label of the window for the current theme (the main
// window's DarkTheme). Panels and frequency digits are not labels.
void ApplyLabelTheme(QWidget* form);
// Gives the disabled speed buttons of the window a grey or a white font
// colour, which their captions show once they are enabled; disabled, every
// caption is greyed by the palette. Nothing is done while the main window's
// B_160m already has that colour: then the panel has been coloured already.
void GreyDisabledButtons(QWidget* form);
void WhitenDisabledButtons(QWidget* form);
