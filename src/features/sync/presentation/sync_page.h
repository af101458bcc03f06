#pragma once

// The synchronisation screen ("/sync"): the account card (the connect form while this computer is
// not linked, else the connected card) and the activity card, side by side when the body is
// wider than 980 pixels (the account card in a 420-pixel column), else stacked. It follows the
// run's one SyncController: a connection or disconnection swaps the account card.

#include <QWidget>

class AppContext;
class QBoxLayout;
class QLabel;
class QScrollArea;
class SyncActivityCard;
class SyncConnectForm;
class SyncConnectedCard;
class SyncController;

class SyncPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SyncPage(AppContext& context, QWidget* parent = nullptr);

    // The account card on view: one of the two is null.
    SyncConnectForm* connectForm() const { return m_form; }
    SyncConnectedCard* connectedCard() const { return m_card; }
    SyncActivityCard* activityCard() const { return m_activity; }
    // The failure shown in place of the cards, or null.
    QLabel* failureLabel() const { return m_failure; }
    QWidget* body() const { return m_body; }
    bool isSideBySide() const { return m_sideBySide; }

    static constexpr int sideBySideAbove = 980;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void arrange(int width);

    AppContext& m_context;
    SyncController* m_controller = nullptr;
    QWidget* m_body = nullptr;
    QBoxLayout* m_columns = nullptr;
    QScrollArea* m_accountArea = nullptr;
    QWidget* m_accountHolder = nullptr;
    SyncConnectForm* m_form = nullptr;
    SyncConnectedCard* m_card = nullptr;
    SyncActivityCard* m_activity = nullptr;
    QLabel* m_failure = nullptr;
    bool m_canUpdate = false;
    bool m_sideBySide = false;
};
