/*
 * start() has to succeed before anything else. It writes a scheduler configuration that keeps
 * every folder inside the temporary directory, starts cupsd in the foreground as a child process,
 * polls its loopback port until it answers, and only then points this process's spooler calls at
 * it. addQueue, removeQueue and rejectJobs then drive that scheduler by running its admin programs
 * with CUPS_SERVER set. Each queue's backend appends to outputFile(name), which output() polls.
 * start, addQueue, removeQueue and rejectJobs return an empty string on success and a reason
 * otherwise; stop(), also run by the destructor, ends the scheduler.
 */
#pragma once
// A private CUPS scheduler for one test process: its own configuration in a temporary
// folder, listening on a free local port, with a raw queue whose backend appends each
// job's bytes to a file. The process's spooler calls are pointed at it through
// CUPS_SERVER, which must happen before the first spooler call.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

class PrivateCups {
public:
    // Stopping here runs before the members are destroyed, so the scheduler is gone before dir_
    // removes its folder.
    ~PrivateCups() { stop(); }

    // Empty when running; otherwise why it cannot run here.
    QString start() {
        const QString cupsd = FindProgram(QStringLiteral("cupsd"));
        lpadmin_ = FindProgram(QStringLiteral("lpadmin"));
        if (cupsd.isEmpty() || lpadmin_.isEmpty())
            return QStringLiteral("cupsd or lpadmin is not installed (Debian package cups)");
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString root = dir_.path();
        for (const char* sub : {"spool", "cache", "state", "log", "ppd", "bin/backend"}) QDir(root).mkpath(sub);
        // Filters and helper programs are the system's; the backend is ours.
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
        QFile::link(QStringLiteral("/usr/lib/cups/filter"), root + QStringLiteral("/bin/filter"));
        const QString backend = root + QStringLiteral("/bin/backend/kvfile");
        // With no arguments the backend lists itself as a direct kvfile device; for a job it
        // strips kvfile: from DEVICE_URI to get the output path and appends the sixth argument's
        // file, or standard input when there is none, so jobs to one queue pile up in one file.
        write(backend,
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct kvfile \"Unknown\" \"Raw file\"'; exit 0; fi\n"
              "out=\"${DEVICE_URI#kvfile:}\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
        // Run as the scheduler's own user: a backend only its owner can run keeps root's rights.
        QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        port_ = FreePort();
        if (port_ == 0) return QStringLiteral("no free local port");
        // Loopback only, with no browsing, web interface or authentication, and / and /admin open
        // to all, so lpadmin runs without credentials.
        write(root + QStringLiteral("/cupsd.conf"),
              QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing Off\nWebInterface No\n"
                             "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(port_)
                  .toUtf8());
        // Every server folder and log lies under the root; only DataDir stays the system's.
        write(root + QStringLiteral("/cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/spool\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n")
                  .arg(root)
                  .toUtf8());
        process_.setProgram(cupsd);
        // -f keeps cupsd in the foreground, so it stays this QProcess's child and stop() can
        // signal it; -c and -s name the two files written above.
        process_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                               QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(5000)) return QStringLiteral("cupsd does not start: ") + process_.errorString();
        // Up to 100 checks 50 ms apart, about 5 seconds; a scheduler that exits meanwhile is
        // reported with its output and the end of its error log.
        for (int i = 0; i < 100 && !Listening(port_); ++i) {
            if (process_.state() != QProcess::Running)
                return QStringLiteral("cupsd stopped: ") + QString::fromLocal8Bit(process_.readAll()) + log();
            QThread::msleep(50);
        }
        if (!Listening(port_)) return QStringLiteral("cupsd does not listen on its port: ") + log();
        server_ = QStringLiteral("127.0.0.1:%1").arg(port_);
        qputenv("CUPS_SERVER", server_.toUtf8());
        qputenv("CUPS_SERVERROOT", root.toUtf8());  // no client.conf or lpoptions of the machine
        // Removing LPDEST and PRINTER leaves the default destination to this scheduler.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        // In case this process spoke to another scheduler already: drops that connection.
        cupsSetServer(server_.toUtf8().constData());
        return {};
    }

    // A raw queue writing to outputFile(name); made the default when asked.
    QString addQueue(const QString& name, bool makeDefault) {
        // -E enables the queue and lets it accept jobs; the kvfile: URI carries the output path to
        // the backend.
        QString why = admin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                             QStringLiteral("kvfile:") + outputFile(name)});
        if (why.isEmpty() && makeDefault) why = admin({QStringLiteral("-d"), name});
        return why;
    }
    QString removeQueue(const QString& name) { return admin({QStringLiteral("-x"), name}); }
    // The queue refuses new jobs.
    QString rejectJobs(const QString& name) {
        const QString cupsreject = FindProgram(QStringLiteral("cupsreject"));
        return run(cupsreject, {name});
    }
    QString outputFile(const QString& name) const { return dir_.path() + QStringLiteral("/") + name + QStringLiteral(".out"); }

    // The bytes the queue's backend wrote, once at least `expected` bytes are there.
    QByteArray output(const QString& name, int expected, int timeoutMs = 10000) const {
        QByteArray bytes;
        // Rereads the whole file every 50 ms up to timeoutMs; on time-out it returns whatever is
        // there, possibly empty, so the caller's comparison shows what arrived.
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            QFile f(outputFile(name));
            if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
            if (bytes.size() >= expected) break;
            QThread::msleep(50);
        }
        return bytes;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        // SIGTERM first, SIGKILL after 5 seconds; the last wait lets a killed process be reaped.
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }

private:
    static QString FindProgram(const QString& name) {
        // Only these system folders are searched, not PATH.
        return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                     QStringLiteral("/sbin"), QStringLiteral("/bin")});
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        // Binding to port 0 lets the kernel choose a free port, read back through getsockname; any
        // failure leaves 0, which start() treats as no port.
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }
    static bool Listening(int port) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        // A successful connect means cupsd is accepting on the port.
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }
    QString log() const {
        QFile f(dir_.path() + QStringLiteral("/log/error_log"));
        // Only the last 600 bytes of the error log go into the reason.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(600)) : QString();
    }
    QString admin(const QStringList& args) { return run(lpadmin_, args); }
    QString run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets this scheduler's address explicitly, whatever the inherited environment
        // holds.
        env.insert(QStringLiteral("CUPS_SERVER"), server_);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // A time-out after 10 seconds or a non-zero exit gives the program's merged output as the
        // reason.
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }

    QTemporaryDir dir_;
    QProcess process_;
    QString lpadmin_;
    // host:port, set only once start() found the port listening; empty before that.
    QString server_;
    int port_ = 0;
};

}  // namespace kvtest
