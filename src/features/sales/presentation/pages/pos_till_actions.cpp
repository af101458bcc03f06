// The till's actions that take the cart further: checkout, holding and resuming tickets, the
// favourites, full screen, the cash drawer, customer returns and the list of keys.

#include "features/sales/presentation/pages/pos_page.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"
#include "features/sales/presentation/widgets/sale_print.h"

#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "core/database/app_database.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/pos_fullscreen.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

void PosPage::checkout()
{
    // One cart is sent once: refused from the first click until the engine answers.
    if (m_cart.empty() || m_checkingOut)
        return;
    const AppSession* current = session();
    if (!current)
        return;
    m_checkingOut = true;
    m_checkout->setEnabled(false);
    const auto release = [this] {
        m_checkingOut = false;
        m_checkout->setEnabled(!m_cart.empty());
    };

    const SaleTotals figures = totals();
    // The checks of other areas (a prescription required) may refuse or ask before any payment.
    QPointer<PosPage> self(this);
    {
        const TillContext till = tillContext(*current);
        const std::vector<CartLine> lines = effectiveLines();
        for (const std::shared_ptr<PaymentCheck>& check : hooks().paymentChecks()) {
            std::optional<bool> allowed;
            std::exception_ptr failure;
            std::exception_ptr fault;
            try {
                allowed = check->allows(till, lines);
            } catch (const BusinessException&) {
                failure = std::current_exception();
            } catch (...) {
                fault = std::current_exception();  // not a refusal: shown as any failure, nothing held
            }
            if (fault)
                runGuarded(this, [&] { std::rethrow_exception(fault); });
            if (failure) {
                // The cart cannot be paid here: the cashier may keep it as a ticket before going
                // where the refusal says (without held tickets, the refusal is shown as it is).
                const QString refusal = guardedFailureText(failure);
                if (retailOn())
                    offerToHold(refusal);
                else
                    runGuarded(this, [&] { std::rethrow_exception(failure); });
            }
            if (!self)
                return;
            if (!allowed || !*allowed) {
                release();
                m_search->setFocus();
                return;
            }
        }
    }
    std::vector<PaymentMethod> methods;
    try {
        methods = m_context.service<SalesService>().paymentMethods(current->establishment.id);
    } catch (...) {
        release();
        return;
    }
    PaymentDialog dialog(m_context, figures.total, std::move(methods), m_customer.has_value(),
                         ::tr(QStringLiteral("Valider la vente")), this);
    // The checkout runs on a worker while the dialog stays open, busy: success closes it, a
    // refusal shows over it and gives the amounts typed back to the cashier.
    SalesService& sales = m_context.service<SalesService>();
    const AppSession sessionCopy = *current;
    std::optional<CheckoutResult> done;
    dialog.setSubmit([&] {
        if (!dialog.result())
            return false;
        // What the lines consume beyond themselves (a dish's ingredients) is the line consumers'
        // part, inside the checkout's transaction.
        CheckoutRequest request { .lines = effectiveLines(),
                                  .globalDiscount = m_globalDiscount,
                                  .customerId = m_customer ? std::optional<QString>(m_customer->id) : std::nullopt,
                                  .payments = *dialog.result(),
                                  .notes = m_pricingNotes.isEmpty() ? std::nullopt
                                                                    : std::optional<QString>(m_pricingNotes.join(QStringLiteral("\n"))),
                                  .prepaid = {},
                                  .loyaltyPoints = m_pointsUsed,
                                  .heldTicketId = m_heldTicketId };
        dialog.setBusy(true);
        runInBackground(
            &dialog, [&sales, sessionCopy, request] { return sales.checkout(sessionCopy, request); },
            [&dialog, &done](CheckoutResult result) {
                done = std::move(result);
                dialog.setBusy(false);
                dialog.accept();
            },
            [&dialog](const QString& text) {
                dialog.setBusy(false);
                showNotice(&dialog, text, { .kind = NoticeKind::error });
            });
        return false;
    });
    dialog.exec();
    if (!self)
        return;
    if (!done) {
        release();
        m_search->setFocus();
        return;
    }
    clearCart();
    release();
    runSearch(m_search->text());
    afterCompletedSale(*done);
    emit saleCompleted(*done);
    m_search->setFocus();
}

void PosPage::afterCompletedSale(const CheckoutResult& result)
{
    const QString change = result.settlement.change > 0
        ? ::tr(QStringLiteral("Monnaie à rendre : {a}"), { { QStringLiteral("a"), formatMoney(session(), result.settlement.change) } })
        : QString();
    const QString recorded =
        ::tr(QStringLiteral("Vente {a} enregistrée."), { { QStringLiteral("a"), result.sale.invoiceNumber } })
        + (change.isEmpty() ? QString() : QStringLiteral("\n") + change);
    // The change due stays in the till's panel, in the cashier's sight, until the next sale starts.
    m_lastSale->setText(recorded);
    m_lastSale->show();

    // The sale detail opens with the sale, its change and the automatic printing of the till's
    // print settings, over the product grid, without the keyboard: the scanner keeps typing into
    // the search field, and the next sale's first line closes it. One at a time, drawn inside the
    // till rather than as a window of its own, so that the till's notices show above it.
    if (m_saleDetail)
        m_saleDetail->close();
    auto* detail = new SaleDetailDialog(m_context, result.sale.id, result.settlement.change, true, this);
    detail->setModal(false);
    detail->setWindowFlags(Qt::Widget);
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->setFocusPolicy(Qt::NoFocus);
    detail->leaveKeyboardAlone();
    detail->setProperty("role", "card");
    detail->setAutoFillBackground(true);
    m_saleDetail = detail;
    connect(detail, &QDialog::finished, this, [this] { focusSearch(); });
    // The dialogs an action of the detail opened are closed: the keyboard is the till's again.
    connect(detail, &SaleDetailDialog::actionFinished, this, &PosPage::takeKeyboardBack);
    detail->adjustSize();
    placeSaleDetail();
    detail->show();
    detail->raise();
    // The payment dialog just closed: the till's window takes the keyboard back for the next scan.
    window()->activateWindow();
    focusSearch();
    showNotice(m_lastSale, recorded);
}

void PosPage::placeSaleDetail()
{
    if (!m_saleDetail)
        return;
    SaleDetailDialog* detail = m_saleDetail;
    // Over the results, left of the panel, within the till, and below the search row: the cashier
    // sees what is scanned while the detail is shown, whatever the screen's size.
    const int room = std::max(0, width() - 420 - 48);
    const int top = std::max(16, m_search->mapTo(this, QPoint(0, m_search->height())).y() + 8);
    const int tall = std::max(0, height() - top - 16);
    const QSize wanted = detail->sizeHint().expandedTo(detail->minimumSizeHint());
    detail->resize(std::min(wanted.width(), std::max(room, 320)), std::min(wanted.height(), tall));
    detail->move(16 + std::max(0, (room - detail->width()) / 2), top + std::max(0, (tall - detail->height()) / 2));
}

void PosPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSaleDetail();
}

void PosPage::hold()
{
    if (!retailOn() || m_cart.empty())
        return;
    const AppSession* current = session();
    if (!current)
        return;
    QPointer<PosPage> self(this);
    const std::optional<QString> label =
        promptText(this, QStringLiteral("Mettre le ticket en attente"), QStringLiteral("Nom du client ou repère (facultatif)"),
                   { .ok = QStringLiteral("Mettre en attente") });
    if (!self || !label)
        return;
    const AppSession* holder = session();
    if (!holder)
        return;
    const HeldCart cart { .customerId = m_customer ? std::optional<QString>(m_customer->id) : std::nullopt,
                          .globalDiscount = m_globalDiscount,
                          .label = *label,
                          .lines = m_cart,
                          .total = totals().total };
    const std::optional<std::optional<QString>> held =
        runGuarded(this, [&] { return hooks().counter().hold(tillContext(*holder), cart); });
    if (!self || !held || !*held)
        return;
    clearCart();
    showNotice(this, ::tr(QStringLiteral("« {a} » mis en attente."), { { QStringLiteral("a"), **held } }));
    m_search->setFocus();
}

namespace {

enum class LeaveAnswer { hold, leave, stay };

// The question put before the cart is left: « Mettre en attente » (when held tickets are offered),
// « Quitter sans garder » (when leaving is what was asked), and « Rester », which Enter presses.
LeaveAnswer askAboutCart(QWidget* place, const QString& message, bool canHold, bool leaving)
{
    StandardDialog dialog(::tr(QStringLiteral("Mettre le panier en attente ?")), place ? place->window() : nullptr);
    dialog.setObjectName(QStringLiteral("leaveCartDialog"));
    auto* text = new QLabel(message, &dialog);
    text->setObjectName(QStringLiteral("confirmMessage"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    dialog.body()->addWidget(text);
    dialog.setMaximumWidth(520);
    LeaveAnswer answer = LeaveAnswer::stay;
    QPushButton* stay = dialog.addButton(::tr(leaving ? QStringLiteral("Rester") : QStringLiteral("Fermer")), "text",
                                         QStringLiteral("stayButton"));
    QObject::connect(stay, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (leaving) {
        QPushButton* leave = dialog.addButton(::tr(QStringLiteral("Quitter sans garder")), "", QStringLiteral("leaveButton"));
        leave->setAutoDefault(false);
        QObject::connect(leave, &QPushButton::clicked, &dialog, [&] {
            answer = LeaveAnswer::leave;
            dialog.accept();
        });
    }
    if (canHold) {
        QPushButton* hold = dialog.addButton(::tr(QStringLiteral("Mettre en attente")), "filled", QStringLiteral("holdButton"));
        hold->setAutoDefault(false);
        QObject::connect(hold, &QPushButton::clicked, &dialog, [&] {
            answer = LeaveAnswer::hold;
            dialog.accept();
        });
    }
    dialog.setMainButton(stay);
    stay->setFocus();
    dialog.exec();
    return answer;
}

} // namespace

bool PosPage::mayLeave(const QString& nextLocation)
{
    (void)nextLocation;
    if (m_cart.empty())
        return true;
    QPointer<PosPage> self(this);
    const bool canHold = retailOn();
    const QString message = canHold
        ? ::tr(QStringLiteral("Le panier contient encore des lignes. Les garder en ticket en attente avant de quitter la caisse ?"))
        : ::tr(QStringLiteral("Le panier contient encore des lignes : elles seront perdues en quittant la caisse."));
    const LeaveAnswer answer = askAboutCart(this, message, canHold, true);
    if (!self)
        return true;
    if (answer == LeaveAnswer::stay) {
        m_search->setFocus();
        return false;
    }
    if (answer == LeaveAnswer::hold) {
        hold();
        if (!self)
            return true;
        return m_cart.empty();  // a hold refused or cancelled keeps the till
    }
    return true;
}

bool PosPage::offerToHold(const QString& refusal)
{
    QPointer<PosPage> self(this);
    const LeaveAnswer answer = askAboutCart(
        this, refusal + QStringLiteral("\n\n") + ::tr(QStringLiteral("Mettre le panier en attente pour le reprendre ensuite ?")),
        true, false);
    if (!self || answer != LeaveAnswer::hold)
        return false;
    hold();
    return self && m_cart.empty();
}

void PosPage::showHeld()
{
    if (!retailOn())
        return;
    QPointer<PosPage> self(this);
    if (!m_cart.empty()) {
        if (!confirm(this, QStringLiteral("Panier en cours"),
                     QStringLiteral("Mettre le panier actuel en attente avant de reprendre un autre ticket ?"),
                     QStringLiteral("Mettre en attente"), ConfirmDefault::ok)
            || !self)
            return;
        hold();
        if (!self || !m_cart.empty())
            return;
    }
    const AppSession* current = session();
    if (!current)
        return;
    std::optional<HeldCart> ticket;
    try {
        ticket = hooks().counter().resume(tillContext(*current));
    } catch (...) {
        return;
    }
    if (!self || !ticket)
        return;
    std::optional<Customer> customer;
    try {
        if (ticket->customerId)
            customer = m_context.database().customers().findById(*ticket->customerId);
    } catch (...) {
        return;
    }
    cartChanged([&] {
        m_cart.clear();
        for (const CartLine& line : ticket->lines)
            m_cart.push_back(line.copyWith(std::nullopt, 0));
        m_globalDiscount = ticket->globalDiscount;
    });
    m_heldTicketId = ticket->ticketId;
    setCustomer(customer);
    m_search->setFocus();
}

void PosPage::customerReturn()
{
    const AppSession* current = session();
    if (!retailOn() || !current || !current->can(QStringLiteral("retail.validate")))
        return;
    // The customer return with no sale given; afterwards the grid is searched again. The last
    // sale's detail is put away first: the return's notice is not to lie over another sale.
    if (m_saleDetail)
        m_saleDetail->close();
    QPointer<PosPage> self(this);
    const bool recorded = hooks().counter().openReturn(tillContext(*current));
    if (!self)
        return;
    if (recorded)
        runSearch(m_search->text());
    m_search->setFocus();
}

void PosPage::openDrawer()
{
    const AppSession* current = session();
    if (!current || !current->can(QStringLiteral("cash.create")))
        return;
    // Through the receipt printer; openCashDrawer asks the reason and says when none is connected.
    openCashDrawer(this, m_context);
    m_search->setFocus();
}

void PosPage::toggleFullscreen()
{
    if (!retailOn())
        return;
    m_context.posFullscreen().toggle();
    m_search->setFocus();
}

void PosPage::showShortcuts()
{
    StandardDialog dialog(::tr(QStringLiteral("Raccourcis clavier")), this);
    dialog.setObjectName(QStringLiteral("shortcutsDialog"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    struct Row {
        QString key;
        QString description;
        bool retail;
    };
    const std::vector<Row> rows {
        { QStringLiteral("F2"), QStringLiteral("Rechercher / scanner"), false },
        { QStringLiteral("F4"), QStringLiteral("Choisir le client"), false },
        { QStringLiteral("F5"), QStringLiteral("Peser la dernière ligne (balance)"), false },
        { QStringLiteral("F6"), QStringLiteral("Mettre le ticket en attente"), true },
        { QStringLiteral("F7"), QStringLiteral("Tickets en attente"), true },
        { QStringLiteral("F8"), QStringLiteral("Retour client"), true },
        { QStringLiteral("F9"), QStringLiteral("Remise sur la vente"), false },
        { QStringLiteral("F10"), QStringLiteral("Ouvrir le tiroir-caisse"), false },
        { QStringLiteral("F11"), QStringLiteral("Plein écran"), true },
        { QStringLiteral("F12"), QStringLiteral("Encaisser"), false },
        { ::tr(QStringLiteral("Échap")), QStringLiteral("Effacer la recherche"), false },
    };
    int line = 0;
    for (const Row& row : rows) {
        if (row.retail && !retailOn())
            continue;
        auto* key = new QLabel(row.key, &dialog);
        key->setObjectName(QStringLiteral("shortcutKey"));
        key->setFixedWidth(56);
        key->setAlignment(Qt::AlignCenter);
        key->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 2px; font-weight: bold;")
                               .arg(cssColor(AppTheme::light().outlineVariant())));
        grid->addWidget(key, line, 0);
        grid->addWidget(new QLabel(::tr(row.description), &dialog), line, 1);
        ++line;
    }
    auto* holder = new QWidget(&dialog);
    holder->setFixedWidth(360);
    holder->setLayout(grid);
    dialog.body()->addWidget(holder);
    QPushButton* close = dialog.addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

void PosPage::toggleFavorite(const Product& product)
{
    QPointer<PosPage> self(this);
    const std::optional<bool> added = runGuarded(this, [&] {
        return hooks().counter().toggleFavorite(tillContext(m_context.requireSession()), product);
    });
    if (!self || !added)
        return;
    showNotice(this,
               ::tr(*added ? QStringLiteral("« {a} » ajouté aux favoris.") : QStringLiteral("« {a} » retiré des favoris."),
                    { { QStringLiteral("a"), product.name } }),
               { .duration = std::chrono::milliseconds(2000) });
}
