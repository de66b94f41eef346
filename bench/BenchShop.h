#pragma once
// A new shop database for a benchmark: a temporary folder with its own KVSHOP_HOME,
// the database created, registered and opened.

#include "data/Database.h"
#include "platform/EngineConfig.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

struct BenchShop {
    QTemporaryDir tmp;
    QString dir = tmp.path() + QStringLiteral("/shop/data");
    kv::Database db;
    BenchShop() {
        qputenv("KVSHOP_HOME", tmp.path().toUtf8());
        if (!kv::CreateDatabase(dir, QString::fromUtf8(kv::kAliasName)).isEmpty()) {
            std::fputs("cannot create the benchmark's database\n", stderr);
            std::exit(1);
        }
        db.open(dir);
    }
};
