#pragma once

// One month's pay of every active employee: the parts of each pay and its net, the month's total,
// a bonus per employee and month, the payslip PDF and the payment of a month.

#include "features/staff/domain/payslip_draft.h"

#include <QDate>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

class AppContext;
class QLabel;
class QVBoxLayout;
class WatchedQuery;

class PayrollTab final : public QWidget
{
    Q_OBJECT

public:
    PayrollTab(AppContext& context, WatchedQuery* employees, QWidget* parent = nullptr);

    // "YYYY-MM" of the month shown.
    QString period() const;
    QString monthLabel() const;
    void moveBy(int months);
    const std::vector<PayslipDraft>& drafts() const { return m_drafts; }

private:
    void reload();
    void editBonus(const PayslipDraft& draft);
    void pay(const PayslipDraft& draft);
    void openPdf(const PayslipDraft& draft);

    AppContext& m_context;
    WatchedQuery* m_employees;
    QDate m_month;
    // Typed bonuses by employee and period: a bonus belongs to the month it was typed for.
    std::map<std::pair<QString, QString>, qint64> m_bonuses;
    std::vector<PayslipDraft> m_drafts;
    QLabel* m_monthLabel;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
