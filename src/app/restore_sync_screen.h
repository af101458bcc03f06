#pragma once

// The screen that start-up shows after a restore on a computer linked to an account, before the
// application and so before the till: the first synchronisation runs at once (through the
// synchronisation controller) and brings back every number the account holds, so that the
// counters move past them before any document is numbered. When the run fails, the cashier
// tries again or chooses to work offline, told that numbers may then repeat.

#include <QWidget>

#include <functional>

class AppContext;
class QLabel;
class QPushButton;

class RestoreSyncScreen final : public QWidget
{
    Q_OBJECT

public:
    // `proceed` shows the application; it runs once, after a run that succeeded or the choice to
    // work offline.
    RestoreSyncScreen(AppContext& context, std::function<void()> proceed, QWidget* parent = nullptr);

    // Starts a run (the first one, and "Réessayer").
    void start();
    // "Travailler hors ligne".
    void workOffline();

    QLabel* status() const noexcept { return m_status; }
    QPushButton* retryButton() const noexcept { return m_retry; }
    QPushButton* offlineButton() const noexcept { return m_offline; }

private:
    void showFailure(const QString& failure);

    AppContext& m_context;
    std::function<void()> m_proceed;
    QLabel* m_status;
    QLabel* m_warning;
    QPushButton* m_retry;
    QPushButton* m_offline;
};
