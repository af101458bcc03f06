/*
 * Turns loaded orders, tasks and typed text into what the workshop screens display, without
 * reading or writing the database. The action bar and the two task checks combine an order's
 * status with the session's rights, so they have to stay in step with the conditions the service
 * enforces. The number readers share one parser and report unreadable text as -1, leaving the
 * refusal to the service's range checks. Some texts leave here already translated and others as
 * French templates for the caller, so a new label must follow the convention of its function.
 */
#include "features/workshop/domain/work_order_screen_rules.h"

#include "core/i18n/translation.h"
#include "core/security/app_session.h"

#include <algorithm>
#include <map>

namespace {

// The whole text must be a base-10 integer that fits 64 bits: "12.5", "12km", an empty text and an
// overflowing number all give nothing. A leading minus is accepted, so "-5" gives -5 and range
// checks are left to the callers.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// The order of the tests is the order on screen, so moving a block moves its button. A quoted
// order with an active line and no sale, seen by a user with all three workshop rights, gives
// editReception, repairOrderPdf, quotePdf, issueQuote, start and cancel.
std::vector<ActionControl> workOrderActions(const WorkOrderDetail& detail, const AppSession& session)
{
    const QString& status = detail.order.status;
    const bool open = WorkOrderStatus::isOpen(status);
    const bool beforeWorks = status == WorkOrderStatus::open || status == WorkOrderStatus::quoted;
    const bool validator = session.can(QStringLiteral("workshop.validate"));
    std::vector<ActionControl> controls;
    // Labels are stored untranslated with their {a} intact, and the argument travels beside them
    // for the caller to fill in.
    const auto add = [&](WorkOrderAction action, const QString& label, const QString& argument = {}, bool enabled = true) {
        controls.push_back({ action, label, argument, enabled });
    };

    if (open && session.can(QStringLiteral("workshop.create")))
        add(WorkOrderAction::editReception, QStringLiteral("Modifier la réception"));
    if (status != WorkOrderStatus::cancelled)
        add(WorkOrderAction::repairOrderPdf, QStringLiteral("Ordre de réparation"));
    if (status == WorkOrderStatus::quoted)
        add(WorkOrderAction::quotePdf, QStringLiteral("Devis {a}"), detail.order.quoteNumber.value_or(QString()));
    // Without an active line the button stays visible but disabled, matching issueQuote's refusal
    // of an empty quote. It is the one control here that can be disabled; the others are either
    // present or left out.
    if (beforeWorks && session.can(QStringLiteral("workshop.create")))
        add(WorkOrderAction::issueQuote,
            status == WorkOrderStatus::open ? QStringLiteral("Établir le devis") : QStringLiteral("Rééditer le devis"), {},
            !detail.activeItems().empty());
    if (beforeWorks && validator)
        add(WorkOrderAction::start,
            status == WorkOrderStatus::open ? QStringLiteral("Démarrer les travaux") : QStringLiteral("Devis accepté — démarrer"));
    if (status == WorkOrderStatus::inProgress && validator)
        add(WorkOrderAction::complete, QStringLiteral("Travaux terminés"));
    // Needs no right beyond seeing the order, unlike the two controls that follow for the same
    // status.
    if (status == WorkOrderStatus::completed)
        add(WorkOrderAction::notifyCustomer, QStringLiteral("Prévenir le client"));
    if (status == WorkOrderStatus::completed && validator) {
        add(WorkOrderAction::reopen, QStringLiteral("Reprendre"));
        add(WorkOrderAction::deliver, QStringLiteral("Livrer et facturer"));
    }
    if (status == WorkOrderStatus::delivered && detail.invoiceCancelled() && validator)
        add(WorkOrderAction::reinvoice, QStringLiteral("Refacturer"));
    // Depends on the sale alone, so a delivered order whose invoice was cancelled shows both this
    // link and "Refacturer".
    if (detail.sale)
        add(WorkOrderAction::openInvoice, QStringLiteral("Facture {a}"), detail.sale->invoiceNumber);
    // A delivered order becomes cancellable again once its invoice is cancelled. The explicit
    // status test keeps the control off an order that is already cancelled, whatever
    // invoiceCancelled gives.
    if ((open || detail.invoiceCancelled()) && status != WorkOrderStatus::cancelled
        && session.can(QStringLiteral("workshop.cancel")))
        add(WorkOrderAction::cancel, QStringLiteral("Annuler l'ordre de travail"));
    return controls;
}

QString cancelReasonLabel(const WorkOrderDetail& detail)
{
    const std::vector<WorkOrderItem> parts = detail.parts();
    // Counts lines, not units: one line with 4 pieces issued adds 1.
    const auto issued = std::count_if(parts.begin(), parts.end(), [](const WorkOrderItem& item) { return item.issuedQuantity > 0; });
    if (issued == 0)
        return tr(QStringLiteral("Motif"));
    return tr(QStringLiteral("Motif ({a} pièce(s) remise(s) en stock)"), { { QStringLiteral("a"), qint64(issued) } });
}

const std::vector<BoardColumn>& boardColumns()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid. Delivered and cancelled orders have no column.
    static const std::vector<BoardColumn> columns {
        { WorkOrderStatus::open, QStringLiteral("Reçus"), QStringLiteral("inbox") },
        { WorkOrderStatus::quoted, QStringLiteral("Devis remis"), QStringLiteral("request_quote") },
        { WorkOrderStatus::inProgress, QStringLiteral("En cours"), QStringLiteral("build") },
        { WorkOrderStatus::completed, QStringLiteral("Terminés — à livrer"), QStringLiteral("check_circle") },
    };
    return columns;
}

QString boardSubtitle(const std::vector<WorkOrderView>& listed, const QString& today)
{
    const auto late = std::count_if(listed.begin(), listed.end(), [&](const WorkOrderView& view) { return view.isLate(today); });
    // The late part is translated on its own, then inserted as {b}. Seven orders with two late
    // read "7 ordre(s) de travail en atelier — 2 en retard"; with none late the text stops after
    // "atelier".
    const QString latePart =
        late == 0 ? QString() : tr(QStringLiteral(" — {a} en retard"), { { QStringLiteral("a"), qint64(late) } });
    return tr(QStringLiteral("{a} ordre(s) de travail en atelier{b}"),
              { { QStringLiteral("a"), qint64(listed.size()) }, { QStringLiteral("b"), latePart } });
}

const std::vector<std::pair<QString, QString>>& workOrderFilters()
{
    // "all" and "active" are not order statuses, so whoever applies the filter has to map them;
    // the other keys can be compared with a status directly.
    static const std::vector<std::pair<QString, QString>> filters {
        { QStringLiteral("all"), QStringLiteral("Tous") },
        { QStringLiteral("active"), QStringLiteral("En atelier") },
        { WorkOrderStatus::quoted, QStringLiteral("Devis remis") },
        { WorkOrderStatus::completed, QStringLiteral("À livrer") },
        { WorkOrderStatus::delivered, QStringLiteral("Livrés") },
        { WorkOrderStatus::cancelled, QStringLiteral("Annulés") },
    };
    return filters;
}

qint64 listedAmount(const WorkOrderView& view) { return view.sale ? view.sale->totalAmount : view.order.totalAmount; }

std::optional<qint64> mileageFromText(const QString& text)
{
    // Tested first so that a blank field means no mileage instead of falling through to -1.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QString digits;
    for (const QChar character : text)
        if (!character.isSpace())  // no-break and narrow no-break spaces included
            digits += character;
    // "125 000" becomes "125000" and gives 125000, while "125 000 km" becomes "125000km" and gives
    // -1.
    return wholeNumber(digits).value_or(-1);
}

std::optional<qint64> yearFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Inner spaces are kept here, so "20 19" gives -1, which validateAsset refuses as below 1900.
    return wholeNumber(trimmed).value_or(-1);
}

// A blank text also gives -1, since there is no empty result here; setTaskTime refuses it as
// outside 0 to 60000.
qint64 minutesFromText(const QString& text) { return wholeNumber(text.trimmed()).value_or(-1); }

bool mayActOnTile(const WorkOrderTask& task, const WorkOrder& order, const AppSession& session)
{
    // The test for an unassigned task must come before the dereference of its user id.
    return order.status == WorkOrderStatus::inProgress
        && (session.can(QStringLiteral("workshop.create")) || !task.assignedUserId || *task.assignedUserId == session.user.id);
}

bool mayActInSection(const WorkOrderTask& task, const WorkOrder& order, const AppSession& session)
{
    // Comparing two optionals makes an unassigned task unequal to any user, so no separate test is
    // needed.
    return order.status == WorkOrderStatus::inProgress
        && (session.can(QStringLiteral("workshop.create")) || task.assignedUserId == std::optional<QString>(session.user.id));
}

std::vector<std::pair<QString, std::vector<TaskView>>> taskGroups(const std::vector<TaskView>& tasks)
{
    // The map does the sorting by name. Tasks for Zoé, nobody, Ali and Zoé come out as Ali with 1,
    // Zoé with 2, then the unassigned group with 1.
    std::map<QString, std::vector<TaskView>> named;  // QString's < is code-unit order
    std::vector<TaskView> unassigned;
    for (const TaskView& view : tasks) {
        if (view.assignee)
            named[view.assignee->fullName].push_back(view);
        else
            unassigned.push_back(view);
    }
    std::vector<std::pair<QString, std::vector<TaskView>>> groups(named.begin(), named.end());
    // Appended after the sorted names so it stays last whatever they are, and left out when empty;
    // an empty task list gives no groups.
    if (!unassigned.empty())
        groups.emplace_back(tr(QStringLiteral("Non affectées")), unassigned);
    return groups;
}
