#pragma once
// "收银操作记录": the till's audit trail, read only, for a date range, with find, print
// and (through the print preview) export.

#include "forms/KVAnalyzeFormUnit.h"

namespace kv {

class TFindSimpleFormDialog;

class TTillAuditForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    explicit TTillAuditForm(QWidget* owner = nullptr);
    // Lists the rows of the days from .. to (inclusive).
    void showRange(const QDate& from, const QDate& to);
    TFindSimpleFormDialog* findDialog = nullptr;

protected:
    void firstShow() override;
    void statistic() override;
    void findClick() override;
    void printClick() override;

private:
    QString from_, to_;
};

TKVBaseForm* NewTillAuditForm(QWidget* owner);

}  // namespace kv
