#pragma once
#include <QDialog>

class SpeedButton;

// Received-audio spectrum and waterfall
class TForm10 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    // Stops the frozen-picture refresh (Timer1) when it runs.
    void stopFrozenRefresh();
    // The empty spectrum grid, drawn when audio goes off.
    void DrawRxAudioGrid();
    class QTimer* Timer1 = nullptr;
    SpeedButton* SpeedButton3 = nullptr; // "Pause" / "Play"
};

extern TForm10* Form10;
