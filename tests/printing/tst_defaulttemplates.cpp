// The templates a new shop starts with: every catalogue row the set-up writes has its
// body beside the database, the settlement window previews its preselected templates
// over the day's tickets, the till's receipt bodies lay a ticket out, and opening a
// shop that lacks bodies writes them without touching one the shop designed itself.
#include "../scenario/ShopProgram.h"
#include "PdfText.h"

#include "app/EnrolLogic.h"
#include "controls/FindFormUnit.h"
#include "controls/ModalRunner.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/KVBillFormUnit.h"
#include "platform/EngineConfig.h"
#include "pos/ReceiptTemplates.h"
#include "printing/DefaultTemplates.h"
#include "printing/PrevFormUnit.h"
#include "printing/PrintTemplateLogic.h"
#include "printing/SelectPrintTableFormUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::ShopProgram;

namespace {

// The database name as a QString, shared by every exec and query in this file.
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kAdmin = QStringLiteral("王老板");
const QString kPassword = QStringLiteral("boss1");
// The store name entered at enrolment; each preview and receipt layout below must show it as a
// whole text item.
const QString kStore = QStringLiteral("丰和超市");

// On failure, QVERIFY2 records the failed SQL text and returns from this helper only, so the
// calling test still runs on.
void exec(const QString& sql) { QVERIFY2(ExecSql(kDb, sql), qPrintable(sql)); }

// Two tickets of the day: a sale of two bottles and a return of one bag.
void seedTickets() {
    // The tickets are dated today so that the day's settlement window lists them; the quoted ISO
    // date fills %1 in both master rows.
    const QString d = Quoted(QDate::currentDate().toString(Qt::ISODate));
    // T1 is a sale whose SELL_ totals are 7. T2 is a return whose RETURN_ totals are 12.5. Both
    // are settled, with the admin as VERIFY_NAME. Their SELL_ID values are the tickets that the
    // data rows locate.
    exec(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,SELL_TIME,SELL_TOTAL_MONEY,"
                        "SELL_KICKBACK_MONEY,SELL_TOTAL_REAL_MONEY,RETURN_TOTAL_MONEY,RETURN_KICKBACK_MONEY,RETURN_TOTAL_REAL_MONEY,"
                        "CLIENT_ID,CLIENT_NAME,STATUS,VERIFY_NAME) VALUES"
                        "('20261213000001','T1','商品销售',%1,'09:41:22',7,0,7,0,0,0,'6900000000017','李四','已结帐',%2),"
                        "('20261213000002','T2','客户退货',%1,'10:02:03',0,0,0,12.5,0,12.5,'','','已结帐',%2)")
             .arg(d, Quoted(kAdmin)));
    // L1 sells 2 bottles at 3.5 for 7, and L2 returns 1 bag at 12.5. These numbers reappear in the
    // receipt lines "  2 × 3.5 = 7" and "  1 × 12.5 = 12.5".
    exec(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                        "ENDPRODUCT_UNIT,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,RETURN_NUMBER,"
                        "RETURN_PRICE,RETURN_MONEY,RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY) VALUES"
                        "('L1','T1','6921234567890','矿泉水','瓶',2,3.5,7,0,7,0,0,0,0,0),"
                        "('L2','T2','6927654321098','五常大米','袋',0,0,0,0,0,1,12.5,12.5,0,12.5)"));
}

// Collects the text items of every page in page order and drops items of other kinds. The tests
// then match whole strings, so an expected value must equal one text item exactly.
QStringList Texts(const TReportLayout& l) {
    QStringList out;
    for (const TReportPage& p : l.pages)
        for (const TReportItem& it : p.items)
            if (it.kind == TReportItem::Text) out << it.text;
    return out;
}

// Every placeholder of the body found a field: none is left as typed.
QStringList Unfilled(const QStringList& texts) {
    // Matches a {…}, […] or <…> group that holds no bracket of its own kind. "{SELL_ID}" is
    // flagged, as is any text carrying such a bracketed group, even a literal one.
    static const QRegularExpression holder(QStringLiteral("\\{[^{}]*\\}|\\[[^\\[\\]]*\\]|<[^<>]*>"));
    QStringList out;
    for (const QString& t : texts)
        if (holder.match(t).hasMatch()) out << t;
    return out;
}

// The pages as pictures, with KVSHOP_SHOTS set.
void Shoot(const TReportLayout& l, const QString& name) {
    // The PDF goes to the temporary folder under the case's name and is removed whether or not
    // saving succeeded; pictures are only taken from a PDF that was saved.
    const QString pdf = QDir::temp().filePath(name + QStringLiteral(".pdf"));
    if (SaveReportPdf(l, pdf)) kvtest::ShootPdf(pdf, name);
    QFile::remove(pdf);
}

// Sends the key to whichever widget has focus, with no modifier unless one is given.
void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m); }

}  // namespace

// shop_ runs the program on its own data folder. rec_ records the messages the program shows; each
// test clears it and expects it to stay empty.
class TestDefaultTemplates : public QObject {
    Q_OBJECT
    ShopProgram shop_;
    RecordMessages rec_;

private Q_SLOTS:
    // The steps run in order: create the database, start the program, enrol the store and its
    // admin, write the tickets, then log on. This way the tickets exist before any window opens.
    void initTestCase() {
        // An empty string from CreateDatabase means it succeeded.
        QCOMPARE(CreateDatabase(shop_.dataDir(), QString::fromUtf8(kAliasName)), QString());
        QVERIFY(shop_.create());
        EnrolInput in{kStore, QStringLiteral("518000"), {}, QStringLiteral("0755-8888"), QStringLiteral("深圳市福田路1号"),
                      QStringLiteral("0001"), kAdmin, kPassword, kPassword, {}};
        QVERIFY(RunEnrol(in, {}));
        seedTickets();
        QVERIFY(shop_.logOn(kAdmin, kPassword));
    }
    void cleanupTestCase() { shop_.stop(); }

    // The set-up wrote each row's body next to the database, readable by the shop only.
    void everyRowOfANewShopHasItsBody() {
        // The catalogue must hold exactly as many rows as DefaultTemplates() returns, one per
        // default template.
        const auto rows = OpenSqlQuery(kDb, QStringLiteral("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE"));
        QCOMPARE(rows->recordCount(), int(DefaultTemplates().size()));
        rec_->clear();
        for (rows->first(); !rows->eof(); rows->next()) {
            const QString id = rows->fieldByName(QStringLiteral("PRINT_ID")).asString();
            const QString path = TemplateBodyPath(shop_.dataDir(), id);
            // The failure message names the PRINT_ID whose body could not be loaded.
            QVERIFY2(LoadTemplateBody({shop_.dataDir(), {}}, id), qPrintable(id));
            // Masks the group and other read and write bits; all of them must be clear. The
            // owner's bits are not checked.
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        }
        // Loading every body must raise no message.
        QCOMPARE(rec_->texts(), QStringList());
    }

    // "打印F11" of the settlement window on its list and on each kind of document: the
    // preselected (or chosen) template previews the tickets, every placeholder filled.
    void settlementWindowPreviewsItsTemplates_data() {
        // documentPage sends Ctrl+B before F11, ticket is the SELL_ID located first, title is the
        // radio button to choose, and shown lists texts the preview must contain.
        QTest::addColumn<bool>("documentPage");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");
        // The list page prints both of the day's tickets, so both SELL_IDs appear.
        QTest::newRow("the list") << false << QStringLiteral("20261213000001") << QStringLiteral("产品销售单资料")
                                  << QStringList{kStore, QStringLiteral("20261213000001"), QStringLiteral("20261213000002")};
        // The sale document shows "收款人:" followed by the admin, taken from the ticket's
        // VERIFY_NAME.
        QTest::newRow("a sale") << true << QStringLiteral("20261213000001") << QStringLiteral("商品销售单据")
                                << QStringList{kStore, QStringLiteral("单据编号:20261213000001"), QStringLiteral("矿泉水"),
                                               QStringLiteral("6921234567890"), QStringLiteral("收款人:") + kAdmin};
        QTest::newRow("a return") << true << QStringLiteral("20261213000002") << QStringLiteral("商品退货单据")
                                  << QStringList{kStore, QStringLiteral("单据编号:20261213000002"), QStringLiteral("五常大米"),
                                                 QStringLiteral("袋")};
    }

    void settlementWindowPreviewsItsTemplates() {
        QFETCH(bool, documentPage);
        QFETCH(QString, ticket);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        rec_->clear();
        TReportLayout layout;
        QStringList offered;
        // The script answers each modal window. The find window gets its all button. The template
        // selection window has its visible titles recorded, the chosen title clicked, and its
        // preview opened and captured before it is rejected. Any other window is rejected.
        ScopedModalScript script([&](QDialog& d) {
            if (auto* f = qobject_cast<TFindForm*>(&d)) return QTest::mouseClick(f->allButton(), Qt::LeftButton);
            auto* t = qobject_cast<TSelectPrintTableForm*>(&d);
            if (!t) return d.reject();
            QVERIFY(QTest::qWaitForWindowExposed(t));
            // Titles are recorded before any click so that a missing title can be reported with
            // the full list offered.
            for (QRadioButton* r : t->titles)
                if (r->isVisible()) offered << r->text();
            for (QRadioButton* r : t->titles)
                if (r->isVisible() && r->text() == title)  // a click on its round mark
                    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->height() / 2, r->height() / 2));
            QTest::mouseClick(t->previewButton, Qt::LeftButton);
            // The preview is looked up as a child of the selection window; if none opened, layout
            // stays empty and the title check below fails.
            if (auto* p = t->findChild<TPrevForm*>()) layout = p->report();
            d.reject();
        });
        QVERIFY(shop_.choose(QStringLiteral("商品销售日结管理")));
        auto* w = shop_.window<TKVBaseForm>();
        // If the window did not open, the failure message carries the recorded messages.
        QVERIFY2(w, qPrintable(rec_->texts().join(u'|')));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* bill = qobject_cast<TKVBillForm*>(w);
        QVERIFY(bill);
        // Locating the ticket makes it the current master row, which the document page and its
        // template print.
        QVERIFY(bill->QyMaster.locate({QStringLiteral("SELL_ID")}, {ticket}));
        if (documentPage) key(Qt::Key_B, Qt::ControlModifier);
        key(Qt::Key_F11);
        // The window is closed and events are processed before the messages are checked, so a
        // message raised on closing is also caught.
        w->close();
        QCoreApplication::processEvents();
        QCOMPARE(rec_->texts(), QStringList());
        QVERIFY2(offered.contains(title), qPrintable(offered.join(u'|')));
        const QStringList texts = Texts(layout);
        QVERIFY2(texts.contains(title), qPrintable(texts.join(u'|')));
        // Pictures are named after the data row, for example "template-a sale".
        Shoot(layout, QStringLiteral("template-") + QString::fromUtf8(QTest::currentDataTag()));
        for (const QString& s : shown) QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" in ") + texts.join(u'|')));
        QCOMPARE(Unfilled(texts), QStringList());
    }

    // The till's receipt bodies laid out over a ticket as the till reads it.
    void receiptBodiesLayOutATicket_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("sale") << QStringLiteral("200700000009") << QStringLiteral("T1")
                              << QStringList{QStringLiteral("商品销售单据"), QStringLiteral("矿泉水"), QStringLiteral("  2 × 3.5 = 7"),
                                             QStringLiteral("应付金额:7")};
        QTest::newRow("return") << QStringLiteral("200700000010") << QStringLiteral("T2")
                                << QStringList{QStringLiteral("商品退货单据"), QStringLiteral("五常大米"),
                                               QStringLiteral("  1 × 12.5 = 12.5"), QStringLiteral("应退金额:12.5")};
    }

    void receiptBodiesLayOutATicket() {
        QFETCH(QString, id);
        QFETCH(QString, record);
        QFETCH(QStringList, shown);
        // The body is loaded straight from the data folder, with no window involved.
        const auto body = LoadTemplateBody({shop_.dataDir(), {}}, id);
        QVERIFY(body);
        // T2 reads the RETURN_ columns, and any other record reads the SELL_ columns.
        const QString g = record == QLatin1String("T2") ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
        auto master = OpenSqlQuery(kDb, QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_RECORD_ID = ") + Quoted(record));
        // The aliases give both kinds of ticket the same ENDPRODUCT_ names, so one body reads
        // either. For T2, RETURN_NUMBER 1, RETURN_PRICE 12.5 and RETURN_MONEY 12.5 become
        // ENDPRODUCT_NUMBER, ENDPRODUCT_PRICE and ENDPRODUCT_MONEY.
        auto lines = OpenSqlQuery(kDb, QStringLiteral("SELECT *, %1NUMBER AS ENDPRODUCT_NUMBER, %1PRICE AS ENDPRODUCT_PRICE, "
                                                      "%1MONEY AS ENDPRODUCT_MONEY, %1REAL_MONEY AS ENDPRODUCT_REAL_MONEY "
                                                      "FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = %2")
                                           .arg(g, Quoted(record)));
        // data keeps raw pointers into master and lines, so both queries must outlive
        // LayoutTemplate.
        TTemplateData data;
        data.master = master.get();
        data.detail = lines.get();
        data.fields = ReceiptPrintFields();
        data.storeName = kStore;
        data.rollPaper = true;
        const TReportLayout l = LayoutTemplate(*body, data);
        // A roll-paper receipt with one short ticket fits on a single page 80 mm wide.
        QCOMPARE(l.pageCount(), 1);
        QCOMPARE(l.pageMm.width(), 80.0);
        const QStringList texts = Texts(l);
        QVERIFY(texts.contains(kStore));
        Shoot(l, QStringLiteral("receipt-") + QString::fromUtf8(QTest::currentDataTag()));
        for (const QString& s : shown) QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" in ") + texts.join(u'|')));
        QCOMPARE(Unfilled(texts), QStringList());
    }

    // Opening a shop writes the bodies its default rows lack; a body the shop designed
    // stays, a row it deleted gets none.
    void openingAShopRestoresMissingBodies() {
        const QString dir = shop_.dataDir();
        const QString own = QStringLiteral("200700000008");
        // A body of one filled cell, saved under a default row's id in place of its default body.
        const TPrintTemplate designed = [] {
            TPrintTemplate t;
            t.setCell(0, 0, QStringLiteral("本店自己的单据"));
            return t;
        }();
        QVERIFY(SaveTemplateBody({dir, {}}, own, designed));
        // Three bodies are removed. The row of 200700000006 is then deleted as well, so it has
        // neither a row nor a body.
        for (const char* id : {"200700000007", "200700000009", "200700000006"}) QVERIFY(QFile::remove(TemplateBodyPath(dir, QString::fromLatin1(id))));
        exec(QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = '200700000006'"));
        // Stopping and creating again reopens the shop on the same data folder, and that opening
        // is what restores bodies.
        shop_.stop();
        rec_->clear();
        QVERIFY(shop_.create());
        QCOMPARE(rec_->texts(), QStringList());
        // The two rows that still exist get their bodies back.
        for (const char* id : {"200700000007", "200700000009"}) QVERIFY2(QFileInfo::exists(TemplateBodyPath(dir, QString::fromLatin1(id))), id);
        QVERIFY(!QFileInfo::exists(TemplateBodyPath(dir, QStringLiteral("200700000006"))));
        // The designed body is not overwritten: its only cell still reads as saved.
        const auto kept = LoadTemplateBody({dir, {}}, own);
        QVERIFY(kept);
        QCOMPARE(kept->cell(0, 0), QStringLiteral("本店自己的单据"));
    }
};

QTEST_MAIN(TestDefaultTemplates)
#include "tst_defaulttemplates.moc"
