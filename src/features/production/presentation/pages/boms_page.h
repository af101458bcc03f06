#pragma once

// The bills-of-materials screen: the establishment's bills in force by product name, each with
// its materials, unit cost, public price and margin, and the dialog that creates or replaces a
// bill. The list follows the database: saved, replaced or removed bills and changed prices show
// at once.

#include "features/production/domain/production_values.h"

#include <QWidget>

#include <vector>

class AppContext;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WatchedQuery;

class BomsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit BomsPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<BomView>& views() const { return m_views; }
    // The card subtitles as shown, in the list's order.
    QStringList subtitles() const;
    QPushButton* newButton() const { return m_newButton; }
    // Opens the dialog on `view`, or on a new bill without one; modal.
    void openDialog(const std::optional<BomView>& view);
    // Asks for confirmation, then removes the bill.
    void remove(const BomView& view);
    bool showsEmptyState() const;
    QString failureMessage() const;

private:
    void watch();
    void rebuild();
    QWidget* card(const BomView& view);

    AppContext& m_context;
    QPushButton* m_newButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_cards = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<BomView> m_views;
    QStringList m_subtitles;
};
