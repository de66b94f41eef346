#pragma once
// The provider pickers other windows use: the list picker that may also add
// providers ("供货厂商选择窗口"), the name-and-code picker ("厂商选择窗口") and the
// read-only display of one provider ("厂商资料显示窗口").

#include "controls/KVDialog.h"
#include "forms/KVAppPopFormUnit.h"
#include "forms/KVAppPopShowFormUnit.h"

class QLineEdit;

namespace kv {

class TFindFormDialog;
class TKVDBComboEdit;

class TSelectProviderForm : public TKVAppPopForm {
    Q_OBJECT
public:
    explicit TSelectProviderForm(QWidget* parent = nullptr);
    // The chosen row.
    QString providerId() const;
    QString providerName() const;
    QString regionId() const;
    // Lists the rows of a statement instead of every provider.
    void listRows(const QString& sql);

protected:
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void findClick() override;

private:
    void pickRegion();
    void refuseOthersRow(bool deleting);
    TFindFormDialog* findDialog_;
};

class TFindProviderForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TFindProviderForm(QWidget* parent = nullptr);
    QLineEdit* EditName;
    QLineEdit* EditId;
    QString providerName() const;
    QString providerId() const;

private:
    void pick(bool byName);
    void confirm();
};

class TSelectProviderShowForm : public TKVAppPopShowForm {
    Q_OBJECT
public:
    TSelectProviderShowForm(const QString& providerId, const QString& providerName, QWidget* parent = nullptr);
    bool found() const;
};

// Shows the provider found by code and name, or says it is not on file.
void ShowProvider(const QString& providerId, const QString& providerName, QWidget* parent);

}  // namespace kv
