/*
 * Declares the provider maintenance window. A region tree filters a provider list, and a page
 * control shows the selected provider's basic fields plus side pages for contacts, note,
 * documents, dealings, accounts and money rows. Each side page has its own query, data source and
 * grid, and currentQuery chooses which of them the toolbar clicks work on. The selected region's
 * id and name and the list filter are kept as fields, so a reload reuses the same condition. The
 * static choosers are replaceable function objects, so file dialogs, desktop opening and the
 * file-action choice can be swapped in tests.
 */
#pragma once
// "供货厂商资料管理窗口": providers by region, with their contacts, note, stored
// documents, dealings, and the accounts and money rows of each provider.

#include "data/KVQuery.h"
#include "forms/KVDFormUnit.h"

#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QTreeWidgetItem;

namespace kv {

class TFindFormDialog;
class TKVDBComboBox;
class TKVDBComboEdit;
class TKVDBEdit;
class TKVNDBGrid;
class TKVPageControl;
class TKVTreeView;
class TSelectProviderRegionForm;

class TProviderForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TProviderForm(QWidget* owner = nullptr);
    ~TProviderForm() override;

    TKVTreeView* tree;
    QCheckBox* onlyThisRegion;  // "不显示下级区域厂商记录"
    TKVNDBGrid* listGrid;
    TKVPageControl* PageControl1 = nullptr;
    QWidget* basicPage;
    QWidget* contactPage;
    QWidget* notePage;
    QWidget* filePage;
    QWidget* truckPage;
    QWidget* accountPage;
    QWidget* moneyPage;

    // One query per side page. QyAccount and QyMoney are set up in buildMoneyPages against
    // KV_STOCK_MASTER_TABLE and KV_STOCK_MONEY_TABLE with the main Query as master, so both follow
    // the selected provider.
    TKVQuery QyContact, QyNote, QyFile, QyTruck, QyAccount, QyMoney;
    TKVDataSource *DSContact, *DSNote, *DSFile, *DSTruck, *DSAccount, *DSMoney;
    TKVNDBGrid *basicGrid, *contactGrid, *fileGrid, *truckGrid, *accountGrid, *moneyGrid;

    TKVDBEdit* codeEdit;
    TKVDBEdit* nameEdit;
    TKVDBComboEdit* emailEdit;
    TKVDBEdit* contactNameEdit;
    TKVDBComboEdit* contactEmailEdit;
    TKVDBComboEdit* fileNameEdit;
    TKVDBEdit* fileTitleEdit;
    TKVDBComboBox* planTypeBox;
    TKVDBEdit* stockShouldEdit;
    TKVDBComboEdit* stockPaidEdit;
    TKVDBEdit* returnShouldEdit;
    TKVDBComboEdit* returnPaidEdit;
    TKVDBComboEdit* accountNameEdit;
    TKVDBComboBox* moneyTypeBox;
    TKVDBEdit* payMoneyEdit;
    TKVDBEdit* returnMoneyEdit;
    TKVDBComboEdit* moneyNameEdit;

    // The query the toolbar acts on: the current page's.
    TKVQuery* currentQuery();
    QString selectedRegionId() const { return regionId_; }
    const QString& listFilter() const { return filter_; }

    // Seams for tests: the file to store, the file to export to, the URL handed to the
    // desktop (mail and viewing), and the "导出文件"/"浏览文件" choice (1 or 2, 0 none).
    static std::function<QString()>& FileOpenChooser();
    static std::function<QString(const QString& proposed)>& FileSaveChooser();
    static std::function<void(const QUrl&)>& DesktopOpener();
    static std::function<int(QWidget*)>& FileActionChooser();

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    void findClick() override;
    void firstClick() override;
    void priorClick() override;
    void nextClick() override;
    void lastClick() override;
    void otherClick() override;
    void checkClick() override;
    void printClick() override;

private:
    QWidget* makeHeader(QWidget* page);
    void buildMoneyPages();
    void updateHeaders();
    void nodeChanged(QTreeWidgetItem* node, bool force = false);
    void reloadList();
    void openPages();
    void arrangeColumns();
    bool anyEditing() const;
    bool onMoneyPages() const;
    void fixButtons();
    void requireRegion();
    void requireProvider(const QString& message);
    void stampSideQueries();
    void applyPlanType();
    void applyMoneyType();
    void accountTyped();
    void mailTo(const QString& field, TKVQuery& q, const QString& missing);
    void fileButton();
    void storeFile();
    void exportFile();
    void viewFile();
    // payable is true for the 已付金额 button and false for the 已收金额 button; the method only acts
    // while the account query is browsing.
    void accountPaidButton(bool payable);
    void accountNameButton();
    void moneyNameButton();
    void moveProvider();
    // Installed as the BeforePost handlers of QyAccount and QyMoney. They copy the provider's
    // region into the row and call AbortAction when the amount of the chosen kind is zero.
    void accountBeforePost();
    void moneyBeforePost();

    class Watch;
    Watch* watch_;
    QList<QList<QLabel*>> headers_;
    std::vector<TFieldsData> listFields_;
    TFindFormDialog* findDialog_;
    TSelectProviderRegionForm* regionPicker_;
    TFormRights moneyRights_;
    bool autoCode_ = false;
    bool fileStored_ = false;  // a file was stored in this edit: Cancel is off
    // Set while applyPlanType, accountTyped or applyMoneyType write fields, so the field-change
    // handlers those writes trigger return at once instead of running the same logic again.
    bool applying_ = false;
    QString regionId_;
    QString regionName_;
    QString filter_;
};

}  // namespace kv
