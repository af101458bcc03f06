/*
 * Polls one transaction in a loop of next, timer and query. A final status, a breakdown, the
 * deadline or cancel sets m_over, which closes the loop for good. m_querying then decides whether
 * cancel deletes the object or leaves that to the running query's callback.
 */
#include "features/mobile_money/momo_follow_up.h"

#include "core/errors/failures.h"
#include "shared/widgets/run_in_background.h"

MomoFollowUp::MomoFollowUp(const MobileMoneyService& service, QString reference)
    : m_service(service)
    , m_reference(std::move(reference))
    , m_deadline(service.clock().now().addMSecs(service.pacing().deadline.count()))
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(service.pacing().interval);
    connect(&m_wait, &QTimer::timeout, this, &MomoFollowUp::query);
    next();
}

void MomoFollowUp::cancel()
{
    if (m_over)
        return;
    m_over = true;
    m_wait.stop();
    // A running query still reports to this object, so deletion waits for its callback.
    if (!m_querying)
        deleteLater();
}

void MomoFollowUp::next()
{
    // Tested before each wait, not during a query: an answer that comes after the deadline is
    // still delivered.
    if (m_service.clock().now() >= m_deadline) {
        emit statusReceived(MomoStatus::failed);
        finish();
        return;
    }
    m_wait.start();
}

void MomoFollowUp::query()
{
    if (m_over)
        return;
    m_querying = true;
    const MobileMoneyService& service = m_service;
    runInBackground(
        this,
        [&service, reference = m_reference] {
            try {
                return service.status(reference);
            } catch (const BusinessException&) {
                // Such a failure says nothing about the payment itself, so polling goes on until
                // the deadline.
                return MomoStatus::pending;
            }
        },
        [this](MomoStatus status) {
            m_querying = false;
            if (m_over) {
                deleteLater();
                return;
            }
            emit statusReceived(status);
            if (m_over) // cancelled by a listener of the status
                return;
            if (status != MomoStatus::pending)
                finish();
            else
                next();
        },
        [this](const QString& text) {
            m_querying = false;
            if (m_over) {
                deleteLater();
                return;
            }
            emit failedWith(text);
            finish();
        });
}

void MomoFollowUp::finish()
{
    if (m_over)
        return;
    m_over = true;
    emit ended();
    deleteLater();
}
