/*
 * Builds the SWR measure dialog with its title and a 690 by 420 size.
 */
#include "tools/tform13.h"

TForm13* Form13 = nullptr;

TForm13::TForm13(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("SWR - measure"));
    resize(690, 420);
}
