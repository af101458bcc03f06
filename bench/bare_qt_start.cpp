// The floor of the runner's second-start benchmark: a Qt program that builds its application
// object, as the runner does first, and ends with code 0.

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return 0;
}
