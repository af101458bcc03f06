#pragma once

// The workshop board: the orders in the workshop as cards in four status columns (received,
// quoted, in progress, completed and waiting for delivery), with the number of late orders in
// the subtitle. A card opens its order; "Réception" (with "workshop.create") receives a new one.
// The board follows the database.

#include <QList>
#include <QStringList>
#include <QWidget>

class AppContext;
class PageScaffold;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WorkOrdersFeed;

class WorkshopBoardPage final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkshopBoardPage(AppContext& context, QWidget* parent = nullptr);

    QString subtitle() const;
    // Null without "workshop.create".
    QPushButton* receptionButton() const { return m_receptionButton; }
    // Per column, its title and count, then each card's title, followed by " (en retard)" for a
    // card shown late.
    QList<QStringList> columnTexts() const { return m_columnTexts; }

private:
    void rebuild();

    AppContext& m_context;
    PageScaffold* m_scaffold = nullptr;
    QLabel* m_failure = nullptr;
    QPushButton* m_receptionButton = nullptr;
    QList<QVBoxLayout*> m_columns;
    WorkOrdersFeed* m_feed = nullptr;
    QList<QStringList> m_columnTexts;
};
