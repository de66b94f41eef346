#pragma once
// The hourly snapshot while the shop is open: a timer of the program starts
// `kvshop-admin snapshot` in a process of its own, so the till never waits for it (the
// snapshot reads through its own connection). A failed run leaves the failure notice
// that the next start shows.

#include <QObject>
#include <QString>
#include <QTimer>

class QProcess;

namespace kv {

class THourlySnapshots : public QObject {
    Q_OBJECT
public:
    // Every intervalMs, running program (kvshop-admin) with "snapshot".
    THourlySnapshots(QObject* parent, int intervalMs, const QString& program);
    ~THourlySnapshots() override;
    int runs() const { return runs_; }
    int failures() const { return failures_; }

Q_SIGNALS:
    void finished(bool ok);

private:
    void run();
    QTimer timer_;
    QString program_;
    QProcess* running_ = nullptr;
    int runs_ = 0;
    int failures_ = 0;
};

// kvshop-admin beside the program (installed), in the build tree, or on PATH.
QString AdminProgramPath();

}  // namespace kv
