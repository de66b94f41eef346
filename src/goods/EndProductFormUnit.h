/*
 * Declares the goods window, a TKVDForm whose left side holds the category tree and the goods
 * list. Its page control switches between the goods fields, a picture page and a member-discount
 * page, which has its own tree, query and data source. The form overrides the base form's button
 * and key handlers. It keeps the list's filter, order and selected goods in private fields that
 * the public getters expose read-only. RowWatch forwards data set notifications to two callbacks,
 * and three static function slots let other code supply the movement window and the picture file
 * choosers.
 */
#pragma once
// "商品资料录入编辑窗口": the goods catalogue by category, with pictures, the member
// discount of the top-level categories, price and stock lists and barcode labels.

#include "data/KVQuery.h"
#include "data/DataSet.h"
#include "forms/KVDFormUnit.h"

#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace kv {

class TFindFormDialog;
class TKVDBComboEdit;
class TKVDBEdit;
class TKVNDBGrid;
class TKVPageControl;
class TKVTreeView;
class TSelectEndproductTypeForm;

class TEndProductForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TEndProductForm(QWidget* owner = nullptr);
    ~TEndProductForm() override;

    // Left side.
    TKVTreeView* tree;
    QCheckBox* onlyThisCategory;  // "不显示下级类别商品资料"
    QPushButton* categoryButton;
    TKVNDBGrid* listGrid;
    // Pages.
    TKVPageControl* PageControl1;
    QWidget* goodsPage;
    QWidget* picturePage;
    QWidget* discountPage;
    // Goods page.
    TKVDBEdit* codeEdit;
    QLabel* codeCaption;
    TKVDBEdit* nameEdit;
    TKVDBComboEdit* unitEdit;
    TKVDBEdit* costEdit;
    TKVDBEdit* sellEdit;
    TKVDBEdit* memberEdit;
    TKVDBEdit* numberEdit;
    TKVDBEdit* minEdit;
    TKVDBEdit* maxEdit;
    TKVDBEdit* noteEdit;
    TKVNDBGrid* goodsGrid;
    QPushButton* movementButton;  // "商品入出库明细资料"
    // Picture page.
    QLabel* pictureCode;
    QLabel* pictureName;
    QLabel* picturePrice;
    QLabel* picture;
    // Member discount page.
    TKVTreeView* discountTree;
    // Held by value, unlike the other parts of the discount page, so this query lives exactly as
    // long as the form.
    TKVQuery DiscountQuery;
    TKVDataSource* DiscountDS;
    TKVDBEdit* agioEdit;
    QCheckBox* discountBox;  // "启用商品类别会员折扣"

    bool autoCode() const { return autoCode_; }
    const QString& listFilter() const { return filter_; }
    const QString& orderClause() const { return order_; }
    QString selectedId() const { return selectedId_; }

    // Opens the stock movement window of a goods row (another area's window).
    static std::function<void(const QString& code, const QString& name, QWidget* owner)>& MovementWindow();
    // Seams for tests: where a picture comes from and goes to (empty: cancelled).
    static std::function<QString()>& PictureOpenChooser();
    static std::function<QString(const QString& proposed)>& PictureSaveChooser();

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    void findClick() override;
    void otherClick() override;
    void checkClick() override;
    void printClick() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    bool onDiscountPage() const;
    void pageChanged();
    void fixButtons();
    void arrangeColumns();
    void nodeChanged(QTreeWidgetItem* node, bool force = false);
    void reloadList();
    void askOrder();
    void stateChanged();
    void rowChanged();
    void pickUnit();
    void requireCategoryNode(const QString& message);
    void showPicture(bool force = false);
    void storePicture();
    void exportPicture();
    void deletePicture();
    void viewPicture();
    void discountNodeChanged(QTreeWidgetItem* node);
    void moveGoods();

    // Adapts the DataSetObserver callbacks to two std::function slots; a slot left unset turns its
    // notification into a no-op.
    class RowWatch : public DataSetObserver {
    public:
        std::function<void()> onScroll;
        std::function<void()> onState;

    private:
        void scrolled(TDataSet&) override {
            if (onScroll) onScroll();
        }
        void stateChanged(TDataSet&) override {
            if (onState) onState();
        }
        // A change of the whole data set goes to the same handler as scrolling, so a refresh and a
        // move to another row are handled alike.
        void dataSetChanged(TDataSet&) override {
            if (onScroll) onScroll();
        }
    };
    RowWatch watch_;
    std::vector<TFieldsData> listFields_;
    TFindFormDialog* findDialog_;
    TSelectEndproductTypeForm* typePicker_;
    bool autoCode_ = false;
    QString selectedId_;
    QString selectedName_;
    QString filter_;
    QString order_;
    QString findBase_;
    QString shownPictureId_;
    QString lastUnit_;
};

}  // namespace kv
