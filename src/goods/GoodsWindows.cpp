/*
 * Factories for the three goods editing windows, each made with the given owner. Only the category
 * window gets extra wiring: its print request becomes a report of the listed categories, shown in
 * a preview parented to that window.
 */
#include "goods/GoodsWindows.h"

#include "goods/EndProductFormUnit.h"
#include "goods/EndproductUnitFormUnit.h"
#include "goods/EndprouctTypeFormUnit.h"
#include "goods/GoodsLogic.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include "data/AppValues.h"

namespace kv {

TKVBaseForm* NewEndProductForm(QWidget* owner) { return new TEndProductForm(owner); }

TKVBaseForm* NewEndprouctTypeForm(QWidget* owner) {
    auto* form = new TEndprouctTypeForm(owner);
    // Rows follow the order of lines; with countColumn each row starts with its position from 1,
    // so the third line gets "3".
    form->OnPrint = [form](const QString& title, const std::vector<CategoryLine>& lines, bool countColumn) {
        TReportDefinition r;
        r.title = title;
        r.headerLines = {AppStoreName};
        if (countColumn) r.columns.push_back({QStringLiteral("序号"), {}, 6, Qt::AlignRight});
        r.columns.push_back({QStringLiteral("商品类别"), {}, 40});
        r.columns.push_back({QStringLiteral("备注"), {}, 40, Qt::AlignLeft, false, -1, true});
        std::vector<QStringList> rows;
        for (size_t i = 0; i < lines.size(); ++i) {
            QStringList row;
            if (countColumn) row << QString::number(i + 1);
            row << lines[i].name << lines[i].note;
            rows.push_back(row);
        }
        // Parented to the category window and shown with show(), so the handler returns without
        // waiting for the preview to close.
        auto* preview = new TPrevForm(form);
        preview->setPages(TReportPages(r, rows));
        preview->show();
    };
    return form;
}

TKVBaseForm* NewEndproductUnitForm(QWidget* owner) { return new TEndproductUnitForm(owner); }

}  // namespace kv
