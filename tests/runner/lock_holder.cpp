// A copy of the program that holds the single-instance lock and never answers, for the runner's
// tests: it takes the lock file named by its argument, prints "locked", and lets it go when it
// reads "release" on its standard input (printing "released"); it ends when its input closes.

#include <QCoreApplication>
#include <QLockFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QLockFile lock(QString::fromLocal8Bit(argv[1]));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "release", 7) == 0) {
            lock.unlock();
            std::puts("released");
            std::fflush(stdout);
        }
    }
    return 0;
}
