#pragma once
#include <QDialog>

// Received-audio spectrum and waterfall
class TForm10 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    // Stops the frozen-picture refresh (Timer1) when it runs.
    void stopFrozenRefresh();
    class QTimer* Timer1 = nullptr;
};

extern TForm10* Form10;
