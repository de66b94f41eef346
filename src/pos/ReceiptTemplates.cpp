/*
 * Prints a stored ticket through a user print template, and opens the template designer for
 * receipts. Both paths share ReceiptPrintFields, which turns the sales screen's field list into
 * print fields: the ENDPRODUCT_ line fields become detail columns and the rest become single
 * master values. PrintReceiptWithTemplate loads the template from a file or a table. It binds the
 * sales screen's own datasets when both are registered, else opens its own queries on the stored
 * ticket, then lays the template out and prints it.
 */
#include "pos/ReceiptTemplates.h"

#include "controls/ModalRunner.h"
#include "pos/POSPayDefaultFormUnit.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "printing/PrintTemplateLogic.h"
#include "printing/ReportEngine.h"
#include "printing/SelectPrintTableFormUnit.h"

#include <QFileInfo>
#include <QPrinter>

namespace kv {

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kMaster = QStringLiteral("M,SellPosForm.Query");
const QString kDetail = QStringLiteral("D,SellPosForm.QyDetail");

bool IsLineField(const QString& name) { return name.startsWith(QStringLiteral("ENDPRODUCT_")); }

// The lines with the display fields of the ticket's kind, as the sales screen shows them.
QString DetailSql(const ReceiptTicket& t) {
    // The kind picks the column group: a return gives "RETURN_PRICE AS ENDPRODUCT_PRICE", a sale
    // "SELL_PRICE AS ENDPRODUCT_PRICE", so one template's line fields serve both kinds.
    const QString g = t.returning() ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    QStringList display;
    for (const char* f : {"NUMBER", "PRICE", "MONEY", "KICKBACK_PERCENT", "KICKBACK_MONEY", "REAL_MONEY"})
        display << g + QString::fromLatin1(f) + QStringLiteral(" AS ENDPRODUCT_") + QString::fromLatin1(f);
    // SELECT * keeps every stored column, and the six aliases add the ENDPRODUCT_ names that the
    // line fields read.
    return QStringLiteral("SELECT *, ") + display.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = ") + Quoted(t.SellRecordId);
}
}  // namespace

TPrintFieldsArray ReceiptPrintFields() {
    TPrintFieldsArray fields;
    for (const auto& [name, caption] : SalesPrintFields()) {
        const bool line = IsLineField(name);
        // A line field goes to group "D", every other field to "M"; the two flags are set as
        // opposites, so each field carries exactly one of them.
        fields.push_back({name, caption, line ? QStringLiteral("D") : QStringLiteral("M"), !line, line});
    }
    return fields;
}

bool PrintReceiptWithTemplate(const TemplateReceiptJob& job) {
    const QFileInfo file(job.templateFile);
    // An empty table name means a file template, found by its folder and file name; otherwise the
    // template is read from the table under templateId.
    const auto body = job.templateTable.isEmpty() ? LoadTemplateBody({file.absolutePath(), QString()}, file.fileName())
                                                  : LoadTemplateBody({QString(), job.templateTable}, job.templateId);
    // When the template cannot be loaded, nothing is printed and no message is shown.
    if (!body) return false;
    std::unique_ptr<TQuery> ownMaster, ownDetail;
    TTemplateData data;
    data.fields = ReceiptPrintFields();
    data.storeName = job.storeName;
    data.master = FindDataBinding(kMaster);
    data.detail = FindDataBinding(kDetail);
    // If either binding is missing, both are replaced, so master and detail always come from the
    // same source; the unique_ptrs keep the own queries open until after printing.
    if (!data.master || !data.detail) {
        ownMaster = OpenSqlQuery(kDb, QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_RECORD_ID = ") +
                                          Quoted(job.ticket.SellRecordId));
        ownDetail = OpenSqlQuery(kDb, DetailSql(job.ticket));
        data.master = ownMaster.get();
        data.detail = ownDetail.get();
    }
    const TReportLayout layout = LayoutTemplate(*body, data);
    QPrinter printer(QPrinter::HighResolution);
    ApplyPaper(printer, layout.paper);
    // Only a failure during printing shows the error message.
    if (PrintReportLayout(layout, printer)) return true;
    ShowError(QStringLiteral("打印过程发生错误"));
    return false;
}

void DesignReceiptTemplate(QWidget* owner, const ReceiptTemplateDesign& d) {
    TSelectPrintTableForm form(owner);
    form.setWindowTitle(d.title);
    form.PrintIndex = d.printIndex;
    form.TemplateKind = 2;
    form.MasterDetailFields = ReceiptPrintFields();
    form.MasterBinding = d.bindings.value(0);
    form.DetailBinding = d.bindings.value(1);
    form.TemplateDir = d.templateFolder;
    form.TemplateTable = d.templateTable;
    form.StoreName = d.storeName;
    form.ExcelEnabled = d.exportEnabled;
    RunModal(form);
}

}  // namespace kv
