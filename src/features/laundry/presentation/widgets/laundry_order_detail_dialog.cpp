/*
 * Shows one deposit and lets the user move its pieces forward, print, cancel it or hand it over.
 * The dialog watches the deposit by id: a button or drop-down writes through LaundryService, the
 * query reports the change, and rebuild() draws the whole content again from the new view.
 * Handlers therefore do not update widgets after a write. Several of them open nested dialogs,
 * during which a rebuild can happen or this dialog can go away, so they work on copies and test a
 * guarded pointer before going on.
 */
#include "features/laundry/presentation/widgets/laundry_order_detail_dialog.h"

#include "features/laundry/data/laundry_service.h"
#include "features/laundry/export/laundry_documents.h"
#include "features/laundry/presentation/widgets/laundry_chip.h"
#include "features/cash/data/cash_service.h"
#include "features/sales/data/cash_session_check.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The pattern is spelled out, so the day comes before the month in both languages.
QString stamp(const QDateTime& at)
{
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    return locale.toString(at, QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

// Creates the buttons once; rebuild() only shows or hides them. The query is started last, when
// all that rebuild() touches exists.
LaundryOrderDetailDialog::LaundryOrderDetailDialog(AppContext& context, const QString& orderId, QWidget* parent)
    : DetailDialog(::tr(QStringLiteral("Dépôt")), QStringLiteral("laundryDetailTitle"), parent)
    , m_context(context)
    , m_orderId(orderId)
{
    setObjectName(QStringLiteral("laundryOrderDetailDialog"));
    setFixedWidth(720);
    const AppTheme theme = AppTheme::light();
    m_labels = addButton(::tr(QStringLiteral("Étiquettes")), "text", QStringLiteral("labelsButton"));
    m_labels->setIcon(appIcon(AppIconKind::priceTag, theme.primary()));
    m_receipt = addButton(::tr(QStringLiteral("Reçu")), "text", QStringLiteral("receiptButton"));
    m_receipt->setIcon(appIcon(AppIconKind::receipt, theme.primary()));
    m_cancel = addButton(::tr(QStringLiteral("Annuler le dépôt")), "text", QStringLiteral("cancelDepositButton"));
    m_allReady = addButton(::tr(QStringLiteral("Tout est prêt")), "", QStringLiteral("allReadyButton"));
    m_allReady->setIcon(appIcon(AppIconKind::checklist, theme.primary()));
    m_deliver = addButton(::tr(QStringLiteral("Remettre au client")), "filled", QStringLiteral("deliverButton"));
    m_deliver->setIcon(appIcon(AppIconKind::basket, theme.onPrimary()));
    m_close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in another
    // field could then press one of them.
    for (QPushButton* button : { m_labels, m_receipt, m_cancel, m_allReady, m_deliver, m_close })
        button->setAutoDefault(false);
    // Enter in a step drop-down hands nothing back: no button is the main one.
    setMainButton(m_close);

    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Both print buttons need a loaded deposit, so a click without a view does nothing. They print
    // m_view as last read, the same data the dialog shows.
    connect(m_labels, &QPushButton::clicked, this, [this] {
        if (m_view)
            printLaundryLabels(this, m_context, *m_view);
    });
    connect(m_receipt, &QPushButton::clicked, this, [this] {
        if (m_view)
            printLaundryReceipt(this, m_context, *m_view);
    });
    connect(m_cancel, &QPushButton::clicked, this, &LaundryOrderDetailDialog::cancelDeposit);
    connect(m_allReady, &QPushButton::clicked, this, [this] {
        // Only the write happens here. The new steps and buttons appear when the watched query
        // reports the change, and the success notice is shown by runGuarded().
        runGuarded(this, [this] { m_context.service<LaundryService>().setAllItems(m_context.requireSession(), m_orderId); },
                   ::tr(QStringLiteral("Tous les articles sont prêts.")));
    });
    connect(m_deliver, &QPushButton::clicked, this, &LaundryOrderDetailDialog::deliverDeposit);

    try {
        m_query = m_context.service<LaundryService>().watchOrdersById(m_context.requireSession().establishment.id,
                                                                      m_orderId, this);
        // Each new result rebuilds the content, including changes made from another screen.
        connect(m_query, &WatchedQuery::resultsChanged, this, &LaundryOrderDetailDialog::rebuild);
    } catch (...) {
        // If the query cannot be started, m_query stays null and rebuild() falls back to the
        // waiting content, which leaves only the close button.
        m_query = nullptr;
    }
    // Draws a first state at once instead of leaving the dialog blank until the first signal.
    rebuild();
}

// Reads the deposit again and replaces the whole content. Any pointer or reference into the
// earlier content or the earlier m_view must not be used after this runs.
void LaundryOrderDetailDialog::rebuild()
{
    m_view = m_query ? m_context.service<LaundryService>().orderOf(*m_query) : std::nullopt;
    // Emptied before showPieces() fills it again; otherwise it would keep the drop-downs of the
    // content being replaced.
    m_stepBoxes.clear();
    QVBoxLayout* layout = freshContent();
    QWidget* fresh = layout->parentWidget();

    const AppSession* session = m_context.currentSession();
    // Covers both a missing query and a query with no deposit to give. Every action that needs the
    // deposit is hidden, since its handler would have nothing to work on.
    if (!m_view) {
        titleLabel()->setText(::tr(QStringLiteral("Dépôt")));
        auto* progress = new QProgressBar(fresh);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        layout->addWidget(progress);
        fresh->setFixedHeight(80);
        for (QPushButton* button : { m_labels, m_receipt, m_cancel, m_allReady, m_deliver })
            button->hide();
        return;
    }
    const LaundryOrderView& view = *m_view;
    const QString& status = view.order.status;
    const bool open = LaundryStatus::isOpen(status);
    // Answers false without a session, so the buttons that need a right then stay hidden.
    const auto can = [session](const char* code) { return session && session->can(QString::fromLatin1(code)); };
    titleLabel()->setText(::tr(QStringLiteral("Dépôt {a} — {b}"),
                          { { QStringLiteral("a"), view.order.reference }, { QStringLiteral("b"), view.customer.fullName } }));
    setWindowTitle(titleLabel()->text());
    setChip(laundryChip(status, this));

    showFacts(view, layout);
    addDivider(layout);
    // The steps can be changed only while the deposit is open and the user may update it;
    // otherwise they are shown as chips.
    showPieces(view, open && can("laundry.update"), layout);
    addDivider(layout);
    showSummary(view, layout);

    // An earlier pass without a deposit may have hidden these two, so they are shown again
    // explicitly.
    m_labels->show();
    m_receipt->show();
    m_cancel->setVisible(open && can("laundry.cancel"));
    // This button gives way to the delivery one: a deposit in progress offers "Tout est prêt", and
    // once it is ready that disappears and "Remettre au client" takes over, each subject to its
    // own right.
    m_allReady->setVisible(open && status != LaundryStatus::ready && can("laundry.update"));
    m_deliver->setVisible(status == LaundryStatus::ready && can("laundry.validate"));
    // The content is built again after each change, often the one a notice over this dialog
    // announces (« Tous les articles sont prêts. »): the notice stays above the new lines.
    if (QWidget* notice = Notices::current(); notice && notice->window() == window())
        notice->raise();
}

// Writes the dates, the way of return and the phone on one row, then notes, hand-over and
// cancellation below it, each only when the order has them.
void LaundryOrderDetailDialog::showFacts(const LaundryOrderView& view, QVBoxLayout* layout)
{
    const LaundryOrder& order = view.order;
    const QString today = CalendarDay::of(SystemClock().now());
    const bool late = LaundryStatus::isLate(order.status, order.promisedDay, today);
    auto* facts = new QHBoxLayout;
    facts->setSpacing(24);
    const auto fact = [&](const QString& text) { return addText(facts, text, false); };
    fact(::tr(QStringLiteral("Reçu le {a}"), { { QStringLiteral("a"), stamp(order.receivedAt) } }));
    QLabel* promised = fact(::tr(QStringLiteral("Retrait prévu le {a}"),
                                 { { QStringLiteral("a"), CalendarDay::display(order.promisedDay) } }));
    // The promised day takes the error colour under the same isLate() test as in the list, so both
    // screens agree on a late deposit.
    if (late)
        promised->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    // A delivery without an address still prints its label, followed by an empty text.
    fact(order.deliveryMode == DeliveryMode::delivery
             ? ::tr(QStringLiteral("Livraison : {a}"), { { QStringLiteral("a"), order.deliveryAddress.value_or(QString()) } })
             : ::tr(QStringLiteral("Retrait en boutique")));
    if (view.customer.phone && !view.customer.phone->isEmpty())
        fact(::tr(QStringLiteral("Tél. {a}"), { { QStringLiteral("a"), *view.customer.phone } }));
    facts->addStretch(1);
    layout->addLayout(facts);
    if (order.notes) {
        QLabel* notes = addText(layout, ::tr(QStringLiteral("Notes : {a}"), { { QStringLiteral("a"), *order.notes } }));
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
    }
    if (order.deliveredAt) {
        // Two whole sentences, so that "à" reads "to" the collector in English, not "at".
        addText(layout, order.deliveredTo ? ::tr(QStringLiteral("Rendu le {a} à {b}"),
                                                 { { QStringLiteral("a"), stamp(*order.deliveredAt) },
                                                   { QStringLiteral("b"), *order.deliveredTo } })
                                          : ::tr(QStringLiteral("Rendu le {a}"), { { QStringLiteral("a"), stamp(*order.deliveredAt) } }));
    }
    if (order.cancelReason)
        addText(layout, ::tr(QStringLiteral("Annulé : {a}"), { { QStringLiteral("a"), *order.cancelReason } }))
            ->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
}

// Draws a row for each piece in the order of the view. `editable` decides between a drop-down that
// writes each choice at once and a chip that only shows the step.
void LaundryOrderDetailDialog::showPieces(const LaundryOrderView& view, bool editable, QVBoxLayout* layout)
{
    auto* scroll = new QScrollArea(layout->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Caps the list so that a deposit with many pieces scrolls here instead of pushing the summary
    // and buttons off the dialog.
    scroll->setMaximumHeight(340);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const LaundryItem& item : view.items) {
        auto* row = new QHBoxLayout;
        auto* number = new QLabel(laundryPieceNumber(item.tagCode), list);
        QFont figures = number->font();
        figures.setBold(true);
        figures.setStyleHint(QFont::Monospace);
        figures.setFamily(QStringLiteral("monospace"));
        number->setFont(figures);
        number->setMinimumWidth(36);
        row->addWidget(number);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(item.color ? item.description + QStringLiteral(" · ") + *item.color : item.description, list));
        if (item.remarks) {
            auto* remarks = new QLabel(*item.remarks, list);
            remarks->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
            texts->addWidget(remarks);
        }
        row->addLayout(texts, 1);
        if (editable) {
            auto* box = new QComboBox(list);
            box->setObjectName(QStringLiteral("stepBox"));
            // The step labels are shown as they stand, untranslated.
            for (const QString& step : LaundryStep::all())
                box->addItem(laundryStepLook(step).label, step);
            // A status outside the known steps gives index -1, raised to 0, so the box shows the
            // first step rather than nothing. Nothing is written by this, as the handler below
            // reacts only to a user's choice.
            box->setCurrentIndex(std::max<qsizetype>(LaundryStep::all().indexOf(item.status), 0));
            // Copied because `item` belongs to the current view, which the next rebuild replaces
            // while the handler may still be connected.
            const QString itemId = item.id;
            // activated fires on a user's choice only. With currentIndexChanged, a selection made
            // by code could start a write and, through the query, another rebuild.
            connect(box, &QComboBox::activated, this, [this, box, itemId](int index) {
                // The code is read from the box before the write, because the rebuild that follows
                // may replace the box; the box is not used again afterwards.
                const QString step = box->itemData(index).toString();
                runGuarded(this, [&] { m_context.service<LaundryService>().setItemStatus(m_context.requireSession(), itemId, step); });
            });
            row->addWidget(box);
            m_stepBoxes << box;
        } else {
            const LaundryLook look = laundryStepLook(item.status);
            row->addWidget(new StatusChip(look.label, look.color, list));
        }
        rows->addLayout(row);
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll);
}

// Shows progress on the left and money on the right. Paid and rest come from the sale as recorded,
// not from a subtraction here, and are left out when there is no sale.
void LaundryOrderDetailDialog::showSummary(const LaundryOrderView& view, QVBoxLayout* layout)
{
    const AppSession* session = m_context.currentSession();
    auto* summary = new QHBoxLayout;
    const auto text = [&](const QString& shown) { return addText(summary, shown, false); };
    text(::tr(QStringLiteral("{a} / {b} prêt(s)"), { { QStringLiteral("a"), QString::number(view.readyCount()) },
                                                    { QStringLiteral("b"), QString::number(view.items.size()) } }));
    summary->addStretch(1);
    QLabel* total = text(::tr(QStringLiteral("Total {a}"), { { QStringLiteral("a"), formatMoney(session, view.order.totalAmount) } }));
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    if (view.sale) {
        text(::tr(QStringLiteral("Payé {a}"), { { QStringLiteral("a"), formatMoney(session, view.sale->paidAmount) } }));
        QLabel* rest = text(::tr(QStringLiteral("Reste {a}"), { { QStringLiteral("a"), formatMoney(session, view.sale->balanceDue) } }));
        // With 5000 in total and 2000 paid, a recorded balance of 3000 is shown bold and orange; a
        // balance of 0 stays in plain text.
        if (view.sale->balanceDue >= 1) {
            rest->setFont(bold);
            rest->setStyleSheet(QStringLiteral("color: #FF5722;"));
        }
    }
    layout->addLayout(summary);
}

// Hands the deposit over in up to four steps: payment of the balance, consent to leave a rest on
// account, the till check, and the collector's name. The single write comes last, so declining any
// step leaves the deposit as it was.
void LaundryOrderDetailDialog::deliverDeposit()
{
    if (!m_view)
        return;
    // A copy, not a reference: nested dialogs let the watched query fire, and rebuild() would
    // replace m_view under a reference.
    const LaundryOrderView view = *m_view;
    QPointer<LaundryOrderDetailDialog> self(this);
    // Asks who takes the deposit over `where`, then hands it over; a refusal shows over `where`.
    const auto handOver = [&](QWidget* where, bool onAccount, const std::vector<PaymentInput>& payments) {
        // Cash without an open till is refused before anything more is asked.
        if (!runGuarded(where, [&] { requireCashSessionFor(m_context.service<CashService>(), m_context.requireSession(), payments); }))
            return false;
        // No result means the question was declined and stops the hand-over. The field starts with
        // the customer's name, and the text given is passed on as it is.
        const std::optional<QString> name =
            promptText(where, QStringLiteral("Remis à"), QStringLiteral("Nom de la personne (facultatif)"),
                       { .initial = view.customer.fullName, .ok = QStringLiteral("Remettre") });
        // The order of the tests counts: the name first, then whether this dialog still exists,
        // and only then the write, which uses its members.
        return name && self && runGuarded(where, [&] {
            m_context.service<LaundryService>().deliver(m_context.requireSession(), m_orderId, onAccount, *name, payments);
        });
    };
    const qint64 due = view.balanceDue();
    bool done = false;
    // With a balance due, the hand-over runs inside the payment dialog's callback, and its result
    // tells that dialog whether the payment went through. With nothing due, the payment dialog is
    // skipped.
    if (due > 0) {
        // Handed over from the open payment dialog: a refusal, or a question declined, goes back
        // to it with the amounts typed.
        done = askPayments(m_context, this, ::tr(QStringLiteral("Encaisser et remettre")), due, true,
                           [&](QWidget* payment, const std::vector<PaymentInput>& payments) {
                               qint64 paid = 0;
                               for (const PaymentInput& input : payments)
                                   paid += input.amount;
                               // For 5000 due and payments of 2000 and 1000, the rest is 2000 and
                               // the user is asked to leave it on account. Payments of 5000 give
                               // 0, ask nothing and keep onAccount false.
                               const qint64 rest = due - paid;
                               bool onAccount = false;
                               if (rest > 0) {
                                   const AppSession& session = m_context.requireSession();
                                   const bool accepted = confirm(
                                       payment, QStringLiteral("Solde impayé"),
                                       ::tr(QStringLiteral("Il reste {a} : le laisser au compte de {b} ?"),
                                            { { QStringLiteral("a"), formatMoney(&session, rest) },
                                              { QStringLiteral("b"), view.customer.fullName } }),
                                       QStringLiteral("Mettre en compte"), ConfirmDefault::ok);
                                   // A declined question or a dialog that has gone away ends the
                                   // attempt before anything is written.
                                   if (!accepted || !self)
                                       return false;
                                   onAccount = true;
                               }
                               return handOver(payment, onAccount, payments);
                           })
                   .has_value();
    } else {
        // No payments and no account, but the collector's name is still asked through the same
        // function.
        done = handOver(this, false, {});
    }
    // The notice appears only after a successful write and only if the dialog is still there to
    // carry it.
    if (done && self)
        showNotice(this, ::tr(QStringLiteral("Dépôt remis au client.")));
}

// Asks for a reason, then leaves the cancellation to the service. The dialog stays open, and the
// watched query brings back the cancelled state with its reason.
void LaundryOrderDetailDialog::cancelDeposit()
{
    QPointer<LaundryOrderDetailDialog> self(this);
    const std::optional<QString> reason = promptText(this, QStringLiteral("Annuler le dépôt"), QStringLiteral("Motif"),
                                                     { .ok = QStringLiteral("Valider"), .destroys = true });
    // A declined prompt cancels nothing, and the pointer is tested because the prompt ran its own
    // event loop.
    if (!reason || !self)
        return;
    runGuarded(this, [&] { m_context.service<LaundryService>().cancel(m_context.requireSession(), m_orderId, *reason); },
               ::tr(QStringLiteral("Dépôt annulé, paiements remboursés.")));
}
