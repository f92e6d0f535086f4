/*
 * Builds the date, time, call sign and position dialog, sized 480 by 308.
 */
#include "tools/tform6.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Date-Time-CallSign-Position"));
    resize(480, 308);
}
