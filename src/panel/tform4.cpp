/*
 * Bare repeater offset dialog: object name, title and starting size only.
 */
#include "panel/tform4.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Repeater offset"));
    resize(222, 270);
}
