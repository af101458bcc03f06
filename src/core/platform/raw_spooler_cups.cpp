#include "core/platform/raw_spooler.h"

#include "core/platform/raw_spooler_failures.h"

#include <cups/cups.h>

#include <algorithm>

void spoolRawJob(const QString& printerName, const QString& documentName, const QByteArray& bytes)
{
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = documentName.toUtf8();

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0) {
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
            || status == IPP_STATUS_ERROR_INTERNAL)
            throw printerNotFound(printerName);
        throw printerRefusedJob(printerName);
    }

    // From here the job exists: it is either finished or cancelled, exactly once.
    bool delivered = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        == HTTP_STATUS_CONTINUE;
    if (delivered && !bytes.isEmpty())
        delivered = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!delivered || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw incompleteSend(printerName);
    }
}

QStringList installedPrinters()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (dests[i].instance == nullptr)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}
