/*
 * Declares a bare repeater offset dialog and its global pointer.
 */
#pragma once
#include <QDialog>

// Repeater offsets
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

extern TForm4* Form4;
