// Printing through the system's spooler: a private CUPS daemon with one queue whose
// backend writes each job to a file; "F11 打印" of the preview sends the report there.
#include "TestDatabase.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <unistd.h>

using namespace kv;
using kvtest::RecordMessages;

namespace {

// Returns false when the file cannot be opened or the write is short; with empty perms the file
// keeps the mode it was created with, otherwise the result is that of setPermissions.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions perms = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    f.close();
    return perms ? f.setPermissions(perms) : true;
}

}  // namespace

// Runs a private CUPS daemon for the whole test case, with one queue whose backend copies each job
// to out_.
class TestCupsPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewPrintsToTheQueue();

private:
    QTemporaryDir dir_{QStringLiteral("/tmp/kvcups-XXXXXX")};  // a socket path must stay short
    QProcess cupsd_;
    QString out_;
};

// Skips the case unless cupsd, lpadmin and the daemon's program directory are all present, since
// ServerBin points at links into /usr/lib/cups.
void TestCupsPrint::initTestCase() {
    const QString cupsd = QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) ? QStringLiteral("/usr/sbin/cupsd") : QString();
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/daemon")))
        QSKIP("CUPS (packages cups, cups-client) is not installed: printing through the spooler is not checked");
    QVERIFY(dir_.isValid());
    const QString d = dir_.path();
    for (const char* sub : {"spool", "cache", "state", "logs", "out", "bin", "bin/backend"}) QVERIFY(QDir().mkpath(d + '/' + sub));
    // Everyone may write into out, so the backend can write the job whichever user the daemon runs
    // it as.
    QFile::setPermissions(d + QStringLiteral("/out"), QFile::Permissions(0x7777));
    QFile::setPermissions(d, QFile::Permissions(0x7755));
    // The server's programs, with a backend of our own in place of the real ones.
    for (const QFileInfo& fi : QDir(QStringLiteral("/usr/lib/cups")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (fi.fileName() != QStringLiteral("backend")) QVERIFY(QFile::link(fi.absoluteFilePath(), d + QStringLiteral("/bin/") + fi.fileName()));
    // Called with no arguments, the backend prints its device line so the daemon accepts the
    // kvfile scheme. For a job it reads argument 6 or standard input into a .part file and then
    // renames it, so out_ exists only once it is complete.
    QVERIFY(writeFile(d + QStringLiteral("/bin/backend/kvfile"),
                      "#!/bin/sh\n"
                      "if [ $# -eq 0 ]; then echo 'direct kvfile \"Unknown\" \"kvshop test file\"'; exit 0; fi\n"
                      "out=\"${DEVICE_URI#kvfile:}\"\n"
                      "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                      "chmod 644 \"$out.part\"; mv \"$out.part\" \"$out\"\n",
                      QFile::Permissions(0x7755)));
    const QString socket = d + QStringLiteral("/cups.sock");
    // The daemon listens only on the socket inside the temporary directory, which keeps it apart
    // from any CUPS already running.
    QVERIFY(writeFile(d + QStringLiteral("/cupsd.conf"),
                      ("Listen " + socket + "\nLogLevel info\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n").toUtf8()));
    QString files = QStringLiteral("FileDevice Yes\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                   "ErrorLog %1/logs/error_log\nAccessLog %1/logs/access_log\nPageLog %1/logs/page_log\n"
                                   "ServerRoot %1\nServerBin %1/bin\nDataDir /usr/share/cups\nSandboxing relaxed\n")
                        .arg(d);
    // When the test runs as root, the daemon is told to run its child programs as lp.
    if (getuid() == 0) files += QStringLiteral("User lp\nGroup lp\n");
    QVERIFY(writeFile(d + QStringLiteral("/cups-files.conf"), files.toUtf8()));
    // -f keeps cupsd in the foreground as a child of cupsd_, so cleanupTestCase can stop it.
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                         d + QStringLiteral("/cups-files.conf")});
    QVERIFY(cupsd_.waitForStarted());
    // The socket file appears only once the daemon accepts connections, so lpadmin must wait for
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
    // Before the first printer query: libcups reads the server once.
    qputenv("CUPS_SERVER", socket.toUtf8());
    out_ = d + QStringLiteral("/out/job.prn");
    QProcess admin;
    // Creates and enables (-E) the queue kvtest with the raw model, so job bytes reach the backend
    // unchanged.
    admin.start(lpadmin, {QStringLiteral("-p"), QStringLiteral("kvtest"), QStringLiteral("-E"), QStringLiteral("-v"),
                          QStringLiteral("kvfile:") + out_, QStringLiteral("-m"), QStringLiteral("raw")});
    QVERIFY(admin.waitForFinished(20000));
    QVERIFY2(admin.exitCode() == 0, admin.readAllStandardError().constData());
}

// Asks the daemon to stop and kills it if it has not ended within five seconds.
void TestCupsPrint::cleanupTestCase() {
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
    }
}

void TestCupsPrint::previewPrintsToTheQueue() {
    RecordMessages messages;
    QVERIFY(QPrinterInfo::availablePrinterNames().contains(QStringLiteral("kvtest")));
    QVERIFY(TPrevForm::HasPrinter()());
    TReportDefinition r;
    r.title = QStringLiteral("打印测试");
    r.columns = {{QStringLiteral("名称"), QStringLiteral("A"), 20}, {QStringLiteral("金额"), QStringLiteral("B"), 10, Qt::AlignRight, true}};
    r.paper = TReportPaper::A5Landscape();
    auto* form = new TPrevForm;
    // The quote and markup characters must come out in the printed text unchanged.
    form->setReport(LayoutReportRows(r, {{QStringLiteral("酱油'\"<&>"), QStringLiteral("12.5")}}));
    QString chosenPaper;
    // The preview's dialog hook is swapped for one that picks kvtest and records the paper, and is
    // restored right after F11.
    auto saved = TPrevForm::PrintDialog();
    TPrevForm::PrintDialog() = [&](QPrinter& p, QWidget*) {
        p.setPrinterName(QStringLiteral("kvtest"));
        chosenPaper = p.pageLayout().pageSize().key();
        return true;
    };
    QTest::keyClick(form, Qt::Key_F11);
    TPrevForm::PrintDialog() = saved;
    delete form;
    // The key is A5 for the A5Landscape paper: orientation does not change the page size key.
    QCOMPARE(chosenPaper, QStringLiteral("A5"));
    // The spooler works asynchronously, so the test polls for the renamed job file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out_), 20000);
    QFile job(out_);
    QVERIFY(job.open(QIODevice::ReadOnly));
    // The raw queue delivers the preview's output as it was sent, which must be a PDF.
    QVERIFY(job.read(4) == "%PDF");
    QVERIFY(messages->texts().isEmpty());
    // Reading the text back is optional and is done only where pdftotext is installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {out_, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("酱油'\"<&>")), qPrintable(printed));
    // The amount given as 12.5 must be printed as 12.50.
    QVERIFY(printed.contains(QStringLiteral("12.50")));
}

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
