#pragma once

// One month's pay of every active employee, one painted line each in a view (no widget per
// employee): the parts of each pay and its net, the month's total, a bonus per employee and month
// (the line's menu), the payslip PDF (its icon) and the payment of a month (its link).

#include "features/staff/domain/payslip_draft.h"

#include "shared/widgets/card_line.h"

#include <QDate>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

class AppContext;
class ListTable;
class QLabel;
class QVBoxLayout;
class TabRows;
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
    ListTable* list() const { return m_list; }
    QLabel* totalLabel() const { return m_total; }

private:
    void reload();
    CardLine lineOf(const PayslipDraft& draft) const;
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
    ListTable* m_list = nullptr;
    TabRows* m_rows = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_total = nullptr;
};
