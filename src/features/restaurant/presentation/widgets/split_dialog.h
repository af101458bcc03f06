#pragma once

// The first step of a bill: the order's billable lines, all ticked, from which the lines paid
// separately are unticked, and how the ticked ones are settled: one payment ("Tout encaisser"
// or "Encaisser la sélection"), equal shares (2 to 30, at first the covers when 2 or more), or
// a charge to a hotel guest's room (offered only when a guest can be charged).
//
// The dialog returns a BillChoice and writes nothing; its caller settles.

#include "features/restaurant/domain/restaurant_models.h"

#include "shared/widgets/standard_dialog.h"

#include <QHash>
#include <QSet>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
struct AppSession;

class SplitDialog final : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int minShares = 2;
    static constexpr int maxShares = 30;

    // `session` gives the currency (null: XAF).
    SplitDialog(OrderDetail detail, bool canChargeRoom, const AppSession* session, QWidget* parent);

    const std::optional<BillChoice>& result() const { return m_result; }
    const QSet<QString>& selected() const { return _selected; }
    int parts() const { return _parts; }

    QCheckBox* lineBox(const QString& itemId) const { return m_boxes.value(itemId); }
    QLabel* totalLabel() const { return m_total; }
    // Null when no guest can be charged.
    QPushButton* roomButton() const { return m_room; }
    QPushButton* fewerButton() const { return m_fewer; }
    QPushButton* sharesButton() const { return m_shares; }
    QPushButton* moreButton() const { return m_more; }
    QPushButton* payButton() const { return m_pay; }

private:
    void refresh();
    void finish(BillMode mode, int shares);

    OrderDetail m_detail;
    const AppSession* m_session;
    QSet<QString> _selected;
    int _parts;
    QHash<QString, QCheckBox*> m_boxes;
    QLabel* m_total = nullptr;
    QPushButton* m_room = nullptr;
    QPushButton* m_fewer = nullptr;
    QPushButton* m_shares = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_pay = nullptr;
    std::optional<BillChoice> m_result;
};
