#pragma once

// The cash screen: the signed-in user's open cash session in the current establishment, with its
// expected cash and its movements, newest first; opening a session with a float, manual cash in
// and cash out with a reason, and closing with the counted cash, which shows the difference.
// Under them, the user's sessions closed over the last 30 calendar days on every computer of the
// shop, each naming the computer whose drawer it counted, this computer's marked as such.
//
// Everything shown follows the database (the open session, its movements, the history), so a
// movement recorded anywhere shows at once; the screen keeps nothing of its own. Each button is
// there only with its right: "cash.create" to open, "cash.update" for cash in and out,
// "cash.validate" to close. Each action runs from its form while the form is open: a refusal is
// shown over it and keeps what was typed. Closing with 0 counted (the form's pre-filled value)
// asks first.

#include "features/cash/presentation/pages/cash_history.h"

#include "core/database/generated/finance_tables.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;
struct AppSession;

class CashPage final : public QWidget
{
    Q_OBJECT

public:
    // How many calendar days, today included, the history covers.
    static constexpr int historyDays = 30;

    explicit CashPage(AppContext& context, QWidget* parent = nullptr);

    // The actions of the buttons, each starting with its prompts.
    void openCash();
    void recordMovement(bool cashIn);
    void closeCash();

    // What is shown: the open session, its movements, the closed sessions of the history.
    const std::optional<CashSession>& openSession() const { return m_open; }
    const std::vector<CashTransaction>& movements() const { return m_movements; }
    const std::vector<ClosedSession>& history() const { return m_history; }

    // Null when absent (no open session, or no right).
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* cashInButton() const { return m_cashInButton; }
    QPushButton* cashOutButton() const { return m_cashOutButton; }
    QPushButton* closeButton() const { return m_closeButton; }

private:
    // Asks over the closing form before a session is closed with 0 counted; false when declined.
    bool confirmZeroCount(QWidget* form);
    void rebuild();
    void showSession();
    void showMovements();
    void showHistory();

    AppContext& m_context;
    QVBoxLayout* m_layout;
    QWidget* m_scaffold = nullptr;
    QVBoxLayout* m_sessionArea = nullptr;
    QVBoxLayout* m_historyArea = nullptr;
    QLabel* m_failure = nullptr;
    WatchedQuery* m_openQuery = nullptr;
    WatchedQuery* m_movementsQuery = nullptr;
    WatchedQuery* m_historyQuery = nullptr;
    QVBoxLayout* m_movementsList = nullptr;
    std::optional<CashSession> m_open;
    std::vector<CashTransaction> m_movements;
    std::vector<ClosedSession> m_history;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_cashInButton = nullptr;
    QPushButton* m_cashOutButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// "Attendu : …\nCompté : …\nÉcart : …" for a closed session (translated), the difference "aucun"
// when it is 0 or missing.
QString closingSummary(const AppSession* session, const CashSession& closed);
