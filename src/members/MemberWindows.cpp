/*
 * Hands three member windows to callers as new forms owned by the given widget, while the birthday
 * reminder settings window lives on the stack and runs modally until closed.
 */
#include "members/MemberWindows.h"

#include "controls/ModalRunner.h"
#include "members/ClientFormUnit.h"
#include "members/ClientGiftFormUnit.h"
#include "members/SetClientDataFormUnit.h"
#include "members/SetClientFormUnit.h"

namespace kv {

TKVBaseForm* MakeClientForm(QWidget* owner) { return new TClientForm(owner); }
TKVBaseForm* MakeSetClientDataForm(QWidget* owner) { return new TSetClientDataForm(owner); }
TKVBaseForm* MakeClientGiftForm(QWidget* owner) { return new TClientGiftForm(owner); }

void RunSetClientForm(QWidget* parent) {
    TSetClientForm form(parent);
    RunModal(form);
}

}  // namespace kv
