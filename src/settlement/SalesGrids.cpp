/*
 * Helpers shared by the sales grids and forms. A grid's columns are laid out by its query's field
 * descriptions again after each model reset. Painting hooks colour ticket rows by status. Field
 * description lists are turned into find kinds and print fields. Date fields get a calendar
 * button.
 */
#include "settlement/SalesGrids.h"

#include "controls/DatePickers.h"
#include "controls/GridColumns.h"
#include "controls/KVComboEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/AppValues.h"
#include "data/KVQuery.h"

#include <QHeaderView>

namespace kv {

namespace {
void arrange(TKVNDBGrid* grid) {
    // Nothing happens when the grid's data set is not a TKVQuery.
    if (auto* q = dynamic_cast<TKVQuery*>(grid->dataSet())) ArrangeColumns(grid, q->FieldsData);
}
}  // namespace

void KeepColumnsInFieldsOrder(TKVNDBGrid* grid) {
    arrange(grid);
    // Reopening the query resets the model, which would lose the order set above.
    if (QAbstractItemModel* m = grid->model())
        QObject::connect(m, &QAbstractItemModel::modelReset, grid, [grid] { arrange(grid); });
}

void ColourTicketRows(TKVNDBGrid* grid, TKVQuery& tickets) {
    static const QColor held(196, 250, 177), credit(248, 199, 252), returned(249, 203, 200);
    // tickets is captured by reference, so it must outlive the grid's painting.
    grid->OnApplyCellAttr = [&tickets](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        // Selected rows keep the selection colours.
        if (o.state & QStyle::State_Selected) return;
        const TField* status = tickets.findField(QStringLiteral("STATUS"));
        const TField* type = tickets.findField(QStringLiteral("SELL_TYPE"));
        // Without either column the row keeps its default look.
        if (!status || !type) return;
        const QString s = tickets.valueAt(o.index.row(), status->index()).toString();
        const QColor* c = nullptr;
        if (s == QStringLiteral("未结帐")) c = &held;
        else if (s == QStringLiteral("赊帐")) c = &credit;
        else if (s == QStringLiteral("已结帐") &&
                 tickets.valueAt(o.index.row(), type->index()).toString() == QStringLiteral("客户退货"))
            c = &returned;
        if (!c) return;
        o.backgroundBrush = *c;
        // Black text stays readable on the light backgrounds.
        o.palette.setColor(QPalette::Text, Qt::black);
    };
}

void SetFindKinds(std::vector<TFieldsData>& fields, std::initializer_list<std::pair<const char*, const char*>> kinds) {
    // Every field with a matching name gets the kind, and unknown names are ignored. A later pair
    // for the same name overrides an earlier one.
    for (const auto& [name, kind] : kinds)
        for (TFieldsData& f : fields)
            if (f.FieldName == QLatin1String(name)) f.FindKind = QString::fromLatin1(kind);
}

TPrintFieldsArray PrintFieldsOf(const std::vector<TFieldsData>& fields, const QString& letter) {
    TPrintFieldsArray out;
    for (const TFieldsData& d : fields)
        if (!d.FieldName.startsWith(QLatin1Char(' ')) && !d.DisplayLabel.isEmpty())
            out.push_back({d.FieldName, d.DisplayLabel, letter, true, true});
    return out;
}

TKVComboEdit* NewDateField(QWidget* parent, const QString& text) {
    auto* e = new TKVComboEdit(parent);
    e->EditType = TEditTypes::etDate;
    e->setGlyphKind(TGlyphKind::gkEllipsis);
    e->setText(text);
    e->OnButtonClick = [e] {
        QString day = PickDate(e->text(), AppToday);
        // An empty pick leaves the text unchanged; slashes from the picker become dashes to keep
        // the YYYY-MM-DD form.
        if (!day.isEmpty()) e->setText(day.replace(QLatin1Char('/'), QLatin1Char('-')));
    };
    return e;
}

}  // namespace kv
