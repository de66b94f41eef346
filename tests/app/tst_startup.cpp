// Start-up on good and bad data: the alias, the database file, the leftover clean-up
// and the values read at creation.
#include "ServerOutage.h"
#include "TestDatabase.h"
#include "app/DMUnit.h"
#include "app/MainFormUnit.h"
#include "data/AppValues.h"
#include "data/Decimals.h"
#include "data/SqlFunctions.h"
#include "app/LogonLogic.h"
#include "platform/BackupNotice.h"
#include "platform/EngineConfig.h"
#include "platform/Home.h"

#include <QFile>
#include <optional>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without the alias the first start offers the default place: declined, the old
    // guidance and a stop; accepted, a new database there (or the one found there).
    void firstStartOffersTheDefaultDatabase_data() {
        QTest::addColumn<bool>("dataThere");  // only the alias was lost
        QTest::addColumn<bool>("answer");
        QTest::newRow("declined") << false << false;
        QTest::newRow("created") << false << true;
        QTest::newRow("found, declined") << true << false;
        QTest::newRow("found, used") << true << true;
    }
    void firstStartOffersTheDefaultDatabase() {
        QFETCH(bool, dataThere);
        QFETCH(bool, answer);
        QTemporaryDir tmp;
        qputenv("KVSHOP_HOME", (tmp.path() + QStringLiteral("/home")).toUtf8());
        qputenv("XDG_DATA_HOME", (tmp.path() + QStringLiteral("/share")).toUtf8());
        const QString data = tmp.path() + QStringLiteral("/share/kvshop/data");
        QCOMPARE(DefaultDataDir(), data);
        if (dataThere) {
            QVERIFY(CreateDatabase(data, QString::fromUtf8(kAliasName)).isEmpty());
            QVERIFY(QFile::remove(EngineConfigFile()));
        }
        RecordMessages rec;
        rec->answers << answer;
        TDM dm;
        const QString question = dataThere ? UseDefaultDatabaseQuestion() : CreateDefaultDatabaseQuestion();
        QVERIFY(question.contains(data));
        QCOMPARE(dm.startFailed(), !answer);
        QCOMPARE(AliasDirectory(QString::fromUtf8(kAliasName)).has_value(), answer);
        if (!answer) {
            QCOMPARE(rec->texts(), (QStringList{question + QStringLiteral(" ?"), MissingAliasText()}));
            QCOMPARE(QFileInfo::exists(data), dataThere);
            return;
        }
        QCOMPARE(rec->texts(), QStringList{question + QStringLiteral(" ?")});
        QCOMPARE(dm.aliasDirectory(), data);
        // The main window opens it and, with no administrator yet, the set-up comes next.
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        QCOMPARE(CountAdministrators(), 0);
    }

    // A default place that cannot hold a database (a file in the way) is said, no guidance.
    void firstStartCreationFailureIsSaid() {
        QTemporaryDir tmp;
        qputenv("KVSHOP_HOME", (tmp.path() + QStringLiteral("/home")).toUtf8());
        qputenv("XDG_DATA_HOME", (tmp.path() + QStringLiteral("/share")).toUtf8());
        QVERIFY(QDir().mkpath(tmp.path() + QStringLiteral("/share/kvshop")));
        QFile blocker(DefaultDataDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordMessages rec;
        rec->answers << true;
        TDM dm;
        QVERIFY(dm.startFailed());
        QCOMPARE(rec->texts().size(), 2);
        QVERIFY2(rec->texts().at(1).contains(DefaultDataDir()), qPrintable(rec->texts().at(1)));
        QVERIFY(!AliasDirectory(QString::fromUtf8(kAliasName)));
    }

    // The unattended backup's failure is told once, with its time and reason.
    void backupFailureNoticeIsTakenOnce() {
        QTemporaryDir tmp;
        qputenv("KVSHOP_HOME", tmp.path().toUtf8());
        QCOMPARE(TakeBackupFailureNotice(), QString());
        QVERIFY(RecordBackupFailure(QStringLiteral("此路径不存在,不能保存数据备份文件"),
                                    QDateTime(QDate(2026, 12, 1), QTime(2, 30))));
        const QString notice = TakeBackupFailureNotice();
        QVERIFY2(notice.contains(QStringLiteral("2026-12-01 02:30")) &&
                     notice.contains(QStringLiteral("此路径不存在,不能保存数据备份文件")),
                 qPrintable(notice));
        QCOMPARE(TakeBackupFailureNotice(), QString());
    }

    void badDatabaseFileStopsTheMainWindow_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("directory gone") << "remove";
        QTest::newRow("file garbage") << "garbage";
    }
    void badDatabaseFileStopsTheMainWindow() {
        QFETCH(QString, damage);
        QTemporaryDir tmp;
        qputenv("KVSHOP_HOME", tmp.path().toUtf8());
        const QString data = tmp.path() + QStringLiteral("/shop/data");
        QVERIFY(CreateDatabase(data, QString::fromUtf8(kAliasName)).isEmpty());
        if (damage == QLatin1String("remove")) {
            QVERIFY(QDir(data).removeRecursively());
        } else {
            QFile f(data + QStringLiteral("/kvshop.sqlite"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        }
        RecordMessages rec;
        TDM dm;
        QVERIFY(!dm.startFailed());
        TMainForm main(dm);
        QVERIFY(main.createFailed());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("数据库打开过程发生错误")});
        QCOMPARE(QFileInfo::exists(data), damage != QLatin1String("remove"));  // never created anew
    }

    // The shop's server cannot be reached at start: the question names the server and
    // the reason in the shop's words, with the client library's own words below, and
    // offers to try again. No ends the start quietly; yes, once the server is back,
    // goes on to the main window.
    void aServerDownAtStartIsNamedAndTriedAgain_data() {
        QTest::addColumn<bool>("comesBack");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no server at that place") << false << "数据库服务器没有运行,或者网络不通";
        QTest::newRow("refusing, then back") << true << "数据库服务器拒绝了连接,请稍后再试";
    }
    void aServerDownAtStartIsNamedAndTriedAgain() {
        QFETCH(bool, comesBack);
        QFETCH(QString, reason);
        if (comesBack && !kvtest::OnServer()) QSKIP("no database server in this run (the _pg run has one)");
        TestDatabase t;
        QTemporaryDir nowhere;
        // A socket folder where no server listens, or the shop's own server refusing it.
        const QString location = comesBack ? t.location() : QStringLiteral("host=%1 dbname=kvshop user=kvshop").arg(nowhere.path());
        t.db().close();
        QVERIFY(RegisterAlias(QString::fromUtf8(kAliasName), location));
        std::optional<kvtest::ServerOutage> outage;
        if (comesBack) {
            outage.emplace(location);
            outage->begin();
        }
        // Answers each question as a person would: no for a server that stays away; yes
        // once it is back.
        class Answers : public MessageService {
        public:
            QStringList questions;
            std::optional<kvtest::ServerOutage>* outage;
            bool show(MessageKind kind, const QString&, const QString& text, QObject*) override {
                if (kind != MessageKind::Question) return true;
                questions << text;
                if (!outage->has_value()) return false;
                (*outage)->end();
                return true;
            }
        };
        auto answers = std::make_unique<Answers>();
        Answers* asked = answers.get();
        asked->outage = &outage;
        auto previous = InstallMessageService(std::move(answers));
        const auto restore = qScopeGuard([&] { InstallMessageService(std::move(previous)); });
        TDM dm;
        TMainForm main(dm);
        QCOMPARE(asked->questions.size(), 1);
        const QString server = QStringLiteral("本机/") + location.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(asked->questions[0].startsWith(QStringLiteral("不能连接数据库服务器 ") + server + QStringLiteral(":\n") + reason),
                 qPrintable(asked->questions[0]));
        QVERIFY2(asked->questions[0].endsWith(QStringLiteral("\n是否重试 ?")), qPrintable(asked->questions[0]));
        QCOMPARE(main.createFailed(), !comesBack);
    }

    void mainWindowReadsPlacesAndStoreName() {
        TestDatabase t;
        QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                        QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME) VALUES('G001','丰和''店')")));
        t.db().close();  // the main window connects by itself
        TDM dm;
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        QCOMPARE(AppStoreName, QStringLiteral("丰和'店"));
        QCOMPARE(AppDataDir, t.location());
        // A server shop's local files go to this machine's program folder.
        if (kvtest::OnServer()) QCOMPARE(AppInstallDir, QFileInfo(DefaultDataDir()).absolutePath());
        else QCOMPARE(AppInstallDir + QStringLiteral("/data"), t.dataDir());
    }

    void leftoverTableFilesGoOnlyInOurOwnFolder() {
        QTemporaryDir tmp;
        const QStringList names{"A.DB", "b.db", "C.Mb", "SYS_BACK_TABLE.DB", "keep.txt", "d.dbx"};
        for (const QString& n : names) {
            QFile f(tmp.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(DeleteTableFiles(tmp.path()), 0);  // not marked: somebody else's folder
        QFile marker(tmp.filePath(QString::fromUtf8(kInstallMarker)));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QCOMPARE(DeleteTableFiles(tmp.path()), 3);
        QStringList left = QDir(tmp.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{"SYS_BACK_TABLE.DB", "d.dbx", "keep.txt"}));
    }

    void decimalReaders() {
        TestDatabase t;
        const QString db = QString::fromUtf8(kDatabaseName);
        QVERIFY(ExecSql(db, QStringLiteral("UPDATE KV_DECIMAL_TABLE SET DECIMAL_NUMBER = 0, SET_ABANDON = '五舍六入', "
                                           "SELL_TAX = 17 WHERE FORM_NAME = '商品销售单'")));
        const Rounding sale = ReadDecimalSetting(QStringLiteral("商品销售单"));
        QCOMPARE(sale.decimals, 0);
        QCOMPARE(sale.mode, QStringLiteral("五舍六入"));
        const Rounding none = ReadDecimalSetting(QStringLiteral("没有的窗口"));
        QCOMPARE(none.decimals, 1);
        QCOMPARE(none.mode, QStringLiteral("四舍五入"));
        QCOMPARE(ReadSellTax(QStringLiteral("商品销售单")), QStringLiteral("17"));
        QCOMPARE(ReadSellTax(QStringLiteral("没有的窗口")), QString());
        QVERIFY(ExecSql(db, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('公斤',3)")));
        QCOMPARE(ReadUnitDecimals(QStringLiteral("公斤")), 3);
        QCOMPARE(ReadUnitDecimals(QStringLiteral("个")), 2);
        QVERIFY(ExecSql(db, QStringLiteral("UPDATE KV_ENDPRODUCT_UNIT_TABLE SET DECIMAL_NUMBER = 1")));
        QCOMPARE(ReadUnitDecimals(QStringLiteral("公斤")), 3);  // kept for the life of the program
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
