#pragma once
// The shop of a test (a file or a server database) with one goods whose name tells one
// state of the shop from another, a scratch folder, and kvshop-admin run beside it as
// cron runs it.

#include "OtherProcess.h"
#include "TestDatabase.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

class AdminShop {
public:
    AdminShop();  // with the goods G1 "苹果"
    TestDatabase t;
    QTemporaryDir dir;

    QString path(const QString& rel) const { return dir.filePath(rel); }
    AdminRun run(const QStringList& args, const QProcessEnvironment& extra = {}) const;
    // Whatever replaces the whole shop needs it to itself: the test lets go meanwhile.
    AdminRun runAlone(const QStringList& args);
    // The name of the goods G1.
    QString name();
    void setName(const QString& name);
};

}  // namespace kvtest
