// The screens' rules as tables: the action bar for every status, right and invoice state, the
// cancellation prompt, the board's columns and subtitle, the list's filters and amount, the
// dialogs' number fields, who may move a task and the task screen's groups.

#include "features/workshop/domain/work_order_screen_rules.h"

#include "core/i18n/app_language.h"
#include "core/security/app_session.h"

#include <gtest/gtest.h>

namespace {

using Action = WorkOrderAction;

// The id is fixed to "me" so that a task assigned to "me" belongs to the session's user in
// WhoMayMoveATask; only the rights change from case to case.
AppSession sessionWith(const QSet<QString>& rights)
{
    AppSession session;
    session.user.id = QStringLiteral("me");
    session.permissions = rights;
    return session;
}

// The first two sets differ only by workshop.validate, so when the same order gives two different
// bars under them, that right alone explains it: an open order loses start, a completed one loses
// reopen and deliver.
const QSet<QString> everyRight { QStringLiteral("workshop.view"), QStringLiteral("workshop.create"),
                                 QStringLiteral("workshop.validate"), QStringLiteral("workshop.cancel") };
const QSet<QString> noValidation { QStringLiteral("workshop.view"), QStringLiteral("workshop.create"),
                                   QStringLiteral("workshop.cancel") };
const QSet<QString> viewOnly { QStringLiteral("workshop.view") };

// The line is stockable and fully issued, so an active one adds one part to the count in the
// cancellation prompt, while a cancelled one with the same quantities adds none.
WorkOrderItem lineIn(const QString& status)
{
    WorkOrderItem item;
    item.status = status;
    item.isStockable = true;
    item.quantity = 1000;
    item.issuedQuantity = 1000;
    return item;
}

// An order in `status` with one line (active unless said), and a sale in `saleStatus` when given.
WorkOrderDetail detailIn(const QString& status, const std::optional<QString>& saleStatus = std::nullopt,
                         bool activeLine = true)
{
    WorkOrderDetail detail;
    detail.order.status = status;
    detail.order.reference = QStringLiteral("OT-1");
    // The quote number is set whatever the status. The open case still expects no quotePdf, which
    // shows that the number alone does not bring that button up.
    detail.order.quoteNumber = QStringLiteral("DEV-1");
    // With activeLine false the line is cancelled, not absent, so the rules face a list that is
    // not empty yet holds nothing active.
    detail.items = { lineIn(activeLine ? QStringLiteral("active") : QStringLiteral("cancelled")) };
    if (saleStatus) {
        // The optional must hold a Sale before its fields are written, since -> on an empty
        // optional is undefined behaviour. Without a saleStatus it stays empty, which stands for
        // an order not yet invoiced.
        detail.sale = Sale {};
        detail.sale->status = *saleStatus;
        detail.sale->invoiceNumber = QStringLiteral("FAC-1");
    }
    return detail;
}

// Keeps the actions in bar order and drops label, argument and enabled flag. A button that is
// shown but disabled therefore still counts here; the enabled flag is checked in the next test.
std::vector<Action> actionsOf(const WorkOrderDetail& detail, const QSet<QString>& rights)
{
    std::vector<Action> actions;
    for (const ActionControl& control : workOrderActions(detail, sessionWith(rights)))
        actions.push_back(control.action);
    return actions;
}

TEST(WorkOrderActions, ByStatusRightsAndInvoice)
{
    struct Case {
        const char* name;
        WorkOrderDetail detail;
        QSet<QString> rights;
        std::vector<Action> expected;
    };
    // The vectors are compared whole, so a missing, extra or misplaced button fails the case. The
    // delivered rows show the role of the sale: a paid one leaves only the repair order and the
    // invoice, while a cancelled or refunded one brings back reinvoice and cancel. Reinvoice also
    // needs validation, as the row without that right shows.
    const std::vector<Case> cases {
        { "open", detailIn(WorkOrderStatus::open), everyRight,
          { Action::editReception, Action::repairOrderPdf, Action::issueQuote, Action::start, Action::cancel } },
        { "quoted", detailIn(WorkOrderStatus::quoted), everyRight,
          { Action::editReception, Action::repairOrderPdf, Action::quotePdf, Action::issueQuote, Action::start, Action::cancel } },
        { "in progress", detailIn(WorkOrderStatus::inProgress), everyRight,
          { Action::editReception, Action::repairOrderPdf, Action::complete, Action::cancel } },
        { "completed", detailIn(WorkOrderStatus::completed), everyRight,
          { Action::editReception, Action::repairOrderPdf, Action::notifyCustomer, Action::reopen, Action::deliver, Action::cancel } },
        { "delivered, live sale", detailIn(WorkOrderStatus::delivered, SaleStatus::paid), everyRight,
          { Action::repairOrderPdf, Action::openInvoice } },
        { "delivered, cancelled sale", detailIn(WorkOrderStatus::delivered, SaleStatus::cancelled), everyRight,
          { Action::repairOrderPdf, Action::reinvoice, Action::openInvoice, Action::cancel } },
        { "delivered, refunded sale", detailIn(WorkOrderStatus::delivered, SaleStatus::refunded), everyRight,
          { Action::repairOrderPdf, Action::reinvoice, Action::openInvoice, Action::cancel } },
        { "cancelled", detailIn(WorkOrderStatus::cancelled), everyRight, {} },
        { "cancelled after a cancelled sale", detailIn(WorkOrderStatus::cancelled, SaleStatus::cancelled), everyRight,
          { Action::openInvoice } },
        { "open without validation", detailIn(WorkOrderStatus::open), noValidation,
          { Action::editReception, Action::repairOrderPdf, Action::issueQuote, Action::cancel } },
        { "in progress without validation", detailIn(WorkOrderStatus::inProgress), noValidation,
          { Action::editReception, Action::repairOrderPdf, Action::cancel } },
        { "completed without validation", detailIn(WorkOrderStatus::completed), noValidation,
          { Action::editReception, Action::repairOrderPdf, Action::notifyCustomer, Action::cancel } },
        { "cancelled sale without validation", detailIn(WorkOrderStatus::delivered, SaleStatus::cancelled), noValidation,
          { Action::repairOrderPdf, Action::openInvoice, Action::cancel } },
        { "completed, view only", detailIn(WorkOrderStatus::completed), viewOnly,
          { Action::repairOrderPdf, Action::notifyCustomer } },
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the name tells
    // which one failed.
    for (const Case& entry : cases)
        EXPECT_EQ(actionsOf(entry.detail, entry.rights), entry.expected) << entry.name;
}

// The indexes rely on the button order fixed by the table above. A new button placed early in the
// bar shifts them, and both tests then have to change.
TEST(WorkOrderActions, LabelsAndTheQuoteWithoutActiveLines)
{
    const std::vector<ActionControl> open = workOrderActions(detailIn(WorkOrderStatus::open), sessionWith(everyRight));
    EXPECT_EQ(open[2], (ActionControl { Action::issueQuote, QStringLiteral("Établir le devis"), {}, true }));
    EXPECT_EQ(open[3].label, QStringLiteral("Démarrer les travaux"));
    const std::vector<ActionControl> quoted = workOrderActions(detailIn(WorkOrderStatus::quoted), sessionWith(everyRight));
    // The label keeps its {a} placeholder and the number travels in a separate field. The extra
    // quotePdf at index 2 pushes issueQuote to 3 and start to 4, one further than for an open
    // order.
    EXPECT_EQ(quoted[2], (ActionControl { Action::quotePdf, QStringLiteral("Devis {a}"), QStringLiteral("DEV-1"), true }));
    EXPECT_EQ(quoted[3].label, QStringLiteral("Rééditer le devis"));
    EXPECT_EQ(quoted[4].label, QStringLiteral("Devis accepté — démarrer"));
    const std::vector<ActionControl> delivered =
        workOrderActions(detailIn(WorkOrderStatus::delivered, SaleStatus::paid), sessionWith(everyRight));
    // A delivered order has no editReception, so the invoice button comes second, right after the
    // repair order.
    EXPECT_EQ(delivered[1], (ActionControl { Action::openInvoice, QStringLiteral("Facture {a}"), QStringLiteral("FAC-1"), true }));

    // Every line cancelled: the quote is offered but cannot be issued.
    const std::vector<ActionControl> empty =
        workOrderActions(detailIn(WorkOrderStatus::open, std::nullopt, false), sessionWith(everyRight));
    EXPECT_EQ(empty[2].action, Action::issueQuote);
    EXPECT_FALSE(empty[2].enabled);
}

TEST(WorkOrderScreens, CancellationPromptCountsTheIssuedParts)
{
    WorkOrderDetail detail = detailIn(WorkOrderStatus::inProgress);
    // With the active line from detailIn there are now three issued lines, two active and one
    // cancelled, hence 2 in the prompt.
    detail.items.push_back(lineIn(QStringLiteral("active")));
    detail.items.push_back(lineIn(QStringLiteral("cancelled")));
    EXPECT_EQ(cancelReasonLabel(detail), QStringLiteral("Motif (2 pièce(s) remise(s) en stock)"));
    // The only line is cancelled, so nothing returns to stock and the label drops the bracketed
    // count instead of showing zero.
    EXPECT_EQ(cancelReasonLabel(detailIn(WorkOrderStatus::open, std::nullopt, false)), QStringLiteral("Motif"));
}

TEST(WorkOrderScreens, BoardColumnsAndSubtitle)
{
    QStringList statuses;
    for (const BoardColumn& column : boardColumns())
        statuses << column.status;
    // The list comparison also checks order: the columns must follow openStatuses() from left to
    // right.
    EXPECT_EQ(statuses, WorkOrderStatus::openStatuses());
    EXPECT_EQ(boardColumns().back().title, QStringLiteral("Terminés — à livrer"));

    // The day is passed in as text, so the result does not depend on the clock of the machine
    // running the test.
    const QString today = QStringLiteral("2026-03-10");
    EXPECT_EQ(boardSubtitle({}, today), QStringLiteral("0 ordre(s) de travail en atelier"));
    // Seven orders are counted but only two are late: index 1, due the day before, and index 4.
    // Index 5 is due today and not late yet, index 6 is past its date but completed, and 0, 2 and
    // 3 are given no expected date.
    std::vector<WorkOrderView> seven(7);
    for (WorkOrderView& view : seven)
        view.order.status = WorkOrderStatus::inProgress;
    seven[1].order.expectedEndDate = QStringLiteral("2026-03-09");
    seven[4].order.expectedEndDate = QStringLiteral("2026-03-01");
    seven[5].order.expectedEndDate = QStringLiteral("2026-03-10");
    seven[6].order.status = WorkOrderStatus::completed;
    seven[6].order.expectedEndDate = QStringLiteral("2026-03-01");
    EXPECT_EQ(boardSubtitle(seven, today), QStringLiteral("7 ordre(s) de travail en atelier — 2 en retard"));
}

TEST(WorkOrderScreens, ListFiltersAndAmount)
{
    QStringList keys;
    for (const auto& [key, label] : workOrderFilters()) {
        keys << key;
        EXPECT_FALSE(label.isEmpty());
    }
    EXPECT_EQ(keys, (QStringList { QStringLiteral("all"), QStringLiteral("active"), QStringLiteral("quoted"),
                                   QStringLiteral("completed"), QStringLiteral("delivered"), QStringLiteral("cancelled") }));
    WorkOrderView view;
    view.order.totalAmount = 20000;
    EXPECT_EQ(listedAmount(view), 20000);
    // Once a sale exists its total replaces the order's: 20000 is listed before, 19500 after.
    view.sale = Sale {};
    view.sale->totalAmount = 19500;
    EXPECT_EQ(listedAmount(view), 19500);
}

TEST(WorkOrderScreens, NumberFields)
{
    // Three outcomes must stay distinct: no value for a blank field, the number when it can be
    // read, and -1 for text that is not a whole number. Grouping spaces are accepted inside the
    // number, including the no-break (U+00A0) and narrow no-break (U+202F) ones, but a decimal
    // comma is refused rather than rounded.
    const std::vector<std::pair<QString, std::optional<qint64>>> mileages {
        { QStringLiteral(""), std::nullopt },
        { QStringLiteral("  "), std::nullopt },
        { QStringLiteral("12 500"), 12500 },
        { QStringLiteral("12\u00A0500"), 12500 },
        { QStringLiteral("12\u202F500"), 12500 },
        { QStringLiteral("12,5"), -1 },
        { QStringLiteral("12 km"), -1 },
    };
    for (const auto& [text, expected] : mileages)
        EXPECT_EQ(mileageFromText(text), expected) << text.toStdString();
    EXPECT_EQ(yearFromText(QStringLiteral(" 2019 ")), 2019);
    EXPECT_EQ(yearFromText(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(yearFromText(QStringLiteral("20a9")), -1);
    EXPECT_EQ(minutesFromText(QStringLiteral(" 45 ")), 45);
    EXPECT_EQ(minutesFromText(QStringLiteral("45 min")), -1);
    EXPECT_EQ(minutesFromText(QStringLiteral("1,5")), -1);
}

// The tile and the section differ in one case only: with view rights, a task assigned to nobody
// can be moved from its tile but not in the section. The last case shows that the order's status
// comes first: on an order still quoted, even one's own task with full rights stays put.
TEST(WorkOrderScreens, WhoMayMoveATask)
{
    WorkOrder running;
    running.status = WorkOrderStatus::inProgress;
    WorkOrder quoted;
    quoted.status = WorkOrderStatus::quoted;
    WorkOrderTask mine;
    mine.assignedUserId = QStringLiteral("me");
    WorkOrderTask theirs;
    theirs.assignedUserId = QStringLiteral("colleague");
    const WorkOrderTask nobodys;
    struct Case {
        const char* name;
        WorkOrderTask task;
        WorkOrder order;
        QSet<QString> rights;
        bool tile;
        bool section;
    };
    const std::vector<Case> cases {
        { "mine", mine, running, viewOnly, true, true },
        { "a colleague's", theirs, running, viewOnly, false, false },
        { "nobody's", nobodys, running, viewOnly, true, false },
        { "a colleague's, with creation", theirs, running, everyRight, true, true },
        { "nobody's, with creation", nobodys, running, everyRight, true, true },
        { "mine, before the works", mine, quoted, everyRight, false, false },
    };
    for (const Case& entry : cases) {
        const AppSession session = sessionWith(entry.rights);
        EXPECT_EQ(mayActOnTile(entry.task, entry.order, session), entry.tile) << entry.name;
        EXPECT_EQ(mayActInSection(entry.task, entry.order, session), entry.section) << entry.name;
    }
}

// Zoé is expected before marc, as a plain character comparison gives, capital Z coming before
// lowercase m; a dictionary order would reverse them.
TEST(WorkOrderScreens, TaskGroupsEndWithTheUnassignedInBothLanguages)
{
    const auto task = [](const QString& id, const std::optional<QString>& name) {
        TaskView view;
        view.task.id = id;
        if (name) {
            view.assignee = User {};
            view.assignee->fullName = *name;
            // The id derives from the task, so the two Zoé assignees are different users. They
            // still share one group, which means grouping goes by name and not by user id.
            view.assignee->id = id + QStringLiteral("-user");
        }
        return view;
    };
    // Unassigned tasks stand first and last in the input, so their group has to move to the end
    // while keeping 1 before 5.
    const std::vector<TaskView> tasks { task(QStringLiteral("1"), std::nullopt), task(QStringLiteral("2"), QStringLiteral("marc")),
                                        task(QStringLiteral("3"), QStringLiteral("Zoé")), task(QStringLiteral("4"), QStringLiteral("Zoé")),
                                        task(QStringLiteral("5"), std::nullopt) };
    // Both "Non affectées" and "Unassigned" would sort before Zoé, so the last place cannot come
    // from sorting the titles.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const auto groups = taskGroups(tasks);
        // ASSERT stops the test here, because the indexing below would read out of bounds with
        // fewer groups.
        ASSERT_EQ(groups.size(), 3U);
        EXPECT_EQ(groups[0].first, QStringLiteral("Zoé"));
        EXPECT_EQ(groups[0].second.size(), 2U);
        EXPECT_EQ(groups[1].first, QStringLiteral("marc"));
        EXPECT_EQ(groups[2].first, language == AppLanguage::fr ? QStringLiteral("Non affectées") : QStringLiteral("Unassigned"));
        EXPECT_EQ(groups[2].second.front().task.id, QStringLiteral("1"));
        EXPECT_EQ(groups[2].second.back().task.id, QStringLiteral("5"));
    }
    // The current language is shared state that outlives the test, and other tests here, such as
    // the board subtitle's, expect French text.
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
