#pragma once
// A return against the ticket that sold the goods, without widgets: the sale found by
// its ticket number among the open and the settled tickets, its lines with what was
// sold, what other returns took back already and the price a unit was really paid
// (line and ticket discounts included). A return takes at most what is left, at most
// at that price.

#include "data/GoodsStock.h"

#include <QList>
#include <QString>
#include <optional>

namespace kv {

struct OriginalLine {
    QString detailId;  // DETAIL_RECORD_ID of the sold line
    QString goodsRecordId, code, name, unit, typeId;
    double sold = 0;
    double returned = 0;  // by every return that names the line
    double price = 0;     // a unit as paid
    double costPrice = 0;
    double returnable() const;
};

struct OriginalTicket {
    QString sellId, recordId, memberId, sellDate;
    QList<OriginalLine> lines;
};

// The sale with this ticket number, or the refusal (in the system's words) why nothing
// can be returned against it.
std::optional<OriginalTicket> FindOriginalTicket(const QString& sellId, const Rounding& r, QString* refusal);

// One sold line as a return sees it now, leaving out the return line (ticket, line) that
// is being changed; none when the sale or the line is gone.
std::optional<OriginalLine> FindOriginalLine(const QString& originalRecordId, const QString& detailId, const Rounding& r,
                                             const QString& exceptTicket = {}, const QString& exceptLine = {});

// The refusal of a return quantity or price above what the sold line allows, empty when
// within it.
QString ReturnQuantityRefusal(const OriginalLine& line, double number, int decimals);
QString ReturnPriceRefusal(const OriginalLine& line, double price, int decimals);

}  // namespace kv
