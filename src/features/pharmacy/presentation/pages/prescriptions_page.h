#pragma once

// "Ordonnances": the register of the dispensings made against a prescription, latest first,
// searched by patient, prescriber or number; a row opens its detail. The list follows the
// database.

#include "features/pharmacy/domain/prescription_models.h"

#include "shared/widgets/watched_table_model.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class ListTable;
class SearchField;
class WatchedQuery;

class PrescriptionsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit PrescriptionsPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<PrescriptionView>& rows() const;
    QStringList cellTexts(int row) const;
    SearchField* searchField() const { return m_search; }
    ListTable* list() const { return m_list; }
    void openRow(int row);

private:
    void watch(const QString& text);

    AppContext& m_context;
    SearchField* m_search = nullptr;
    ListTable* m_list = nullptr;
    QPointer<WatchedQuery> m_query;
    WatchedTableModel<PrescriptionView>* m_model = nullptr;
};
