/*
 * Builds the empty C4FM options dialog, titled and sized 340 by 200.
 */
#include "tools/tform11.h"

TForm11* Form11 = nullptr;

TForm11::TForm11(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("C4FM"));
    resize(340, 200);
}
