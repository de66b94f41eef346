// The receipt body and the three byte streams, byte for byte, for tickets read back
// from the working tables.
#include "PosFixture.h"
#include "TestDatabase.h"
#include "data/GbkText.h"
#include "data/Database.h"
#include "pos/ReceiptBody.h"
#include "pos/TenderLogic.h"

#include <QtTest>

using namespace kv;
using namespace kvtest;

namespace {
// Expected receipts are compared as GBK bytes, so every Chinese literal goes through ToGbk; in GBK
// each Chinese character and the full-width colon "：" take two bytes, which the blank counts in
// the expected lines allow for.
QByteArray G(const char* text) { return ToGbk(QString::fromUtf8(text)); }
// Spells out the blanks between columns so each expected line shows where every value starts.
QByteArray Sp(int n) { return QByteArray(n, ' '); }

// Only the paper width and the points switch are set; every other setting keeps its default, so
// the stream test sets its extra fields by hand.
PosSettingsData Settings(const QString& width, bool points) {
    PosSettingsData s;
    s.PaperWidth = width;
    s.PrintPoints = points;
    return s;
}

// Reads the ticket back with the kind "商品销售"; an empty result throws instead of being
// dereferenced, so a missing ticket ends the test rather than reading an empty value.
ReceiptTicket Load(const QString& recordId) {
    const auto t = LoadReceiptTicket(recordId, QStringLiteral("商品销售"));
    if (!t) throw std::runtime_error("ticket missing");
    return *t;
}
}  // namespace

// Each slot named with "_data" fills the rows that the slot of the same name fetches with QFETCH,
// one run per row.
class TestReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amountsLine_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("kickback");
        QTest::addColumn<double>("money");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QByteArray>("line");
        // Traced on 75 mm: " 3.5" ends at column 4, six blanks put "2" at column 10, seven after
        // column 11 put "0.00" at 18, and nine after column 22 put "7.00" at 31.
        QTest::newRow("75: columns 1, 10, 18, 31") << "3.5" << "2" << 0.0 << 7.0 << true
                                                   << " 3.5" + Sp(6) + "2" + Sp(7) + "0.00" + Sp(9) + "7.00";
        // The same values on 58 mm: four blanks from column 4 give 8, five from 9 give 14, seven
        // from 18 give 25.
        QTest::newRow("58: columns 1, 8, 14, 25") << "3.5" << "2" << 0.0 << 7.0 << false
                                                  << " 3.5" + Sp(4) + "2" + Sp(5) + "0.00" + Sp(7) + "7.00";
        // Price and quantity print as the text given ("1.005", "0.5"), while the discount and
        // money are rounded to two places: 0.125 gives "0.13" and 0.505 gives "0.51".
        QTest::newRow("rounded half away from zero") << "1.005" << "0.5" << 0.125 << 0.505 << true
                                                     << " 1.005" + Sp(4) + "0.5" + Sp(5) + "0.13" + Sp(9) + "0.51";
        // A value too wide for its column (a blank stays before the next) or the paper
        // (32 columns on 58 mm, 40 on 75 mm) moves to a line of its own, never cut.
        QTest::newRow("58: 9 x 99,999.99, price and money on lines of their own")
            << "99999.99" << "9" << 0.0 << 899999.91 << false
            << " 99999.99\n" + Sp(8) + "9" + Sp(5) + "0.00\n" + Sp(23) + "899999.91";
        // " 99999.99" ends at column 9, so one blank still separates it from "9" at column 10, and
        // "899999.91" from column 31 ends at 40, the full 75 mm width.
        QTest::newRow("75: 9 x 99,999.99 fits its columns")
            << "99999.99" << "9" << 0.0 << 899999.91 << true
            << " 99999.99 9" + Sp(7) + "0.00" + Sp(9) + "899999.91";
        // "1234567.00" cannot start at column 25, since it would end at 35 past the 32 columns, so
        // it starts at 22 and ends exactly at the edge.
        QTest::newRow("58: every value too wide, each at its column or against the edge")
            << "1234567890.5" << "123456789" << 12345678.0 << 1234567.0 << false
            << " 1234567890.5\n" + Sp(8) + "123456789\n" + Sp(14) + "12345678.00\n" + Sp(22) + "1234567.00";
        // " 1234.50" ends at column 8, where the quantity starts, leaving no blank between them,
        // so the price takes a line of its own and the rest of the line keeps its columns.
        QTest::newRow("58: a price touching the quantity moves") << "1234.50" << "2" << 0.0 << 2469.0 << false
                                                                 << " 1234.50\n" + Sp(8) + "2" + Sp(5) + "0.00" + Sp(7) + "2469.00";
    }
    // The price and quantity go in as text, the discount and money as numbers, and wide picks the
    // 75 mm columns; the whole result is compared byte for byte, line breaks included.
    void amountsLine() {
        QFETCH(QString, price);
        QFETCH(QString, number);
        QFETCH(double, kickback);
        QFETCH(double, money);
        QFETCH(bool, wide);
        QFETCH(QByteArray, line);
        QCOMPARE(ReceiptAmountsLine(price, number, kickback, money, wide), line);
    }

    void body_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("points");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QByteArray>("expected");
        // Separators are one dash shorter than the paper's 40 or 32 columns, with the line break
        // after them.
        const QByteArray s75 = QByteArray(39, '-') + "\n", s58 = QByteArray(31, '-') + "\n";
        const QByteArray h75 = G(" 单价     数量    折扣金额     金额\n"), h58 = G(" 单价   数量  折扣金额   金额\n");
        // Both goods lines use the same column positions as the amountsLine rows above, each under
        // its name line.
        const QByteArray lines75 = G("可口可乐\n") + " 3.5" + Sp(6) + "2" + Sp(7) + "0.00" + Sp(9) + "7.00\n" +
                                   G("面包\n") + " 2.25" + Sp(5) + "1" + Sp(7) + "0.25" + Sp(9) + "2.25\n";
        const QByteArray lines58 = G("可口可乐\n") + " 3.5" + Sp(4) + "2" + Sp(5) + "0.00" + Sp(7) + "7.00\n" +
                                   G("面包\n") + " 2.25" + Sp(3) + "1" + Sp(5) + "0.25" + Sp(7) + "2.25\n";
        // b1 opens every body and b9 ends it; b9 carries the cashier name that body() passes to
        // BuildReceiptBody.
        const QByteArray b1 = G("记录编号：202612120001\n");
        const QByteArray b9 = G("收银员: 张三 2026-12-12 10:30\n");
        // Totals 9.50, discount 0.25, due 9.25, tendered 20 and change 10.75; "合计折扣：0.25" is 14
        // bytes, so eight blanks put "应付金额" at byte 22, and "预收金额：20.00" is 15 bytes plus seven
        // blanks, which reaches the same byte.
        QTest::newRow("75, no member, paid")
            << "75" << "" << true << true
            << b1 + s75 + h75 + s75 + lines75 + s75 + G("合计金额：9.50\n") + G("合计折扣：0.25") + Sp(8) +
                   G("应付金额: 9.25\n") + G("预收金额：20.00") + Sp(7) + G("找零金额: 10.75\n") + s75 + b9;
        // paid is false here, so body() passes 5 and 4.25, and the tender line reads 付款金额 and
        // 赊帐金额; the card number with its apostrophe must come back from the table unchanged,
        // followed by the ticket's points.
        QTest::newRow("75, member with points, credit")
            << "75" << "M'01" << true << false
            << b1 + G("会员卡号：M'01 本次积分: 9.25\n") + s75 + h75 + s75 + lines75 + s75 + G("合计金额：9.50\n") +
                   G("合计折扣：0.25") + Sp(8) + G("应付金额: 9.25\n") + G("付款金额：5.00") + Sp(8) +
                   G("赊帐金额: 4.25\n") + s75 + b9;
        // The totals' second label starts at byte 19.
        QTest::newRow("58, member without points, paid")
            << "58" << "M'01" << false << true
            << b1 + G("会员卡号：M'01\n") + s58 + h58 + s58 + lines58 + s58 + G("合计金额：9.50\n") +
                   G("合计折扣：0.25") + Sp(4) + G("应付: 9.25\n") + G("预收金额：20.00") + Sp(3) +
                   G("找零: 10.75\n") + s58 + b9;
        // An empty paper width gives the 58 mm layout and its short labels (应付, 赊帐); with no
        // member there is no card line, even though points are on.
        QTest::newRow("paper width not set is 58")
            << "" << "" << true << false
            << b1 + s58 + h58 + s58 + lines58 + s58 + G("合计金额：9.50\n") + G("合计折扣：0.25") + Sp(4) +
                   G("应付: 9.25\n") + G("付款金额：5.00") + Sp(4) + G("赊帐: 4.25\n") + s58 + b9;
    }
    // Every row stores the same ticket and two lines; only the settings, the member and the
    // payment branch differ between rows.
    void body() {
        QFETCH(QString, width);
        QFETCH(QString, member);
        QFETCH(bool, points);
        QFETCH(bool, paid);
        QFETCH(QByteArray, expected);
        TestDatabase db;
        TicketRow t;
        t.member = member;
        t.points = "9.25";
        t.total = "9.5";
        t.kickback = "0.25";
        t.real = "9.25";
        QVERIFY(InsertTicket(t));
        // Written in this order; the line keys do not sort that way.
        QVERIFY(InsertLine(t.recordId, "9261212103001", "可口可乐", t.kind, "2", "3.5", "0", "7"));
        // Compared as text, "10261212103002" comes before "9261212103001", so reading the lines in
        // key-text order would put 面包 first.
        QVERIFY(InsertLine(t.recordId, "10261212103002", "面包", t.kind, "1", "2.25", "0.25", "2.25"));
        const ReceiptTicket ticket = Load(t.recordId);
        // A paid ticket gets 20 tendered and 10.75 change; on credit, 5 is paid and 4.25 is left
        // owing.
        const ReceiptBody body = BuildReceiptBody(ticket, Settings(width, points), paid, paid ? 20 : 5,
                                                  paid ? 10.75 : 4.25, QStringLiteral("张三"));
        QCOMPARE(body.all(), expected);
    }

    // Big amounts on both papers: no line wider than the paper, every figure whole on a
    // line of its own or in its column, the stored values read back from the bytes.
    void bigAmounts_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("tendered");
        QTest::addColumn<QStringList>("figures");  // words each line must hold whole, in order
        // 100000 tendered against 99999.99 leaves 0.01 in change; "应付: 99999.99" is two words,
        // which bigAmounts matches as a run.
        QTest::newRow("58, 1 x 99,999.99") << "58" << "1" << 100000.0
                                           << QStringList{"99999.99", "1", "0.00", "99999.99", "合计金额：99999.99", "合计折扣：0.00",
                                                          "应付: 99999.99", "预收金额：100000.00", "找零: 0.01"};
        // 9 × 99999.99 = 899999.91, and 900000 − 899999.91 leaves 0.09 in change.
        QTest::newRow("58, 9 x 99,999.99") << "58" << "9" << 900000.0
                                           << QStringList{"99999.99", "9", "0.00", "899999.91", "合计金额：899999.91", "合计折扣：0.00",
                                                          "应付: 899999.91", "预收金额：900000.00", "找零: 0.09"};
        // The same amounts on 75 mm carry the long labels 应付金额 and 找零金额.
        QTest::newRow("75, 9 x 99,999.99") << "75" << "9" << 900000.0
                                           << QStringList{"99999.99", "9", "0.00", "899999.91", "合计金额：899999.91", "合计折扣：0.00",
                                                          "应付金额: 899999.91", "预收金额：900000.00", "找零金额: 0.09"};
    }
    void bigAmounts() {
        QFETCH(QString, width);
        QFETCH(QString, number);
        QFETCH(double, tendered);
        QFETCH(QStringList, figures);
        TestDatabase db;
        TicketRow t;
        // The amount is computed as a double and stored as two-decimal text; the change passed
        // below is tendered minus this same double, e.g. 900000 − 899999.91 for the 0.09 row.
        const double money = number.toDouble() * 99999.99;
        t.total = t.real = QString::number(money, 'f', 2);
        QVERIFY(InsertTicket(t));
        QVERIFY(InsertLine(t.recordId, "1", "飞天茅台整箱装", t.kind, number, "99999.99", "0", t.total));
        const ReceiptBody body = BuildReceiptBody(Load(t.recordId), Settings(width, false), true, tendered,
                                                  tendered - money, QStringLiteral("张三丰"));
        // 40 columns for "75" and 32 for anything else, matching the paper widths named in
        // amountsLine_data.
        const int columns = width == QLatin1String("75") ? 40 : 32;
        QStringList words;
        for (const QByteArray& line : body.all().split('\n')) {
            // The check counts bytes, so each GBK Chinese character takes two of the columns; the
            // failure message shows the line decoded.
            QVERIFY2(line.size() <= columns, qPrintable(FromGbk(line)));
            // Splitting on blanks keeps "合计金额：899999.91" as one word, because the full-width colon
            // is not a blank.
            words << FromGbk(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // Each figure stands as a word of its own, in the order printed.
        qsizetype at = 0;
        for (const QString& f : figures) {
            // A figure with a blank, such as "应付: 899999.91", becomes a run of words that must
            // stand next to each other.
            const QStringList wanted = f.split(QLatin1Char(' '));
            while (at < words.size() && words.mid(at, wanted.size()) != wanted) ++at;
            // at only moves forward, so a figure found only before the previous match fails; near
            // the end words.mid returns a shorter list, which never equals wanted.
            QVERIFY2(at < words.size(), qPrintable(f + QStringLiteral(" not found in: ") + words.join(QLatin1Char('|'))));
            // Skipping past the match keeps a repeated value from matching twice: in the first row
            // the money "99999.99" must be found after "0.00", not on the price.
            at += wanted.size();
        }
    }

    // 打印会员积分 on while the shop keeps no points: the ticket has none, and its receipt
    // names the card alone instead of an empty "本次积分: ".
    void memberWithoutPoints() {
        TestDatabase db;
        TicketRow t;
        t.member = QStringLiteral("M01");
        // The ticket is stored with "NULL" as its points while point printing is on below.
        t.points = QStringLiteral("NULL");
        QVERIFY(InsertTicket(t));
        QVERIFY(InsertLine(t.recordId, "1", "牛奶", t.kind, "2", "3.5", "0", "7"));
        const ReceiptBody b = BuildReceiptBody(Load(t.recordId), Settings("58", true), true, 7, 0, QStringLiteral("张三"));
        // B1 ends after the card number, with no points text.
        QCOMPARE(b.B1, G("记录编号：202612120001\n会员卡号：M01\n"));
    }

    // Lines print in the order they were rung up, also after the first one was written
    // again elsewhere, as a server may move a changed row: it keeps rows in no order.
    void linesInTheOrderRungUp() {
        TestDatabase db;
        PosTicket t;
        // ReadyTicket prepares the ticket that start() then opens; four goods are rung up in the
        // order T1, M1, B1, E1.
        ReadyTicket(t);
        QVERIFY(t.start());
        for (const char* code : {"T1", "M1", "B1", "E1"}) QVERIFY(t.addGoods(SaleGoods(QString::fromLatin1(code), 3)));
        // newestFirst lists the keys from the newest line down, so keys.last() is T1 and keys[size
        // − 2] is M1, the line whose quantity becomes 4.
        const QStringList keys = t.newestFirst();
        t.changeQuantity(keys[keys.size() - 2], QStringLiteral("4"));
        // A change of an indexed column writes the row anew on the server, after the others.
        for (const char* value : {"'x'", "NULL"})
            db.db().execute(QStringLiteral("UPDATE KV_POS_SELL_DETAIL_TABLE SET ORIGINAL_DETAIL_ID = %1 WHERE DETAIL_RECORD_ID = :K")
                                .arg(QLatin1String(value)),
                            {{QStringLiteral("K"), keys.last()}});
        // Setting ORIGINAL_DETAIL_ID to 'x' and back to NULL leaves T1's values as they were, but
        // its row has been written again after the others.
        QStringList printed;
        for (const ReceiptLine& l : Load(t.recordId()).Lines) printed << l.EndproductName + QLatin1Char(' ') + l.Number;
        // T1 still prints first and M1 shows its new quantity of 4.
        QCOMPARE(printed, (QStringList{"商品T1 1", "商品M1 4", "商品B1 1", "商品E1 1"}));
    }

    void returnTicket() {
        TestDatabase db;
        TicketRow t;
        // The return kind is stored on the ticket, and t.kind carries it to the line as well,
        // while Load still asks for "商品销售".
        t.kind = QStringLiteral("客户退货");
        t.total = "6";
        t.real = "6";
        QVERIFY(InsertTicket(t));
        QVERIFY(InsertLine(t.recordId, "1", "牛奶", t.kind, "2", "3", "0", "6"));
        const ReceiptTicket ticket = Load(t.recordId);
        // returning() reports the return kind read back from the table.
        QVERIFY(ticket.returning());
        QCOMPARE(ticket.Lines.size(), 1);
        QCOMPARE(ticket.Lines[0].Number, QStringLiteral("2"));  // not the selling columns' 99
        const ReceiptBody wide = BuildReceiptBody(ticket, Settings("75", false), true, 6, 0, "x");
        // The return's due label is 应退金额; "合计折扣：0.00" is 14 bytes, so eight blanks put it at byte
        // 22, as on a sale.
        QCOMPARE(wide.B6, G("合计折扣：0.00") + Sp(8) + G("应退金额: 6.00\n"));
        const ReceiptBody narrow = BuildReceiptBody(ticket, Settings("58", false), true, 6, 0, "x");
        // On 58 mm it shortens to 应退 after four blanks, starting at byte 18.
        QCOMPARE(narrow.B6, G("合计折扣：0.00") + Sp(4) + G("应退: 6.00\n"));
        // What is handed over in a return is paid out, as its dialog says.
        QCOMPARE(wide.B7, G("预退金额：6.00") + Sp(8) + G("找零金额: 0.00\n"));
        // An unknown record id gives an empty result rather than a ticket.
        QVERIFY(!LoadReceiptTicket("none", "商品销售"));
    }

    // A payment split over tenders names each before the total tendered and the change;
    // the change comes off the cash. A reprint says so above the ticket's number.
    void splitPayment_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QStringList>("tenders");  // "id name cash amount [code]"
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("reprinted");
        QTest::addColumn<QByteArray>("b1");
        QTest::addColumn<QByteArray>("b7");
        const QByteArray b1 = G("记录编号：202612120001\n");
        // 5 + 10 = 15.00 tendered against 9.25 due leaves 5.75; the tenders print in the order
        // given, each with its name.
        QTest::newRow("75, 微信 and cash with change")
            << "75" << QStringList{"02 微信 否 5", "01 现金 是 10"} << 5.75 << "" << b1
            << G("微信：5.00\n") + G("现金：10.00\n") + G("预收金额：15.00") + Sp(7) + G("找零金额: 5.75\n");
        // Only the last four digits of the payment code print, as "尾号3456"; the reprint time goes
        // on a line above the record number.
        QTest::newRow("58, a 支付宝 code, reprinted")
            << "58" << QStringList{"01 现金 是 4", "03 支付宝 否 5.25 281234567890123456"} << 0.0 << "2026-12-13 09:05"
            << G("重印：2026-12-13 09:05\n") + b1
            << G("现金：4.00\n") + G("支付宝：5.25 尾号3456\n") + G("预收金额：9.25") + Sp(4) + G("找零: 0.00\n");
        // A single tender that is not cash still gets its own line; "预收金额：9.25" is 14 bytes, so
        // eight blanks reach byte 22.
        QTest::newRow("75, a bank card alone")
            << "75" << QStringList{"04 银行卡 否 9.25"} << 0.0 << "" << b1
            << G("银行卡：9.25\n") + G("预收金额：9.25") + Sp(8) + G("找零金额: 0.00\n");
        // When only cash is tendered, no tender name line prints, and B7 matches the paid rows of
        // body().
        QTest::newRow("75, cash alone reads as before")
            << "75" << QStringList{"01 现金 是 20"} << 10.75 << "" << b1
            << G("预收金额：20.00") + Sp(7) + G("找零金额: 10.75\n");
    }
    void splitPayment() {
        QFETCH(QString, width);
        QFETCH(QStringList, tenders);
        QFETCH(double, change);
        QFETCH(QString, reprinted);
        QFETCH(QByteArray, b1);
        QFETCH(QByteArray, b7);
        TestDatabase db;
        TicketRow t;
        t.total = "9.5";
        t.kickback = "0.25";
        t.real = "9.25";
        QVERIFY(InsertTicket(t));
        QVERIFY(InsertLine(t.recordId, "1", "可口可乐", t.kind, "2", "3.5", "0", "7"));
        QList<TenderLine> lines;
        for (const QString& tender : tenders) {
            const QStringList f = tender.split(QLatin1Char(' '));
            // Fields are id, name, cash flag ("是" means cash), amount and an optional code;
            // value(4) gives an empty string when the code is missing.
            lines.append({f[0], f[1], f[2] == QStringLiteral("是"), f[3].toDouble(), f.value(4)});
        }
        {
            // The tenders are written inside a transaction that is committed, and the block
            // closes, before the ticket is read back.
            Transaction tx(Database::main());
            WriteTicketTenders(t.recordId, lines, change, QStringLiteral("张三"), QStringLiteral("2026-12-12"));
            tx.commit();
        }
        ReceiptTicket ticket = Load(t.recordId);
        // The reprint time is set only on the loaded ticket, not stored.
        ticket.Reprinted = reprinted;
        // The payment is worked out from the stored tenders: paid tells whether the ticket was
        // paid, a is the total tendered and b is the change, which must equal the change written.
        const ReceiptPayment paid = ReceiptPaymentOf(ticket);
        QVERIFY(paid.paid);
        QCOMPARE(paid.b, change);
        const ReceiptBody body = BuildReceiptBody(ticket, Settings(width, false), true, paid.a, paid.b, QStringLiteral("张三"));
        QCOMPARE(body.B1, b1);
        QCOMPARE(body.B7, b7);
    }

    void streams() {
        TestDatabase db;
        TicketRow t;
        QVERIFY(InsertTicket(t));
        QVERIFY(InsertLine(t.recordId, "1", "可口可乐", t.kind, "2", "3.5", "0", "7"));
        const ReceiptTicket ticket = Load(t.recordId);
        PosSettingsData s = Settings("75", false);
        // Two copies, three extra feed lines and a footer, so the test can see how copies, feeds
        // and the footer are laid out in each stream.
        s.ReceiptCopies = 2;
        s.ExtraFeedLines = 3;
        s.ReceiptFooter1 = QStringLiteral("谢谢惠顾");
        const ReceiptBody b = BuildReceiptBody(ticket, s, true, 10, 3, QStringLiteral("张三"));
        const QByteArray store = G("丰和超市");
        // These are ESC/POS commands: ESC a selects the alignment (1 centre, 0 left), ESC ! 0
        // clears the print modes, and ESC i cuts; the length 6 keeps the zero bytes, where a plain
        // string literal would stop.
        const QByteArray c("\x1b" "a\x01\x1b!\x00", 6), l("\x1b" "a\x00\x1b!\x00", 6), cut("\x1bi");

        // The serial stream switches alignment around each part: centred for the shop name, B2 and
        // the separators, left for the rest; after the footer, three line breaks follow for
        // ExtraFeedLines = 3.
        const QByteArray serialCopy = c + "\n" + store + "\n\n" + l + b.B1 + c + b.B2 + l + b.lines() + c + b.S + l +
                                      b.B5 + l + b.B6 + b.B7 + c + b.S + l + b.B9 + "\n" + G("谢谢惠顾") + "\n" + "\n\n\n";
        // Both serial copies go out in one run, with a single cut after the second.
        QCOMPARE(SerialReceipt(b, s, QStringLiteral("丰和超市")).join(), serialCopy + serialCopy + cut);

        // The parallel copy has no alignment or mode bytes; each copy ends with its own cut.
        const QByteArray lptCopy = "\n" + store + "\n\n" + b.all() + "\n" + G("谢谢惠顾") + "\n" + "\n\n\n" + cut;
        const auto parallel = ParallelReceipt(b, s, QStringLiteral("丰和超市"));
        // One list per copy, each joined and compared on its own.
        QCOMPARE(parallel.size(), 2);
        QCOMPARE(parallel[0].join(), lptCopy);
        QCOMPARE(parallel[1].join(), lptCopy);
        // Each line of the ticket goes as two texts, its name and its amounts.
        QVERIFY(parallel[0].contains(G("可口可乐\n")));

        // The spooler text puts one line break after the shop name, ends lines after the body with
        // two blanks, and feeds five such lines before the cut.
        const QByteArray spoolCopy = "\n" + store + "\n" + b.all() + "  \n" + G("谢谢惠顾\n") + QByteArray("  \n").repeated(5) + cut;
        // Both copies come back as one byte array, each ending with its own cut.
        QCOMPARE(SpoolerReceipt(b, s, QStringLiteral("丰和超市")), spoolCopy + spoolCopy);
    }
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
