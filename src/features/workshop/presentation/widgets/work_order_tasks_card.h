#pragma once

// The tasks card of the work-order page: its total time, "Tâche" to add one (with
// "workshop.create" while the works have not ended), and each task with its technician (a tap
// assigns it), its time (a tap corrects it) and the step that moves it on, each offered exactly
// when the session may act on it. The card writes nothing itself: every control runs a flow or a
// service operation, and the page draws the card again from the watched detail.

#include "features/workshop/domain/workshop_models.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

class AppContext;

class WorkOrderTasksCard final : public QFrame
{
    Q_OBJECT

public:
    // `parent` is the page: the flows the card starts run over it.
    WorkOrderTasksCard(AppContext& context, const WorkOrderDetail& detail, QWidget* parent);

    // Each task as "description · technician (status)", in order.
    const QStringList& texts() const { return m_texts; }

private:
    AppContext& m_context;
    QPointer<QWidget> m_place;
    QStringList m_texts;
};
