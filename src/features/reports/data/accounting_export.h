#pragma once

// The SYSCOHADA double entries of one period of the session's establishment, for the accountant:
// one balanced entry per counted sale, customer return, received purchase, validated expense and
// validated customer or supplier payment, laid out as a report document with the journal, the
// balance of the accounts used and the list of journals. Read only; requires "reports.export"
// before anything is read. A missing name, category or method never fails: defaults apply.

#include "features/reports/domain/report_period.h"
#include "features/reports/export/report_document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

class AppDatabase;
struct AppSession;

struct JournalLine {
    QString journal; // "VE", "AC", "CA", "BQ" or "MM"
    QDateTime date;
    QString piece;
    QString account;
    QString label;
    qint64 debit = 0;
    qint64 credit = 0;

    bool operator==(const JournalLine&) const = default;
};

// The charge account of an expense category, by keywords of its lowered name ("638" when none).
QString expenseAccount(const std::optional<QString>& categoryName);
// The treasury account and journal of a payment method code ("571" and "CA" by default).
std::pair<QString, QString> treasuryFor(const std::optional<QString>& methodCode);
// The title of an account of the balance, empty when unknown.
QString accountLabel(const QString& account);

class AccountingExport final
{
public:
    // The database is borrowed and must outlive the export.
    explicit AccountingExport(AppDatabase& database);

    // The entries of the period (start included, end excluded), sorted by date then journal,
    // keeping the order in which they were derived otherwise.
    QList<JournalLine> lines(const AppSession& session, const ReportPeriod& period) const;
    // `generatedAt` is the moment written on the document.
    ReportDocument document(const AppSession& session, const ReportPeriod& period, const QDateTime& generatedAt) const;

private:
    AppDatabase& m_database;
};
