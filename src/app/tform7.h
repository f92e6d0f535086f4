#pragma once
#include <QDialog>

// Program information and update
class TForm7 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

extern TForm7* Form7;
