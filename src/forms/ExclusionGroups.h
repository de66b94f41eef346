#pragma once
// Windows that must not run beside certain others grey out the main window's menu items
// and toolbar buttons of their group while at least one of them is open. Items carry
// their group in the Tag property (actions or widgets); tag 300 goes with every group.

#include <QList>
#include <QPointer>

class QWidget;

namespace kv {

enum class ExclusionGroup { A, B };

// Where the items live: the main window's toolbar and menu bar (any widgets whose
// actions and children carry tags).
struct ExclusionTargets {
    QPointer<QWidget> bar;
    QPointer<QWidget> menu;
    bool isSet() const { return bar || menu; }
};

class ExclusionCounters {
public:
    // The group's tag: A 100 (alternative 200), B 10 (alternative 20).
    static int groupTag(ExclusionGroup g, bool alt);
    // Counts one more open window; the first one disables the group's items and 300.
    static void enter(ExclusionGroup g, bool alt, const ExclusionTargets& t);
    // Counts one fewer; the last one enables them again.
    static void leave(ExclusionGroup g, bool alt, const ExclusionTargets& t);
    static int count(ExclusionGroup g, bool alt);
    // Enables or disables every action and widget below the targets with the tag.
    static void setTagEnabled(const ExclusionTargets& t, int tag, bool enabled);
    static void reset();  // tests
};

}  // namespace kv
