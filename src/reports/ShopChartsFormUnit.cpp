/*
 * Draws the shop's figures as six charts and saves them to a file. The constructor lays out six
 * chart views. firstShow and F5 both call refresh, which loads the figures for the application's
 * day. build then redraws every view from figures_, clearing old series and axes first, and shows
 * margins only to users with the currency right. F11 checks the print right, asks SaveFileChooser
 * for a path and hands it to saveCharts, which writes a PNG by grabbing the area or a PDF by
 * scaling it onto one page.
 */
#include "reports/ShopChartsFormUnit.h"

#include "data/AppValues.h"
#include "data/MessageService.h"
#include "printing/PdfTextLayer.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStandardPaths>
#include <QToolButton>
#include <QValueAxis>

namespace kv {

namespace {

// Each view owns its own chart. Animation is off, so a rebuilt chart is drawn at its final values
// at once. The views never take keyboard focus.
QChartView* newView(QWidget* parent) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 240);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

// Replaces the chart's series and axes.
QChart* cleared(QChartView* view, const QString& title) {
    // removeAllSeries deletes the old series, but removeAxis only hands the axis back to the
    // caller. The delete is needed because every rebuild adds fresh axes, so old ones would
    // otherwise pile up.
    QChart* chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(title);
    return chart;
}

void barChart(QChartView* view, const QString& title, const QStringList& categories,
              const QList<std::pair<QString, QList<double>>>& sets, bool horizontal) {
    QChart* chart = cleared(view, title);
    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    double low = 0, high = 0;
    for (const auto& [name, values] : sets) {
        auto* set = new QBarSet(name);
        for (double v : values) {
            *set << v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    auto* values = new QValueAxis;
    values->setRange(low, high > low ? high * 1.05 : low + 1);
    values->applyNiceNumbers();  // ticks on round amounts
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(names, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(values);
    // The legend is shown only when there are two or more sets, such as today beside last week, or
    // sales beside margin.
    chart->legend()->setVisible(sets.size() > 1);
}

QStringList namesOf(const QVector<RankedFigure>& ranked) {
    QStringList names;
    // Horizontal bars list from the bottom: the best goes last to stand on top.
    for (auto it = ranked.rbegin(); it != ranked.rend(); ++it) names << it->name;
    return names;
}

// The values are reversed the same way as namesOf, so each bar keeps its own name. margin picks
// the gross margin instead of the sales.
QList<double> valuesOf(const QVector<RankedFigure>& ranked, bool margin) {
    QList<double> values;
    for (auto it = ranked.rbegin(); it != ranked.rend(); ++it) values << (margin ? it->margin : it->sales);
    return values;
}

}  // namespace

// The other toolbar buttons are hidden. The six views fill three rows of two: view i goes to row
// i/2 and column i%2, so view 3 sits at row 1, column 1.
TShopChartsForm::TShopChartsForm(QWidget* owner) : TKVAppForm(owner) {
    setObjectName(QStringLiteral("ShopChartsForm"));
    setWindowTitle(QStringLiteral("经营数据图表分析"));
    RightGroupName = QStringLiteral("数据统计报表");
    RightProgramName = QStringLiteral("经营数据图表分析");
    button_add->setText(QStringLiteral("刷新F5"));
    button_print->setText(QStringLiteral("保存图片F11"));
    for (QToolButton* hidden : {button_edit, button_delete, button_save, button_cancel, button_find, button_check}) hidden->hide();

    charts_ = new QWidget(body());
    charts_->setObjectName(QStringLiteral("Charts"));
    grid_ = new QGridLayout(charts_);
    for (int i = 0; i < 6; ++i) {
        views_ << newView(charts_);
        grid_->addWidget(views_.back(), i / 2, i % 2);
    }
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(charts_);
    resize(1100, 860);
}

// The chooser is one static function returned by reference, so assigning to it replaces the dialog
// for every form. The default offers PNG and PDF and returns an empty path when the user cancels.
std::function<QString(const QString&)>& TShopChartsForm::SaveFileChooser() {
    static std::function<QString(const QString&)> chooser = [](const QString& proposed) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("保存经营数据图表"), proposed,
                                            QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"));
    };
    return chooser;
}

void TShopChartsForm::firstShow() {
    TKVAppForm::firstShow();
    refresh();
}

void TShopChartsForm::addClick() { refresh(); }

void TShopChartsForm::refresh() {
    // AppToday is read as an ISO date. When it does not parse, the system date is used instead.
    const QDate day = QDate::fromString(AppToday, Qt::ISODate);
    figures_ = LoadShopFigures(day.isValid() ? day : QDate::currentDate());
    build();
}

void TShopChartsForm::build() {
    const ShopFigures& f = figures_;
    const bool money = FormRights.currency();  // margins need the cost
    // Both hour arrays are sliced from first to last inclusive. For example, 8 and 21 give
    // fourteen labels and fourteen values per set, so each array must hold at least last+1
    // entries.
    const auto [first, last] = ShownHours(f);
    QStringList hours;
    for (int h = first; h <= last; ++h) hours << QString::number(h);
    barChart(views_[0], QStringLiteral("今日各时段销售额（") + f.day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("）"), hours,
             {{QStringLiteral("今日"), QList<double>(f.todayByHour.begin() + first, f.todayByHour.begin() + last + 1)},
              {QStringLiteral("上周同日"), QList<double>(f.lastWeekByHour.begin() + first, f.lastWeekByHour.begin() + last + 1)}},
             false);

    // The days as lines: sales and, with the money right, the gross margin.
    QChart* days = cleared(views_[1], QStringLiteral("近30天销售额及毛利"));
    auto* sales = new QLineSeries;
    sales->setName(QStringLiteral("销售额"));
    auto* margin = new QLineSeries;
    margin->setName(QStringLiteral("毛利"));
    // high starts at 1, so days that are all zero still give a usable money range. Margins count
    // toward the range only with the money right. Days are plotted at x = 1..N.
    double low = 0, high = 1;
    for (int i = 0; i < f.days.size(); ++i) {
        sales->append(i + 1, f.days[i].sales);
        margin->append(i + 1, f.days[i].margin);
        high = std::max({high, f.days[i].sales, money ? f.days[i].margin : 0.0});
        low = std::min({low, f.days[i].sales, money ? f.days[i].margin : 0.0});
    }
    days->addSeries(sales);
    if (money) days->addSeries(margin);
    else delete margin;
    auto* dayAxis = new QValueAxis;
    // The day axis spans at least 1..2, so a list with no days or one day still has a range.
    dayAxis->setRange(1, std::max<qsizetype>(2, f.days.size()));
    dayAxis->setLabelFormat(QStringLiteral("%d"));
    dayAxis->setTitleText(f.days.isEmpty() ? QString()
                                           : f.days.front().date.toString(QStringLiteral("MM-dd")) + QStringLiteral(" 至 ") +
                                                 f.days.back().date.toString(QStringLiteral("MM-dd")));
    auto* moneyAxis = new QValueAxis;
    moneyAxis->setRange(low, high * 1.05);
    moneyAxis->applyNiceNumbers();
    moneyAxis->setLabelFormat(QStringLiteral("%.0f"));
    days->addAxis(dayAxis, Qt::AlignBottom);
    days->addAxis(moneyAxis, Qt::AlignLeft);
    for (QAbstractSeries* s : days->series()) {
        s->attachAxis(dayAxis);
        s->attachAxis(moneyAxis);
    }

    barChart(views_[2], QStringLiteral("近30天销售额前十名商品"), namesOf(f.topGoodsBySales),
             {{QStringLiteral("销售额"), valuesOf(f.topGoodsBySales, false)}}, true);
    // Without the currency right, this chart is drawn with no categories or sets, so its axis is
    // 0..1. The title says why it is empty.
    if (money)
        barChart(views_[3], QStringLiteral("近30天毛利前十名商品"), namesOf(f.topGoodsByMargin),
                 {{QStringLiteral("毛利"), valuesOf(f.topGoodsByMargin, true)}}, true);
    else
        barChart(views_[3], QStringLiteral("近30天毛利前十名商品（没有查看成本的权限）"), {}, {}, true);
    // The margin set is built in the same reversed order as the sales ranking, so each category's
    // two bars line up.
    QList<std::pair<QString, QList<double>>> typeSets{{QStringLiteral("销售额"), valuesOf(f.topTypesBySales, false)}};
    if (money) {
        // The margins of the same categories, in the order of their sales.
        QList<double> margins;
        for (auto it = f.topTypesBySales.rbegin(); it != f.topTypesBySales.rend(); ++it) margins << it->margin;
        typeSets.append({QStringLiteral("毛利"), margins});
    }
    barChart(views_[4], QStringLiteral("近30天销售额前十名商品类别"), namesOf(f.topTypesBySales), typeSets, true);

    QChart* members = cleared(views_[5], QStringLiteral("近30天会员消费占销售额比例"));
    auto* pie = new QPieSeries;
    // Each share is shown as a percent to one decimal: 300 and 700 give "30.0%" and "70.0%". A
    // zero total gives "0%". Slice sizes are clipped at zero, but the labels use the raw amounts.
    const double total = f.memberSales + f.otherSales;
    const auto share = [total](double v) { return total != 0 ? QString::number(v / total * 100, 'f', 1) + QStringLiteral("%") : QStringLiteral("0%"); };
    pie->append(QStringLiteral("会员 ") + share(f.memberSales), std::max(0.0, f.memberSales));
    pie->append(QStringLiteral("非会员 ") + share(f.otherSales), std::max(0.0, f.otherSales));
    for (QPieSlice* slice : pie->slices()) slice->setLabelVisible(true);
    members->addSeries(pie);
}

QString TShopChartsForm::saveCharts(const QString& fileName) {
    // Charts lay out their legends on a posted request: a refresh just before would
    // otherwise be saved without them.
    QCoreApplication::sendPostedEvents();
    // The suffix is compared in lower case, so "A.PDF" is saved as a PDF.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        const auto setUp = [this](QPdfWriter& pdf) {
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageOrientation(QPageLayout::Landscape);
            pdf.setResolution(150);
            pdf.setTitle(windowTitle());
        };
        // The area is scaled by the same factor both ways to fit the page. For example, 1000×800
        // on a 1754×1240 viewport takes min(1.754, 1.55) = 1.55.
        const auto paint = [this](QPainter& painter, QPdfWriter&) {
            const QRect page = painter.viewport();
            const QSize size = charts_->size();
            const double scale = std::min(double(page.width()) / size.width(), double(page.height()) / size.height());
            painter.scale(scale, scale);
            charts_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            return true;
        };
        if (!WritePdfFile(fileName, RadicalIdeographs({charts_->font()}), setUp, paint)) return QStringLiteral("不能写入文件：") + fileName;
        return {};
    }
    // Any suffix other than pdf or png is refused with a message. A PNG is the area rendered at
    // its on-screen size.
    if (suffix != QLatin1String("png")) return QStringLiteral("只能保存为PNG图片或PDF文件");
    if (!charts_->grab().save(fileName, "PNG")) return QStringLiteral("不能写入文件：") + fileName;
    return {};
}

// Saving needs the print right. The proposed name is the documents folder plus the figures' day as
// yyyyMMdd with .png. An empty choice ends without a message.
void TShopChartsForm::printClick() {
    if (!FormRights.print()) {
        ShowWarning(QStringLiteral("您没有在程序\"") + RightProgramName + QStringLiteral("\"中的权限"));
        return;
    }
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/经营数据图表") +
                             figures_.day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".png");
    const QString file = SaveFileChooser()(proposed);
    if (file.isEmpty()) return;
    const QString error = saveCharts(file);
    if (!error.isEmpty()) ShowError(error);
    else ShowInformation(QStringLiteral("图表已保存到：") + file);
}

TKVBaseForm* NewShopChartsForm(QWidget* owner) { return new TShopChartsForm(owner); }

}  // namespace kv
