#pragma once

// The expanded part of a contract of the contracts list: its lines with their prices, then its
// latest invoiced periods with each sale's number, amount and status (12 at most), under the
// contract's reference and title. One panel for the list, showing one contract at a time.

#include "features/services/domain/service_values.h"

#include <QFrame>

class AppSession;
class QLabel;
class QToolButton;
class QVBoxLayout;

class ContractDetails final : public QFrame
{
    Q_OBJECT

public:
    explicit ContractDetails(QWidget* parent = nullptr);

    // Shows `view`'s lines and periods, amounts in `session`'s currency.
    void showContract(const ContractView& view, const AppSession* session);
    // The id of the contract shown, or "" while hidden.
    QString contractId() const { return m_contractId; }
    // The texts shown, top to bottom.
    QStringList texts() const;
    void clear();

signals:
    // The collapse arrow was clicked.
    void collapseRequested();

private:
    QLabel* m_title;
    QToolButton* m_collapse;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout;
    QString m_contractId;
};
