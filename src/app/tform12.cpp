/*
 * Sets only the dialog's object name, its title and a 400 by 200 size.
 */
#include "app/tform12.h"

TForm12* Form12 = nullptr;

TForm12::TForm12(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Corvane"));
    resize(400, 200);
}
