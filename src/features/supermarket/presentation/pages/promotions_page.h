#pragma once

// The promotions screen: the establishment's promotions sorted by state (running, upcoming,
// ended, switched off), each with its label, target, days and weekdays, its state, its switch
// and its delete button; a tap opens the dialog. The list follows the database.

#include "core/database/generated/retail_tables.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <vector>

class AppContext;
class QLabel;
class QPushButton;
class ScreenStates;
class QVBoxLayout;
class WatchedQuery;

class PromotionsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit PromotionsPage(AppContext& context, QWidget* parent = nullptr);

    // The promotions as listed, in the screen's order.
    const std::vector<Promotion>& shown() const { return m_shown; }
    // Each row's title and subtitle as shown, in order.
    QStringList titles() const { return m_titles; }
    QStringList subtitles() const { return m_subtitles; }
    QPushButton* newButton() const { return m_newButton; }
    bool showsEmptyState() const;
    QString failureMessage() const;

    // Opens the dialog on `promotion`, or on a new one; modal.
    void openDialog(const std::optional<Promotion>& promotion);
    // Asks for confirmation, then deletes.
    void remove(const Promotion& promotion);
    void setActive(const Promotion& promotion, bool active);

private:
    void watch();
    void rebuild();
    void readNames();
    QWidget* row(const Promotion& promotion, QWidget* parent);
    QString targetText(const Promotion& promotion) const;

    AppContext& m_context;
    QPushButton* m_newButton = nullptr;
    ScreenStates* m_stack = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedQuery* m_aisles = nullptr;
    WatchedQuery* m_categories = nullptr;
    QHash<QString, QString> m_productNames;
    QHash<QString, QString> m_categoryNames;
    QHash<QString, QString> m_aisleNames;
    std::vector<Promotion> m_shown;
    QStringList m_titles;
    QStringList m_subtitles;
};
