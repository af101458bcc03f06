#pragma once

// One work order: a header with the reference, the asset and the status, the action bar that
// drives the order from reception to delivery (each control shown exactly when its operation
// may run, workOrderActions), the lines card on the left, and on the right the reception facts,
// the tasks (WorkOrderTasksCard), the deposits and the photos. The page writes nothing itself:
// every button runs a service operation or a flow, and the page follows the watched detail. An
// unknown order, or another establishment's, shows "Ordre de travail introuvable.".

#include "features/workshop/domain/work_order_screen_rules.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppContext;
class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class WorkOrderDetailFeed;

class WorkOrderPage final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString orderId READ orderId CONSTANT)

public:
    WorkOrderPage(AppContext& context, const QString& orderId, QWidget* parent = nullptr);

    // The id the route handed over.
    const QString& orderId() const { return m_orderId; }

    // The detail on view; none while the order is unknown.
    std::optional<WorkOrderDetail> detail() const;
    // The text of the failure or empty state on view, empty while the order is shown.
    QString stateText() const;
    QString titleText() const;
    // The action bar's controls, in order: a button's text, or an icon button's tooltip.
    QList<QAbstractButton*> actionButtons() const { return m_actions; }
    QAbstractButton* action(const QString& textOrTooltip) const;
    // The reception card's rows, in order.
    QStringList infoTexts() const { return m_infoTexts; }
    // The lines card's rows ("description — detail — chip — amount", parts then labour), its
    // footer, and its remove buttons; the tasks' and the deposits' rows.
    QStringList lineTexts() const { return m_lineTexts; }
    QStringList itemsFooter() const { return m_itemsFooter; }
    QList<QAbstractButton*> removeButtons() const { return m_removeButtons; }
    // The active lines a tap opens for editing (an editable card only), in the rows' order.
    QList<QWidget*> editableLines() const { return m_lineRows; }
    QStringList taskTexts() const { return m_taskTexts; }
    QStringList depositTexts() const { return m_depositTexts; }

    // The order-ready message values "Prévenir le client" sends, for `detail`.
    static std::map<QString, std::optional<QString>> readyMessage(const WorkOrderDetail& detail);

private:
    void rebuild();
    QWidget* buildBody(const WorkOrderDetail& detail);
    QWidget* buildHeader(const WorkOrderDetail& detail);
    QWidget* buildActions(const WorkOrderDetail& detail);
    QWidget* buildInfo(const WorkOrderDetail& detail);
    QWidget* buildItems(const WorkOrderDetail& detail);
    QWidget* buildDeposits(const WorkOrderDetail& detail);
    QWidget* buildPhotos(const WorkOrderDetail& detail);
    void editItem(const WorkOrderItem& item);
    void run(const std::function<void()>& operation, const QString& success);
    void trigger(WorkOrderAction action, const WorkOrderDetail& detail);

    AppContext& m_context;
    QString m_orderId;
    WorkOrderDetailFeed* m_feed = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_title = nullptr;
    QList<QAbstractButton*> m_actions;
    QStringList m_infoTexts;
    QStringList m_lineTexts;
    QStringList m_itemsFooter;
    QList<QAbstractButton*> m_removeButtons;
    QList<QWidget*> m_lineRows;
    QStringList m_taskTexts;
    QStringList m_depositTexts;
};
