#pragma once
// The base of the document windows: a list page of document heads and a detail page
// with one document's head and lines, over two linked queries. A new document saves
// its empty head at once, so the head (with its number) exists while lines are
// entered; cancelling a new document that got no lines deletes that head again.

#include "controls/FindFormDialog.h"
#include "controls/KVDataSource.h"
#include "controls/KVPanel.h"
#include "data/KVQuery.h"
#include "forms/BillLogic.h"
#include "forms/CommandBar.h"
#include "forms/KVBaseFormUnit.h"

#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace kv {

class TKVNDBGrid;

class TKVBillForm : public TKVBaseForm {
    Q_OBJECT
public:
    explicit TKVBillForm(QWidget* owner = nullptr);
    ~TKVBillForm() override;

    CommandBar* ToolBar1;
    QToolButton* button_new;
    QToolButton* button_add;
    QToolButton* button_edit;
    QToolButton* button_delete;
    QToolButton* button_save;
    QToolButton* button_cancel;
    QToolButton* button_find;
    QToolButton* button_First;
    QToolButton* button_Prior;
    QToolButton* button_next;
    QToolButton* button_Last;
    QToolButton* button_check;
    QToolButton* button_print;
    QToolButton* button_Set;
    QToolButton* Button_Other;
    QToolButton* button_close;

    TKVPageControl* PageControl1;
    QWidget* SheetMaster;  // "单据列表"
    QWidget* SheetDetail;  // "单据明细"
    TKVQuery QyMaster;
    TKVQuery QyDetail;
    TKVDataSource* DSMaster;
    TKVDataSource* DSDetail;
    TKVNDBGrid* DBGrid1;  // the documents
    TKVNDBGrid* DBGrid2;  // the lines of the document

    QString DocumentName;  // e.g. "商品采购入库单"
    QString LineName;      // e.g. "入库商品明细"
    QString ListSqlHead;   // e.g. "SELECT * FROM KV_STOCK_MASTER_TABLE WHERE  BILL_TYPE = '商品采购入库单' AND "
    QString ListSqlOrder;  // e.g. " ORDER BY BILL_ID"
    // The query of a third page, served when neither the list nor the detail page shows.
    TKVQuery* OtherQuery = nullptr;
    // The data set the navigation buttons move in.
    TDataSet* NavigationSet;

    bool newDocument = false;  // set by "新单F3" until the next add, edit or delete
    bool confirmFlag = false;  // set by "确认" while a document is shown
    bool headInserting() const { return QyMaster.state() == DataSetState::Insert; }
    bool lineInserting() const { return QyDetail.state() == DataSetState::Insert; }

    // The layouts of the two pages: the grid is already in each; a window adds its
    // fields above or below it.
    QVBoxLayout* masterLayout() const { return masterLayout_; }
    QVBoxLayout* detailLayout() const { return detailLayout_; }
    bool onListPage() const { return PageControl1->currentWidget() == SheetMaster; }
    bool onDetailPage() const { return PageControl1->currentWidget() == SheetDetail; }

    // Opens the document list with ListSqlHead + condition + ListSqlOrder (the window
    // opens with a condition that matches nothing, e.g. " BILL_RECORD_ID = '0'").
    void openList(const QString& condition);
    // The find dialog of the list, over the heads' field descriptions (given at the
    // first show); a window sets its pickers and all-rows statement.
    TFindFormDialog* FindFormDialog;
    // "查找F10": the statement to reopen the list with (around ListSqlHead and
    // ListSqlOrder), nothing when the find was closed. The find dialog by default.
    std::function<std::optional<QString>(const QString& head, const QString& tail)> FindDocuments;

    // The number field of an automatically numbered document (IsAutoNumbered with the
    // program name): read-only, skipped by the focus and shown in red; the first entry
    // field takes the focus on new and edit instead.
    void setNumberField(QWidget* numberField, QWidget* firstEntry);

    // The toolbar enabled for the page, the states of the queries and the rights.
    void refreshButtons();

protected:
    virtual void newClick();
    virtual void addClick();
    virtual void editClick();
    virtual void deleteClick();
    virtual void saveClick();
    virtual void cancelClick();
    virtual void findClick();
    virtual void firstClick();
    virtual void priorClick();
    virtual void nextClick();
    virtual void lastClick();
    virtual void checkClick();  // sets the confirm flag; the window verifies afterwards
    virtual void printClick() {}
    virtual void setClick() {}
    virtual void otherClick() {}
    virtual void closeClick() { close(); }
    // After the toolbar follows the page and the states: a window's own buttons.
    virtual void buttonsRefreshed() {}
    virtual void pageChanged() {}

    void firstShow() override;
    bool formKeyDown(QKeyEvent* key) override;
    bool event(QEvent* e) override;

    // The whole document, head and lines, in one go, without a further question.
    void deleteDocument();

private:
    void onPageChanged();
    void detailFollowsMaster();
    void newDocumentSteps();
    void returnToBookmarks();
    bool anyEditing() const;

    QVBoxLayout* masterLayout_;
    QVBoxLayout* detailLayout_;
    RowBookmark headBookmark_;
    RowBookmark lineBookmark_;
    // The head "新单F3" saved and no save since: a cancel without lines deletes it.
    bool newHeadPending_ = false;
    class Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace kv
