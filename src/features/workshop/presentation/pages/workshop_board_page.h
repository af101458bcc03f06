#pragma once

// The workshop board: the orders in the workshop as cards in four status columns (received,
// quoted, in progress, completed and waiting for delivery), with the number of late orders in
// the subtitle. A card opens its order; "Réception" (with "workshop.create") receives a new one.
// The board follows the database; a change redraws only the cards whose facts changed (a column
// whose orders changed, or changed places, is drawn again).

#include <QList>
#include <QStringList>
#include <QWidget>

#include <vector>

class AppContext;
struct AppSession;
class QHBoxLayout;
struct WorkOrderView;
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
    // "Erreur : {a}" while a read failed (the columns hidden), else empty.
    QString failureText() const;

private:
    // What one card shows; a card is built again only when these change.
    struct CardFacts {
        QString orderId;
        QString title;
        QString identifier;  // the asset's, shown in a framed badge; empty without one
        QString who;
        QString request;
        QString due;          // day and month of the promised day, or empty
        QString tasks;        // "done/total", or empty without tasks
        QString technicians;
        QString amount;
        bool late = false;
        bool operator==(const CardFacts&) const = default;
    };
    struct BoardColumnWidgets {
        QHBoxLayout* header = nullptr;
        QVBoxLayout* cards = nullptr;
        QLabel* none = nullptr;
        std::vector<CardFacts> facts;
    };

    void rebuild();
    static CardFacts cardFacts(const WorkOrderView& view, const QString& today, const AppSession* session);
    QWidget* buildCard(const CardFacts& facts, QWidget* owner);

    AppContext& m_context;
    PageScaffold* m_scaffold = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_columnsArea = nullptr;  // the four columns, hidden while a read failed
    QPushButton* m_receptionButton = nullptr;
    QList<BoardColumnWidgets> m_columns;
    WorkOrdersFeed* m_feed = nullptr;
    QList<QStringList> m_columnTexts;
};
