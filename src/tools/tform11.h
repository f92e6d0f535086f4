/*
 * Declares the C4FM options dialog TForm11 and its global pointer Form11.
 */
#pragma once
#include <QDialog>

// C4FM options
class TForm11 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
};

extern TForm11* Form11;
