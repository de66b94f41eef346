#pragma once
#include "data/Database.h"

#include <optional>

namespace kv {

// The data module: the one database of the program, reached through its alias.
class TDM {
public:
    // Without the alias it offers the database in the default place (see
    // OfferDefaultDatabase); declined or failed, it sets startFailed().
    TDM();
    ~TDM();
    bool startFailed() const { return startFailed_; }
    // Opens the alias's data directory; EngineError when it is missing or not ours. A
    // server that cannot be reached is named with the reason, and tried again while the
    // person says so (Abort when not).
    void connect();
    Database MainDatabase;
    QString aliasDirectory() const { return directory_; }

private:
    bool startFailed_ = false;
    QString directory_;
};

QString MissingAliasText();
class ServerUnreachableError;
// "<which server and why>\n是否重试"
QString ServerRetryQuestion(const ServerUnreachableError& e);
QString CreateDefaultDatabaseQuestion();
QString UseDefaultDatabaseQuestion();
// The first start: asks to create the shop's database in the user's data folder (the
// same as kvshop-admin create-database), or to use the one found there, and registers
// it. The data directory, or nothing with *declined set when the user said no.
std::optional<QString> OfferDefaultDatabase(bool* declined);

}  // namespace kv
