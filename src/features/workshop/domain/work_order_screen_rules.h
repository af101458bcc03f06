#pragma once

// What the workshop screens show, as pure rules over the read models and the session's rights,
// so that every button appears exactly when its operation may run: the work-order page's action
// bar, the cancellation prompt, the board's columns and subtitle, the list's filters and amount,
// the readings of the dialogs' number fields, who may move a task, and the task screen's groups.
// Labels are the French texts the screens pass through `tr` (or show as written where said).

#include "features/workshop/domain/workshop_models.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct AppSession;

// The controls of the work-order page's action bar, in their order on screen.
enum class WorkOrderAction {
    editReception,   // icon "Modifier la réception"
    repairOrderPdf,  // "Ordre de réparation"
    quotePdf,        // "Devis {a}", the quote number
    issueQuote,      // "Établir le devis" / "Rééditer le devis"
    start,           // "Démarrer les travaux" / "Devis accepté — démarrer"
    complete,        // "Travaux terminés"
    notifyCustomer,  // "Prévenir le client"
    reopen,          // "Reprendre"
    deliver,         // "Livrer et facturer"
    reinvoice,       // "Refacturer"
    openInvoice,     // "Facture {a}", the sale's invoice number
    cancel,          // icon "Annuler l'ordre de travail"
};

struct ActionControl {
    WorkOrderAction action;
    QString label;           // French, with {a} where `argument` goes
    QString argument;        // empty when the label has no {a}
    bool enabled = true;

    bool operator==(const ActionControl&) const = default;
};

// The controls shown for `detail` to the holder of `session`'s rights, in order.
std::vector<ActionControl> workOrderActions(const WorkOrderDetail& detail, const AppSession& session);

// The field label of the cancellation prompt: "Motif", or "Motif ({a} pièce(s) remise(s) en
// stock)" filled with the number of active parts that left stock, through `tr`.
QString cancelReasonLabel(const WorkOrderDetail& detail);

// The board's columns, left to right: status, title (shown as written) and icon name.
struct BoardColumn {
    QString status;
    QString title;
    QString icon;
};
const std::vector<BoardColumn>& boardColumns();
// "{a} ordre(s) de travail en atelier{b}", {b} empty or " — {a} en retard", through `tr`.
QString boardSubtitle(const std::vector<WorkOrderView>& listed, const QString& today);

// The list's filter chips, in order: key (the status filter) and label (shown as written).
const std::vector<std::pair<QString, QString>>& workOrderFilters();
// The amount of a list row: the sale's total when the view carries a sale, else the order's.
qint64 listedAmount(const WorkOrderView& view);

// The reception dialog's mileage: none when blank; every white space (no-break ones included)
// removed, a whole number, else -1 (which the service refuses).
std::optional<qint64> mileageFromText(const QString& text);
// The asset dialog's year: none when blank; a whole number, else -1.
std::optional<qint64> yearFromText(const QString& text);
// The time dialog's minutes: the trimmed text as a whole number, else -1.
qint64 minutesFromText(const QString& text);

// The tasks screen's tile: the order is in progress, and the user holds "workshop.create", or the
// task is his, or nobody's (taking it up claims it).
bool mayActOnTile(const WorkOrderTask& task, const WorkOrder& order, const AppSession& session);
// The order page's section: the order is in progress, and the user holds "workshop.create" or the
// task is his; an unassigned task belongs to nobody there.
bool mayActInSection(const WorkOrderTask& task, const WorkOrder& order, const AppSession& session);

// The tasks screen's groups: one per technician's full name (two technicians of the same name
// share one), by name in code-unit order, then the unassigned tasks under "Non affectées"
// (through `tr`); the tasks keep the list's order inside their group.
std::vector<std::pair<QString, std::vector<TaskView>>> taskGroups(const std::vector<TaskView>& tasks);
