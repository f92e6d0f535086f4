/*
 * Builds the Rx Audio dialog with its refresh timer and Pause button, both owned by the dialog;
 * stopFrozenRefresh stops that timer only while it is running.
 */
#include "audio/tform10.h"

#include <QTimer>

#include "widgets/speed_button.h"

TForm10* Form10 = nullptr;

TForm10::TForm10(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Rx Audio"));
    resize(700, 300);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    SpeedButton3 = new SpeedButton(QStringLiteral("Pause"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
}

void TForm10::stopFrozenRefresh()
{
    if (Timer1->isActive())
        Timer1->stop();
}

void TForm10::DrawRxAudioGrid() {}
