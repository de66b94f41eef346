#pragma once
// A new shop database for a benchmark: a temporary folder with its own KVSHOP_HOME,
// the database created, registered and opened. Without an argument the shop is a file
// (the embedded engine); given a server's connection string without a database name
// ("host=/socket/folder user=kvtest"), it is a new database on that server copied from
// its shop template "kvtemplate", dropped again when the shop goes; a server that
// fails throws, so the caller can still stop it.

#include "data/Database.h"
#include "data/PostgresEngine.h"
#include "platform/EngineConfig.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

struct BenchShop {
    QTemporaryDir tmp;
    QString dir = tmp.path() + QStringLiteral("/shop/data");
    QString server;    // the server, empty for the embedded engine
    QString location;  // what the database was opened with: the folder or a connection string
    kv::Database db;

    explicit BenchShop(const QString& serverConnection = {}) : server(serverConnection) {
        qputenv("KVSHOP_HOME", tmp.path().toUtf8());
        if (server.isEmpty()) {
            location = dir;
            const QString error = kv::CreateDatabase(dir, QString::fromUtf8(kv::kAliasName));
            if (!error.isEmpty()) fail(qPrintable(error));
        } else {
            static int n = 0;
            name_ = QStringLiteral("kvbench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
            onServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE kvtemplate").arg(name_));
            location = server + QStringLiteral(" dbname=") + name_;
            if (!kv::RegisterAlias(QString::fromUtf8(kv::kAliasName), location))
                throw std::runtime_error("the alias cannot be registered");
        }
        try {
            db.open(location);
        } catch (...) {
            drop();
            throw;
        }
    }
    ~BenchShop() {
        db.close();
        drop();
    }
    BenchShop(const BenchShop&) = delete;
    BenchShop& operator=(const BenchShop&) = delete;

private:
    QString name_;
    void drop() {
        if (name_.isEmpty()) return;
        try {
            onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (const std::exception&) {
            // the bench's own server goes with the run anyway
        }
        name_.clear();
    }
    void onServer(const QString& sql) const {
        kv::PostgresEngine admin(server + QStringLiteral(" dbname=postgres"));
        admin.exec(sql);
    }
    [[noreturn]] static void fail(const char* why) {
        std::fprintf(stderr, "cannot create the benchmark's database: %s\n", why);
        std::exit(1);
    }
};
