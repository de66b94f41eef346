/*
 * Shows one report page on a scroll area's viewport, either at a set zoom or fitted to the view.
 * The scroll bars span the page's pixel size plus a grey margin, less the viewport. Painting reads
 * the scroll values to place the paper, so scrolling only needs a repaint. Pages are made on
 * demand through TReportPages::page, and the last few are kept newest first so paging back and
 * forth does not remake them. setPages drops them and returns to the first page.
 */
#include "printing/ReportPageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {
constexpr int kMarginPx = 10;       // grey room around the paper
constexpr size_t kPagesKept = 4;    // pages made and kept for going back and forth
}  // namespace

TReportPageView::TReportPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TReportPageView::setPages(const TReportPages& pages) {
    pages_ = pages;
    made_.clear();
    page_ = 0;
    updateBars();
    viewport()->update();
}

void TReportPageView::setCurrentPage(int page) {
    // The 1-based request is clamped to the pages and stored 0-based. With 5 pages, 0 gives index
    // 0 and 99 gives index 4; with no pages the index stays 0. A newly shown page starts at its
    // top.
    const int at = std::clamp(page, 1, std::max(1, pageCount())) - 1;
    if (at == page_) return;
    page_ = at;
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

double TReportPageView::pixelsPerMm() const {
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return dpi / 25.4 * zoomFactor();
}

double TReportPageView::zoomFactor() const {
    if (!fit_) return zoom_;
    const QSizeF mm = pages_.pageMm();
    if (mm.isEmpty()) return 1;
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const QSize room = viewport()->size() - QSize(2 * kMarginPx, 2 * kMarginPx);
    // In fit mode the scale is the smaller of the two ratios of free room to page size. A4
    // portrait at 96 dpi is about 794 × 1123 px, so a 620 × 820 view (600 × 800 inside the
    // margins) gives min(0.756, 0.713) = 0.713.
    const double across = room.width() / (mm.width() * dpi / 25.4);
    const double down = room.height() / (mm.height() * dpi / 25.4);
    return std::max(0.05, std::min(across, down));
}

void TReportPageView::setZoomFactor(double factor) {
    zoom_ = std::clamp(factor, 0.05, 20.0);
    // Any explicit zoom leaves fit mode, so the page no longer follows the view's size.
    fit_ = false;
    updateBars();
    viewport()->update();
}

void TReportPageView::fitInView() {
    fit_ = true;
    updateBars();
    viewport()->update();
}

void TReportPageView::zoomIn() { setZoomFactor(zoomFactor() * 1.25); }
void TReportPageView::zoomOut() { setZoomFactor(zoomFactor() / 1.25); }

QSize TReportPageView::pageSizePixels() const {
    const QSizeF mm = pages_.pageMm();
    return QSize(int(std::lround(mm.width() * pixelsPerMm())), int(std::lround(mm.height() * pixelsPerMm())));
}

void TReportPageView::updateBars() {
    // A range stays at zero whenever page plus margins fit the viewport on that axis, which is
    // also when paintEvent centres the page.
    const QSize page = pageSizePixels() + QSize(2 * kMarginPx, 2 * kMarginPx);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

// A hit is spliced to the front without copying the page; a miss asks pages_ for the page and
// drops the oldest beyond kPagesKept.
const TReportPage& TReportPageView::madePage(int index) {
    for (auto it = made_.begin(); it != made_.end(); ++it)
        if (it->first == index) {
            made_.splice(made_.begin(), made_, it);
            return made_.front().second;
        }
    made_.emplace_front(index, pages_.page(index));
    if (made_.size() > kPagesKept) made_.pop_back();
    return made_.front().second;
}

void TReportPageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (pageCount() == 0) return;
    const QSize size = pageSizePixels();
    const QSize room = viewport()->size();
    // Centred while it is smaller than the view, else scrolled.
    const int x = size.width() + 2 * kMarginPx <= room.width() ? (room.width() - size.width()) / 2
                                                                : kMarginPx - horizontalScrollBar()->value();
    const int y = size.height() + 2 * kMarginPx <= room.height() ? (room.height() - size.height()) / 2
                                                                  : kMarginPx - verticalScrollBar()->value();
    const QRect paper(x, y, size.width(), size.height());
    painter.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(paper.topLeft());
    // After the translate the origin is the paper's corner, and the clip keeps items that run past
    // the page edge off the grey margin.
    painter.setClipRect(QRect(QPoint(0, 0), size));
    PaintReportPage(painter, madePage(page_), pixelsPerMm());
}

void TReportPageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // In fit mode the factor depends on the viewport, so the bars are recomputed on every resize.
    updateBars();
}

// Nothing is moved here: paintEvent places the paper from the scroll bar values, so a repaint is
// all a scroll needs.
void TReportPageView::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace kv
