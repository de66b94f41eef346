/*
 * Styles every descendant control of a window when the window starts. ApplyFormLook picks a colour
 * pair and the language font by control class and Tag, and ClearInputMethods empties input-method
 * names. FormColors::fromApp converts the shared application colours, stored in BGR order, into
 * QColor values.
 */
#include "forms/FormLook.h"

#include "controls/KVComboEdit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/Tag.h"
#include "controls/Colors.h"
#include "data/AppValues.h"

#include <QLabel>
#include <QTreeView>

namespace kv {

FormColors FormColors::fromApp() {
    // The values are given in member order: browse, label, edit, focus.
    return {ColorFromBgr(AppBrowseColor), ColorFromBgr(AppLabelColor), ColorFromBgr(AppEditColor),
            ColorFromBgr(AppFocusColor)};
}

QFont LanguageFont(const QString& language) {
    QFont f;
    // Only exactly "GB" selects the simplified family; an empty or unknown language gets the
    // traditional one.
    if (language == QLatin1String("GB")) {
        f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                       QStringLiteral("Noto Sans SC")});
        f.setPointSize(9);
    } else {
        f.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("Noto Sans CJK TC"),
                       QStringLiteral("Noto Sans TC")});
        f.setPointSize(10);
    }
    return f;
}

namespace {

void setFont(QWidget* w, const QFont& font) {
    // Tag 10 takes the family but keeps the control's current point size.
    if (Tag(w) == 10) {
        QFont f = font;
        f.setPointSize(w->font().pointSize());
        w->setFont(f);
        return;
    }
    w->setFont(font);
}

// Normal and focus colour of a focus-coloured control.
void colour(QWidget* w, const QColor& normal, const QColor& focus) {
    SetFieldColor(w, normal);
    // Only controls that implement FocusColouring get a focus colour; others get the normal colour
    // alone.
    if (auto* f = dynamic_cast<FocusColouring*>(w)) f->ColorOnFocus = focus;
}

}  // namespace

void ApplyFormLook(QWidget* window, const FormColors& c, const QString& language) {
    const QFont font = LanguageFont(language);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const int tag = Tag(w);
        // Branches are tested in order and the first match wins, so a control matching several
        // classes gets the first rule.
        if (auto* grid = qobject_cast<TKVNDBGrid*>(w)) {
            SetFieldColor(grid, c.browse);
            grid->viewport()->setCursor(Qt::PointingHandCursor);
            // A grid tagged 100 keeps its own font but still takes the browse colour.
            if (tag != 100) setFont(grid, font);
        } else if (qobject_cast<QTreeView*>(w)) {
            SetFieldColor(w, c.browse);
            setFont(w, font);
        } else if (qobject_cast<QLabel*>(w)) {
            // Only untagged labels change font; a label with any tag keeps its own.
            if (tag == 0) setFont(w, font);
        } else if (qobject_cast<TKVDBEdit*>(w) || qobject_cast<TKVDBMemo*>(w)) {
            // Bound edits and memos never get the edit or focus colour: the label colour with tag
            // 3, otherwise browse.
            colour(w, tag == 3 ? c.label : c.browse, tag == 3 ? c.label : c.browse);
            setFont(w, font);
        } else if (qobject_cast<TKVDBComboBox*>(w) || qobject_cast<TKVDBComboEdit*>(w) ||
                   qobject_cast<TKVLDBComboEdit*>(w) || qobject_cast<TKVDBLookupComboBox*>(w) ||
                   qobject_cast<TKVComboBox*>(w)) {
            // Only combos tagged 100 are coloured as editable, and they switch to the focus colour
            // on focus.
            if (tag == 100) colour(w, c.edit, c.focus);
            else colour(w, c.browse, c.browse);
            setFont(w, font);
        } else if (qobject_cast<TKVEdit*>(w) || qobject_cast<TKVCustomComboEdit*>(w)) {
            // Plain edits follow the combo rules and add the tag-3 label colour.
            if (tag == 100) colour(w, c.edit, c.focus);
            else if (tag == 3) colour(w, c.label, c.label);
            else colour(w, c.browse, c.browse);
            setFont(w, font);
        }
    }
}

void ClearInputMethods(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Controls tagged 100 keep their input-method name.
        if (Tag(w) == 100) continue;
        // Only controls that implement InputMethodName are touched.
        if (auto* e = dynamic_cast<InputMethodName*>(w)) e->ImeName.clear();
    }
}

}  // namespace kv
