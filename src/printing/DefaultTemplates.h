#pragma once
// The print templates every shop starts with: the catalogue rows the set-up writes and
// the bodies that go with them, so each preselected template previews and prints at
// once. A shop whose bodies are missing gets them back when it is opened.

#include "printing/PrintTemplate.h"
#include "printing/PrintTemplateLogic.h"

#include <QString>
#include <vector>

namespace kv {

struct TDefaultTemplate {
    const char* id;     // PRINT_ID, names the body file
    const char* index;  // PRINT_INDEX, the report group
    const char* name;   // PRINT_NAME
    const char* type;   // PRINT_TYPE
};

// "商品销售单据" / "商品退货单据" of the settlement window, "产品销售单资料" of its
// list, and the sales and return receipts of the till.
const std::vector<TDefaultTemplate>& DefaultTemplates();

// The body a default template starts with; its placeholders are the captions the
// group's window offers.
TPrintTemplate DefaultTemplateBody(const TDefaultTemplate& t);

// Writes the body of each default catalogue row that has none in the store; a body that
// is there (the shop's own design) is left alone. Returns how many were written;
// a body that cannot be written is told in the system's words.
int RestoreDefaultTemplateBodies(const TTemplateStore& store);

}  // namespace kv
