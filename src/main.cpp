#include <QApplication>

#include "app/forms.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral("3.04"));
    createAllForms();
    Form1->show();
    const int rc = QApplication::exec();
    destroyAllForms();
    return rc;
}
