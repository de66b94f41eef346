// Command-line maintenance without a display: one subcommand per job, each a thin
// call into a logic function. To add one, write its handler and add a row to
// Subcommands() below.
//
// Exit codes: 0 done, 1 the job failed (the reason on stderr), 2 wrong usage.

#include "data/TillAudit.h"
#include "data/Database.h"
#include "data/DataSet.h"
#include "data/Engine.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/PasswordReset.h"
#include "data/EngineLocation.h"
#include "data/SchemaUpgrade.h"
#include "data/ServerProblems.h"
#include "data/ShopUse.h"
#include "goods/GoodsImportLogic.h"
#include "maintenance/BackupJob.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/KVBackupFile.h"
#include "maintenance/NewMachineLogic.h"
#include "maintenance/PackTableLogic.h"
#include "maintenance/ShopMoveLogic.h"
#include "members/MemberLogic.h"
#include "platform/BackupNotice.h"
#include "platform/EngineConfig.h"
#include "platform/Home.h"
#include "platform/Settings.h"
#include "platform/TerminalPassword.h"
#include "platform/Version.h"
#include "settlement/SettlementLogic.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QRegularExpression>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

using namespace kv;

namespace {

// err writes to stderr and out to stdout, each text as UTF-8 with one newline added.
void err(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
void out(const QString& text) { std::fprintf(stdout, "%s\n", text.toUtf8().constData()); }

// A failure as the terminal shows it: a server that cannot be reached with the client
// library's own words below the shop's.
QString errorText(const Exception& e) {
    // A ServerUnreachableError shows its full text, which also carries the client library's words;
    // any other Exception shows only its message.
    if (const auto* unreachable = dynamic_cast<const ServerUnreachableError*>(&e)) return unreachable->fullText();
    return e.message();
}

// What a handler gets: the subcommand's positional arguments and its parsed options.
struct Call {
    // parser is a reference to the parser in runSubcommand, which lives for as long as the handler
    // runs.
    QStringList args;
    const QCommandLineParser& parser;
};

struct Argument {
    const char* name;         // "DIR"
    const char* description;
    // In the table, every optional argument comes after the required ones; runSubcommand relies on
    // this when it names the missing argument.
    bool optional = false;
};

struct Subcommand {
    const char* name;
    const char* description;
    std::vector<Argument> arguments;
    std::vector<QCommandLineOption> options;
    std::function<int(const Call&)> run;
};

// Opens the alias's database; read-only commands change nothing, not even an old schema.
bool openAlias(Database& db, Database::OpenMode mode = Database::OpenMode::Existing) {
    // With no alias, this prints the reason and returns false. db.open can still throw; main
    // catches the throw and exits 1.
    const auto dir = AliasDirectory(QString::fromUtf8(kAliasName));
    if (!dir) {
        err(QStringLiteral("没有找到数据库连接参数 %1 (%2)").arg(QString::fromUtf8(kAliasName), EngineConfigFile()));
        return false;
    }
    db.open(*dir, mode);
    return true;
}

// A read-only command on an older schema says that an upgrade is due.
void noteUpgradeDue(const Database& db) {
    // upgradeDueFrom returns zero when no upgrade is due, so nothing is printed then.
    if (db.upgradeDueFrom())
        err(QStringLiteral("数据库的结构是版本%1,需要升级到版本%2: kvshop-admin upgrade")
                .arg(db.upgradeDueFrom())
                .arg(CurrentSchemaVersion()));
}

// A date column's text is cut to its first ten characters. A column with no definition is
// formatted as Text.
QString cell(const Statement& st, int i) {
    const QVariant v = st.value(i);
    const ColumnDef* def = st.columnDef(i);
    if (def && def->type == ColumnType::Date) return v.toString().left(10);
    return ValueText(v, def ? def->type : ColumnType::Text);
}

// A date exactly as YYYY-MM-DD: nothing before it, nothing after it.
bool isIsoDate(const QString& text) {
    // The anchored pattern rejects any text before or after the date; the second check rejects
    // dates of the right shape that don't exist, such as month 13.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d\\d-\\d\\d")));
    return shape.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

// ---- handlers ----

int createDatabase(const Call& c) {
    // Re-pointing the alias would leave the shop's data behind unseen: only when asked.
    const auto current = AliasDirectory(QString::fromUtf8(kAliasName));
    // The create is refused only when all of these hold: the alias exists, its folder holds the
    // database file, it names a different directory from the one given, and --force is absent. The
    // directories are compared as QDir values.
    if (current && QFileInfo::exists(*current + QLatin1Char('/') + QString::fromUtf8(kDatabaseFile)) &&
        QDir(*current) != QDir(c.args[0]) && !c.parser.isSet(QStringLiteral("force"))) {
        err(QStringLiteral("数据库连接参数 %1 已经指向超市的数据库: %2\n"
                           "如果确实要建立新的数据库并改用它(原来的数据库留在原处),请加 --force")
                .arg(QString::fromUtf8(kAliasName), *current));
        return 1;
    }
    // CreateDatabase reports failure as a non-empty text, not as an exception.
    const QString error = CreateDatabase(c.args[0], QString::fromUtf8(kAliasName));
    if (!error.isEmpty()) {
        err(error);
        return 1;
    }
    out(QStringLiteral("数据库已建立: ") + c.args[0]);
    return 0;
}

// Another till joins a shop that already exists (a server's, or a folder on this
// machine): the alias is re-pointed only once the shop opens.
int useShop(const Call& c) {
    // A password would be written into engine.ini and printed below.
    if (const QString refusal = ConnectionPasswordRefusal(c.args[0]); IsServerLocation(c.args[0]) && !refusal.isEmpty()) {
        err(refusal);
        return 1;
    }
    Database db;
    try {
        // The location is opened once as a test and closed again, so a location that cannot be
        // opened never reaches engine.ini.
        db.open(c.args[0]);
    } catch (const Exception& e) {
        err(QStringLiteral("数据库打开过程发生错误: ") + errorText(e));
        return 1;
    }
    db.close();
    if (!RegisterAlias(QString::fromUtf8(kAliasName), c.args[0])) {
        err(QStringLiteral("数据库连接参数不能写入: ") + EngineConfigFile());
        return 1;
    }
    out(QStringLiteral("本机已改用数据库: ") + c.args[0]);
    return 0;
}

int runSql(const Call& c) {
    Database db;
    if (!openAlias(db)) return 1;
    // A statement with no result columns is executed, and the number execute returns is printed
    // alone.
    Statement st = db.prepare(c.args[0], false);
    if (st.columnCount() == 0) {
        out(QString::number(st.execute()));
        return 0;
    }
    QStringList names;
    // Output is a header line of column names and then one line per row, all tab-separated.
    for (int i = 0; i < st.columnCount(); ++i) names << st.columnName(i);
    out(names.join(QLatin1Char('\t')));
    while (st.next()) {
        QStringList row;
        for (int i = 0; i < st.columnCount(); ++i) row << cell(st, i);
        out(row.join(QLatin1Char('\t')));
    }
    return 0;
}

int listTables(const Call&) {
    Database db;
    // A read-only open leaves an old schema as it is; noteUpgradeDue only reports it.
    if (!openAlias(db, Database::OpenMode::ReadOnly)) return 1;
    noteUpgradeDue(db);
    for (const QString& t : db.tableNames(true)) out(t);
    return 0;
}

// The data directory of the alias, or empty with the reason said.
QString aliasDirectory() {
    const auto dir = AliasDirectory(QString::fromUtf8(kAliasName));
    if (!dir) err(QStringLiteral("没有找到数据库连接参数 %1 (%2)").arg(QString::fromUtf8(kAliasName), EngineConfigFile()));
    // The message is printed here, so callers only test for the empty result and return 1.
    return dir.value_or(QString());
}

// The key an option names (--passphrase-file, --key-file), when one does. False with the
// reason said when both are given or the file cannot be read.
bool keyOption(const Call& c, std::optional<ArchiveKey>* key) {
    // The two key options exclude each other; giving both is a usage error.
    const bool pass = c.parser.isSet(QStringLiteral("passphrase-file")), file = c.parser.isSet(QStringLiteral("key-file"));
    if (pass && file) {
        err(QStringLiteral("--passphrase-file and --key-file: one of them"));
        return false;
    }
    // With neither option, key is left untouched, so the caller's nullopt means "no key given".
    if (!pass && !file) return true;
    QString error;
    *key = pass ? PassphraseFromFile(c.parser.value(QStringLiteral("passphrase-file")), &error)
                : KeyFromFile(c.parser.value(QStringLiteral("key-file")), &error);
    // An unreadable key file also makes this return false, and the callers turn that into exit 2.
    if (!error.isEmpty()) {
        err(error);
        return false;
    }
    return true;
}

// The keys a restore tries: the one given, then those of this machine's settings.
QList<ArchiveKey> restoreKeys(const std::optional<ArchiveKey>& given) {
    QList<ArchiveKey> keys;
    // The given key comes first in the list, followed by those from this machine's backup
    // settings; with --key-file and two keys in the settings, the list holds three.
    if (given) keys << *given;
    return keys + BackupSettings::read().keys();
}

int backup(const Call& c) {
    const bool nightly = c.parser.isSet(QStringLiteral("nightly"));
    bool ok = true;
    BackupJob job;
    job.target = c.args.value(0);
    job.nightly = nightly;
    // The second destination is used for the nightly job and for a backup with no DIR given.
    job.toSecond = nightly || job.target.isEmpty();
    job.volumeSize = c.parser.isSet(QStringLiteral("volume-size")) ? c.parser.value(QStringLiteral("volume-size")).toLongLong(&ok) : 0;
    // With the option absent, volumeSize is 0. A value that isn't a number, a negative one, or a
    // positive one below 32968 is a usage error: --volume-size 20000 gives exit 2.
    if (!ok || job.volumeSize < 0 || (job.volumeSize > 0 && job.volumeSize < 2 * 16484)) {
        err(QStringLiteral("--volume-size: a number of bytes, at least 32968"));
        return 2;
    }
    if (c.parser.isSet(QStringLiteral("keep"))) {
        Retention keep;
        keep.last = c.parser.value(QStringLiteral("keep")).toInt(&ok);
        // A negative or non-numeric --keep value is a usage error; 0 is accepted.
        if (!ok || keep.last < 0) {
            err(QStringLiteral("--keep: a number of archives, 0 keeps all"));
            return 2;
        }
        job.keep = keep;
    }
    if (!keyOption(c, &job.key)) return 2;
    // The unattended job leaves its failure for the program's next start.
    auto fail = [&](const QString& reason) {
        err(reason);
        if (nightly && !RecordBackupFailure(reason, job.now)) err(QStringLiteral("不能写入: ") + BackupFailureFile());
        return 1;
    };
    BackupJobResult result;
    try {
        const QString dir = AliasDirectory(QString::fromUtf8(kAliasName)).value_or(QString());
        if (dir.isEmpty())
            return fail(QStringLiteral("没有找到数据库连接参数 %1 (%2)").arg(QString::fromUtf8(kAliasName), EngineConfigFile()));
        // A backup only reads: it works on a read-only data directory and an old schema too.
        Database db;
        // Any Exception from finding, opening or backing up goes through fail, so the nightly job
        // records it too.
        db.open(dir, Database::OpenMode::ReadOnly);
        result = RunBackupJob(db, job);
    } catch (const Exception& e) {
        return fail(errorText(e));
    }
    // Each destination's result; a failed one fails the job and is shown at the next start.
    const QStringList lines = result.lines();
    // Each destination's line is printed only when that destination has no error. The failed ones
    // reach stderr together through fail.
    for (qsizetype i = 0; i < result.destinations.size(); ++i)
        if (result.destinations[i].error.isEmpty()) out(lines[i]);
    if (!result.ok()) return fail(result.failures());
    // A nightly success clears any failure recorded earlier.
    if (nightly) ClearBackupFailure();
    return 0;
}

// This declaration has no default argument, so restore must pass both arguments; the default for
// helpCommand is added where the function is defined below.
int usageError(const QString& what, const QString& helpCommand);

int restore(const Call& c) {
    const QString to = c.parser.value(QStringLiteral("to"));
    const auto current = AliasDirectory(QString::fromUtf8(kAliasName));
    // A machine with no alias and an archive given takes the archive as its new shop, in --to or
    // else in the default data folder.
    if (!current && !c.args.isEmpty()) {
        // A machine without a shop: the archive becomes its shop.
        const QString target = to.isEmpty() ? DefaultDataDir() : to;
        const QString error = RestoreAsNewShop(c.args[0], target, QString::fromUtf8(kAliasName));
        if (!error.isEmpty()) {
            err(error);
            return 1;
        }
        out(QStringLiteral("备份的数据库文件已成功恢复"));
        out(QStringLiteral("数据库连接参数 %1: %2").arg(QString::fromUtf8(kAliasName), IsServerLocation(target) ? target : QDir(target).absolutePath()));
        return 0;
    }
    // With an alias, --to is accepted only when it names the current location: a server location
    // is compared as text without surrounding spaces, and a folder is compared as a QDir.
    if (current && !to.isEmpty() && (IsServerLocation(to) ? to.trimmed() != *current : QDir(to) != QDir(*current))) {
        err(QStringLiteral("数据库连接参数 %1 已经指向超市的数据库: %2\n"
                           "恢复到这个数据库时不要加 --to; 要改用别处的数据库, 先用 kvshop-admin migrate")
                .arg(QString::fromUtf8(kAliasName), *current));
        return 1;
    }
    const QString dir = aliasDirectory();
    // With no alias and no archive (for example with --undo alone), this prints the missing-alias
    // reason and exits 1.
    if (dir.isEmpty()) return 1;
    const bool undo = c.parser.isSet(QStringLiteral("undo")), hourly = c.parser.isSet(QStringLiteral("hourly"));
    // Exactly one of an archive, --undo or --hourly must be given; none or two of them is a usage
    // error with exit 2.
    if (int(undo) + int(hourly) + int(!c.args.isEmpty()) != 1) {
        return usageError(QStringLiteral("restore: missing ARCHIVE (or --undo, or --hourly TIME; one of them)"),
                          QStringLiteral("restore"));
    }
    std::optional<ArchiveKey> key;
    if (!keyOption(c, &key)) return 2;
    QString archive = c.args.value(0);
    if (undo) {
        archive = NewestUndoArchive(dir);
        if (archive.isEmpty()) {
            err(QStringLiteral("没有恢复前保存的数据: ") + UndoFolder(dir));
            return 1;
        }
    } else if (hourly) {
        const QString at = c.parser.value(QStringLiteral("hourly"));
        // "latest" becomes 23:59:59, so any of today's snapshots qualifies; other text must parse
        // as H:mm.
        const QTime time = at == QLatin1String("latest") ? QTime(23, 59, 59) : QTime::fromString(at, QStringLiteral("H:mm"));
        if (!time.isValid()) {
            err(QStringLiteral("--hourly: a time as HH:MM, or latest"));
            return 2;
        }
        const QString folder = HourlyFolder(BackupSettings::read());
        QString store;
        {
            // The database is opened read-only in this block only to read the store name, and it
            // is closed at the block's end before the restore starts.
            Database db;
            if (openAlias(db, Database::OpenMode::ReadOnly)) store = BackupStoreName();
        }
        // The first listed snapshot of today made at or before the time is taken.
        for (const StoredArchive& a : HourlySnapshots(folder, store, QDate::currentDate()))
            if (a.made.time() <= time) {
                archive = a.file;
                break;
            }
        if (archive.isEmpty()) {
            err(QStringLiteral("今天 %1 以前没有每小时快照: ").arg(at) + folder);
            return 1;
        }
    }
    Database db;  // not opened: a damaged live database can still be replaced
    // The keys field gets the given key first, then this machine's keys; the undo archive and the
    // note come back through the two pointers.
    RestoreRequest r{archive, dir, {}, {}};
    r.keys = restoreKeys(key);
    QString undoArchive, note;
    r.undoArchive = &undoArchive;
    r.note = &note;
    const QString error = RestoreShopData(db, r);
    if (!error.isEmpty()) {
        err(error);
        return 1;
    }
    out(QStringLiteral("备份的数据库文件已成功恢复"));
    out(QStringLiteral("恢复的备份文件: ") + archive);
    if (!undoArchive.isEmpty()) out(QStringLiteral("恢复前的数据保存在: ") + undoArchive);
    // The restore's note goes to stderr even though the restore succeeded.
    if (!note.isEmpty()) err(note);
    return 0;
}

int verifyArchive(const Call& c) {
    std::optional<ArchiveKey> key;
    if (!keyOption(c, &key)) return 2;
    const UnpackedArchive u = VerifyArchive(c.args[0], restoreKeys(key));
    // The manifest's lines are printed even when the check then fails, followed by the error.
    if (u.manifest)
        for (const QString& line : u.manifest->describe()) out(line);
    if (u.encrypted) out(QStringLiteral("加密: ") + KeyKindText(u.keyKind));
    if (!u.error.isEmpty()) {
        err(QStringLiteral("备份文件检查没有通过: ") + c.args[0]);
        err(u.error);
        return 1;
    }
    // An archive without a manifest passes on its database check alone.
    if (!u.manifest) out(QStringLiteral("备份文件中没有清单(以前的程序做的备份): 只检查了数据库"));
    out(QStringLiteral("备份文件检查完成,没有发现问题: ") + c.args[0]);
    return 0;
}

int snapshot(const Call& c) {
    const BackupSettings settings = BackupSettings::read();
    const QString folder = c.args.isEmpty() ? HourlyFolder(settings) : c.args[0];
    QString error;
    // Snapshots are always encrypted with the key of the first destination in the settings; a key
    // error stops the command before the database is opened.
    const ArchiveKey key = settings.first.key(&error);
    if (!error.isEmpty()) {
        err(error);
        return 1;
    }
    Database db;
    if (!openAlias(db, Database::OpenMode::ReadOnly)) return 1;
    // The snapshot is stamped with the current date and time.
    const SnapshotResult s = TakeHourlySnapshot(db, folder, key, QDateTime::currentDateTime());
    if (!s.error.isEmpty()) {
        err(s.error);
        return 1;
    }
    out(QStringLiteral("快照已保存到：") + s.archive);
    return 0;
}

int snapshots(const Call&) {
    Database db;
    // The read-only open is needed before BackupStoreName is asked, and the listing is then
    // limited to today's snapshots.
    if (!openAlias(db, Database::OpenMode::ReadOnly)) return 1;
    const QString folder = HourlyFolder(BackupSettings::read());
    for (const StoredArchive& a : HourlySnapshots(folder, BackupStoreName(), QDate::currentDate()))
        out(a.made.toString(QStringLiteral("hh:mm")) + QLatin1Char('\t') + a.file);
    return 0;
}

int newKey(const Call& c) {
    const QString error = WriteNewKeyFile(c.args[0]);
    if (!error.isEmpty()) {
        err(error);
        return 1;
    }
    out(QStringLiteral("密钥文件已生成: ") + c.args[0]);
    out(QStringLiteral("请把它另外保存一份(例如打印出来或存到另一个U盘): 没有它,用它加密的备份文件不能恢复"));
    return 0;
}

int verify(const Call&) {
    Database db;
    if (!openAlias(db, Database::OpenMode::ReadOnly)) return 1;
    noteUpgradeDue(db);
    // Each problem is printed on stdout; any problem at all gives exit 1.
    const QStringList problems = VerifyShopData(db);
    for (const QString& p : problems) out(p);
    if (!problems.isEmpty()) return 1;
    out(QStringLiteral("数据库检查完成,没有发现问题"));
    return 0;
}

int pack(const Call&) {
    Database db;
    // Pack opens in the default mode, which may upgrade an older schema first.
    if (!openAlias(db)) return 1;
    TKVPackTable packer;
    packer.DataBase = &db;
    const QStringList tables = packer.PackAllTables();
    out(QStringLiteral("数据库压缩完成: %1 个数据表").arg(tables.size()));
    return 0;
}

int importGoods(const Call& c) {
    Database db;
    if (!openAlias(db)) return 1;
    // The database is opened first; the import itself is given only the file. Any error means
    // nothing was imported and exit 1.
    const GoodsImportResult r = ImportGoodsCsv(c.args[0]);
    for (const QString& e : r.errors) err(e);
    if (!r.errors.isEmpty()) return 1;
    out(QStringLiteral("商品资料导入完成: 新增 %1 条, 修改 %2 条").arg(r.added).arg(r.updated));
    return 0;
}

// Opening brings an older database up to date (a copy is kept first); say what it did.
int upgrade(const Call&) {
    Database db;
    // In the default Existing mode, the open performs the upgrade; lastUpgrade then reports what
    // the open did.
    if (!openAlias(db)) return 1;
    const SchemaUpgradeResult& r = db.lastUpgrade();
    // An empty list of steps means the schema was already current.
    if (r.done.isEmpty()) {
        out(QStringLiteral("数据库结构已是最新版本: %1").arg(StoredSchemaVersion(db)));
        return 0;
    }
    for (const QString& step : r.done) out(step);
    out(QStringLiteral("数据库结构已从版本%1升级到版本%2, 升级前的数据库保存在: %3").arg(r.from).arg(r.to).arg(r.copyPath));
    return 0;
}

// The till's audit rows of a date range, tab-separated with a header line.
int audit(const Call& c) {
    const QString from = c.parser.value(QStringLiteral("from")), to = c.parser.value(QStringLiteral("to"));
    // --from and --to default to today through their option definitions, and both are checked
    // before the database is opened.
    for (const QString& d : {from, to})
        if (!isIsoDate(d)) {
            err(QStringLiteral("日期必须是 YYYY-MM-DD: ") + d);
            return 2;
        }
    Database db;
    if (!openAlias(db)) return 1;
    out(TillAuditColumns().join(QLatin1Char('\t')));
    for (const TillAuditRow& r : ReadTillAudit(from, to)) out(TillAuditLine(r));
    return 0;
}

int settle(const Call& c) {
    // Without --date, today is used; a given date must pass isIsoDate, otherwise exit 2.
    const QString date = c.parser.isSet(QStringLiteral("date")) ? c.parser.value(QStringLiteral("date"))
                                                                : QDate::currentDate().toString(Qt::ISODate);
    if (!isIsoDate(date)) {
        err(QStringLiteral("--date: a date as YYYY-MM-DD"));
        return 2;
    }
    Database db;
    if (!openAlias(db)) return 1;
    const QString userId = c.parser.value(QStringLiteral("user"));
    // An empty --user stands for the first administrator; an empty result means no such user.
    const QString user = SettlementUserName(userId);
    if (user.isEmpty()) {
        err(userId.isEmpty() ? QStringLiteral("没有找到系统管理员") : QStringLiteral("没有找到用户: ") + userId);
        return 1;
    }
    // Point settings are loaded before the run, and the run reports no progress on a terminal.
    LoadPointSettings();
    NoProgress progress;
    // Unlike the window, this run never asks for a cash count, so the request carries no counted
    // cash.
    const SettlementResult r = RunSettlement({date, user, c.parser.value(QStringLiteral("note"))}, progress);
    // Left-over notes are printed to stderr whatever the outcome.
    for (const QString& note : r.leftNotes) err(note);
    switch (r.outcome) {
    case SettlementOutcome::Settled:
        out(r.sumRecordId);
        for (const QString& m : r.messages) err(m);
        return 0;
    // Having nothing to settle is not a failure: the reason goes to stdout with exit 0, so a
    // scheduled run does not report an error.
    case SettlementOutcome::NothingToSettle:
        out(r.error);
        return 0;
    // Failed and HeldDeleteFailed both end here: the step error first, then the error with its
    // detail after ": ".
    default:
        if (!r.stepError.isEmpty()) err(r.stepError);
        err(r.error + (r.detail.isEmpty() ? QString() : QStringLiteral(": ") + r.detail));
        return 1;
    }
}

// Moves the shop to another database (a folder or a server), checks both sides, and
// points the alias at the new one. The old one stays as it was.
int migrate(const Call& c) {
    QString target = c.parser.value(QStringLiteral("to"));
    if (target.isEmpty()) {
        err(QStringLiteral("--to: the alias, folder or connection string of the new database"));
        return 2;
    }
    // An alias of engine.ini other than the shop's own names its location.
    if (const auto named = AliasDirectory(target); named && target != QString::fromUtf8(kAliasName)) target = *named;
    Database from;
    if (!openAlias(from)) return 1;
    // The exclusive hold lasts until the function returns, so it also covers the checks and the
    // rewriting of the alias.
    ExclusiveUse nobodyElse(from);  // nothing may change while it moves
    const ShopMoveResult moved = MoveShop(from, target);
    // Both an error and a list of differences leave the alias and the new location untouched, with
    // exit 1.
    if (!moved.error.isEmpty()) {
        err(moved.error);
        err(QStringLiteral("没有迁移: 数据库连接参数没有改变, 新的位置保持原样"));
        return 1;
    }
    if (!moved.differences.isEmpty()) {
        err(QStringLiteral("迁移后的数据与原来的数据不一致,没有迁移: 数据库连接参数没有改变, 新的位置保持原样:"));
        for (const QString& d : moved.differences) err(d);
        return 1;
    }
    if (!RegisterAlias(QString::fromUtf8(kAliasName), target)) {
        err(QStringLiteral("不能写入数据库连接参数: ") + EngineConfigFile());
        return 1;
    }
    out(QStringLiteral("超市的数据已迁移到: %1 (%2 个数据表的每一行和金额合计都一致)").arg(moved.location).arg(moved.tables));
    // The old location is read from the still-open source database, so the user sees where the
    // original data remain.
    out(QStringLiteral("原来的数据库仍在: ") + from.engine().location());
    return 0;
}

// A forgotten password: typed twice on the terminal, never on the command line.
int resetPassword(const Call& c) {
    const QString userId = c.args[0];
    Database db;
    if (!openAlias(db)) return 1;
    const auto user = FindResetUser(db, userId);
    if (!user) {
        err(QStringLiteral("没有找到用户: ") + userId);
        return 1;
    }
    QString error;
    const auto first = ReadTerminalPassword(QStringLiteral("用户 %1 (%2) 的新口令: ").arg(userId, user->name), &error);
    // The second prompt appears only when the first succeeded; either failure leaves the error
    // from ReadTerminalPassword.
    const auto again = first ? ReadTerminalPassword(QStringLiteral("再输入一次新口令: "), &error) : std::nullopt;
    if (!again) {
        err(error);
        return 1;
    }
    // The two entries are compared with surrounding spaces trimmed.
    if (first->trimmed() != again->trimmed()) {
        err(QStringLiteral("新口令与确认的新口令不一致, 口令没有改变"));
        return 1;
    }
    // Who did it, as the system knows them: the login at this machine.
    const passwd* pw = ::getpwuid(::getuid());
    const QString by = QStringLiteral("kvshop-admin %1@%2")
                           .arg(pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::getuid()), QSysInfo::machineHostName());
    error = ResetPassword(db, userId, *first, by);
    if (!error.isEmpty()) {
        err(error);
        return 1;
    }
    out(QStringLiteral("口令改变成功: %1 %2").arg(userId, user->name));
    // An inactive user's password is still changed and the exit is 0; the warning goes to stderr.
    if (!user->active) err(QStringLiteral("注意: 用户 %1 已停用, 在用户管理里改为有效后才能登陆").arg(userId));
    return 0;
}

// ---- the table ----

QCommandLineOption passphraseOption() {
    // Each call builds a new option, so every table row that uses it holds its own copy.
    return QCommandLineOption(QStringLiteral("passphrase-file"),
                              QStringLiteral("Encrypt (backup) or decrypt with the passphrase in FILE's first line."),
                              QStringLiteral("FILE"));
}

QCommandLineOption keyFileOption() {
    return QCommandLineOption(QStringLiteral("key-file"), QStringLiteral("Encrypt (backup) or decrypt with the key FILE."),
                              QStringLiteral("FILE"));
}

const std::vector<Subcommand>& Subcommands() {
    // The table is built once, on the first call; the defaults of audit's --from and --to are
    // today's date at that moment.
    static const std::vector<Subcommand> table = {
        {"create-database", "Create an empty database in DIR (absent or empty), or in an empty database of a "
                            "PostgreSQL server, and register it as the alias.",
         {{"DIR|CONNECTION", "The new data directory, or the server database's connection string."}},
         {QCommandLineOption(QStringLiteral("force"),
                             QStringLiteral("Register the new database even when the alias names an existing shop "
                                            "(that shop's data stay where they are)."))},
         createDatabase},
        {"use", "Use an existing shop from now on: a data folder or a PostgreSQL connection (another till joins the shop).",
         {{"LOCATION", "The shop's data folder, or a connection string or postgresql:// URI."}},
         {},
         useShop},
        {"sql", "Run one statement in the local dialect; rows are printed tab-separated.",
         {{"STATEMENT", "The statement."}}, {}, runSql},
        {"tables", "List the tables of the database.", {}, {}, listTables},
        {"backup", "Back up the database into one archive, read it back and check it; also to the second "
                   "destination of the settings (nightly, or without DIR).",
         {{"DIR|ARCHIVE", "A folder (the archive is named by store and time; a folder that does not exist is "
                          "created, its parent must exist), or an archive's name (ending in 备份文件 or a short "
                          "extension such as .bak); the folder of the setting DUDivuRove when absent.", true}},
         {QCommandLineOption(QStringLiteral("volume-size"), QStringLiteral("Split the archive into volumes of BYTES."),
                             QStringLiteral("BYTES")),
          QCommandLineOption(QStringLiteral("keep"),
                             QStringLiteral("Afterwards keep only the newest N archives of this store in that folder "
                                            "(those made by hand too; with --nightly only the nightly job's own), but "
                                            "always the newest and the one before it, whatever N; 0 keeps all."),
                             QStringLiteral("N")),
          QCommandLineOption(QStringLiteral("nightly"),
                             QStringLiteral("The unattended job: into DIR, the setting DUDivuRove or else "
                                            "~/.local/share/kvshop/backups (created private); names its archives as the "
                                            "nightly job's; copies to the second destination; of its own archives keeps those of "
                                            "the retention settings (7 daily, 4 weekly, 12 monthly) unless --keep is given, "
                                            "and always the newest two; archives made by hand are never removed; a failure is "
                                            "shown at the program's next start.")),
          passphraseOption(), keyFileOption()},
         backup},
        {"restore", "Restore an archive over the shop's database; a damaged archive changes nothing, and the data it "
                    "replaces are kept first (restore --undo puts them back). On a machine without a shop it becomes "
                    "the shop (in the default data folder, or where --to says).",
         {{"ARCHIVE", "The archive (its first volume); encrypted ones are recognised.", true}},
         {QCommandLineOption(QStringLiteral("undo"), QStringLiteral("Restore the data the last restore replaced.")),
          QCommandLineOption(QStringLiteral("hourly"),
                             QStringLiteral("Restore today's hourly snapshot made at or before TIME (HH:MM, or latest)."),
                             QStringLiteral("TIME")),
          QCommandLineOption(QStringLiteral("to"),
                             QStringLiteral("Only on a machine without a shop: the new shop's data folder (absent or "
                                            "empty; default ~/.local/share/kvshop/data) or the connection string of an "
                                            "empty server database."),
                             QStringLiteral("DIR|CONNECTION")),
          passphraseOption(), keyFileOption()},
         restore},
        {"verify-archive", "Unpack an archive into a temporary folder and check it against its manifest, touching no shop.",
         {{"ARCHIVE", "The archive (its first volume)."}}, {passphraseOption(), keyFileOption()}, verifyArchive},
        {"snapshot", "Take an hourly snapshot into DIR (the hourly folder of the settings when absent); "
                     "snapshots of earlier days there are removed.",
         {{"DIR", "The folder of the snapshots.", true}}, {}, snapshot},
        {"snapshots", "List today's hourly snapshots.", {}, {}, snapshots},
        {"new-key", "Write a new key file for encrypted archives (32 random bytes, never over an existing file).",
         {{"FILE", "The new key file."}}, {}, newKey},
        {"verify", "Check the database's integrity and schema; the problems are listed, exit 1 when any.", {}, {}, verify},
        {"pack", "Pack every table of the database.", {}, {}, pack},
        {"import-goods", "Import a goods catalogue from CSV (UTF-8 or GBK) in short slices a till never waits for; any bad "
                         "row or failure imports nothing, nor a goods code that another goods has (in the shop or on another line).",
         {{"FILE.csv", "The catalogue (a regular file of at most 32 MB): a header line of column names or captions, then one "
                       "goods row a line."}},
         {}, importGoods},
        {"audit", "Print the till's audit trail (drawer, deletions, price changes, cashier changes, passwords set "
                  "anew) tab-separated.", {},
         {QCommandLineOption(QStringLiteral("from"), QStringLiteral("The first day, YYYY-MM-DD."), QStringLiteral("DATE"),
                             QDate::currentDate().toString(Qt::ISODate)),
          QCommandLineOption(QStringLiteral("to"), QStringLiteral("The last day, YYYY-MM-DD."), QStringLiteral("DATE"),
                             QDate::currentDate().toString(Qt::ISODate))},
         audit},
        {"settle", "Settle the day's tickets in one transaction; prints the settlement number.",
         {},
         {QCommandLineOption(QStringLiteral("date"), QStringLiteral("The settlement date (today when absent)."),
                             QStringLiteral("YYYY-MM-DD")),
          QCommandLineOption(QStringLiteral("user"), QStringLiteral("The settling user's id (the first administrator when absent)."),
                             QStringLiteral("USER_ID")),
          QCommandLineOption(QStringLiteral("note"), QStringLiteral("The settlement's note."), QStringLiteral("TEXT"))},
         settle},
        {"reset-password", "Set a forgotten password: the new one is typed twice on the terminal, not shown, and "
                           "the change goes into the till's audit trail. Needs write access to the shop's data (the "
                           "program may stay open).",
         {{"USER_ID", "The user's id (用户编号)."}}, {}, resetPassword},
        {"upgrade", "Bring an older database up to the program's schema (a copy is kept beside it first).", {}, {}, upgrade},
        {"migrate", "Move the shop to another database (a data folder or a PostgreSQL server), check both sides "
                    "and use the new one from then on.",
         {},
         {QCommandLineOption(QStringLiteral("to"),
                             QStringLiteral("The new database: an empty or absent folder, a connection string or "
                                            "postgresql:// URI of an existing empty database, or another alias."),
                             QStringLiteral("ALIAS|DIR|CONNECTION"))},
         migrate},
    };
    return table;
}

const Subcommand* findSubcommand(const QString& name) {
    // Names are matched exactly, with no abbreviations; an unknown name gives nullptr.
    for (const Subcommand& s : Subcommands())
        if (name == QLatin1String(s.name)) return &s;
    return nullptr;
}

// ---- help, as a terminal shows it ----

constexpr const char* kProgram = "kvshop-admin";
// The help text is wrapped to kWidth - 1, so no line exceeds 79 characters.
constexpr int kWidth = 80;

// A text in lines of at most `width` characters, broken between words.
QStringList wrap(const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word that does not fit starts a new line, and a word longer than the width stays whole
        // on its own line. With width 10, "ab cde fghij" becomes "ab cde" (6 characters) and
        // "fghij", because 6 + 1 + 5 = 12.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

// Rows of a name and its description: the names in one column as wide as the widest
// (up to a limit; a longer name has its description on the next line), the
// descriptions wrapped beside them.
QString columns(const QList<std::pair<QString, QString>>& rows) {
    int nameWidth = 0;
    for (const auto& [name, text] : rows) nameWidth = std::max(nameWidth, int(name.size()));
    // The name column is capped at 24 characters plus 2 of padding. With "use" and
    // "create-database" it is 17 wide, the indent is 19, and descriptions wrap at 80 - 1 - 19 = 60
    // characters.
    nameWidth = std::min(nameWidth, 24) + 2;
    const QString indent(2 + nameWidth, QLatin1Char(' '));
    QString out;
    for (const auto& [name, text] : rows) {
        QStringList lines = wrap(text, kWidth - 1 - indent.size());
        QString first = QStringLiteral("  ") + name;
        // A name too wide for its column, or a row with no description, gets its own line; the
        // description follows on indented lines below it.
        if (first.size() > indent.size() - 2 || lines.isEmpty()) {
            out += first + QLatin1Char('\n');
            first.clear();
        }
        for (const QString& l : lines) {
            // Only the first description line carries the name, padded to the indent; later lines
            // get the indent alone.
            out += (first.isEmpty() ? indent : first.leftJustified(indent.size())) + l + QLatin1Char('\n');
            first.clear();
        }
    }
    return out;
}

QString overview() {
    QList<std::pair<QString, QString>> rows;
    for (const Subcommand& s : Subcommands()) rows.append({QString::fromUtf8(s.name), QString::fromUtf8(s.description)});
    return QStringLiteral("Usage: kvshop-admin COMMAND [OPTIONS] [ARGUMENTS]\n"
                          "Maintains the kvshop database without a display (terminal, cron, systemd).\n\n"
                          "Commands:\n") +
           columns(rows) +
           QStringLiteral("\nOptions:\n") +
           columns({{QStringLiteral("-h, --help"), QStringLiteral("Show this help; COMMAND --help shows a command's.")},
                    {QStringLiteral("--version"), QStringLiteral("Show the version.")}}) +
           QStringLiteral("\nExit status: 0 done, 1 the job failed (the reason on standard error),\n"
                          "2 wrong usage. See man kvshop-admin.\n");
}

QString synopsis(const Subcommand& s) {
    QString line = QStringLiteral("Usage: %1 %2").arg(QString::fromUtf8(kProgram), QString::fromUtf8(s.name));
    // "[OPTIONS]" appears only for commands with options of their own besides --help.
    if (!s.options.empty()) line += QStringLiteral(" [OPTIONS]");
    for (const Argument& a : s.arguments)
        line += QLatin1Char(' ') + (a.optional ? QStringLiteral("[%1]").arg(QString::fromUtf8(a.name)) : QString::fromUtf8(a.name));
    return line;
}

QString commandHelp(const Subcommand& s) {
    QString text = synopsis(s) + QStringLiteral("\n\n") + wrap(QString::fromUtf8(s.description), kWidth - 1).join(QLatin1Char('\n')) +
                   QLatin1Char('\n');
    if (!s.arguments.empty()) {
        QList<std::pair<QString, QString>> rows;
        for (const Argument& a : s.arguments) rows.append({QString::fromUtf8(a.name), QString::fromUtf8(a.description)});
        text += QStringLiteral("\nArguments:\n") + columns(rows);
    }
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption& o : s.options) {
        QStringList names;
        // Single-letter option names get "-" and longer names "--"; a value name is appended,
        // giving for example "--volume-size BYTES".
        for (const QString& n : o.names()) names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString name = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty()) name += QLatin1Char(' ') + o.valueName();
        rows.append({name, o.description()});
    }
    // Every command's help ends with the --help row, since runSubcommand adds that option to every
    // parser.
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("Show this help.")});
    return text + QStringLiteral("\nOptions:\n") + columns(rows);
}

// A usage error: what was wrong, and where the help is.
int usageError(const QString& what, const QString& helpCommand = {}) {
    // With a command, the output reads like "kvshop-admin: restore: ..." followed by "Try
    // 'kvshop-admin restore --help'."; without one, the hint omits the command name.
    err(QStringLiteral("%1: %2").arg(QString::fromUtf8(kProgram), what));
    err(QStringLiteral("Try '%1%2 --help'.")
            .arg(QString::fromUtf8(kProgram), helpCommand.isEmpty() ? QString() : QLatin1Char(' ') + helpCommand));
    return 2;
}

int runSubcommand(const Subcommand& s, const QStringList& argv) {
    // Who holds the shop, as others are told when this command stands in their way.
    SetProcessName(QStringLiteral("kvshop-admin ") + QString::fromUtf8(s.name));
    const QString name = QString::fromUtf8(s.name);
    QCommandLineParser p;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    p.addOption(help);
    p.addOptions(QList<QCommandLineOption>(s.options.begin(), s.options.end()));
    if (!p.parse(argv)) return usageError(name + QStringLiteral(": ") + p.errorText(), name);
    if (p.isSet(help)) {
        std::fputs(commandHelp(s).toUtf8().constData(), stdout);
        return 0;
    }
    // argv starts with the program name and then the command name, which mid(1) drops from the
    // positional arguments.
    const QStringList args = p.positionalArguments().mid(1);
    int required = 0;
    for (const Argument& a : s.arguments) required += a.optional ? 0 : 1;
    if (args.size() < required)
        return usageError(QStringLiteral("%1: missing %2").arg(name, QString::fromUtf8(s.arguments[args.size()].name)), name);
    if (args.size() > qsizetype(s.arguments.size()))
        return usageError(QStringLiteral("%1: unexpected argument '%2'").arg(name, args[s.arguments.size()]), name);
    return s.run(Call{args, p});
}

// The logic's messages on a terminal: the text alone, without a box's caption.
class TerminalMessages : public MessageService {
public:
    // The message's caption is dropped; a Question gets false and every other kind gets true, so
    // the logic never waits on the terminal.
    bool show(MessageKind kind, const QString&, const QString& text, QObject*) override {
        err(text);
        return kind != MessageKind::Question;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // no display: backups run from cron
    QCoreApplication::setApplicationName(QString::fromUtf8(kProgram));
    QCoreApplication::setApplicationVersion(ProgramVersion());
    // The terminal message service is installed before any command runs, so every message the
    // logic shows reaches stderr.
    InstallMessageService(std::make_unique<TerminalMessages>());
    const QStringList all = app.arguments();

    // The first parser only finds the command; everything after it is the command's.
    QCommandLineParser top;
    // Everything from the command name on counts as positional, so "kvshop-admin backup --nightly
    // DIR" hands --nightly to the backup parser; an unknown option placed before the command fails
    // here with exit 2.
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    top.addOption(help);
    top.addOption(version);
    if (!top.parse(all)) return usageError(top.errorText());
    if (top.isSet(version)) {
        out(QStringLiteral("%1 %2").arg(QString::fromUtf8(kProgram), ProgramVersion()));
        return 0;
    }
    const QStringList positional = top.positionalArguments();
    // With no command, --help prints the overview to stdout with exit 0; without --help the
    // overview goes to stderr with exit 2.
    if (positional.isEmpty()) {
        if (top.isSet(help)) {
            std::fputs(overview().toUtf8().constData(), stdout);
            return 0;
        }
        std::fputs(overview().toUtf8().constData(), stderr);
        return 2;
    }
    const Subcommand* s = findSubcommand(positional.first());
    if (!s) return usageError(QStringLiteral("unknown command '%1'").arg(positional.first()));
    try {
        QStringList argv = QStringList{QString::fromUtf8(kProgram)} + positional;
        // A --help given before the command is passed on, so "kvshop-admin --help backup" shows
        // the backup command's help.
        if (top.isSet(help)) argv << QStringLiteral("--help");
        return runSubcommand(*s, argv);
    } catch (const Exception& e) {
        err(errorText(e));
        return 1;
    }
}
