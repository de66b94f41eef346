/*
 * Sends raw bytes to the default CUPS destination as a job of one document: create the job, start
 * a raw document, write the bytes, then finish. Each refusal reports CUPS's last error code and
 * text. DestGuard frees the destination on every return.
 */
#include "platform/devices/RawSpooler.h"

#include <cups/cups.h>

namespace kv {

namespace {
// Owns the single destination returned by cupsGetNamedDest and frees it when the scope ends.
struct DestGuard {
    cups_dest_t* dest = nullptr;
    ~DestGuard() {
        if (dest) cupsFreeDests(1, dest);
    }
};

SpoolResult Refused() {
    SpoolResult r;
    r.errorCode = int(cupsLastError());
    r.errorText = QString::fromUtf8(cupsLastErrorString());
    return r;
}
}  // namespace

QString DefaultPrinterName() {
    DestGuard d;
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    return d.dest ? QString::fromUtf8(d.dest->name) : QString();
}

bool AnyPrinterInstalled() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The destination list is freed with its own count; a count of zero means no printer is
    // installed.
    cupsFreeDests(n, dests);
    return n > 0;
}

SpoolResult SpoolRawJob(const QString& title, const QByteArray& bytes) {
    DestGuard d;
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!d.dest) {
        SpoolResult r;
        r.noPrinter = true;
        return r;
    }
    const QByteArray name = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, d.dest->name, name.constData(), 0, nullptr);
    if (job == 0) return Refused();
    // The raw format passes the bytes to the printer unchanged; the final argument marks this
    // document as the job's last.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, d.dest->name, job, name.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The error is captured before cancelling, since the cancel request would replace CUPS's
        // last error.
        SpoolResult r = Refused();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, d.dest->name, job, 0);
        return r;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        SpoolResult r = Refused();
        // The open document request is finished before the job is cancelled.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, d.dest->name);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, d.dest->name, job, 0);
        return r;
    }
    // Statuses above IPP_STATUS_OK_EVENTS_COMPLETE are outside the successful range, so the job
    // counts as refused.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, d.dest->name) > IPP_STATUS_OK_EVENTS_COMPLETE) return Refused();
    SpoolResult ok;
    ok.ok = true;
    return ok;
}

}  // namespace kv
