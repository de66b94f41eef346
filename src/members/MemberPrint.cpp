#include "members/MemberPrint.h"

#include "members/MemberReports.h"
#include "printing/PrevFormUnit.h"

namespace kv {

namespace {

// The preview with the list's own export; the layout is prepared before it shows, so
// every footer knows the page count.
void Preview(const TListPrint& p, TDataSet& data, QWidget* parent) {
    auto* form = new TPrevForm(parent);
    form->Excel = p.excel;
    form->setExcelDataSet(&data);
    form->setPages(TReportPages(p.report, data));
    form->show();
}

}  // namespace

void PrintMemberList(TDataSet& clients, QWidget* parent) { Preview(MemberListPrint(clients), clients, parent); }
void PrintGiftList(TDataSet& gifts, QWidget* parent) { Preview(GiftListPrint(gifts), gifts, parent); }

}  // namespace kv
