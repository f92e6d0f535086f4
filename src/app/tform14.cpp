/*
 * Gives the dialog its object name, the title ":)" and a 400 by 500 size.
 */
#include "app/tform14.h"

TForm14* Form14 = nullptr;

TForm14::TForm14(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral(":)"));
    resize(400, 500);
}
