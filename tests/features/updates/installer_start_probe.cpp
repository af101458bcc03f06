// A small program that does what the update does once an installer is verified: it starts the
// installer named by its first argument, whose SHA-256 digest is its second, and ends. Its test
// runs it for real to see the program end with code 0 after the installer started; 3 means that
// the installation returned, 2 that it was refused.

#include "features/updates/data/update_service.h"
#include "features/updates/domain/update_exception.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 4;
    try {
        UpdateService().install({ arguments.at(1), arguments.at(2) });
    } catch (const UpdateException& refusal) {
        std::fputs(refusal.message().toUtf8().constData(), stderr);
        return 2;
    }
    return 3;
}
