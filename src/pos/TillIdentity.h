#pragma once
// Which till this machine is. On a shop that several tills share, every till has a
// number of its own (1..99, the machine's setting "KVPOSNO"): tickets, the till audit
// and the receipt carry it, held tickets come back at the till that held them, and a
// settlement leaves alone the unpaid tickets of a till that is open.

#include <QString>

namespace kv {

// True when the number was entered on this machine (a shop of one till never enters one).
bool TillNumberEntered();
// The server shop needs a number entered before the first sale.
bool TillNumberRequired();
// The refusal of a typed number, empty when it is one from 1 to 99 (or empty where none
// is required).
QString TillNumberRefusal(const QString& typed);
// Another process has this till's sales screen open: the message that names it, else empty.
QString TillTakenText(const QString& till);
// Why this machine may not sell now (no number where one is needed, or the number is
// open elsewhere); empty when it may.
QString TillRefusal();
// The key of this till's device settings row: "A" for a shop's first (or only) till,
// "A" and the number for the others, whose printers and drawers are their own.
QString TillSettingsLetter();
// Stores the number for this machine and says it to the other processes at once.
bool SetTillNumber(const QString& till);

}  // namespace kv
