#pragma once
// The goods pickers: "商品选择窗口" (TSelectEndproductForm, the sales screen's) lists the
// goods of a category with find; "商品选择编辑窗口" (TSelectEndproductEditForm, the
// purchase documents') can also add goods, and edit or delete goods without stock.

#include "forms/KVAppPopEditFormUnit.h"

class QCheckBox;
class QTreeWidgetItem;

namespace kv {

class TKVDBComboEdit;
class TKVDBEdit;
class TKVTreeView;
class TSelectEndproductTypeForm;

class TSelectEndproductForm : public TKVAppPopEditForm {
    Q_OBJECT
public:
    explicit TSelectEndproductForm(QWidget* parent = nullptr);
    ~TSelectEndproductForm() override;

    TKVTreeView* tree;
    QCheckBox* onlyThisCategory;
    // The chosen row: every column by name.
    QVariantHash chosenRow() const;

protected:
    void showEvent(QShowEvent* e) override;
    virtual void nodeChanged(QTreeWidgetItem* node, bool force = false);
    QString selectedId_;
    QString filter_;
    bool built_ = false;
};

class TSelectEndproductEditForm : public TSelectEndproductForm {
    Q_OBJECT
public:
    TSelectEndproductEditForm(const QString& rightGroup, const QString& rightProgram, QWidget* parent = nullptr);

    QPushButton* button_add;
    QPushButton* button_edit;
    QPushButton* button_delete;
    QPushButton* button_save;
    QPushButton* button_cancel;
    TKVDBEdit* codeEdit;
    TKVDBEdit* nameEdit;
    TKVDBComboEdit* unitEdit;
    TKVDBEdit* sellEdit;
    TKVDBEdit* noteEdit;
    // A name typed in the document: Add starts with it.
    QString TypedName;

    void addClick();
    void editClick();
    void deleteClick();
    void saveClick();
    void cancelClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refuseWithStock(const QString& message);
    QString group_, program_;
    TFormRights rights_;
    bool autoCode_ = false;
};

}  // namespace kv
