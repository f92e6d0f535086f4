/*
 * Sets only the dialog's object name, its title and a 370 by 300 size.
 */
#include "app/tform7.h"

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Info/Update"));
    resize(370, 300);
}
