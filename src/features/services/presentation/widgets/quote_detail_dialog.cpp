/*
 * Shows one quote with its lines and totals, and offers the actions its status and the session's
 * rights allow. The constructor creates every button once; reload() then reads the quote into
 * m_view, rebuilds the content and decides which buttons show. Each action that changes the quote
 * ends in reload(), so the dialog shows what is stored rather than what was asked for. m_view is
 * empty when the quote could not be read, and the actions that need it check for that. Steps that
 * open another dialog guard against this one being destroyed meanwhile.
 */
#include "features/services/presentation/widgets/quote_detail_dialog.h"

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/services/data/services_service.h"
#include "features/services/export/quote_document.h"
#include "features/services/presentation/widgets/quote_chip.h"
#include "features/services/presentation/widgets/quote_editor_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QuoteDetailDialog::QuoteDetailDialog(AppContext& context, const QString& quoteId, QWidget* parent)
    : DetailDialog(::tr(QStringLiteral("Devis")), QString(), parent)
    , m_context(context)
    , m_quoteId(quoteId)
{
    setObjectName(QStringLiteral("quoteDetailDialog"));
    // Wide enough for the nine actions of a draft on one row.
    setFixedWidth(940);

    // The object name given here is also the key that reload() looks up to show or hide the
    // button, so the two must match. Auto-default is off so that Enter does not trigger whichever
    // action comes first.
    const auto add = [this](const QString& text, const char* name, const char* variant, auto slot) {
        QPushButton* button = addButton(::tr(text), variant, QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        m_actions << button;
        return button;
    };
    add(QStringLiteral("PDF"), "pdfButton", "text", [this] {
        if (m_view)
            printQuote(this, m_context, *m_view);
    });
    add(QStringLiteral("Modifier"), "editButton", "text", [this] {
        // The editor dialog runs its own event loop; this dialog may be gone when it returns, and
        // reload() is then skipped.
        QPointer<QuoteDetailDialog> self(this);
        const std::optional<ServiceQuote> saved = QuoteEditorDialog::edit(m_context, m_view, this);
        if (saved && self)
            reload();
    });
    // "Annuler" cancels the quote itself; closing the dialog is left to "Fermer".
    add(QStringLiteral("Annuler"), "cancelQuoteButton", "text",
        [this] { setStatus(QuoteStatus::cancelled, ::tr(QStringLiteral("Devis annulé."))); });
    add(QStringLiteral("Marquer envoyé"), "sentButton", "", [this] { setStatus(QuoteStatus::sent, QString()); });
    add(QStringLiteral("Refusé"), "refusedButton", "", [this] { setStatus(QuoteStatus::refused, QString()); });
    add(QStringLiteral("Accepté"), "acceptedButton", "", [this] { setStatus(QuoteStatus::accepted, ::tr(QStringLiteral("Devis accepté."))); });
    add(QStringLiteral("Rouvrir"), "reopenButton", "", [this] { setStatus(QuoteStatus::draft, QString()); });
    QPushButton* invoiceButton = add(QStringLiteral("Facturer"), "invoiceButton", "filled", [this] { invoice(); });
    invoiceButton->setIcon(appIcon(AppIconKind::receipt, AppTheme::light().onPrimary()));
    QPushButton* close = add(QStringLiteral("Fermer"), "closeButton", "text", [this] { accept(); });
    setMainButton(close);
    // Comes last because reload() sets the visibility of the buttons collected in m_actions.
    reload();
}

// Returns null for a name that no button bears; a hidden button is still found.
QPushButton* QuoteDetailDialog::action(const QString& objectName) const
{
    for (QPushButton* button : m_actions)
        if (button->objectName() == objectName)
            return button;
    return nullptr;
}

QStringList QuoteDetailDialog::shownActions() const
{
    QStringList shown;
    // isHidden() tells whether a button was hidden on purpose. isVisible() would be false for all
    // of them as long as the dialog itself is not shown.
    for (QPushButton* button : m_actions)
        if (!button->isHidden())
            shown << button->objectName();
    return shown;
}

void QuoteDetailDialog::reload()
{
    // Any failure, a missing session included, leaves no view instead of the previous one, so no
    // action can work on stale data.
    try {
        m_view = m_context.service<ServicesService>().quoteDetail(m_context.requireSession(), m_quoteId);
    } catch (...) {
        m_view.reset();
    }
    QVBoxLayout* layout = freshContent();
    if (!m_view) {
        titleLabel()->setText(::tr(QStringLiteral("Devis")));
        // With nothing to act on, only closing remains possible.
        for (QPushButton* button : m_actions)
            button->setVisible(button->objectName() == QStringLiteral("closeButton"));
        return;
    }
    const AppSession* session = m_context.currentSession();
    // Without a session each right counts as missing, which hides every action tied to one.
    const auto can = [session](const char* code) { return session && session->can(QString::fromLatin1(code)); };
    const ServiceQuote& quote = m_view->quote;
    const QString today = CalendarDay::of(SystemClock().now());
    // Expiry is judged against the day of this reload, and invoice() checks it again when it is
    // used.
    const bool expired = m_view->isExpired(today);
    const QString error = QStringLiteral("color: %1;").arg(AppTheme::light().error().name());
    titleLabel()->setText(::tr(QStringLiteral("Devis {a} — {b}"), { { QStringLiteral("a"), quote.quoteNumber }, { QStringLiteral("b"), quote.title } }));
    setWindowTitle(titleLabel()->text());
    setChip(quoteChip(quote.status, this));

    // Adds to the main column unless another layout is given, as the line rows below do.
    const auto text = [&](const QString& shown, QLayout* into = nullptr) { return addText(into ? into : layout, shown); };
    const auto divider = [&] { addDivider(layout); };
    const Customer& customer = m_view->customer;
    text(customer.phone && !customer.phone->isEmpty() ? customer.fullName + QStringLiteral(" · ") + *customer.phone : customer.fullName);
    QLabel* dates = text(::tr(QStringLiteral("Émis le {a} · valable jusqu'au {b}"),
                              { { QStringLiteral("a"), CalendarDay::display(CalendarDay::of(quote.issueDate)) },
                                { QStringLiteral("b"), CalendarDay::display(quote.validUntil) } }));
    if (expired) {
        dates->setStyleSheet(error);
        text(::tr(QStringLiteral("Expiré : prolongez la validité (Modifier) avant de l'accepter.")))->setStyleSheet(error);
    }
    divider();
    // The index is needed because lineAmount() finds a line by its position in items.
    for (std::size_t i = 0; i < m_view->items.size(); ++i) {
        const ServiceQuoteItem& item = m_view->items[i];
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        text(item.description, texts);
        QString figures = Qty::format(item.quantity) + QStringLiteral(" × ") + formatMoney(session, item.unitPrice);
        if (item.discount >= 1)
            figures += QStringLiteral(" − ") + formatMoney(session, item.discount);
        text(figures, texts);
        row->addLayout(texts, 1);
        QLabel* total = text(formatMoney(session, m_view->lineAmount(i)), row);
        QFont semiBold = total->font();
        semiBold.setWeight(QFont::DemiBold);
        total->setFont(semiBold);
        layout->addLayout(row);
    }
    divider();
    // The discount is shown only when there is one. The totals below come from the view and are
    // not recomputed from the rows.
    if (quote.globalDiscount > 0)
        text(::tr(QStringLiteral("Remise globale : − {a}"), { { QStringLiteral("a"), formatMoney(session, quote.globalDiscount) } }));
    text(::tr(QStringLiteral("dont taxes {a}"), { { QStringLiteral("a"), formatMoney(session, m_view->totals.tax) } }));
    QLabel* total = text(::tr(QStringLiteral("Total TTC {a}"), { { QStringLiteral("a"), formatMoney(session, m_view->totals.total) } }));
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    if (quote.notes) {
        QLabel* notes = text(*quote.notes);
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
    }

    // This reference points into m_view and ends with the next reload().
    const QString& s = quote.status;
    const bool editable = s == QuoteStatus::draft || s == QuoteStatus::sent;
    // Status and right must both agree. With every right, an accepted quote shows PDF, Annuler,
    // Facturer and Fermer; a refused one shows PDF, Annuler, Rouvrir and Fermer; an invoiced or
    // cancelled one keeps only PDF and Fermer.
    const QHash<QString, bool> visible {
        { QStringLiteral("pdfButton"), true },
        { QStringLiteral("editButton"), editable && can("services.update") },
        { QStringLiteral("cancelQuoteButton"), s != QuoteStatus::invoiced && s != QuoteStatus::cancelled && can("services.cancel") },
        { QStringLiteral("sentButton"), s == QuoteStatus::draft && can("services.update") },
        { QStringLiteral("refusedButton"), editable && can("services.update") },
        { QStringLiteral("acceptedButton"), editable && can("services.update") },
        { QStringLiteral("reopenButton"), s == QuoteStatus::refused && can("services.update") },
        { QStringLiteral("invoiceButton"), (editable || s == QuoteStatus::accepted) && can("services.validate") },
        { QStringLiteral("closeButton"), true },
    };
    // A name absent from the table reads as false, so a new button stays hidden until it gets an
    // entry there.
    for (QPushButton* button : m_actions)
        button->setVisible(visible.value(button->objectName()));
}

void QuoteDetailDialog::setStatus(const QString& status, const QString& success)
{
    // Whether the change is allowed is left to the service; a refusal is caught by runGuarded and
    // the success text is then not shown.
    runGuarded(this, [&] { m_context.service<ServicesService>().setQuoteStatus(m_context.requireSession(), m_quoteId, status); }, success);
    // Runs after a refusal too, since the quote may have changed elsewhere and the buttons must
    // match its present status.
    reload();
}

void QuoteDetailDialog::invoice()
{
    if (!m_view)
        return;
    // Both the confirmation and the payment dialog run event loops in which this dialog can be
    // destroyed, so `self` is checked after each before a member is used.
    QPointer<QuoteDetailDialog> self(this);
    // Its validity is the customer's to accept it by; the work done, it is invoiced all the same,
    // once the person has seen that it expired.
    if (m_view->isExpired(CalendarDay::of(SystemClock().now()))
        && (!confirm(this, QStringLiteral("Devis expiré"),
                     ::tr(QStringLiteral("Ce devis a expiré le {a} : le facturer quand même ?"),
                          { { QStringLiteral("a"), CalendarDay::display(m_view->quote.validUntil) } }),
                     QStringLiteral("Facturer"), ConfirmDefault::ok)
            || !self))
        return;
    // Invoiced from the open payment dialog: a refusal shows over it and keeps the amounts typed.
    const std::optional<std::vector<PaymentInput>> payments = askPayments(
        m_context, this, ::tr(QStringLiteral("Facturer")), m_view->totals.total, true,
        [this, &self](QWidget* dialog, const std::vector<PaymentInput>& paid) {
            // `self` is tested first, so the members captured through `this` are not touched once
            // this dialog is gone. The result tells the payment dialog whether the invoicing went
            // through.
            return self && runGuarded(dialog, [&] {
                       m_context.service<ServicesService>().invoiceQuote(m_context.requireSession(), m_quoteId, paid);
                   });
        });
    // Empty when the payment dialog ended without an accepted payment; nothing is announced and
    // the content stays as it was.
    if (!payments || !self)
        return;
    showNotice(this, ::tr(QStringLiteral("Facture émise.")));
    // Rereads the quote so that its new status, and the few actions left to it, replace the old
    // ones.
    reload();
}
