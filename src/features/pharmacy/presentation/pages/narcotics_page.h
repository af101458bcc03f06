#pragma once

// "Registre des stupéfiants": the register of a chosen period (today, yesterday, this week, this
// month at first, last month, this year) computed when the period changes, and its export as a
// PDF or a workbook into the reports folder, with the notice "Registre enregistré : {a}" and
// its "Afficher".

#include "features/pharmacy/domain/narcotic_entry.h"

#include "features/reports/domain/report_period.h"
#include "shared/documents/export_format.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class ListTable;
class QComboBox;
class QPushButton;
class QStandardItemModel;

class NarcoticsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit NarcoticsPage(AppContext& context, QWidget* parent = nullptr);

    const ReportPeriod& period() const { return m_period; }
    void choosePeriod(PeriodKind kind);
    const std::vector<NarcoticEntry>& entries() const { return m_entries; }
    QStringList cellTexts(int row) const;
    // The file written, or nothing after a refusal (shown as a notice).
    std::optional<QString> exportAs(ExportFormat format);

    QComboBox* periodBox() const { return m_periodBox; }
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* excelButton() const { return m_excel; }
    ListTable* list() const { return m_list; }

private:
    void load();

    AppContext& m_context;
    ReportPeriod m_period;
    std::vector<NarcoticEntry> m_entries;
    QComboBox* m_periodBox;
    QPushButton* m_pdf;
    QPushButton* m_excel;
    ListTable* m_list;
    QStandardItemModel* m_model;
};
