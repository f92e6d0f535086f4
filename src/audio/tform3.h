/*
 * Declares the Audio config dialog and a global pointer to an instance of it.
 */
#pragma once
#include <QDialog>

// Audio configuration
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

extern TForm3* Form3;
