// One till of a load run: sells without a screen on the shop it is given and writes
// what it measured (see TillLoad.h).
#include "TillLoad.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8) {
        std::fprintf(stderr, "usage: kvshop-loadtill LOCATION TILL TICKETS LINES GOODS MEMBERS OUT.json\n");
        return 64;
    }
    return kvtest::RunLoadTill(a[1], a[2], a[3].toInt(), a[4].toInt(), a[5].toInt(), a[6].toInt(), a[7]);
}
