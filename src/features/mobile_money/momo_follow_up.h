#pragma once

// The follow-up of one CamPay transaction, on the interface thread:
//
//   1. deadline = now + pacing.deadline (the service's clock);
//   2. while now is before the deadline: wait pacing.interval, ask `status` on a worker thread
//      (a refusal — no network, time-out, refused token or call, unexpected answer — counts as
//      pending), emit it; a final status (complete, failed) ends the follow-up right after;
//   3. once the deadline has passed: emit failed and end.
//
// Any other failure of a query ends the follow-up with `failedWith` (the text to show) instead of
// waiting on: a cut connection or a broken handshake must not leave the till waiting for ever.
//
// `cancel` stops it: no signal comes after it, and a query already under way runs to its end
// unheard. The object deletes itself once it has ended or been cancelled and no query is under
// way; holders keep a QPointer.

#include "features/mobile_money/mobile_money_service.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

class MomoFollowUp final : public QObject
{
    Q_OBJECT

public:
    // Starts at once (the first query after one interval).
    MomoFollowUp(const MobileMoneyService& service, QString reference);

    const QString& reference() const { return m_reference; }
    void cancel();

signals:
    void statusReceived(MomoStatus status);
    void failedWith(const QString& text);
    // After the last status or failure; never after cancel.
    void ended();

private:
    void next();
    void query();
    void finish();

    const MobileMoneyService& m_service;
    QString m_reference;
    QDateTime m_deadline;
    QTimer m_wait;
    bool m_querying = false;
    bool m_over = false;
};
