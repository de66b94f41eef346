#pragma once
// Inside the shop-month ledger (ShopMonth.h): what the independent ledger keeps of the
// month, computed from the events alone, and the run that drives the events and then
// reads every figure back. ShopMonthEvents.cpp drives and books; ShopMonthFigures.cpp
// reads and compares.

#include "ShopMonth.h"

#include "pos/PosTicketLogic.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace kvtest::month {

// Money as the shop rounds it: half away from zero at the second decimal.
double R2(double v);
// Whole cents, for comparing amounts.
qint64 Cents(double v);
// "1234.50".
QString Two(double v);

struct Goods {
    QString id, name, unit, type, recordId;
    double price = 0, memberPrice = 0;  // selling prices now
    double stock = 0, cost = 0;         // the ledger's stock and moving-average cost
    double lower = 0, upper = 0;        // stock limits
    double lastPrice = 0;               // the latest stock-in price
    int provider = -1;                  // of the latest stock-in
};

struct Member {
    QString id, name;
    double spending = 0, points = 0;
};

struct Provider {
    QString id, name;
};

struct Line {
    int goods = -1;
    double qty = 0, price = 0, money = 0, kickback = 0, real = 0, cost = 0;
    QString key;           // DETAIL_RECORD_ID, to drive changes
    int originTicket = -1;  // a return's sale
    int originLine = -1;
    double returned = 0;   // a sale's line: taken back by returns since
};

struct TenderPart {
    QString id, name;
    bool cash = false;
    double tendered = 0, net = 0;
};

struct Ticket {
    int day = 0;
    QString sellId, recordId;
    bool ret = false;
    QString cashier;
    int member = -1;
    QList<Line> lines;
    double money = 0, kickback = 0, due = 0, owe = 0;
    QString points;  // SELL_INTEGRAL as stored, empty when none
    QString status = QStringLiteral("未结帐");
    QList<TenderPart> tenders;
    double tendered = 0, change = 0;  // as the receipt prints them
    int settlement = -1;
    int original = -1;  // a return's sale
    double cashNet() const;
    double cost() const;  // Σ cost price × quantity
};

struct DocLine {
    int goods = -1;
    double qty = 0, price = 0, money = 0, cost = 0;
};

struct Document {
    QString record, number;
    int provider = -1;
    bool ret = false;
    QDate date;
    QList<DocLine> lines;
    double should = 0, paid = 0;
    bool verified = false;
    double owe() const { return R2(should - paid); }
};

struct Settlement {
    QString id;
    QDate date;
    QList<int> tickets;
    double expected = 0, counted = 0;
};

struct Event {
    QString text;
    QStringList tags;
};

class Run {
public:
    Run(const MonthPlan& plan, const QString& folder);
    MonthResult run();

    // ---- the ledger ----
    MonthPlan plan;
    QString folder;
    QRandomGenerator random;
    QList<Goods> goods;
    QList<Member> members;
    QList<Provider> providers;
    QList<Ticket> tickets;
    QList<Document> documents;
    QList<Settlement> settlements;
    QHash<int, int> daySerial;  // tickets numbered per day
    int moneyRows = 0;
    bool pointsOn = true;
    QDate today;
    int goodsIndex(const QString& id) const;  // -1 for a code the shop has not
    QString paper;  // "58" or "75" today

    // ---- what happened, and the first figure that differs ----
    QList<Event> events;
    MonthResult result;
    void event(const QString& text, const QStringList& tags);
    // Compares one figure; the first difference is kept with its tags.
    bool same(const QString& what, const QString& expected, const QString& actual, const QStringList& tags);
    bool sameMoney(const QString& what, double expected, double actual, const QStringList& tags);
    bool failed() const { return !result.difference.isEmpty(); }
    // A print's words hold the figures in order: `missing` is the first that is not there.
    bool printed(const QString& what, const QString& missing, const QStringList& tags);

    // ---- events (ShopMonthEvents.cpp) ----
    void setUpShop();
    void day(int d);
    void sellTicket(int n, kv::PosTicket& till);
    void returnAgainstSale(kv::PosTicket& till);
    void leaveUnpaid(kv::PosTicket& till);
    void cashierChange(const QString& from, const QString& fromId);
    void settle();
    void typedDocument(bool ret, int provider, bool pay);
    void suggestedStockIn();
    void payDocument(int doc, double amount);
    void priceChange(bool several);
    void stockTake();
    void bookStockIn(Document& d, bool verified);

    // ---- figures (ShopMonthFigures.cpp) ----
    void checkReceipt(int ticket, bool reprint);
    void checkRunningTotals(const QString& cashier);
    void checkSettlementQuestion(int paid, int credit, int unpaid);
    void checkSettlementResult(int settlement, const QStringList& tenderLines, const QString& countText);
    void checkMonth();
    void checkSettlementsWindowAndPrint();
    void checkSettledTicketsPrint();
    void checkSettlementGoodsPrint();
    void checkSalesGoodsReport();
    void checkPurchaseGoodsReport();
    void checkPayables();
    void checkMembersGoodsAndCharts();
};

}  // namespace kvtest::month
