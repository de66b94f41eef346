/*
 * Opens the settings window and the running-totals window modally on the owner; only the settings
 * window reports whether it was accepted.
 */
#include "pos/FrontDeskDevices.h"

#include "controls/ModalRunner.h"
#include "pos/POSPayDefaultFormUnit.h"
#include "pos/ShowMoneyFormUnit.h"

namespace kv {

bool EditPosSettings(QWidget* owner) {
    TPOSPayDefaultForm form(owner);
    return RunModal(form) == QDialog::Accepted;
}

void ShowRunningTotals(QWidget* owner) {
    TShowMoneyForm form(owner);
    RunModal(form);
}

}  // namespace kv
