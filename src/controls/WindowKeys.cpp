/*
 * Holds the keyboard and placement helpers shared by every window. SwitchPageByKey turns a Ctrl
 * page key into a step, finds the tab widget through PagesAround and picks the next selectable
 * page with NextPage. It lets a TKVPageControl refuse and then focuses the page's first tab stop.
 * One ListKeys filter, made on the first UseListKeys call and parented to the application, serves
 * every table view. MovedFromField and FieldMoving link a focusless list to its field through a
 * dynamic property.
 */
#include "controls/WindowKeys.h"

#include "controls/KVPanel.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace kv {

namespace {

// The tab widget nearest the focus wins; one with a single page is passed over, since it has
// nowhere to go. Failing that, a visible one belonging to this window itself, not to a nested
// top-level window, is taken.
QTabWidget* PagesAround(QWidget* window, QWidget* focused) {
    for (QWidget* w = focused; w && w != window; w = w->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(w); t && t->count() > 1) return t;
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        if (t->window() == window && t->isVisibleTo(window) && t->count() > 1) return t;
    return nullptr;
}

int NextPage(const QTabWidget* t, int step) {
    const int n = t->count();
    for (int i = 1; i < n; ++i) {
        // Adding n before the second modulo keeps the index non-negative: with 4 pages, current 0
        // and step -1, ((0 - 1) % 4 + 4) % 4 is 3. At most n - 1 other pages are tried, and -1
        // means none is enabled and visible.
        const int at = ((t->currentIndex() + step * i) % n + n) % n;
        if (t->isTabEnabled(at) && t->isTabVisible(at)) return at;
    }
    return -1;
}

// The list keys a row list lacks: Home and End go to a column, not to a row.
class ListKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* view = qobject_cast<QTableView*>(watched);
        const auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        // Only plain or Ctrl Home/End are taken; with Shift or Alt the view keeps its own
        // handling.
        if (!view || !view->model() || (held != Qt::NoModifier && held != Qt::ControlModifier)) return false;
        if (key->key() != Qt::Key_Home && key->key() != Qt::Key_End) return false;
        QAbstractItemModel* m = view->model();
        if (key->key() == Qt::Key_End)
            while (m->canFetchMore({})) m->fetchMore({});
        // An empty list still swallows the key.
        if (m->rowCount() == 0) return true;
        const int row = key->key() == Qt::Key_Home ? 0 : m->rowCount() - 1;
        int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
        while (column < m->columnCount() - 1 && view->isColumnHidden(column)) ++column;
        view->setCurrentIndex(m->index(row, column));
        return true;
    }
};

}  // namespace

bool SwitchPageByKey(QWidget* window, QWidget* focused, const QKeyEvent* key) {
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Ctrl must be held and Alt must not be; Shift only reverses Tab.
    if (!(held & Qt::ControlModifier) || (held & Qt::AltModifier)) return false;
    int step = 0;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_PageDown) step = held & Qt::ShiftModifier ? -1 : 1;
    // Ctrl+Shift+Tab can arrive as Backtab, so Backtab counts as backward on its own.
    if (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_PageUp) step = -1;
    if (step == 0) return false;
    QTabWidget* pages = PagesAround(window, focused);
    if (!pages) return false;
    const int to = NextPage(pages, step);
    // With no other page to go to, or a page control that refuses, the key is still reported as
    // used and nothing changes.
    if (to < 0) return true;
    if (auto* guarded = qobject_cast<TKVPageControl*>(pages); guarded && !guarded->allowChange()) return true;
    pages->setCurrentIndex(to);
    // The page's first field takes the focus, as a person starting on that page expects.
    if (QWidget* page = pages->currentWidget()) {
        // Walks the focus chain from the page and stops once it leaves the page's subtree. Widgets
        // with a focus proxy are skipped, and the tab bar takes the focus when no widget
        // qualifies.
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (!page->isAncestorOf(w)) break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy()) {
                w->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        pages->tabBar()->setFocus(Qt::TabFocusReason);
    }
    return true;
}

void MovedFromField(QAbstractItemView& list, QWidget& field) {
    list.setFocusPolicy(Qt::NoFocus);
    list.setProperty("kvMovedFrom", QVariant::fromValue(static_cast<QObject*>(&field)));
}

QWidget* FieldMoving(const QAbstractItemView& list) {
    return qobject_cast<QWidget*>(list.property("kvMovedFrom").value<QObject*>());
}

void UseListKeys(QTableView& view) {
    // Created once and parented to the application, so a single instance filters every view for
    // the program's lifetime.
    static ListKeys* keys = new ListKeys(qApp);
    view.installEventFilter(keys);
}

void FitOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds (its caption and borders) counts too; before the
    // window is first shown it is not known yet, so a usual one is assumed.
    QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                   window->geometry().top() - window->frameGeometry().top(),
                   window->frameGeometry().right() - window->geometry().right(),
                   window->frameGeometry().bottom() - window->geometry().bottom());
    if (frame.isNull() && !window->isVisible()) frame = QMargins(4, 30, 4, 4);
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        // The window shrinks to the room left after the frame, but never below minimumSize, so a
        // large minimum can still overflow.
        size = size.boundedTo(room).expandedTo(window->minimumSize());
        window->resize(size);
    }
    // pos() is where the frame's corner is (or will be).
    QRect frameRect(window->pos(), window->size().grownBy(frame));
    // Right and bottom are clamped before left and top, so an oversized frame ends with its
    // top-left on the area's top-left. Example: area right 1023 and frame left 900 with width 300
    // give right 1199; the right moves to 1023 and the left to 724.
    frameRect.moveRight(std::min(frameRect.right(), area.right()));
    frameRect.moveBottom(std::min(frameRect.bottom(), area.bottom()));
    frameRect.moveLeft(std::max(frameRect.left(), area.left()));
    frameRect.moveTop(std::max(frameRect.top(), area.top()));
    if (frameRect.topLeft() != window->pos()) window->move(frameRect.topLeft());
}

}  // namespace kv
