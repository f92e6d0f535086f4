/*
 * Declares the SWR sweep dialog TForm13 and its global pointer Form13.
 */
#pragma once
#include <QDialog>

// SWR sweep
class TForm13 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
};

extern TForm13* Form13;
