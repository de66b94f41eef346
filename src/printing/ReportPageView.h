#pragma once
// One page of a report on screen, at a zoom or fitted whole into the view. Only the page
// shown is made and painted: a report of thousands of pages costs no more to show than
// one of a page.

#include "printing/ReportEngine.h"

#include <QAbstractScrollArea>
#include <list>
#include <utility>

namespace kv {

class TReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TReportPageView(QWidget* parent = nullptr);

    void setPages(const TReportPages& pages);
    const TReportPages& pages() const { return pages_; }
    int pageCount() const { return pages_.pageCount(); }
    int currentPage() const { return page_ + 1; }  // 1-based; 0 without pages
    void setCurrentPage(int page);                  // 1-based, kept inside the pages

    // 1.0 shows the paper at its real size on the screen.
    double zoomFactor() const;
    void setZoomFactor(double factor);
    void fitInView();  // the whole page, and again whenever the view changes size
    void zoomIn();     // a quarter larger
    void zoomOut();    // a quarter smaller

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    QSize pageSizePixels() const;
    void updateBars();
    const TReportPage& madePage(int index);
    TReportPages pages_;
    int page_ = 0;
    double zoom_ = 1;
    bool fit_ = true;
    std::list<std::pair<int, TReportPage>> made_;  // the last pages made, the newest first
};

}  // namespace kv
