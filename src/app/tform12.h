/*
 * Declares a QDialog subclass with only a constructor, and the global pointer Form12.
 */
#pragma once
#include <QDialog>

// New-version notice
class TForm12 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
};

extern TForm12* Form12;
