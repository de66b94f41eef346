#pragma once
// Raw jobs to the default destination of the print spooler (CUPS): the bytes reach
// the printer as they are, no filter in between.

#include <QByteArray>
#include <QString>

namespace kv {

// The default destination's name; empty when the spooler knows none or is not running.
QString DefaultPrinterName();
// True when the spooler has at least one destination.
bool AnyPrinterInstalled();

struct SpoolResult {
    bool ok = false;
    bool noPrinter = false;  // no default destination
    int errorCode = 0;       // the spooler's status code when it refused the job
    QString errorText;
};

// One raw job with the title holding exactly the bytes, to the default destination.
SpoolResult SpoolRawJob(const QString& title, const QByteArray& bytes);

}  // namespace kv
