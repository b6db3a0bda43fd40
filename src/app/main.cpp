#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::puts("Dunsmarrow: the battle's windows are not built yet.");
    return 0;
}
