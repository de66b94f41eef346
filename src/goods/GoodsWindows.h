#pragma once
// What other areas use of the goods folder: its windows by factory, and the goods
// pickers of the sales screen and the purchase documents.

#include <QString>
#include <QVariantHash>

class QWidget;

namespace kv {

class TKVBaseForm;

TKVBaseForm* NewEndProductForm(QWidget* owner);     // "商品资料录入编辑"
TKVBaseForm* NewEndprouctTypeForm(QWidget* owner);  // "商品类别资料录入编辑"
TKVBaseForm* NewEndproductUnitForm(QWidget* owner); // "商品单位资料录入编辑"

// The sales screen's goods picker ("商品选择窗口", TSelectEndproductForm): category
// tree, goods list and find; on OK the chosen row (every column of
// BOM_ENDPRODUCT_TABLE by name) and true; false when closed.
bool PickEndproduct(QVariantHash& row, QWidget* parent = nullptr);

// The purchase documents' goods picker ("商品选择编辑窗口", TSelectEndproductEditForm):
// the same with add, edit and delete under the rights of the calling window's group
// and program; typedName starts a new goods row with that name.
bool PickEndproductEdit(QVariantHash& row, const QString& rightGroup, const QString& rightProgram,
                        const QString& typedName = {}, QWidget* parent = nullptr);

}  // namespace kv
