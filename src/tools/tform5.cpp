/*
 * Builds the radio menu editor dialog, titled Menu, sized 776 by 432.
 */
#include "tools/tform5.h"

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Menu"));
    resize(776, 432);
}
