#pragma once
// The "普通打印机" receipt and its template windows, on the user templates of the
// printing folder (the receipt template windows: POSPayDefaultFormUnit.h).

#include "pos/PosDevices.h"
#include "printing/PrintTemplate.h"

namespace kv {

// The sales screen's print fields: the ticket's as single values ("M"), the lines'
// as columns ("D").
TPrintFieldsArray ReceiptPrintFields();
// Prints the template straight to the default printer, no preview. The ticket and
// lines are the sales screen's own buffers when it has bound them ("SellPosForm.Query",
// "SellPosForm.QyDetail"), else read back from the working tables.
bool PrintReceiptWithTemplate(const TemplateReceiptJob& job);

}  // namespace kv
