/*
 * Keyboard-only checks for a Qt window, each returning one problem line per control. Each check
 * finds widgets with findChildren, mostly keeps those whose window() is this window and that show
 * there, sends synthetic keys through QTest, and reads back focus, current rows or sizes. Shared
 * helpers tie them together: Focused chooses where a key lands, FieldKey treats a radio group as
 * one field, and Describe names a control in the messages. UseScreenSize must run before the
 * application exists. TabProblems and GridKeyProblems move the focus, and TabProblems returns each
 * tab widget to its first page.
 */
#include "KeyWalk.h"

#include "controls/ButtonKeys.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/WindowKeys.h"
#include "data/GbkText.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace kvtest {

// Acts only under the offscreen platform. It writes a one-screen config file and points the
// platform variable at it, so a later QApplication sees that screen size; for example 1024x768
// writes kvshop-screen-1024x768.json.
void UseScreenSize(QSize size) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.startsWith("offscreen")) return;
    // One file per size, written whole at once: tests running side by side share it and
    // none are left behind per process.
    const QString file = QDir::temp().filePath(QStringLiteral("kvshop-screen-%1x%2.json").arg(size.width()).arg(size.height()));
    // QSaveFile writes to a temporary file and renames it on commit, so a test reading the file
    // never sees half of it.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"till\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                           "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1.0}]}")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    // If the open or the commit fails, the platform variable is left unchanged and the default
    // offscreen screen stays.
    if (!f.commit()) return;
    // This replaces the whole variable, so any other option given after "offscreen" is dropped.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toUtf8());
}

namespace {

// Names written on button faces, matched last by KeyOnFace, which keeps its modifier from a
// "Ctrl+" prefix.
struct NamedKey {
    const char* name;
    Qt::Key key;
};
const NamedKey kNamedKeys[] = {{"Esc", Qt::Key_Escape}, {"Del", Qt::Key_Delete}, {"Enter", Qt::Key_Return},
                               {"Ins", Qt::Key_Insert}, {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
                               {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}};

// Tests only the ancestors of w, never w itself, walking up to but not including window; it
// returns false at the top or on reaching window.
bool Inside(const QWidget* w, const QWidget* window, const std::function<bool(const QWidget*)>& what) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (what(p)) return true;
    return false;
}

// True for a widget inside an entry, list, tab bar, calendar or scroll bar, such as the line edit
// of a spin box or a calendar's navigation buttons. Such pieces count neither as fields nor as
// command buttons.
bool PartOfControl(const QWidget* w, const QWidget* window) {
    return Inside(w, window, [](const QWidget* p) {
        return qobject_cast<const QLineEdit*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
               qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p) ||
               qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
               qobject_cast<const QScrollBar*>(p);
    });
}

// What takes typing or choosing: the controls Tab must reach.
bool IsField(const QWidget* w, const QWidget* window) {
    // Checked first, so a line edit inside a combo box is not counted beside the combo box itself.
    if (PartOfControl(w, window)) return false;
    // A read-only field without a tab stop is a display (a total, a status).
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !(e->isReadOnly() && !(e->focusPolicy() & Qt::TabFocus));
    // A list the arrows of the field beside it move is reached through that field.
    if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && kv::FieldMoving(*v)) return false;
    // Check boxes, radio items and toggles are fields; plain push buttons are left to
    // ButtonKeyProblems.
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isCheckable();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// isVisibleTo(window) excludes widgets on tab pages not shown, and disabled widgets are skipped
// too.
bool Shown(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window) && w->isEnabled(); }

// Falls back to the window when nothing has focus or the focus is in another window, such as a
// popup, so a key is still sent to this window.
QWidget* Focused(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window ? f : window;
}

// A key as the keyboard sends it; keys without a character carry no text.
void Click(QWidget* w, QKeyCombination key) {
    // Tab, Return and Escape go through keyClick, which fills in their text. Every other key is
    // sent with empty text, so a letter like X triggers its shortcut without typing "x" into a
    // focused field.
    const bool plain = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Return || key.key() == Qt::Key_Escape;
    if (plain) QTest::keyClick(w, key.key(), key.keyboardModifiers());
    else QTest::sendKeyEvent(QTest::Click, w, key.key(), QString(), key.keyboardModifiers());
}

// Sends the key to the widget that has focus in this window, where a person's key would land.
void Press(QWidget* window, QKeyCombination key) { Click(Focused(window), key); }

// Radio items of one group count as one field: Tab stops at the chosen one.
QWidget* FieldKey(QWidget* w) {
    // Only auto-exclusive radio items that have a parent are grouped. TabAround and Unreached both
    // map through this, so reaching the checked item counts for every item of the group.
    if (auto* r = qobject_cast<QRadioButton*>(w); r && r->autoExclusive() && r->parentWidget()) return r->parentWidget();
    return w;
}

// The buddy is preferred. Otherwise the nearest label of at most 16 characters, shown on the same
// row and ending no more than 2 px past the control's left edge, gives the name.
QString LabelFor(QWidget* w) {
    // A label that names the control as its buddy, or stands just left of it.
    QWidget* window = w->window();
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == w && !l->text().isEmpty()) return l->text();
    QString best;
    int bestDistance = 1 << 30;
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->text().size() > 16) continue;
        const QRect lr(l->mapTo(window, QPoint(0, 0)), l->size());
        // On the same row means the label's vertical centre lies within half the control's height
        // plus 2 px of the control's centre.
        if (qAbs(lr.center().y() - r.center().y()) > r.height() / 2 + 2 || lr.right() > r.left() + 2) continue;
        // Gap from the label's right edge to the control's left; it can be down to -2 when they
        // touch. For example, with the control at x=120, a label ending at 100 (d=20) beats one
        // ending at 40 (d=80); labels 200 px or more away are ignored.
        const int d = r.left() - lr.right();
        if (d < bestDistance && d < 200) {
            bestDistance = d;
            best = l->text();
        }
    }
    return best;
}

}  // namespace

// Group 1 holds a Ctrl combination and group 2 a plain key. The lookbehind and lookahead keep a
// key name from matching inside a longer word or number, such as F1 inside F13. For example,
// "新单F3" gives group 2 "F3", which becomes Key_F1 + 3 - 1, that is F3.
QKeyCombination KeyOnFace(const QString& caption) {
    static const QRegularExpression re(QStringLiteral(
        "(?<![A-Za-z])(?:Ctrl\\+(Home|End|PgUp|PgDn|↑|↓|[A-Z])|(F1[0-2]|F[1-9]|Esc|Del|Enter|Ins|Home|End|PgUp|PgDn))(?![0-9A-Za-z])"));
    QRegularExpressionMatch m = re.match(caption);
    if (!m.hasMatch()) {
        // A letter in brackets ("现金[X]"): the letter alone.
        static const QRegularExpression letter(QStringLiteral("\\[([A-Z])\\]"));
        m = letter.match(caption);
        if (!m.hasMatch()) return {};
        // Qt's codes for A to Z are consecutive, so the offset from 'A' picks the key: "[X]"
        // becomes Key_X with no modifier. A bare letter without brackets or Ctrl+ matches nothing.
        return QKeyCombination(Qt::Key(Qt::Key_A + (m.captured(1).at(0).unicode() - 'A')));
    }
    const bool ctrl = !m.captured(1).isEmpty();
    const QString k = ctrl ? m.captured(1) : m.captured(2);
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    if (k == QStringLiteral("↑")) return QKeyCombination(mods, Qt::Key_Up);
    if (k == QStringLiteral("↓")) return QKeyCombination(mods, Qt::Key_Down);
    // Only a Ctrl+ combination can leave one letter here, because a plain letter is not among the
    // group 2 alternatives.
    if (k.size() == 1) return QKeyCombination(mods, Qt::Key(Qt::Key_A + (k.at(0).unicode() - 'A')));
    // F1 to F12 only: Qt numbers these keys consecutively from Key_F1. "Home" and the other names
    // fail the digit test and go on to the table.
    if (k.startsWith(QLatin1Char('F')) && k.size() <= 3 && k.at(1).isDigit())
        return QKeyCombination(mods, Qt::Key(Qt::Key_F1 + k.mid(1).toInt() - 1));
    for (const NamedKey& n : kNamedKeys)
        if (k == QLatin1String(n.name)) return QKeyCombination(mods, n.key);
    // A default QKeyCombination carries Key_unknown, which ButtonKeyProblems and KeyName treat as
    // no key.
    return {};
}

QString KeyName(QKeyCombination key) {
    // "-" marks a face with no key in the table ButtonKeyProblems builds.
    if (key.key() == Qt::Key_unknown) return QStringLiteral("-");
    return QKeySequence(key).toString();
}

// Buttons of child dialogs, check boxes and radio items, and pieces of composite controls are all
// left out.
QList<QAbstractButton*> CommandButtons(QWidget* window) {
    QList<QAbstractButton*> found;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisibleTo(window) && !b->isCheckable() && !PartOfControl(b, window)) found << b;
    // As a person reads them: row by row, left to right.
    std::stable_sort(found.begin(), found.end(), [window](QAbstractButton* a, QAbstractButton* b) {
        // Rows are 8 px bands of each button's vertical middle. Middles at 97 and 102 share band
        // 12 and are ordered by x, but 95 and 97 fall in bands 11 and 12. The stable sort keeps
        // findChildren order for exact ties.
        const QPoint pa = a->mapTo(window, QPoint(0, a->height() / 2)), pb = b->mapTo(window, QPoint(0, b->height() / 2));
        return pa.y() / 8 != pb.y() / 8 ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// Builds a name such as QLineEdit "Price". The class name loses its "kv::" prefix, and the name
// falls back from button text to group title, nearby label, a table's first column title followed
// by "…", and last the object name.
QString Describe(QWidget* w) {
    QString kind = QString::fromLatin1(w->metaObject()->className());
    kind.remove(QStringLiteral("kv::"));
    QString name;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) name = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) name = g->title();
    if (name.isEmpty()) name = LabelFor(w);
    if (name.isEmpty() && qobject_cast<QAbstractItemView*>(w) && qobject_cast<QTableView*>(w)) {
        auto* v = static_cast<QTableView*>(w);
        if (v->model() && v->model()->columnCount() > 0) name = v->model()->headerData(0, Qt::Horizontal).toString() + QStringLiteral("…");
    }
    if (name.isEmpty()) name = w->objectName();
    return QStringLiteral("%1 \"%2\"").arg(kind, name);
}

QStringList NotOnScreen(QWidget* window) {
    QStringList found;
    const QScreen* s = window->screen();
    // Without a screen there is nothing to compare, so no problem is reported.
    if (!s) return found;
    const QRect area = s->availableGeometry();
    // Checks frameGeometry, which includes the window frame, against availableGeometry, which
    // leaves out panels. For example, a 1030 px wide frame on a 1024 px screen is reported.
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame))
        found << QStringLiteral("window %1x%2 at (%3,%4) is not wholly on the %5x%6 screen")
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(area.width())
                     .arg(area.height());
    return found;
}

// Buttons are taken in reading order. Each face key is pressed where the focus is, and the probe
// reports which button the ButtonKeys framework would press. reached stays null when no button
// takes the key.
QStringList ButtonKeyProblems(QWidget* window, QStringList* table) {
    QStringList found;
    for (QAbstractButton* b : CommandButtons(window)) {
        const QKeyCombination key = KeyOnFace(b->text());
        // The table gets every button, including those without a key, so it lines up with
        // CommandButtons.
        if (table) *table << QStringLiteral("%1=%2").arg(b->text().trimmed(), KeyName(key));
        if (key.key() == Qt::Key_unknown) {
            found << QStringLiteral("button \"%1\" shows no key").arg(b->text());
            continue;
        }
        QAbstractButton* reached = nullptr;
        const kv::ButtonKeys::Probe previous = kv::ButtonKeys::setProbe([&](QAbstractButton* x, int) { reached = x; });
        Press(window, key);
        // The previous probe is restored right after each press, before the lambda that refers to
        // the local reached goes out of scope.
        kv::ButtonKeys::setProbe(previous);
        if (reached != b)
            found << QStringLiteral("button \"%1\": %2 reaches %3")
                         .arg(b->text(), KeyName(key), reached ? QStringLiteral("\"%1\"").arg(reached->text()) : QStringLiteral("no button"));
    }
    return found;
}

namespace {

// Tab around from the focus: the field keys reached, in order.
QSet<QWidget*> TabAround(QWidget* window, int fields) {
    QSet<QWidget*> reached;
    QWidget* start = Focused(window);
    reached << FieldKey(start);
    QWidget* last = start;
    int same = 0;
    for (int i = 0; i < 3 * fields + 20; ++i) {
        QTest::keyClick(Focused(window), Qt::Key_Tab);
        QWidget* now = Focused(window);
        reached << FieldKey(now);
        // A field that keeps Tab for itself (a list moving between its cells) traps the focus.
        same = now == last ? same + 1 : 0;
        if (same > 3) break;
        last = now;
        // i > 0 is needed because focus can stay on start after the first press without having
        // gone round the window.
        if (now == start && i > 0) break;
    }
    return reached;
}

// Collects the visible, enabled fields, then tabs once around and lists those never reached. With
// no fields, no key is pressed.
QStringList Unreached(QWidget* window, const QString& where) {
    QStringList found;
    QList<QWidget*> fields;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && Shown(w, window) && IsField(w, window)) fields << w;
    if (fields.isEmpty()) return found;
    const QSet<QWidget*> reached = TabAround(window, int(fields.size()));
    for (QWidget* w : fields)
        if (!reached.contains(FieldKey(w)) && !reached.contains(w)) found << where + QStringLiteral("Tab does not reach ") + Describe(w);
    return found;
}

}  // namespace

QStringList TabProblems(QWidget* window) {
    // The page shown first is checked with no prefix, then each tab widget's other pages.
    QStringList found = Unreached(window, {});
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (tabs->window() != window || !Shown(tabs, window) || tabs->count() < 2) continue;
        const int first = tabs->currentIndex();
        // For N pages, N-1 steps visit each other page once. Odd steps use Ctrl+PgDn and even
        // steps Ctrl+Tab. For 3 pages starting at 0: PgDn to 1, then PgUp back to 0 and PgDn to 1
        // again, then Ctrl+Tab to 2.
        for (int step = 1; step < tabs->count(); ++step) {
            const int before = tabs->currentIndex();
            // Every other page by Ctrl+PgDn, the others by Ctrl+Tab; back and forth once by Ctrl+PgUp.
            const bool pageKey = step % 2 == 1;
            Press(window, QKeyCombination(Qt::ControlModifier, pageKey ? Qt::Key_PageDown : Qt::Key_Tab));
            const int now = tabs->currentIndex();
            if (now == before) {
                found << QStringLiteral("%1 does not reach tab page \"%2\"")
                             .arg(pageKey ? QStringLiteral("Ctrl+PgDn") : QStringLiteral("Ctrl+Tab"),
                                  tabs->tabText((before + 1) % tabs->count()));
                // Once a key fails, the rest of this tab widget is not walked.
                break;
            }
            if (step == 1) {
                Press(window, QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp));
                if (tabs->currentIndex() != before) found << QStringLiteral("Ctrl+PgUp does not go back to \"%1\"").arg(tabs->tabText(before));
                Press(window, QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown));
            }
            found << Unreached(window, QStringLiteral("page \"%1\": ").arg(tabs->tabText(tabs->currentIndex())));
        }
        // Round to where it was.
        for (int guard = 0; guard < tabs->count() && tabs->currentIndex() != first; ++guard)
            Press(window, QKeyCombination(Qt::ControlModifier, Qt::Key_Tab));
    }
    return found;
}

QStringList GridKeyProblems(QWidget* window) {
    QStringList found;
    for (QTableView* v : window->findChildren<QTableView*>()) {
        // Lists with fewer than two rows are skipped, since their moves cannot be told apart. So
        // are lists that a neighbouring field moves.
        if (v->window() != window || !Shown(v, window) || !v->model() || v->model()->rowCount() < 2 || kv::FieldMoving(*v))
            continue;
        // The list is reached as a person reaches it.
        for (int i = 0; i < 60 && Focused(window) != v; ++i) QTest::keyClick(Focused(window), Qt::Key_Tab);
        if (Focused(window) != v) continue;  // the Tab check names it
        const QString name = Describe(v);
        // -1 when the list has no current row, which makes the "down" check fail.
        const auto row = [v] { return v->currentIndex().isValid() ? v->currentIndex().row() : -1; };
        const auto last = [v] { return v->model()->rowCount() - 1; };
        const struct {
            QKeyCombination key;
            const char* to;
        } moves[] = {{QKeyCombination(Qt::ControlModifier, Qt::Key_End), "last"},
                     {QKeyCombination(Qt::ControlModifier, Qt::Key_Home), "first"},
                     {QKeyCombination(Qt::Key_End), "last"},
                     {QKeyCombination(Qt::Key_Home), "first"},
                     {QKeyCombination(Qt::Key_PageDown), "down"},
                     {QKeyCombination(Qt::Key_PageUp), "first"}};
        for (const auto& m : moves) {
            const int before = row();
            // Sent to the list directly, since it was checked to hold the focus.
            Click(v, m.key);
            // If a key opens a modal dialog or takes the focus away, the remaining moves of this
            // list are not checked.
            if (QApplication::activeModalWidget() || Focused(window) != v) {
                found << QStringLiteral("%1: %2 leaves the list").arg(name, KeyName(m.key));
                break;
            }
            const int now = row();
            const bool ok = qstrcmp(m.to, "last") == 0    ? now == last()
                            : qstrcmp(m.to, "first") == 0 ? now == 0
                                                          : now > before && before >= 0;
            if (!ok)
                found << QStringLiteral("%1: %2 goes to row %3 of %4, not to the %5")
                             .arg(name, KeyName(m.key))
                             .arg(now + 1)
                             .arg(last() + 1)
                             .arg(QString::fromLatin1(m.to));
        }
    }
    return found;
}

namespace {

// What a person reads as a value that must show whole: a number, date or time, or a text
// no longer than the room promises by the width rule (a GBK byte for 6.25 pixels).
bool MustShowWhole(const QString& text, int room) {
    // Matches values such as "-12.50", "3,400" or "12:30": an optional sign, then a digit, then
    // digits, separators, spaces, percent signs or dashes.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9.,:/ %-]*$"));
    // Longer prose may be elided without a report; only text that fits what the room promises must
    // show in full.
    return number.match(text.trimmed()).hasMatch() || kv::GbkLength(text) <= kv::WidthChars(room);
}

// Rebuilds the frame option QLineEdit draws with and asks the style for the contents rectangle.
// Text margins are then taken off, giving the pixels the text really gets.
int LineEditRoom(const QLineEdit* e) {
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->rect();
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 4;  // the line edit keeps 2 pixels each side
}

}  // namespace

QStringList CutLabelsAndTitles(QWidget* window) {
    QStringList found;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // Wrapping, rich-text and multi-line labels lay out differently from one line of advance,
        // so they are skipped.
        if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(l->text()) || l->text().contains(QLatin1Char('\n')))
            continue;
        // Width needed is the text advance plus the margin and the frame on both sides.
        const int need = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2 * l->frameWidth();
        // Allows 1 px of slack over the room the frame and contents give. The message reports the
        // label's whole width as its room.
        if (need > l->contentsRect().width() + 2 * l->frameWidth() + 1)
            found << QStringLiteral("label \"%1\" needs %2 px, has %3").arg(l->text()).arg(need).arg(l->width());
    }
    for (QTableView* v : window->findChildren<QTableView*>()) {
        if (!v->isVisibleTo(window) || !v->model()) continue;
        QHeaderView* h = v->horizontalHeader();
        if (!h || !h->isVisible()) continue;
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
            const QString title = v->model()->headerData(c, Qt::Horizontal).toString();
            if (title.isEmpty() || title.contains(QLatin1Char('\n'))) continue;
            // The 6 px allow for the header section's own padding.
            const int need = h->fontMetrics().horizontalAdvance(title) + 6;
            if (need > h->sectionSize(c))
                found << QStringLiteral("column \"%1\" needs %2 px, has %3").arg(title).arg(need).arg(h->sectionSize(c));
        }
    }
    return found;
}

QStringList CutTexts(QWidget* window) {
    QStringList found = CutLabelsAndTitles(window);
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window) || e->displayText().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
        // The line edit inside a spin box is skipped; it is part of the spin box.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
        const int need = e->fontMetrics().horizontalAdvance(e->displayText());
        const int room = LineEditRoom(e);
        // Reported only when the text is wider than the room and is a value that must show whole.
        if (need > room && MustShowWhole(e->displayText(), room))
            found << QStringLiteral("%1 shows \"%2\" in %3 px, needs %4").arg(Describe(e), e->displayText()).arg(room).arg(need);
    }
    for (QTableView* v : window->findChildren<QTableView*>()) {
        if (!v->isVisibleTo(window) || !v->model()) continue;
        const auto* grid = qobject_cast<kv::TKVNDBGrid*>(v);
        // Cell padding from the style's focus frame margin. For example, a margin of 2 gives 2 * 3
        // + 1 = 7 px.
        const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 1;
        const int firstRow = v->rowAt(0);
        // rowAt returns -1 below the last row, so a list shorter than its view checks through its
        // last row.
        const int lastRow = v->rowAt(v->viewport()->height() - 1);
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            if (v->isColumnHidden(c) || v->columnWidth(c) == 0) continue;
            const int width = v->columnWidth(c);
            const QString title = v->model()->headerData(c, Qt::Horizontal).toString();
            // Cells in view, when the column is in view.
            const int x = v->columnViewportPosition(c);
            // Skips columns that start left of the view or wholly right of it; a column that is
            // partly shown is still checked.
            if (x < 0 || x + width > v->viewport()->width() + width) continue;
            if (firstRow >= 0) {
                for (int r = firstRow; r <= (lastRow < 0 ? v->model()->rowCount() - 1 : lastRow); ++r) {
                    // For the kv grid its own cellText is used, which is the text it shows,
                    // instead of the model's display data.
                    const QString text = grid ? grid->cellText(r, c) : v->model()->index(r, c).data().toString();
                    if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
                    const int need = v->fontMetrics().horizontalAdvance(text) + margin;
                    if (need > width && MustShowWhole(text, width)) {
                        found << QStringLiteral("column \"%1\" cuts \"%2\" (%3 px, needs %4)").arg(title, text).arg(width).arg(need);
                        break;  // one cut value per column tells it
                    }
                }
            }
            if (grid && grid->hasFooters()) {
                const QString footer = grid->footerText(c);
                // Footers take 5 px of padding and are reported whenever cut, whatever their text.
                const int need = v->fontMetrics().horizontalAdvance(footer) + 5;
                if (!footer.isEmpty() && need > width)
                    found << QStringLiteral("footer of \"%1\" cuts \"%2\" (%3 px, needs %4)").arg(title, footer).arg(width).arg(need);
            }
        }
    }
    return found;
}

// Works like a person at the keys. It finds the menu and the command's position among the usable
// items, opens the bar with F10, goes right to the menu, goes down to the item and presses Enter.
// It returns false before pressing any key if the menu or command is not found.
bool ChooseMenuByKeys(QMainWindow& main, const QString& menu, const QString& command) {
    QMenuBar* bar = main.menuBar();
    const QList<QAction*> tops = bar->actions();
    int topIndex = -1;
    for (int i = 0; i < tops.size(); ++i)
        if (tops[i]->text() == menu) topIndex = i;
    if (topIndex < 0 || !tops[topIndex]->menu()) return false;
    QMenu* popup = tops[topIndex]->menu();
    int item = -1, steps = 0;
    // steps counts only the visible, enabled, non-separator items, the ones the Down key stops at.
    // For [New, separator, Open disabled, Save], Save gets item 1.
    for (QAction* a : popup->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        if (a->text() == command) {
            item = steps;
            break;
        }
        ++steps;
    }
    if (item < 0) return false;
    // Makes sure F10 reaches this window's menu bar.
    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, Qt::Key_F10);
    // F10 must have made the first menu active or opened a popup; anything else means the bar did
    // not respond.
    if (bar->activeAction() != tops[0] && !QApplication::activePopupWidget()) return false;
    for (int i = 0; i < topIndex; ++i) {
        // Once a popup is open, it takes the arrow keys instead of the bar.
        QWidget* at = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : static_cast<QWidget*>(bar);
        QTest::keyClick(at, Qt::Key_Right);
    }
    if (QApplication::activePopupWidget() != popup) {
        QTest::keyClick(bar, Qt::Key_Down);
        if (QApplication::activePopupWidget() != popup) return false;
    }
    // The first enabled item is active when the menu opens from the keyboard.
    if (!popup->activeAction()) QTest::keyClick(popup, Qt::Key_Down);
    // From the first item, item presses of Down reach the command, because the keyboard skips the
    // same items the count skipped.
    for (int i = 0; i < item; ++i) QTest::keyClick(popup, Qt::Key_Down);
    // The active item's text is checked before Enter, so a wrong count never runs another command.
    if (!popup->activeAction() || popup->activeAction()->text() != command) return false;
    QTest::keyClick(popup, Qt::Key_Return);
    return true;
}

}  // namespace kvtest
