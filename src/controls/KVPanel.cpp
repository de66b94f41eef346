/*
 * Draws the shadowed panel, guards user page changes in the page control, and draws and tracks the
 * cells of the string grid. The panel paints its background colour, then the shadow, then the
 * face, and after that an optional bevel and an embossed caption. The page control swaps in a tab
 * bar whose click, arrow and mnemonic handling, together with the control's own Ctrl+Tab handling,
 * asks allowChange before the page moves and swallows the input when it refuses. The bar also
 * drops wheel input. The grid's delegate and shownText run the same OnGetCellColor callback, so
 * the text that is measured matches the text that is drawn. Viewport events turn mouse moves into
 * cell enter and leave callbacks.
 */
#include "controls/KVPanel.h"

#include "controls/Colors.h"
#include "data/DataSet.h"
#include "data/MessageService.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace kv {

// ---- TKVPanel ----

TKVPanel::TKVPanel(QWidget* parent)
    : QWidget(parent),
      Color(palette().color(QPalette::Button)),
      Color_High(ColorFromBgr(0xE0E8E8)),
      Color_Low(ColorFromBgr(0x688DA2)),
      FaceColor(palette().color(QPalette::Button)),
      ShadowColor(ColorFromBgr(0x808080)) {
    resize(185, 41);
    // Called although shadowWidth_ already starts at 2, because only the setter reserves the right
    // and bottom contents margins that keep child widgets off the shadow.
    setShadowWidth(2);
}

void TKVPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TKVPanel::setShadowWidth(int width) {
    // Out-of-range widths are clamped, not refused: 15 becomes 10, and -3 becomes 0, which draws
    // no shadow at all.
    shadowWidth_ = qBound(0, width, 10);
    setContentsMargins(0, 0, shadowWidth_, shadowWidth_);  // children stay on the face
    update();
}

// The face is the widget less the shadow strips: a 185 by 41 panel with shadow 2 has a face of 183
// by 39 at the top left.
QRect TKVPanel::faceRect() const { return rect().adjusted(0, 0, -shadowWidth_, -shadowWidth_); }

void TKVPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fill order matters. The face covers most of the shifted shadow rectangle, so with shadow 2
    // on 185 by 41 only a two-pixel strip at the right from y 2 and one at the bottom from x 2
    // stay dark. The two corner squares keep Color, which gives the offset look.
    p.fillRect(rect(), Color);
    p.fillRect(rect().translated(shadowWidth_, shadowWidth_), ShadowColor);
    const QRect face = faceRect();
    p.fillRect(face, FaceColor);
    // The bevel is drawn on the face's own edge: raised puts Color_High on top and left and
    // Color_Low on right and bottom, and lowered swaps them.
    if (BorderLine != TBorderLine::blNone) {
        const bool raised = BorderLine == TBorderLine::blRaised;
        p.setPen(raised ? Color_High : Color_Low);
        p.drawLine(face.topLeft(), face.bottomLeft());
        p.drawLine(face.topLeft(), face.topRight());
        p.setPen(raised ? Color_Low : Color_High);
        p.drawLine(face.topRight(), face.bottomRight());
        p.drawLine(face.bottomLeft(), face.bottomRight());
    }
    if (caption_.isEmpty()) return;
    p.setFont(font());
    // The caption sits on a single line as tall as one "W", centred vertically in the face
    // whatever the panel's height.
    const int h = QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("W")).height();
    const QRect line(face.left(), face.top() + (face.height() - h) / 2, face.width(), h);
    // Only the horizontal part of Alignment is honoured; vertical placement is always centred.
    const int flags = int(Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
    if (TextStyle != TTextStyle::txNone) {
        // The emboss is a Color_High copy drawn first, one pixel up and left for raised text or
        // down and right for lowered, so the WindowText caption covers all but its edge.
        const int d = TextStyle == TTextStyle::txRaised ? -1 : 1;
        p.setPen(Color_High);
        p.drawText(line.translated(d, d), flags, caption_);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(line, flags, caption_);
}

// ---- TKVPageControl ----

namespace {

// Next enabled tab from `from` in the direction of step; -1 when there is none.
int nextEnabled(const QTabBar* bar, int from, int step, bool wrap) {
    // With no tabs the loop never runs and -1 comes back, which also keeps the modulo away from
    // zero.
    const int n = bar->count();
    int i = from;
    for (int pass = 0; pass < n; ++pass) {
        i += step;
        // Wrapping steps around the ends: going back from 0 of 4 tabs gives 3. After n passes the
        // walk reaches from itself, so a caller may get the current tab back when no other tab is
        // enabled.
        if (wrap) i = (i + n) % n;
        else if (i < 0 || i >= n) return -1;
        // Hidden tabs are skipped as well as disabled ones.
        if (bar->isTabEnabled(i) && bar->isTabVisible(i)) return i;
    }
    return -1;
}

// The tab bar asks the page control before any change the user makes.
class GuardedTabBar : public QTabBar {
public:
    GuardedTabBar(TKVPageControl* pages) : QTabBar(pages), pages_(pages) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            // The guard runs only for a left click on another enabled tab. A refusal accepts the
            // press and withholds it from QTabBar, so the page stays.
            const int i = tabAt(e->position().toPoint());
            if (i >= 0 && i != currentIndex() && isTabEnabled(i) && !pages_->allowChange()) return e->accept();
        }
        QTabBar::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
            // In a right-to-left layout the Right key moves back.
            const bool back = e->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
            // The guard is asked only when a tab exists in that direction, so an arrow key at the
            // last tab shows no warning.
            if (nextEnabled(this, currentIndex(), back ? -1 : 1, false) >= 0 && !pages_->allowChange())
                return e->accept();
        }
        QTabBar::keyPressEvent(e);
    }
    // The wheel would change pages behind the guard's back.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Shortcut) {
            // A mnemonic shortcut is guarded only when it names another enabled tab. The first
            // match decides, and a refusal returns true so the event is consumed.
            const QKeySequence key = static_cast<QShortcutEvent*>(e)->key();
            for (int i = 0; i < count(); ++i)
                if (i != currentIndex() && isTabEnabled(i) && QKeySequence::mnemonic(tabText(i)) == key) {
                    if (!pages_->allowChange()) return true;
                    break;
                }
        }
        return QTabBar::event(e);
    }

private:
    TKVPageControl* pages_;
};

}  // namespace

TKVPageControl::TKVPageControl(QWidget* parent) : QTabWidget(parent) {
    // Installed in the constructor, before any page is added, so every tab lives on the guarded
    // bar.
    setTabBar(new GuardedTabBar(this));
    tabBar()->setCursor(Qt::PointingHandCursor);
}

bool TKVPageControl::allowChange() {
    // Checks run in this order: the editing test first, then the empty master, and only then the
    // window's own handler.
    if (canChangePage && !canChangePage()) {
        ShowWarning(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
        return false;
    }
    // While the master is empty the first page cannot be left, and leaving any other page is
    // allowed without asking OnChanging.
    if (QyMaster && QyMaster->isEmpty()) {
        if (currentIndex() == 0) {
            ShowWarning(QStringLiteral("没有主档数据记录，不能改变页面"));
            return false;
        }
        return true;  // back to the list is always allowed
    }
    // With no handler set, the change is allowed.
    return OnChanging ? OnChanging() : true;
}

void TKVPageControl::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Tab and Ctrl+Shift+Tab are caught before QTabWidget cycles the pages. Shift with Tab
    // may arrive as Backtab, hence both tests.
    const bool cycle = (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && (e->modifiers() & Qt::ControlModifier);
    if (cycle && count() > 1) {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        const int to = nextEnabled(tabBar(), currentIndex(), back ? -1 : 1, true);
        // The target wraps around, and comparing it with the current index skips the guard when no
        // other tab can be reached.
        if (to >= 0 && to != currentIndex() && !allowChange()) return e->accept();
    }
    QTabWidget::keyPressEvent(e);
}

// ---- TKVStrGrid ----

namespace {

// True for the first three values, the top row of the enum.
bool isTop(TCellAlignment a) {
    return a == TCellAlignment::caTopLeft || a == TCellAlignment::caTopCenter || a == TCellAlignment::caTopRight;
}

class StrGridDelegate : public QStyledItemDelegate {
public:
    explicit StrGridDelegate(TKVStrGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // With DefaultDrawing off, the callback is never called and the toolkit draws the cell.
        if (!grid_->DefaultDrawing) return QStyledItemDelegate::paint(p, option, index);
        const bool selected = option.state & QStyle::State_Selected;
        int state = 0;
        if (selected) state |= gdSelected;
        if (option.state & QStyle::State_HasFocus) state |= gdFocused;
        TCellAlignment alignment = grid_->defaultCellsAlignment();
        bool multiLine = grid_->defaultMultiLineCells();
        const QVariant background = index.data(Qt::BackgroundRole);
        // Selection wins over the item's own background, which wins over the palette base.
        QBrush brush = selected ? option.palette.brush(QPalette::Highlight)
                                : background.isValid() ? background.value<QBrush>() : option.palette.brush(QPalette::Base);
        QFont font = option.font;
        QColor fontColor = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (grid_->OnGetCellColor)
            grid_->OnGetCellColor(index.row(), index.column(), state, alignment, multiLine, brush, font, fontColor);
        // A callback that picks a middle or bottom alignment loses multi-line, the same rule the
        // setters keep.
        multiLine = multiLine && isTop(alignment);
        p->save();
        p->fillRect(option.rect, brush);
        p->setFont(font);
        p->setPen(fontColor);
        const int flags = int(TKVStrGrid::qtAlignment(alignment)) | (multiLine ? Qt::TextWordWrap : Qt::TextSingleLine);
        // Two pixels of margin on each side; shownText subtracts the same 4 from the column width,
        // so its cut matches this one.
        const QRect text = option.rect.adjusted(2, 2, -2, -2);
        const QString value = index.data(Qt::DisplayRole).toString();
        p->drawText(text, flags, multiLine ? value : ElidedCellText(value, font, text.width()));
        p->restore();
    }

private:
    TKVStrGrid* grid_;
};

}  // namespace

TKVStrGrid::TKVStrGrid(QWidget* parent) : QTableWidget(parent) { init(); }

// A text cut by its cell ends in an ellipsis, so a cut code is never read as a whole one.
QString ElidedCellText(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

QString TKVStrGrid::shownText(int col, int row) const {
    TCellAlignment alignment = alignment_;
    bool multiLine = multiLine_;
    QBrush brush;
    QFont f = font();
    QColor colour;
    // The callback sees state 0 (not selected, not focused) and the grid's font. It takes row then
    // column, while cell takes column first.
    if (OnGetCellColor) OnGetCellColor(row, col, 0, alignment, multiLine, brush, f, colour);
    const QString value = cell(col, row);
    return multiLine && isTop(alignment) ? value : ElidedCellText(value, f, columnWidth(col) - 4);
}

TKVStrGrid::TKVStrGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) { init(); }

void TKVStrGrid::init() {
    setItemDelegate(new StrGridDelegate(this));
    // Tracking lets MouseMove reach viewportEvent without a button held, which mouseAt needs.
    viewport()->setMouseTracking(true);
}

void TKVStrGrid::setDefaultCellsAlignment(TCellAlignment a) {
    alignment_ = a;
    // A non-top alignment turns multi-line off.
    if (!isTop(a)) multiLine_ = false;
    viewport()->update();
}

void TKVStrGrid::setDefaultMultiLineCells(bool on) {
    multiLine_ = on;
    // Turning multi-line on moves the alignment to the top of the same column, so caBottomRight
    // becomes caTopRight; top alignments are kept.
    if (on) {
        switch (alignment_) {
        case TCellAlignment::caMiddleLeft:
        case TCellAlignment::caBottomLeft: alignment_ = TCellAlignment::caTopLeft; break;
        case TCellAlignment::caCenter:
        case TCellAlignment::caBottomCenter: alignment_ = TCellAlignment::caTopCenter; break;
        case TCellAlignment::caMiddleRight:
        case TCellAlignment::caBottomRight: alignment_ = TCellAlignment::caTopRight; break;
        default: break;
        }
    }
    viewport()->update();
}

Qt::Alignment TKVStrGrid::qtAlignment(TCellAlignment a) {
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const int i = int(a);
    // The enum runs row by row, so the value mod 3 picks the horizontal part and the value div 3
    // the vertical part: caMiddleRight is 5, which gives AlignRight with AlignVCenter.
    return h[i % 3] | v[i / 3];
}

QString TKVStrGrid::cell(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    // A cell with no item reads as empty.
    return it ? it->text() : QString();
}

void TKVStrGrid::setCell(int col, int row, const QString& text) {
    // A missing item is created, and the table owns it from then on.
    if (QTableWidgetItem* it = item(row, col)) it->setText(text);
    else setItem(row, col, new QTableWidgetItem(text));
}

void TKVStrGrid::mouseAt(const QPoint& pos) {
    const QModelIndex at = indexAt(pos);
    // Outside any cell nothing changes, so the last cell stays current.
    if (!at.isValid()) return;
    const int col = at.column(), row = at.row();
    if (col == mouseCol_ && row == mouseRow_) return;
    // Both values at -1 mark the first cell since the mouse entered, so OnMouseEnter fires instead
    // of a leave. Otherwise the old cell is left before the new one is entered.
    if (mouseCol_ < 0 && mouseRow_ < 0) {
        if (OnMouseEnter) OnMouseEnter(col, row);
    } else if (OnMouseLeaveCell) {
        OnMouseLeaveCell(mouseCol_, mouseRow_);
    }
    mouseCol_ = col;
    mouseRow_ = row;
    if (OnMouseEnterCell) OnMouseEnterCell(col, row);
}

bool TKVStrGrid::viewportEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
        // Entering resets the cell, so the next move counts as entering the grid.
        mouseCol_ = mouseRow_ = -1;
        break;
    case QEvent::Leave:
        // Leaving reports the last cell to both leave callbacks, the cell callback first; the
        // stored cell itself is kept.
        if (mouseCol_ >= 0 || mouseRow_ >= 0) {
            if (OnMouseLeaveCell) OnMouseLeaveCell(mouseCol_, mouseRow_);
            if (OnMouseLeave) OnMouseLeave(mouseCol_, mouseRow_);
        }
        break;
    case QEvent::MouseMove:
        mouseAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        break;
    default: break;
    }
    // Every event still goes on to the table.
    return QTableWidget::viewportEvent(e);
}

}  // namespace kv
