#include "members/MemberPrint.h"

namespace kv {

// Waiting for the report engine and preview: until they are merged these print nothing.
void PrintMemberList(TDataSet&, QWidget*) {}
void PrintGiftList(TDataSet&, QWidget*) {}

}  // namespace kv
