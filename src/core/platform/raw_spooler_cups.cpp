#include "core/platform/raw_spooler.h"

#include "core/platform/raw_spooler_failures.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// How long the scheduler may stay silent at any step (connecting, each answer) before the job
// fails: the cashier hears of a scheduler that accepts and never answers within the printing
// time-out of 5 s (the library first waits 1 s for the scheduler to ask for the request's body)
// instead of after the library's own minutes.
constexpr int silenceMs = 4000;

// How long a job that waits or prints is watched after submission for the scheduler to finish,
// hold or drop it, and how often its state is read meanwhile. A job still printing after that is
// taken as delivered.
constexpr int settleMs = 1000;
constexpr int settlePollMs = 50;

// A connection of our own to the scheduler, so that its waits are bounded.
class SchedulerConnection final
{
public:
    SchedulerConnection()
        : m_http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, silenceMs, nullptr),
                 &httpClose)
    {
        if (m_http)
            httpSetTimeout(m_http.get(), silenceMs / 1000.0, &SchedulerConnection::onSilence, this);
    }

    http_t* get() const { return m_http.get(); }
    bool timedOut() const { return m_timedOut; }

    [[noreturn]] void failUnreachable() const
    {
        throw spoolerUnreachable(QString::fromUtf8(cupsServer()), ippPort(), networkReason(NetworkFailure::noAnswer));
    }

private:
    // Called when the scheduler has been silent for the time-out: give up at once.
    static int onSilence(http_t*, void* self)
    {
        static_cast<SchedulerConnection*>(self)->m_timedOut = true;
        return 0;
    }

    std::unique_ptr<http_t, void (*)(http_t*)> m_http;
    bool m_timedOut = false;
};

// One attribute of the printer `name` (its state, whether it accepts jobs).
struct QueueState {
    ipp_pstate_t state = IPP_PSTATE_IDLE;
    bool accepting = true;
};

std::optional<QueueState> queueState(http_t* http, const char* name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = { "printer-state", "printer-is-accepting-jobs" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response)
        return std::nullopt;
    QueueState queue;
    if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        queue.state = ipp_pstate_t(ippGetInteger(state, 0));
    if (ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        queue.accepting = ippGetBoolean(accepting, 0) != 0;
    ippDelete(response);
    return queue;
}

// A raw job on the queue `name`, created by a request of its own on `http`: cupsCreateJob looks
// the queue up first and, when the scheduler does not answer, again through the library's default
// connection with its own minute-long waits. The job's id, or 0 with cupsLastError() set.
int createJob(http_t* http, const char* name, const char* title)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name);
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
    ipp_t* response = cupsDoRequest(http, request, "/");
    int job = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE)
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    ippDelete(response);
    return job;
}

std::optional<ipp_jstate_t> jobState(http_t* http, int job)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response)
        return std::nullopt;
    std::optional<ipp_jstate_t> state;
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        state = ipp_jstate_t(ippGetInteger(attribute, 0));
    ippDelete(response);
    return state;
}

} // namespace

void spoolRawJob(const QString& printerName, const QString& documentName, const QByteArray& bytes)
{
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = documentName.toUtf8();

    const SchedulerConnection scheduler;
    if (!scheduler.get())
        throw printerNotFound(printerName);  // no scheduler listens
    http_t* http = scheduler.get();

    const int job = createJob(http, name.constData(), title.constData());
    if (job == 0) {
        if (scheduler.timedOut())
            scheduler.failUnreachable();
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
            || status == IPP_STATUS_ERROR_INTERNAL)
            throw printerNotFound(printerName);
        throw printerRefusedJob(printerName);
    }

    // From here the job exists: it is either finished or cancelled, exactly once.
    bool delivered = cupsStartDocument(http, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        == HTTP_STATUS_CONTINUE;
    if (delivered && !bytes.isEmpty())
        delivered = cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(http, name.constData());
    if (!delivered || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cupsCancelJob2(http, name.constData(), job, 0);
        if (scheduler.timedOut())
            scheduler.failUnreachable();
        throw incompleteSend(printerName);
    }

    // Handed over is not printed: a stopped queue keeps the job, a held job waits, an aborted one
    // is gone. The cashier is told now, while the customer is still there. The scheduler starts a
    // job a moment after taking it, and drops a job its device refuses only then: the state is
    // read again while the job waits or prints, for a short while at most.
    std::optional<ipp_jstate_t> state = jobState(http, job);
    const QDeadlineTimer settled(settleMs);
    while ((state == IPP_JSTATE_PENDING || state == IPP_JSTATE_PROCESSING) && !settled.hasExpired()
           && !scheduler.timedOut()) {
        if (state == IPP_JSTATE_PENDING) {
            // A stopped queue keeps its jobs pending: no need to watch them.
            const std::optional<QueueState> queue = queueState(http, name.constData());
            if (queue && queue->state == IPP_PSTATE_STOPPED)
                throw printerPaused(printerName);
        }
        QThread::msleep(settlePollMs);
        state = jobState(http, job);
    }
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED)
        throw printerRefusedJob(printerName);
    // A held job waits for a release, a stopped one (its device could not be reached) for a
    // restart, even on a queue that stays idle and accepting.
    if (state == IPP_JSTATE_HELD || state == IPP_JSTATE_STOPPED)
        throw printerPaused(printerName);
    if (state == IPP_JSTATE_COMPLETED)
        return;
    const std::optional<QueueState> queue = queueState(http, name.constData());
    if (queue && queue->state == IPP_PSTATE_STOPPED)
        throw printerPaused(printerName);
    if (!state && !queue && scheduler.timedOut())
        scheduler.failUnreachable();
}

QStringList installedPrinters()
{
    const SchedulerConnection scheduler;
    if (!scheduler.get())
        return {};
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(scheduler.get(), &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (dests[i].instance == nullptr)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}
