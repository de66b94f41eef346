/*
 * Holds the price change rules without widgets. A change starts with PickPriceChangeGoods choosing
 * which goods of the screen's list take part, and PriceChangeQuestion wording the confirmation.
 * ApplyPriceChange then works in one transaction: it reads each goods' price, computes the new one
 * with NewSellPrice, updates the goods row and writes a history row under one record id. It
 * commits only when at least one price changed. PriceHistorySql lists that history, and
 * ShelfLabelLayout lays out labels from the history rows of one record.
 */
#include "goods/PriceChangeLogic.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/SqlText.h"
#include "goods/GoodsPrint.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
Database& db() { return Database::main(); }
// A null price counts as 0.
double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
}  // namespace

double NewSellPrice(double oldPrice, PriceChangeMode mode, double value) {
    // Percent 10 on 12.50 gives 12.50 × 110 / 100 = 13.75; amount -0.5 on 12.50 gives 12.00;
    // percent -100 gives 0, and anything below -100 turns negative before the rounding to 2
    // places.
    const double raw = mode == PriceChangeMode::Percent ? oldPrice * (100.0 + value) / 100.0 : oldPrice + value;
    return RoundText(2, QStringLiteral("四舍五入"), raw).toDouble();
}

QString PriceChangeModeText(PriceChangeMode mode, double value) {
    // Zero counts as a rise and gets "+"; a negative value carries its own minus sign from
    // QString::number.
    const QString sign = value >= 0 ? QStringLiteral("+") : QString();
    if (mode == PriceChangeMode::Percent)
        return QStringLiteral("按百分比") + sign + QString::number(value, 'g', 6) + QLatin1Char('%');
    return QStringLiteral("按金额") + sign + QString::number(value, 'f', 2);
}

PriceChangeTargets PickPriceChangeGoods(const QVector<PriceChangeGoods>& list, const QList<int>& pickedRows, int currentRow) {
    PriceChangeTargets t;
    QList<int> rows;
    for (int r : pickedRows)
        if (r >= 0 && r < list.size() && !rows.contains(r)) rows << r;
    std::sort(rows.begin(), rows.end());
    // One row picked is the current one: a change of one goods never reaches the others.
    if (rows.size() < 2) {
        // With currentRow out of range the goods stay empty, which callers read as nothing to
        // change; the scope stays Current.
        if (currentRow >= 0 && currentRow < list.size()) t.goods = {list[currentRow]};
        return t;
    }
    // Picking every row of the list, e.g. 5 of 5, counts as the whole list; 2 to 4 of 5 counts as
    // a pick.
    t.scope = rows.size() == list.size() ? PriceChangeScope::WholeList : PriceChangeScope::Picked;
    for (int r : rows) t.goods.push_back(list[r]);
    return t;
}

QString PriceChangeQuestion(const PriceChangeTargets& t, const QString& scopeName, PriceChangeMode mode, double value) {
    QString what;
    switch (t.scope) {
    case PriceChangeScope::Current:
        // With no goods, the question starts directly with "的售价".
        what = t.goods.isEmpty() ? QString() : QStringLiteral("将商品\"%1\"(%2)").arg(t.goods.first().name, t.goods.first().id);
        break;
    case PriceChangeScope::Picked: what = QStringLiteral("将选中的%1种商品").arg(t.goods.size()); break;
    // The scope name comes first, then the count, e.g. a scope of 全部商品 with 12 goods.
    case PriceChangeScope::WholeList: what = QStringLiteral("将%1的全部%2种商品").arg(scopeName).arg(t.goods.size()); break;
    }
    return what + QStringLiteral("的售价") + PriceChangeModeText(mode, value) + QStringLiteral(",是否调价");
}

QVector<PriceChangeGoods> GoodsOfCategory(const QString& condition) {
    QVector<PriceChangeGoods> goods;
    // An empty or blank condition lists every goods; otherwise the condition is placed after WHERE
    // as it stands.
    Statement st = db().prepare(QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE") +
                                    (condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                                    QStringLiteral(" ORDER BY ENDPRODUCT_ID, ENDPRODUCT_NAME"),
                                false);
    while (st.next()) goods.push_back({st.value(0).toString(), st.value(1).toString()});
    return goods;
}

PriceChangeResult ApplyPriceChange(const QVector<PriceChangeGoods>& goods, PriceChangeMode mode, double value, const QString& user,
                                   const QDateTime& when) {
    PriceChangeResult r;
    // Empty input is refused before any transaction starts.
    if (goods.isEmpty()) {
        r.error = QStringLiteral("没有选择要调价的商品");
        return r;
    }
    try {
        Transaction tx(db());
        // The id's time comes from the clock at this moment, while the stored date and time come
        // from when.
        const QString record =
            TimeStampId(QStringLiteral("J"), QDateTime::currentDateTime(), QStringLiteral("KV_PRICE_CHANGE_TABLE.CHANGE_RECORD_ID"));
        // Goods are found by code and name together, and the update matches on the same pair.
        Statement read = db().prepare(QStringLiteral("SELECT SELL_PRICE, ENDPRODUCT_TYPE_ID, ENDPRODUCT_UNIT FROM BOM_ENDPRODUCT_TABLE WHERE "
                                                     "ENDPRODUCT_ID = :C AND ENDPRODUCT_NAME = :N"));
        Statement write = db().prepare(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET SELL_PRICE = :P, EDIT_NAME = :U, EDIT_DATE = :D "
                                                      "WHERE ENDPRODUCT_ID = :C AND ENDPRODUCT_NAME = :N"));
        Statement keep = db().prepare(QStringLiteral(
            "INSERT INTO KV_PRICE_CHANGE_TABLE (CHANGE_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,OLD_PRICE,"
            "NEW_PRICE,CHANGE_MODE,CHANGE_NAME,CHANGE_DATE,CHANGE_TIME) VALUES (:R,:C,:T,:N,:UN,:O,:P,:M,:U,:D,:TM)"));
        const QString date = when.date().toString(Qt::ISODate), time = when.time().toString(QStringLiteral("hh:mm:ss"));
        const QString modeText = PriceChangeModeText(mode, value);
        for (const PriceChangeGoods& g : goods) {
            read.bind(QStringLiteral("C"), g.id);
            read.bind(QStringLiteral("N"), g.name);
            // One missing goods ends the whole change, and nothing is committed.
            if (!read.next()) {
                r.error = QStringLiteral("商品资料中找不到商品:") + g.id + QLatin1Char(' ') + g.name;
                return r;
            }
            const double oldPrice = num(read.value(0));
            const QVariant type = read.value(1), unit = read.value(2);
            // Reset after taking the values, so the statement can be bound again for the next
            // goods.
            read.reset();
            const double newPrice = NewSellPrice(oldPrice, mode, value);
            if (newPrice < 0) {
                r.error = QStringLiteral("商品\"") + g.name + QStringLiteral("\"调价后的售价小于零,不能调价");
                return r;  // the transaction rolls back what was written
            }
            // An unchanged price writes neither an update nor a history row and is not counted;
            // e.g. amount 0.001 on 5.00 rounds back to 5.00.
            if (newPrice == oldPrice) continue;
            write.bind(QStringLiteral("P"), newPrice);
            write.bind(QStringLiteral("U"), user);
            write.bind(QStringLiteral("D"), date);
            write.bind(QStringLiteral("C"), g.id);
            write.bind(QStringLiteral("N"), g.name);
            write.execute();
            // Every history row of this call shares one record id, which PriceHistorySql and
            // ShelfLabelLayout select on.
            keep.bind(QStringLiteral("R"), record);
            keep.bind(QStringLiteral("C"), g.id);
            keep.bind(QStringLiteral("T"), type);
            keep.bind(QStringLiteral("N"), g.name);
            keep.bind(QStringLiteral("UN"), unit);
            keep.bind(QStringLiteral("O"), oldPrice);
            keep.bind(QStringLiteral("P"), newPrice);
            keep.bind(QStringLiteral("M"), modeText);
            keep.bind(QStringLiteral("U"), user);
            keep.bind(QStringLiteral("D"), date);
            keep.bind(QStringLiteral("TM"), time);
            keep.execute();
            ++r.changed;
        }
        // When every price stayed the same, this returns before commit, so no record id is given
        // back.
        if (r.changed == 0) {
            r.error = QStringLiteral("所选商品的售价没有变化");
            return r;
        }
        tx.commit();
        // The id is set only after commit, so a non-empty record always means a written change.
        r.record = record;
    } catch (const std::exception& e) {
        // The result is cleared first, so changed and record do not report work that was not
        // committed.
        r = {};
        r.error = QStringLiteral("商品调价过程发生错误,售价没有改变:") + QString::fromUtf8(e.what());
    }
    return r;
}

QString PriceHistorySql(const QString& record) {
    // A given record id is quoted into the WHERE clause; rows with the same date and time are
    // ordered by record id, then by goods code.
    return QStringLiteral("SELECT CHANGE_DATE, CHANGE_TIME, ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_UNIT, OLD_PRICE, NEW_PRICE, CHANGE_MODE, "
                          "CHANGE_NAME, CHANGE_RECORD_ID FROM KV_PRICE_CHANGE_TABLE") +
           (record.isEmpty() ? QString() : QStringLiteral(" WHERE CHANGE_RECORD_ID = ") + Quoted(record)) +
           QStringLiteral(" ORDER BY CHANGE_DATE DESC, CHANGE_TIME DESC, CHANGE_RECORD_ID DESC, ENDPRODUCT_ID");
}

TReportLayout ShelfLabelLayout(const QString& record) {
    struct Label {
        QString id, name, unit;
        double price = 0;
    };
    std::vector<Label> labels;
    {
        // Labels come from the history rows, so they show the new prices of just the goods this
        // record changed.
        Statement st = db().prepare(QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_UNIT, NEW_PRICE FROM KV_PRICE_CHANGE_TABLE "
                                                   "WHERE CHANGE_RECORD_ID = :R ORDER BY ENDPRODUCT_ID, ENDPRODUCT_NAME"));
        st.bind(QStringLiteral("R"), record);
        while (st.next()) labels.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), num(st.value(3))});
    }
    // Three across and seven down on A4, as the code labels.
    const TReportPaper paper = TReportPaper::A4Portrait();
    // 3 across and 7 down gives 21 labels a page.
    const int columns = 3, rows = 7, perPage = columns * rows;
    // Cells are 62 by 36 mm; the first row starts 12 mm below the margin, under the 9 mm page
    // title.
    const double width = 62, height = 36, left = paper.marginMm, top = paper.marginMm + 12;
    TReportLayout layout;
    layout.paper = paper;
    layout.pageMm = paper.sizeMm();
    for (size_t i = 0; i < labels.size(); ++i) {
        // Every 21st label, starting with the first, opens a new page with its title.
        if (i % perPage == 0) {
            TReportPage page;
            page.items.push_back({TReportItem::Text, QRectF(left, paper.marginMm, layout.pageMm.width() - 2 * left, 9),
                                  QStringLiteral("商品价签"), Qt::AlignCenter, 14, true});
            layout.pages.push_back(page);
        }
        TReportPage& page = layout.pages.back();
        ++page.detailRows;
        const int n = int(i % perPage);
        // Label 4 of a page sits in column 1, row 1: x = left + 62, y = top + 36; the 2 mm taken
        // off leaves a gap between cells.
        const QRectF cell(left + (n % columns) * width, top + (n / columns) * height, width - 2, height - 2);
        const Label& l = labels[i];
        page.items.push_back({TReportItem::Box, cell});
        // The whole name: smaller type for a long one, down to 7 points, then on two lines.
        const QRectF nameBox(cell.left() + 2, cell.top() + 1, cell.width() - 4, 6);
        double pt = 10;
        while (pt > 7 && TextWidthMm(l.name, pt, true) > nameBox.width()) pt -= 0.5;
        if (TextWidthMm(l.name, pt, true) <= nameBox.width()) {
            page.items.push_back({TReportItem::Text, nameBox, l.name, Qt::AlignCenter, pt, true});
        } else {
            // The split starts at the middle, moves left while the second part is too wide, then
            // moves right while the first part is too wide.
            qsizetype split = l.name.size() / 2;
            while (split > 1 && TextWidthMm(l.name.mid(split), pt, true) > nameBox.width()) --split;
            while (split < l.name.size() - 1 && TextWidthMm(l.name.left(split), pt, true) > nameBox.width()) ++split;
            // Two rows 3.4 mm high in the name area, the lower one 3.3 mm below the upper.
            const QRectF upper(nameBox.left(), nameBox.top() - 0.5, nameBox.width(), 3.4), lower = upper.translated(0, 3.3);
            page.items.push_back({TReportItem::Text, upper, l.name.left(split), Qt::AlignCenter, pt, true});
            page.items.push_back({TReportItem::Text, lower, l.name.mid(split), Qt::AlignCenter, pt, true});
        }
        page.items.push_back({TReportItem::Text, QRectF(cell.left() + 2, cell.top() + 7, cell.width() - 4, 10),
                              QStringLiteral("¥") + QString::number(l.price, 'f', 2), Qt::AlignCenter, 20, true});
        page.items.push_back({TReportItem::Text, QRectF(cell.left() + 2, cell.top() + 17, cell.width() - 4, 4),
                              QStringLiteral("单位:") + l.unit, Qt::AlignCenter, 8});
        // The bars encode the goods code, inset 12 mm on each side, below the unit line.
        AppendEan13Items(page.items, l.id, QRectF(cell.left() + 12, cell.top() + 21.5, cell.width() - 24, cell.height() - 23));
    }
    // With no history rows there is still one empty page.
    if (layout.pages.empty()) layout.pages.push_back({});
    return layout;
}

}  // namespace kv
