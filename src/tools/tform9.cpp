/*
 * Builds the TX Equalizer dialog with its title and a 690 by 410 size.
 */
#include "tools/tform9.h"

TForm9* Form9 = nullptr;

TForm9::TForm9(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("TX Equalizer"));
    resize(690, 410);
}
