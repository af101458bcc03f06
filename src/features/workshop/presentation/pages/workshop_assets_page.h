#pragma once

// The customers' vehicles and equipment: a table of the establishment's assets (active ones
// first, then by latest visit) narrowed by a search over plate, label, serial number and owner.
// Each change of text replaces the watched list, so a list asked earlier never replaces a newer
// one. A row opens the asset's history; "Nouveau" (with "workshop.create") adds an asset.

#include "features/workshop/domain/workshop_models.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class WatchedQuery;

class WorkshopAssetsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkshopAssetsPage(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_new; }
    QTableWidget* table() const { return m_table; }
    // The table's rows, cells joined by " | ", or the empty or failure text alone.
    QStringList rowTexts() const;
    const std::vector<AssetEntry>& entries() const { return m_entries; }

private:
    void query();
    void redraw();
    // "Erreur : {a}" in place of the table; the search field and the action stay usable.
    void showFailure(const QString& error);

    AppContext& m_context;
    WatchedQuery* m_query = nullptr;
    std::vector<AssetEntry> m_entries;
    QString m_error;
    QLineEdit* m_search;
    QPushButton* m_new = nullptr;
    QStackedWidget* m_stack;
    QLabel* m_message;
    QTableWidget* m_table;
};
