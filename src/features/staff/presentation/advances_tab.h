#pragma once

// The establishment's salary advances, newest first, each still to be withheld or withheld, and
// a new advance given through the advance dialog.

#include <QWidget>

class AppContext;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

class AdvancesTab final : public QWidget
{
    Q_OBJECT

public:
    AdvancesTab(AppContext& context, WatchedQuery* employees, QWidget* parent = nullptr);

private:
    void rebuild();
    void give();

    AppContext& m_context;
    WatchedQuery* m_employees;
    WatchedQuery* m_advances;
    QPushButton* m_giveButton = nullptr;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
