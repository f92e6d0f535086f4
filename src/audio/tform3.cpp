/*
 * Constructs the audio configuration dialog, setting its object name, title and size.
 */
#include "audio/tform3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Audio config"));
    resize(390, 300);
}
