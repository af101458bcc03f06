#pragma once

// "Médicaments": the establishment's products with their pharmaceutical record, stock, stock
// outside batches and next expiry, searched by name, DCI or barcode; with "pharmacy.update" a
// row opens its record dialog. The list follows the database.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "shared/widgets/watched_table_model.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class ListTable;
class SearchField;
class WatchedQuery;

class MedicinesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit MedicinesPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<MedicineRow>& rows() const;
    // The shown texts of a row's cells, in column order.
    QStringList cellTexts(int row) const;
    SearchField* searchField() const { return m_search; }
    ListTable* list() const { return m_list; }
    // Opens the record dialog of row `row` when the session may change records; true when shown.
    bool openRow(int row);

private:
    void watch(const QString& text);

    AppContext& m_context;
    QString m_today;
    bool m_canUpdate = false;
    SearchField* m_search = nullptr;
    ListTable* m_list = nullptr;
    QPointer<WatchedQuery> m_query;
    WatchedTableModel<MedicineRow>* m_model = nullptr;
};
