/*
 * apply only clears the window's input methods; the other fields are not read here.
 */
#include "forms/KVSetFormUnit.h"

#include "forms/FormLook.h"

namespace kv {

void TKVSetForm::apply(QWidget* window) const { ClearInputMethods(window); }

}  // namespace kv
