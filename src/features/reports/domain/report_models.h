#pragma once

// The activity report of one establishment over one period, with the report of the period before
// it. Plain immutable values: amounts in minor units, quantities in thousandths, rates in per-mille
// (1000 = 100 %). The four position figures (stock value, receivables, supplier debts, unbilled
// workshop parts) describe the establishment when the report was computed, whatever the period.

#include "features/reports/domain/report_period.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

struct SalesSummary {
    qint64 count = 0;        // counted sales: "validated", "partially_paid" or "paid"
    qint64 total = 0;        // their totals, tax included
    qint64 tax = 0;
    qint64 discount = 0;
    qint64 balanceDue = 0;
    qint64 cancelledCount = 0;
    qint64 cancelledTotal = 0;
    qint64 returnsCount = 0; // customer returns dated in the period
    qint64 returnsTotal = 0;
    qint64 returnsTax = 0;

    // total ÷ count rounded halves away from zero; 0 without sales.
    qint64 averageBasket() const;
    // Revenue excluding tax, net of returns excluding tax.
    qint64 netRevenueExcludingTax() const { return total - tax - returnsTotal + returnsTax; }

    bool operator==(const SalesSummary&) const = default;
};

struct ProductLine {
    QString name;
    qint64 quantity = 0;
    qint64 revenue = 0; // line totals, tax included, net of returns
    qint64 tax = 0;
    qint64 cost = 0;
    bool operator==(const ProductLine&) const = default;
};

struct UserLine {
    QString name;
    qint64 count = 0;
    qint64 total = 0;
    bool operator==(const UserLine&) const = default;
};

struct MethodLine {
    QString name;
    qint64 incoming = 0;
    qint64 outgoing = 0;
    bool operator==(const MethodLine&) const = default;
};

struct AmountLine {
    QString name;
    qint64 total = 0;
    qint64 count = 0;
    bool operator==(const AmountLine&) const = default;
};

struct DayLine {
    QDateTime day; // local midnight
    qint64 sales = 0;
    qint64 expenses = 0;
    bool operator==(const DayLine&) const = default;
};

struct WorkInProgressLine {
    QString reference;
    QString customer;
    QString status; // work-order status code
    qint64 value = 0; // parts at cost
    bool operator==(const WorkInProgressLine&) const = default;
};

struct PeriodReport {
    // Absent on a single-period report and on the previous report itself.
    std::shared_ptr<const PeriodReport> previous;
    ReportPeriod period = ReportPeriod::custom(QDate(2000, 1, 1), QDate(2000, 1, 1));
    QDateTime generatedAt;
    QString establishmentName;
    QString currencyCode;
    SalesSummary sales;
    qint64 costOfGoodsSold = 0;
    qint64 expensesTotal = 0;
    QList<AmountLine> expensesByCategory;
    qint64 losses = 0;
    qint64 purchasesReceived = 0;
    qint64 supplierPayments = 0;
    QList<MethodLine> paymentsByMethod;
    QList<ProductLine> salesByProduct;
    QList<UserLine> salesByUser;
    QList<DayLine> daily;
    qint64 stockValue = 0;
    qint64 receivables = 0;
    qint64 supplierDebts = 0;
    QList<WorkInProgressLine> workInProgress;

    // A copy of this report carrying `previousReport` (whose own previous is dropped).
    PeriodReport withPrevious(const PeriodReport& previousReport) const;

    qint64 grossMargin() const { return sales.netRevenueExcludingTax() - costOfGoodsSold; }
    qint64 result() const { return grossMargin() - expensesTotal - losses; }
    // Absent when the net revenue excluding tax is 0.
    std::optional<qint64> marginRatePermille() const;
    qint64 cashIn() const;
    qint64 cashOut() const;
    qint64 workInProgressValue() const;

    // (value − previous) × 1000 ÷ |previous|, halves away from zero; absent when previous is 0.
    static std::optional<qint64> evolution(qint64 value, qint64 previousValue);
};

// a ÷ b in floating point rounded to the nearest integer, halves away from zero (b not 0).
qint64 roundedRatio(qint64 a, qint64 b);
