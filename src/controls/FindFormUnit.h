#pragma once
// "查找窗口": the window of the two find dialogs. The full form keeps a list of
// conditions joined with "并且" / "或者"; the simple form builds one condition.

#include "controls/FindCondition.h"
#include "controls/KVDialog.h"

#include "controls/KVEdit.h"

#include <QComboBox>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kv {

class TKVComboEdit;

// A list to choose from (fields, relations, fixed values): nothing typed, the focus
// colour of the entry controls.
class TFindChoiceBox : public QComboBox, public FocusColouring {
    Q_OBJECT
public:
    explicit TFindChoiceBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    void setColor(const QColor& c) { setEditColor(this, c); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// What the window's picker returned: the text shown in the box, and the value or the
// condition (template) the find uses.
struct TFindPick {
    QString text;
    QString value;
};
// The window's picker for a pop-up field; receives the field and the box's text,
// gives nothing when closed.
using TFindPopupWindow = std::function<std::optional<TFindPick>(const TFieldsData& field, const QString& text)>;
// The statement whose first column fills the value list of an "S" field.
using TFindSelectSql = std::function<QString(const TFieldsData& field)>;

class TFindForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TFindForm(bool simple, QWidget* parent = nullptr);

    TFindPopupWindow PopupWindow;
    TFindSelectSql SelectSQL;

    // The offered fields (those with a caption and a find type), in order; clears the
    // conditions and the value boxes.
    void setFields(const std::vector<TFieldsData>& fields);
    const std::vector<TFieldsData>& fields() const { return fields_; }
    // The preselection of each show (-1: none).
    void preselect(int fieldIndex, int relationIndex);
    void setAllRowsShown(bool shown);
    void setColors(const QColor& color, const QColor& onFocus, const QColor& notOnFocus);
    // "BIG5": "新細明體" 11, otherwise "宋体" 9.
    void setLanguage(const QString& language);
    void setImeName(const QString& name);

    // Before each show: the all-rows flag off, the list and buttons up to date.
    void prepare();
    bool allRows() const { return allRows_; }
    const TFindConditionList& conditions() const { return list_; }
    void clearConditions();
    QString condition() const { return condition_; }  // the simple form's result

    // The parts, for windows that set them up further and for tests.
    TFindChoiceBox* fieldBox() const { return fieldBox_; }
    TFindChoiceBox* relationBox() const { return relationBox_; }
    TKVEdit* valueEdit() const { return valueEdit_; }
    TFindChoiceBox* valueList() const { return valueList_; }
    TKVComboEdit* popupEdit() const { return popupEdit_; }
    TKVComboEdit* dateEdit() const { return dateEdit_; }
    TKVEdit* yearEdit() const { return yearEdit_; }
    TKVEdit* monthEdit() const { return monthEdit_; }
    QRadioButton* andButton() const { return and_; }
    QRadioButton* orButton() const { return or_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* allButton() const { return all_; }
    QPushButton* closeButton() const { return close_; }
    QListWidget* lines() const { return lines_; }

public slots:
    void addCondition();    // "增加"
    void removeCondition(); // "清除"
    void confirm();         // "确定[F3]"
    void takeAllRows();     // "全部数据"

protected:
    bool enterPressed(QWidget* field) override;

private:
    const TFieldsData* currentField() const;
    QString relationCaption() const;
    TFindValue enteredValue() const;
    // A field chosen and something typed or picked for it.
    bool valueGiven() const;
    // The condition and its list line; false after showing the warning of the checks.
    bool buildCondition(QString& condition, QString& display);
    void fieldChosen();
    void clearValue();
    bool pickPopup();
    bool pickDate();
    void relationLocked(bool locked);
    void refreshLines();
    QWidget* valueFocus() const;

    bool simple_;
    std::vector<TFieldsData> fields_;
    int fieldIndex_ = -1;
    int relationIndex_ = -1;
    TFindConditionList list_;
    QString condition_;
    bool allRows_ = false;
    std::optional<TFindPick> pick_;

    TFindChoiceBox* fieldBox_;
    TFindChoiceBox* relationBox_;
    QLabel* valueLabel_;
    TKVEdit* valueEdit_;
    TFindChoiceBox* valueList_;
    TKVComboEdit* popupEdit_;
    TKVComboEdit* dateEdit_;
    TKVEdit* yearEdit_;
    QLabel* monthLabel_;
    TKVEdit* monthEdit_;
    QGroupBox* logic_;
    QRadioButton* and_;
    QRadioButton* or_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* ok_;
    QPushButton* all_;
    QPushButton* close_;
    QListWidget* lines_;
};

}  // namespace kv
