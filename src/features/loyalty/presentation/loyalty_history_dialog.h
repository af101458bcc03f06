#pragma once

// One customer's points: the balance, every movement newest first, and, for a user who may
// update customers, a manual adjustment. The data are read again after every adjustment attempt,
// successful or not.

#include "shared/widgets/standard_dialog.h"

#include <QString>

class AppContext;
class QLabel;
class QVBoxLayout;

class LoyaltyHistoryDialog final : public StandardDialog
{
    Q_OBJECT

public:
    LoyaltyHistoryDialog(AppContext& context, QString customerId, QString fullName, QWidget* parent);

    // The label of a movement kind ("earn" "Gagnés", …), shown as written in both languages; an
    // unknown kind is its own label.
    static QString kindLabel(const QString& type);

private:
    void load();
    void adjust();

    AppContext& m_context;
    QString m_customerId;
    QString m_fullName;
    QLabel* m_balance;
    QWidget* m_content;
    QVBoxLayout* m_lines;
};

// Opens the history of `customerId` as a modal dialog and returns when it is closed.
void showLoyaltyHistory(AppContext& context, QWidget* parent, const QString& customerId, const QString& fullName);
