/*
 * Takes the amounts a customer pays by each payment method and has them settled against the total.
 * Every edit of a field passes through follow(), which keeps one pre-filled amount equal to what
 * the others leave, and refresh(), which runs collect() and the settlement to show change, credit
 * or a refusal. Confirming collects again, may ask about the change, then submits the operation
 * given to setOperation(), which reads the payments from m_result. A mobile money amount can be
 * verified first, which locks its field and attaches a reference. askPayments() wraps all of it
 * into one modal call.
 */
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "features/mobile_money/momo_dialog.h"
#include "features/sales/data/sales_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/session_money.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pointer looks into the notifier's own optional, so it is good only while that session
// stands: fetch it anew for each use rather than keeping it. Null when nobody is signed in.
const AppSession* signedIn(AppContext& context)
{
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    return session ? &*session : nullptr;
}

QString colourStyle(const QColor& colour, bool strong)
{
    return QStringLiteral("color: %1;%2").arg(colour.name(), strong ? QStringLiteral(" font-weight: bold; font-size: 16px;") : QString());
}

} // namespace

// The title is formatted from the parameters because the base class is constructed before any
// member. The currency is read once here, so every field is parsed and written with the same
// decimals for the life of the dialog.
PaymentDialog::PaymentDialog(AppContext& context, qint64 total, std::vector<PaymentMethod> methods, bool hasCustomer,
                             const QString& confirmLabel, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Encaisser {a}"), { { QStringLiteral("a"), formatMoney(signedIn(context), total) } }),
                     parent)
    , m_context(context)
    , m_total(total)
    , m_methods(std::move(methods))
    , m_hasCustomer(hasCustomer)
    , m_currency(currentCurrency(signedIn(context)))
{
    setObjectName(QStringLiteral("paymentDialog"));
    setMinimumWidth(440);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    body()->addLayout(grid);

    // The method that receives the whole total at opening: the first one that counts as cash, or
    // else the first of the list. It stays null when there are no methods, and then nothing is
    // pre-filled.
    const PaymentMethod* first = nullptr;
    for (const PaymentMethod& method : m_methods) {
        if (method.affectsCash) {
            first = &method;
            break;
        }
    }
    if (!first && !m_methods.empty())
        first = &m_methods.front();

    int row = 0;
    QLineEdit* previous = nullptr;
    // Each method takes three grid rows: its name, then the field with symbol and optional button,
    // then the reference. The second method therefore starts at row 3, the third at row 6.
    for (const PaymentMethod& method : m_methods) {
        auto* label = new QLabel(method.name, this);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("paymentField_") + method.code);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto* symbol = new QLabel(m_currency.symbol, this);
        auto* reference = new QLabel(this);
        reference->setVisible(false);
        grid->addWidget(label, row, 0, 1, 3);
        grid->addWidget(field, row + 1, 0);
        grid->addWidget(symbol, row + 1, 1);
        if (method.code == u"mobile_money") {
            auto* check = new QToolButton(this);
            check->setObjectName(QStringLiteral("verifyButton_") + method.code);
            check->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            grid->addWidget(check, row + 1, 2);
            m_verifyButtons.insert(method.id, check);
            // The slot runs long after the loop, so it captures a copy of the id and not the
            // loop's reference.
            const QString id = method.id;
            connect(check, &QToolButton::clicked, this, [this, id] {
                if (m_verified.contains(id))
                    clearVerified(id);
                else
                    verify(id);
            });
        }
        // A verified reference takes the room kept for it: the fields below stay where they were.
        if (m_verifyButtons.contains(method.id)) {
            QSizePolicy policy = reference->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            reference->setSizePolicy(policy);
        }
        grid->addWidget(reference, row + 2, 0, 1, 3);
        row += 3;
        m_fields.insert(method.id, field);
        m_labels.insert(method.id, label);
        m_references.insert(method.id, reference);
        // Chains the amount fields one after another, so that Tab goes from amount to amount
        // instead of stopping at a verify button on the way.
        if (previous)
            setTabOrder(previous, field);
        previous = field;
        const QString id = method.id;
        // textChanged fires for setText() as well as for typing. This is why m_writingFollowed
        // exists: it tells the write made by follow() from all the others.
        connect(field, &QLineEdit::textChanged, this, [this, id] {
            if (id == m_following) {
                // The person wrote here (or the program did for a reason of its own): the amount
                // is theirs from now on and no longer follows the others.
                if (!m_writingFollowed)
                    m_following.clear();
            } else {
                follow();
            }
            refresh();
        });
    }

    m_change = new QLabel(this);
    m_change->setObjectName(QStringLiteral("paymentChange"));
    m_balance = new QLabel(this);
    m_balance->setObjectName(QStringLiteral("paymentBalance"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("paymentError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(colourStyle(AppTheme::light().error(), false));
    m_change->setStyleSheet(colourStyle(AppTheme::success(), true));
    m_balance->setStyleSheet(colourStyle(AppTheme::brandOrange(), false));
    // The change, the credit left due and the refusal come and go as the cashier types: their
    // room is kept from the start (one line each, two for a refusal), so that nothing below the
    // fields moves and a click meant for « Confirmer » lands there.
    for (QLabel* message : { m_change, m_balance, m_error }) {
        // Applies the style sheet now, so that the font metrics read below are those of the bold
        // 16px text and not of the default font; the heights would be too small otherwise.
        message->ensurePolished();
        QSizePolicy policy = message->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        message->setSizePolicy(policy);
        body()->addWidget(message);
    }
    m_change->setFixedHeight(m_change->fontMetrics().height() + 2);
    m_balance->setFixedHeight(m_balance->fontMetrics().height() + 2);
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing() + 2);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm = addButton(confirmLabel, "filled", QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    // m_result has to be filled before submit(), because the operation set by setOperation() reads
    // the payments from there. It is kept only when the dialog ends accepted: a declined change or
    // a failed operation empties it, and the next click collects the fields afresh.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_confirm->isEnabled() || m_busy)
            return;
        m_result = collect();
        if (m_result && !changeAccepted(*m_result)) {
            m_result.reset();
            return;
        }
        submit();
        // Qualified because this class has a result() of its own, which gives the payments and not
        // the dialog code.
        if (QDialog::result() != QDialog::Accepted)
            m_result.reset();
    });
    // m_following is set last on purpose. The setText() above it fires textChanged, and if the
    // field were already the followed one, the slot would take the pre-filled total for a typed
    // amount and stop following at once.
    if (first) {
        m_fields.value(first->id)->setText(plain(m_total));
        m_fields.value(first->id)->selectAll();
        m_fields.value(first->id)->setFocus();
        m_following = first->id;
    }
    refresh();
}

// Rewrites the followed field with what the other amounts leave of the total. With a total of 10
// 000 and 4 000 typed in another field, it becomes 6 000. Does nothing once m_following is empty,
// as no field has that id.
void PaymentDialog::follow()
{
    QLineEdit* followed = m_fields.value(m_following);
    if (!followed)
        return;
    qint64 others = 0;
    for (const PaymentMethod& method : m_methods) {
        if (method.id == m_following)
            continue;
        const QString text = m_fields.value(method.id)->text().trimmed();
        if (text.isEmpty())
            continue;
        const std::optional<qint64> amount = m_currency.parse(text);
        if (!amount || *amount < 0)
            return;  // "Montant invalide." shows; the pre-filled amount waits for a readable one
        others += *amount;
    }
    const qint64 rest = m_total - others;
    // When the others cover the total, the field goes blank instead of showing zero or a negative
    // amount: 12 000 typed against 10 000 leaves -2 000, hence an empty text.
    const QString shown = rest > 0 ? plain(rest) : QString();
    if (followed->text() == shown)
        return;
    // setText() drops the selection. If the whole amount was selected, it is selected again, so
    // that the next key typed there still replaces it.
    const bool selected = followed->hasSelectedText() && followed->selectedText() == followed->text();
    // The signal is delivered inside setText(), so the flag needs to stand only around this call.
    // Without it, the field would stop following after its first update.
    m_writingFollowed = true;
    followed->setText(shown);
    m_writingFollowed = false;
    if (selected)
        followed->selectAll();
}

// Writes an amount held in the currency's smallest unit as field text, without symbol or digit
// grouping. With two decimals, 12305 gives whole 123 and fraction 5, padded to "123.05"; with
// none, the number is written as it is.
QString PaymentDialog::plain(qint64 amount) const
{
    if (m_currency.decimals <= 0)
        return QString::number(amount);
    qint64 scale = 1;
    for (int i = 0; i < m_currency.decimals; ++i)
        scale *= 10;
    const qint64 whole = amount / scale;
    const qint64 fraction = (amount < 0 ? -amount : amount) % scale;
    return QStringLiteral("%1.%2").arg(whole).arg(fraction, m_currency.decimals, 10, QLatin1Char('0'));
}

// True lets the confirmation go on, which covers both "nothing to ask" and "the settlement
// refuses"; false leaves the dialog open for a correction.
bool PaymentDialog::changeAccepted(const std::vector<PaymentInput>& inputs)
{
    PaymentSettlement settlement;
    try {
        settlement = PaymentSettlement::settle(m_total, inputs, m_hasCustomer);
    } catch (const BusinessException&) {
        return true;  // the operation refuses it with its own sentence
    }
    if (!settlement.changeNeedsConfirmation())
        return true;
    const AppSession* session = signedIn(m_context);
    // The question runs its own event loop, during which this dialog can be destroyed. After it,
    // no member may be touched before the pointer has been checked.
    QPointer<PaymentDialog> self(this);
    const bool accepted = confirm(this, QStringLiteral("Monnaie à rendre"),
                                  ::tr(QStringLiteral("La monnaie à rendre, {a}, dépasse le montant encaissé ({b}). "
                                                      "Vérifiez la somme reçue du client : rendre {a} ?"),
                                       { { QStringLiteral("a"), formatMoney(session, settlement.change) },
                                         { QStringLiteral("b"), formatMoney(session, m_total) } }),
                                  QStringLiteral("Rendre la monnaie"), ConfirmDefault::ok);
    if (!self)
        return false;
    if (!accepted) {
        // Back to the amount to correct, selected so that typing replaces it.
        for (const PaymentMethod& method : m_methods) {
            // Goes to the first cash method whose field holds something.
            if (method.affectsCash && !m_fields.value(method.id)->text().trimmed().isEmpty()) {
                m_fields.value(method.id)->setFocus();
                m_fields.value(method.id)->selectAll();
                break;
            }
        }
    }
    return accepted;
}

// Reads the fields into payments. Nullopt means that an amount is unreadable or negative, while an
// empty list means that nothing was entered; callers must keep the two apart. Blank and zero
// amounts are left out, so each payment returned is above zero.
std::optional<std::vector<PaymentInput>> PaymentDialog::collect() const
{
    std::vector<PaymentInput> inputs;
    for (const PaymentMethod& method : m_methods) {
        const QString text = m_fields.value(method.id)->text().trimmed();
        if (text.isEmpty())
            continue;
        const std::optional<qint64> amount = m_currency.parse(text);
        if (!amount || *amount < 0)
            return std::nullopt;
        if (*amount == 0)
            continue;
        PaymentInput input { .paymentMethodId = method.id, .amount = *amount, .affectsCash = method.affectsCash };
        // A reference is attached only while the method counts as verified; clearing the
        // verification removes it from the next collection.
        if (m_verified.contains(method.id))
            input.reference = m_verified.value(method.id);
        inputs.push_back(input);
    }
    return inputs;
}

// Redraws everything from m_fields, m_verified and m_busy, and keeps no state of its own, so it
// can be called after any change. The settlement is recomputed each time, from the same collect()
// that the confirmation uses.
void PaymentDialog::refresh()
{
    const AppSession* session = signedIn(m_context);
    const AppTheme theme = AppTheme::light();
    for (const PaymentMethod& method : m_methods) {
        const bool verified = m_verified.contains(method.id);
        m_labels.value(method.id)->setText(
            verified ? ::tr(QStringLiteral("{a} — vérifié"), { { QStringLiteral("a"), method.name } }) : method.name);
        QLabel* reference = m_references.value(method.id);
        reference->setText(m_verified.value(method.id));
        reference->setVisible(verified);
        // A verified amount belongs to its reference, so it can't be typed over until the
        // verification is cancelled.
        m_fields.value(method.id)->setReadOnly(verified);
        // Methods without a verify button give null here and skip the block.
        if (QToolButton* button = m_verifyButtons.value(method.id)) {
            button->setText(verified ? ::tr(QStringLiteral("Annuler la vérification"))
                                     : ::tr(QStringLiteral("Demander le paiement au client")));
            button->setIcon(appIcon(verified ? AppIconKind::checkCircle : AppIconKind::send,
                                    verified ? AppTheme::success() : theme.primary()));
        }
    }

    QString error;
    m_change->clear();
    m_balance->clear();
    const std::optional<std::vector<PaymentInput>> inputs = collect();
    if (!inputs) {
        error = ::tr(QStringLiteral("Montant invalide."));
    } else {
        // A refusal by the settlement arrives as an exception. Its message becomes the error line,
        // which also disables the confirm button below.
        try {
            const PaymentSettlement settlement = PaymentSettlement::settle(m_total, *inputs, m_hasCustomer);
            if (settlement.change > 0) {
                m_change->setText(::tr(QStringLiteral("Monnaie à rendre : {a}"),
                                       { { QStringLiteral("a"), formatMoney(session, settlement.change) } }));
            }
            if (settlement.balance > 0) {
                m_balance->setText(::tr(QStringLiteral("Reste dû (crédit client) : {a}"),
                                        { { QStringLiteral("a"), formatMoney(session, settlement.balance) } }));
            }
        } catch (const BusinessException& refusal) {
            error = ::tr(refusal.message());
        }
    }
    m_error->setText(error);
    m_change->setVisible(!m_change->text().isEmpty());
    m_balance->setVisible(!m_balance->text().isEmpty());
    m_error->setVisible(!error.isEmpty());
    m_confirm->setEnabled(error.isEmpty() && !m_busy);
}

// Locks the entry while an operation runs. Ends with refresh() because the confirm button depends
// on both m_busy and the validity of the amounts, so it can't simply be enabled again.
void PaymentDialog::setBusy(bool busy)
{
    // Noted before the fields are disabled, since a disabled widget loses the focus. Only the step
    // from idle to busy records it: a repeated setBusy(true) would otherwise store whatever holds
    // the focus by then.
    if (busy && !m_busy)
        m_focusBeforeBusy = focusWidget();
    m_busy = busy;
    for (QLineEdit* field : std::as_const(m_fields))
        field->setEnabled(!busy);
    for (QToolButton* button : std::as_const(m_verifyButtons))
        button->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    refresh();
    if (!busy && m_focusBeforeBusy)
        m_focusBeforeBusy->setFocus();
}

void PaymentDialog::setOperation(PaymentOperation operation)
{
    // The payments are read when the operation runs, not when it is set. With no collected result
    // the operation isn't called and the submission returns false.
    setSubmit([this, operation = std::move(operation)] { return m_result && operation(this, *m_result); });
}

// Escape and the window's close button also arrive here, so this one test keeps the dialog open
// for as long as an operation is running.
void PaymentDialog::reject()
{
    if (!m_busy)
        StandardDialog::reject();
}

void PaymentDialog::setVerified(const QString& methodId, qint64 amount, const QString& reference)
{
    QLineEdit* field = m_fields.value(methodId);
    if (!field)
        return;
    // Recorded before the text is written: setText() runs refresh() through textChanged, and that
    // pass must already see the method as verified. If this was the followed field, the same
    // signal ends the following, so the verified amount no longer moves with the others.
    m_verified.insert(methodId, reference);
    field->setText(plain(amount));
    // Once the verified amount covers the total, what stands in the other fields would come on top
    // of it, so they are emptied. Other verified amounts stay, each being tied to its reference.
    if (amount >= m_total) {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            if (it.key() != methodId && !m_verified.contains(it.key()))
                it.value()->clear();
        }
    }
    refresh();
}

// Forgets the reference and makes the field editable again; the amount stays in it.
void PaymentDialog::clearVerified(const QString& methodId)
{
    m_verified.remove(methodId);
    refresh();
}

void PaymentDialog::verify(const QString& methodId)
{
    const std::optional<qint64> typed = m_currency.parse(m_fields.value(methodId)->text().trimmed());
    // A typed amount of at least 1 is the one requested, which allows a part payment. A blank,
    // unreadable or zero field stands for the whole total: with 10 000 due, 4 000 typed asks for 4
    // 000 and an empty field for 10 000.
    const qint64 amount = typed && *typed >= 1 ? *typed : m_total;
    QPointer<PaymentDialog> self(this);
    const std::optional<QString> reference =
        showMobileMoneyDialog(m_context, this, amount, formatMoney(signedIn(m_context), amount));
    // The mobile money dialog can outlast this one, so the pointer is tested first. Without a
    // reference, nothing changes and the amount stays editable.
    if (!self || !reference)
        return;
    setVerified(methodId, amount, *reference);
}

// Loads the establishment's payment methods, runs the dialog over `place` and returns the accepted
// payments. Nullopt stands for each other outcome: no session, methods that could not be read, a
// cancelled dialog, or a `place` destroyed meanwhile.
std::optional<std::vector<PaymentInput>> askPayments(AppContext& context, QWidget* place, const QString& confirmLabel,
                                                     qint64 amount, bool hasCustomer,
                                                     const PaymentOperation& operation)
{
    QPointer<QWidget> guard(place);
    std::vector<PaymentMethod> methods;
    try {
        const AppSession& session = context.requireSession();
        methods = context.service<SalesService>().paymentMethods(session.establishment.id);
    } catch (...) {
        return std::nullopt;
    }
    if (!guard)
        return std::nullopt;
    PaymentDialog dialog(context, amount, std::move(methods), hasCustomer, confirmLabel, place);
    if (operation)
        dialog.setOperation(operation);
    if (dialog.exec() != QDialog::Accepted || !guard)
        return std::nullopt;
    return dialog.result();
}
