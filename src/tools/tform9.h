/*
 * Declares the transmit equalizer dialog TForm9 and its global pointer Form9.
 */
#pragma once
#include <QDialog>

// Transmit equalizer
class TForm9 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
};

extern TForm9* Form9;
