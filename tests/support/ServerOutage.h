#pragma once
// The shop's database server goes away and comes back, for one test's own database:
// every session on it is ended (as a server that stops ends them) and new connections
// to it are refused until end(). The test server and the other tests' databases go on.

#include <QString>

namespace kvtest {

class ServerOutage {
public:
    // The shop's connection string (TestDatabase::location() on the server).
    explicit ServerOutage(QString connection);
    ~ServerOutage();
    ServerOutage(const ServerOutage&) = delete;
    ServerOutage& operator=(const ServerOutage&) = delete;

    void begin();
    void end();
    // The sessions on the shop's database that hold its shared use (the advisory lock).
    int shopLocks();

private:
    QString admin_, database_;
    bool down_ = false;
};

}  // namespace kvtest
