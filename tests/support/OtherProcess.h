#pragma once
// Other processes of the shop, for tests: kvshop-admin run as cron runs it (no display,
// its own KVSHOP_HOME), and a process that holds a shop open as a till or a restore
// would, until it is told to go or killed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kvtest {

struct AdminRun {
    int code = -1;
    QString out, err;
    bool crashed = false;  // killed (by a fault point or a signal)
};

// kvshop-admin with these arguments; extra variables (KVSHOP_FAULT ...) on top of a
// clean environment with KVSHOP_HOME = home.
AdminRun RunAdmin(const QString& home, const QStringList& args, const QProcessEnvironment& extra = {});
QString AdminProgram();

// A child process holding the shop in dataDir, saying it is `who`, at till `till`
// (with its till open when tillOpen). Waits until the child holds it.
class ShopHolderProcess {
public:
    struct Options {
        QString who = QStringLiteral("收银程序");
        QString till;
        bool tillOpen = false;
        bool exclusive = false;
        // When set, the child's KVSHOP_HOME: it takes its till number from its own
        // settings there, as the program does at start (`till` is then ignored).
        QString programHome;
    };
    ShopHolderProcess(const QString& dataDir, const Options& options);
    ~ShopHolderProcess();  // lets the child go
    bool holding() const { return holding_; }
    QString error() const { return error_; }
    qint64 pid() const { return process_.processId(); }
    void kill();   // SIGKILL, as a power cut would stop it
    void leave();  // the child closes the shop and ends

private:
    QProcess process_;
    bool holding_ = false;
    QString error_;
};

}  // namespace kvtest
