#include <QApplication>

#include "app/program.h"
#include "app/update_check.h"

int main(int argc, char* argv[])
{
    // The update check's request runs in a start of this program of its own.
    if (const auto rc = update::runRequestProcess(argc, argv))
        return *rc;
    QApplication app(argc, argv);
    return runProgram();
}
