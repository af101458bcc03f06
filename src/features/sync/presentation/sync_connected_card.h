#pragma once

// The account card of a linked computer: the company and e-mail, the server, the last run and
// what waits to be sent, the last error (or else the last message), "Synchroniser maintenant"
// (disabled while a run is under way, whoever started it) and, for a session that may
// "settings.update", the confirmed disconnection.

#include <QWidget>

class ProgressCircle;
class QLabel;
class QPushButton;
class SyncController;
struct SyncState;

class SyncConnectedCard final : public QWidget
{
    Q_OBJECT

public:
    SyncConnectedCard(SyncController& controller, bool canUpdate, QWidget* parent = nullptr);

    void showState(const SyncState& state);

    QLabel* companyLabel() const { return m_company; }
    QLabel* emailLabel() const { return m_email; }
    QLabel* serverValue() const { return m_server; }
    QLabel* lastRunValue() const { return m_lastRun; }
    QLabel* pendingValue() const { return m_pending; }
    // The message box and its text: the box is hidden when there is nothing to say.
    QWidget* messageBox() const { return m_messageBox; }
    QLabel* messageText() const { return m_message; }
    // "error" or "info" while the box shows.
    QString messageKind() const { return m_messageKind; }
    QPushButton* syncButton() const { return m_sync; }
    // Null without "settings.update".
    QPushButton* disconnectButton() const { return m_disconnect; }

    void synchronise();
    void disconnectComputer();

private:
    SyncController& m_controller;
    QLabel* m_company;
    QLabel* m_email;
    QLabel* m_server;
    QLabel* m_lastRun;
    QLabel* m_pending;
    QWidget* m_messageBox;
    QLabel* m_messageIcon;
    QLabel* m_message;
    QString m_messageKind;
    QPushButton* m_sync;
    ProgressCircle* m_progress;
    QPushButton* m_disconnect = nullptr;
    bool m_syncHadFocus = false;  // the button had the keyboard when its run began
};
