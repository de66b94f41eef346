#pragma once
// The find dialog components a window owns: it hands over its field descriptions,
// runs execute() on "查找F10" and reopens its list with what FindStatement gives.

#include "controls/FindFormUnit.h"
#include "data/AppValues.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <optional>

namespace kv {

class TFindDialogBase : public QObject {
    Q_OBJECT
public:
    kv::SqlType SqlType = kv::SqlType::urStandard;  // only the local dialect occurs
    QColor Color;                                    // the window's background; unset keeps the style's
    QColor ColorOnFocus = QColor(0x00, 0xff, 0xff);
    QColor ColorNotOnFocus = QColor(0xff, 0xff, 0xff);
    QString Language;  // "GB" or "BIG5"
    QString Caption;   // the window's name; the title is Caption + "查找窗口"
    QString ImeName;
    int FieldIndex = -1;       // field preselected on each show, -1 none
    int ConnectionIndex = -1;  // relation preselected on each show, -1 none
    TFindPopupWindow PopupWindow;
    TFindSelectSql SelectSQL;
    // The statement for "全部数据"; the button shows only when it is set.
    QString AllRowsSql;

    // Takes the field descriptions (a query's FieldsData) and clears the dialog.
    void setFields(const std::vector<TFieldsData>& fields);
    // Shows the window modally; true on OK (conditions, or all rows).
    bool execute();
    // OK came from "全部数据".
    bool allRows() const;
    void clear();
    // Created on first use and kept.
    TFindForm* form();

    ~TFindDialogBase() override;

protected:
    TFindDialogBase(bool simple, QObject* owner);

private:
    bool simple_;
    QPointer<TFindForm> form_;
    std::vector<TFieldsData> fields_;
};

// Several conditions joined with "并且" / "或者".
class TFindFormDialog : public TFindDialogBase {
    Q_OBJECT
public:
    explicit TFindFormDialog(QObject* owner = nullptr) : TFindDialogBase(false, owner) {}
    // The condition lines in order, the first without a logic word.
    QStringList conditions();
};

// One condition.
class TFindSimpleFormDialog : public TFindDialogBase {
    Q_OBJECT
public:
    explicit TFindSimpleFormDialog(QObject* owner = nullptr) : TFindDialogBase(true, owner) {}
    QString condition();
};

// "查找F10": runs the dialog and gives the statement to reopen the list with:
// head + "(" + the conditions joined + ")" + tail, or the all-rows statement;
// nothing when the dialog was closed.
std::optional<QString> FindStatement(TFindFormDialog& dialog, const QString& head, const QString& tail);
// The simple dialog: head + condition + tail, or the all-rows statement.
std::optional<QString> FindStatement(TFindSimpleFormDialog& dialog, const QString& head, const QString& tail);

}  // namespace kv
