/*
 * Declares a QDialog subclass with only a constructor, and the global Form14 pointer.
 */
#pragma once
#include <QDialog>

// The meteor game
class TForm14 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
};

extern TForm14* Form14;
