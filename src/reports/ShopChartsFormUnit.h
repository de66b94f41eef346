#pragma once
// The shop's figures as charts: today's sales by hour beside the same weekday a week
// before, the last 30 days' sales and gross margin, the ten best goods and categories,
// and the members' share. F5 reads the figures again; F11 saves the charts as a PNG
// picture or a PDF page.

#include "forms/KVAppUnit.h"
#include "reports/ShopFiguresLogic.h"

#include <functional>

class QGridLayout;

class QChartView;

namespace kv {

class TShopChartsForm : public TKVAppForm {
    Q_OBJECT
public:
    explicit TShopChartsForm(QWidget* owner = nullptr);

    const ShopFigures& figures() const { return figures_; }
    QWidget* chartsArea() const { return charts_; }
    // The six charts in reading order (hours, days, goods by sales, goods by margin,
    // categories, members).
    QList<QChartView*> chartViews() const { return views_; }

    // Writes the charts to a .png or .pdf file (by its suffix); empty on success, else
    // the message.
    QString saveCharts(const QString& fileName);
    // Seam: where to save (empty: cancelled).
    static std::function<QString(const QString& proposedPath)>& SaveFileChooser();

protected:
    void firstShow() override;
    void addClick() override;    // F5: read the figures again
    void printClick() override;  // F11: save as a picture or PDF

private:
    void refresh();
    void build();
    ShopFigures figures_;
    QWidget* charts_;
    QGridLayout* grid_;
    QList<QChartView*> views_;
};

TKVBaseForm* NewShopChartsForm(QWidget* owner);

}  // namespace kv
