#include "audio/tform10.h"

#include <QTimer>

TForm10* Form10 = nullptr;

TForm10::TForm10(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Rx Audio"));
    resize(700, 300);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
}

void TForm10::stopFrozenRefresh()
{
    if (Timer1->isActive())
        Timer1->stop();
}
