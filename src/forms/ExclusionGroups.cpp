/*
 * Per-process counts of open windows for each exclusion group and its alternative, kept in one
 * static array. When the first window of a slot enters, the slot's tag and tag 300 are disabled
 * under the targets. When the last one leaves, the tag is enabled again, and 300 only once every
 * slot is zero. Enabling and disabling walk actions, nested menus and child widgets by their Tag.
 */
#include "forms/ExclusionGroups.h"

#include "controls/Tag.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace kv {

namespace {
int counters[4] = {0, 0, 0, 0};
// Slots: A is 0, A alternative 1, B 2, B alternative 3.
int& counter(ExclusionGroup g, bool alt) { return counters[(g == ExclusionGroup::A ? 0 : 2) + (alt ? 1 : 0)]; }

void setActions(const QList<QAction*>& actions, int tag, bool enabled) {
    for (QAction* a : actions) {
        if (Tag(a) == tag) a->setEnabled(enabled);
        // Recurses into submenus, so tagged items at any depth of a menu are reached.
        if (QMenu* m = a->menu()) setActions(m->actions(), tag, enabled);
    }
}

void setBelow(QWidget* root, int tag, bool enabled) {
    if (!root) return;
    setActions(root->actions(), tag, enabled);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (Tag(w) == tag) w->setEnabled(enabled);
        setActions(w->actions(), tag, enabled);
    }
}
}  // namespace

int ExclusionCounters::groupTag(ExclusionGroup g, bool alt) {
    if (g == ExclusionGroup::A) return alt ? 200 : 100;
    return alt ? 20 : 10;
}

void ExclusionCounters::setTagEnabled(const ExclusionTargets& t, int tag, bool enabled) {
    setBelow(t.bar, tag, enabled);
    // Skipped when both targets are the same widget, so it is not walked twice.
    if (t.menu != t.bar) setBelow(t.menu, tag, enabled);
}

void ExclusionCounters::enter(ExclusionGroup g, bool alt, const ExclusionTargets& t) {
    // With no target set, nothing is counted or changed; leave does the same, so enter and leave
    // pairs stay balanced.
    if (!t.isSet()) return;
    int& n = counter(g, alt);
    if (n == 0) {
        setTagEnabled(t, groupTag(g, alt), false);
        setTagEnabled(t, 300, false);
    }
    ++n;
}

void ExclusionCounters::leave(ExclusionGroup g, bool alt, const ExclusionTargets& t) {
    if (!t.isSet()) return;
    int& n = counter(g, alt);
    // The count never drops below zero, so an extra leave still re-enables the group.
    if (n > 0) --n;
    if (n == 0) {
        setTagEnabled(t, groupTag(g, alt), true);
        // 300 belongs to every group: it comes back only when no group holds it.
        if (counters[0] + counters[1] + counters[2] + counters[3] == 0) setTagEnabled(t, 300, true);
    }
}

int ExclusionCounters::count(ExclusionGroup g, bool alt) { return counter(g, alt); }

void ExclusionCounters::reset() {
    for (int& n : counters) n = 0;
}

}  // namespace kv
