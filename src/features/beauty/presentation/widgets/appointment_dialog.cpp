/*
 * Shows one appointment as a card whose content is thrown away and built again from m_view.
 * reload() reads the appointment into m_view and calls rebuild(), which lays out the labels, the
 * lines and the buttons that the status and permissions allow. Most buttons lead to a service call
 * passed to run(), some after a modal dialog has asked for details; run() then closes the card or
 * reloads it. Checkout makes its call from within the payment dialog, and the reminder only opens
 * the send dialog. A staff query held by the card supplies performers' names and triggers a redraw
 * when its results change.
 */
#include "features/beauty/presentation/widgets/appointment_dialog.h"

#include "features/beauty/data/beauty_service.h"
#include "features/beauty/domain/salon_time.h"
#include "features/beauty/presentation/widgets/appointment_chip.h"
#include "features/beauty/presentation/widgets/appointment_edit_dialogs.h"
#include "features/beauty/presentation/widgets/salon_controls.h"
#include "features/beauty/presentation/widgets/salon_session.h"
#include "features/messaging/send_dialog.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "mardi 10 mars" / "Tuesday, March 10".
QString longDay(const QDate& day)
{
    return salonLocale().toString(day, I18n::isEnglish() ? QStringLiteral("dddd, MMMM d") : QStringLiteral("dddd d MMMM"));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

AppointmentDialog::AppointmentDialog(AppContext& context, QString appointmentId, QWidget* parent)
    : StandardDialog(QString(), parent)
    , m_context(context)
    , m_id(std::move(appointmentId))
{
    setObjectName(QStringLiteral("appointmentDialog"));
    setMinimumWidth(860);
    // rebuild() replaces and hides the current content without a null check, so an empty widget
    // has to be in the layout before the first call.
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_content);
    try {
        // Passes false where the edit dialogs' lists of active members pass true, so a line can
        // still name a performer who is no longer active.
        m_staffQuery = context.service<BeautyService>().watchStaff(context.requireSession().establishment.id, false, this);
        // Clears the hash before filling it, so a renamed or removed member leaves no stale entry.
        // The lambda captures only `this`, which lets the connection below keep its own copy after
        // the constructor returns.
        const auto names = [this] {
            m_staffNames.clear();
            for (const BeautyStaffMember& member : BeautyService::staffOf(*m_staffQuery))
                m_staffNames.insert(member.id, member.fullName);
        };
        names();
        // The names come first because rebuild() reads m_staffNames for each line. The appointment
        // is not read again here: the redraw uses m_view as last loaded.
        connect(m_staffQuery, &WatchedQuery::resultsChanged, this, [this, names] {
            names();
            rebuild();
        });
    } catch (...) {
        // Lines then show no performer's name.
    }
    reload();
}

void AppointmentDialog::reload()
{
    try {
        // If detail() throws, the assignment does not happen and m_view keeps its earlier value: a
        // failed first read leaves it empty, while a failure after a successful load redraws the
        // appointment last read.
        m_view = m_context.service<BeautyService>().detail(m_id);
    } catch (...) {
        // An appointment that cannot be read leaves the card on its progress indicator.
    }
    rebuild();
}

void AppointmentDialog::rebuild()
{
    // The old content goes once control is back in the event loop: the button that asked for
    // this redraw may still be inside its click.
    QWidget* previous = m_content;
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    body()->replaceWidget(previous, m_content);
    // replaceWidget() only takes the old widget out of the layout. It is still a child of the
    // dialog and would stay visible until the deferred deletion runs, hence the hide.
    previous->hide();
    previous->setObjectName(QString());
    previous->deleteLater();
    if (!m_view) {
        auto* progress = new QProgressBar(m_content);
        // A range of 0 to 0 makes the bar show a busy animation instead of a percentage. Returning
        // here also means that no action button is built while m_view is empty, which is why the
        // handlers can dereference m_view without testing it.
        progress->setRange(0, 0);
        m_contentLayout->addWidget(progress);
        return;
    }
    // Refers into m_view, so it is valid only until the next reload. The click handlers below must
    // not capture it; they go through `this` or copy what they need.
    const BeautyAppointment& appointment = m_view->appointment;
    const AppSession* session = signedInSession(m_context);
    const bool open = AppointmentStatus::isOpen(appointment.status);
    const auto can = [this](const char* permission) { return sessionCan(m_context, QString::fromLatin1(permission)); };
    const QString title = appointment.customerName + QStringLiteral(" — ") + appointment.reference;
    // The constructor gave StandardDialog an empty title because the customer and reference are
    // known only once the view is loaded. Both the window title and the heading label are
    // therefore set on each redraw.
    setWindowTitle(title);
    if (auto* heading = findChild<QLabel*>(QStringLiteral("dialogTitle")))
        heading->setText(title);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(appointmentChip(appointment.status, m_content));
    titleRow->addStretch(1);
    m_contentLayout->addLayout(titleRow);

    const auto addLabel = [this](const QString& text, const QString& style = {}) {
        auto* label = new QLabel(text, m_content);
        label->setWordWrap(true);
        if (!style.isEmpty())
            label->setStyleSheet(style);
        m_contentLayout->addWidget(label);
        return label;
    };
    addLabel(longDay(appointment.startAt.date()) + QStringLiteral(", ") + hm(appointment.startAt) + QStringLiteral(" – ")
             + hm(m_view->endAt()) + QStringLiteral(" (") + duration(appointment.durationMinutes) + QLatin1Char(')'));
    // The separator is part of the phone text, so without a phone number {b} is empty and the next
    // line ends cleanly after the staff member's name.
    const QString phone = appointment.phone
        ? ::tr(QStringLiteral(" · Tél. {a}"), { { QStringLiteral("a"), *appointment.phone } })
        : QString();
    addLabel(::tr(QStringLiteral("Avec {a}{b}"), { { QStringLiteral("a"), m_view->staff.fullName }, { QStringLiteral("b"), phone } }));
    if (appointment.notes)
        addLabel(::tr(QStringLiteral("Notes : {a}"), { { QStringLiteral("a"), *appointment.notes } }),
                 QStringLiteral("font-style: italic;"));
    if (appointment.cancelReason)
        addLabel(::tr(QStringLiteral("Motif : {a}"), { { QStringLiteral("a"), *appointment.cancelReason } }),
                 QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));

    m_contentLayout->addWidget(divider(m_content));
    // Keeps at least one line on the appointment. With two lines both get a remove button; once
    // one is removed, the reload finds a size of 1 and draws none.
    const bool removable = open && m_view->items.size() > 1 && can("beauty.update");
    for (const BeautyAppointmentItem& item : m_view->items) {
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        text->addWidget(new QLabel(item.description, m_content));
        // value() gives an empty string for an id missing from the hash, so an unknown performer
        // leaves the line with its duration and separator only.
        QString detail = duration(item.durationMinutes) + QStringLiteral(" · ") + m_staffNames.value(item.staffId);
        // A commission of 0 adds nothing to the line; from 1 upwards the amount is shown.
        if (item.commissionAmount >= 1)
            detail += ::tr(QStringLiteral(" · commission {a}"), { { QStringLiteral("a"), formatMoney(session, item.commissionAmount) } });
        auto* detailLabel = new QLabel(detail, m_content);
        detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
        text->addWidget(detailLabel);
        row->addLayout(text, 1);
        auto* price = new QLabel(formatMoney(session, item.unitPrice), m_content);
        price->setStyleSheet(QStringLiteral("font-weight: 600;"));
        row->addWidget(price);
        if (removable) {
            auto* remove = new QToolButton(m_content);
            remove->setObjectName(QStringLiteral("removeLine"));
            remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
            remove->setToolTip(::tr(QStringLiteral("Retirer")));
            // Copied because `item` points into m_view, which a reload replaces, and the click
            // comes long after this loop has ended.
            const QString itemId = item.id;
            connect(remove, &QToolButton::clicked, this, [this, itemId] {
                run([this, itemId] { m_context.service<BeautyService>().removeItem(m_context.requireSession(), itemId); },
                    {}, false);
            });
            row->addWidget(remove);
        }
        m_contentLayout->addLayout(row);
    }
    m_contentLayout->addWidget(divider(m_content));
    auto* totalRow = new QHBoxLayout;
    auto* totalLabel = new QLabel(::tr(QStringLiteral("Total")), m_content);
    totalLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* total = new QLabel(formatMoney(session, m_view->total()), m_content);
    total->setObjectName(QStringLiteral("appointmentTotal"));
    total->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(totalLabel, 1);
    totalRow->addWidget(total);
    m_contentLayout->addLayout(totalRow);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Translates the text itself, so callers pass the French source string. Buttons appear in the
    // order of the calls.
    const auto addAction = [this, actions](const QString& text, const char* variant, std::optional<AppIconKind> icon,
                                           std::function<void()> slot) {
        auto* button = new QPushButton(::tr(text), m_content);
        // buttonTexts() and button() find the actions by this shared name; a button without it
        // would be invisible to them.
        button->setObjectName(QStringLiteral("appointmentAction"));
        button->setProperty("variant", variant);
        // Push buttons in a QDialog are auto-default unless told otherwise, and the Enter key
        // could then press one of these actions.
        button->setAutoDefault(false);
        // On a filled button the icon takes the on-primary colour, since the primary one would
        // blend into the background. The variant is a C string, so it is compared by content with
        // qstrcmp() rather than by pointer.
        if (icon)
            button->setIcon(appIcon(*icon, qstrcmp(variant, "filled") == 0 ? AppTheme::light().onPrimary()
                                                                         : AppTheme::light().primary()));
        connect(button, &QPushButton::clicked, this, std::move(slot));
        actions->addWidget(button);
    };
    if (open) {
        addAction(QStringLiteral("Rappel"), "text", AppIconKind::send, [this] { remind(); });
        if (can("beauty.cancel")) {
            addAction(QStringLiteral("Absent"), "text", std::nullopt, [this] { markAbsent(); });
            addAction(QStringLiteral("Annuler le RDV"), "text", std::nullopt, [this] { cancelAppointment(); });
        }
    }
    // The stretch splits the row: reminder, absence and cancellation stay on the left, everything
    // added after it moves to the right.
    actions->addStretch(1);
    if (open && can("beauty.update")) {
        addAction(QStringLiteral("Prestation"), "", AppIconKind::add, [this] { addService(); });
        addAction(QStringLiteral("Déplacer"), "", AppIconKind::eventNote, [this] { move(); });
    }
    // Tests for the booked status itself rather than `open`, so the button goes away at the reload
    // once the arrival has changed the status.
    if (appointment.status == AppointmentStatus::booked && can("beauty.create"))
        addAction(QStringLiteral("Arrivé"), "", AppIconKind::person, [this] {
            run([this] { m_context.service<BeautyService>().arrive(m_context.requireSession(), m_id); }, {}, false);
        });
    if (open && can("beauty.validate"))
        addAction(QStringLiteral("Encaisser"), "filled", AppIconKind::pointOfSale, [this] { checkout(); });
    addAction(QStringLiteral("Fermer"), "text", std::nullopt, [this] { reject(); });
    m_contentLayout->addLayout(actions);
}

// Shared ending of the actions that change the appointment, except checkout. A success with
// `closes` set closes the card; any other outcome reloads it. So a refused cancellation leaves the
// card open with fresh data, and a removed line redraws the card without it.
void AppointmentDialog::run(const std::function<void()>& action, const QString& success, bool closes)
{
    // The card may be destroyed while the action runs. The QPointer then becomes null, and
    // returning at once avoids touching members of a deleted object.
    QPointer<AppointmentDialog> self(this);
    const bool done = runGuarded(this, action, success);
    if (!self)
        return;
    // Closing goes through reject() even after a success, so the dialog's result code does not
    // tell a caller whether anything was changed.
    if (done && closes)
        reject();
    else
        reload();
}

void AppointmentDialog::markAbsent()
{
    QPointer<AppointmentDialog> self(this);
    // The order of the two tests matters: `self` has to be checked after confirm() returns,
    // because the card can disappear while the question is open.
    if (!confirm(this, QStringLiteral("Client absent"),
                 ::tr(QStringLiteral("Marquer {a} comme absent ?"), { { QStringLiteral("a"), m_view->appointment.customerName } }),
                 QStringLiteral("Absent"))
        || !self)
        return;
    // An absence uses the same service call as a cancellation, with an empty reason and a final
    // true that cancelAppointment() leaves at its default.
    run([this] { m_context.service<BeautyService>().cancel(m_context.requireSession(), m_id, QString(), true); }, {}, true);
}

void AppointmentDialog::cancelAppointment()
{
    QPointer<AppointmentDialog> self(this);
    const std::optional<QString> reason = promptText(this, QStringLiteral("Annuler le rendez-vous"), QStringLiteral("Motif"),
                                                     { .ok = QStringLiteral("Valider"), .destroys = true });
    // No value means the prompt ended without an answer, so nothing is sent and the card stays as
    // it is.
    if (!reason || !self)
        return;
    run([this, &reason] { m_context.service<BeautyService>().cancel(m_context.requireSession(), m_id, *reason); },
        ::tr(QStringLiteral("Rendez-vous annulé.")), true);
}

void AppointmentDialog::addService()
{
    QPointer<AppointmentDialog> self(this);
    std::vector<ServiceView> services;
    std::vector<BeautyStaffMember> staff;
    try {
        BeautyService& service = m_context.service<BeautyService>();
        const QString shop = m_context.requireSession().establishment.id;
        // These queries have no parent; the unique_ptrs own them and end them with the try block.
        // The dialog works on the vectors taken from them, so its lists do not change while it is
        // open.
        const std::unique_ptr<WatchedQuery> servicesQuery(service.watchServices(shop, nullptr));
        const std::unique_ptr<WatchedQuery> staffQuery(service.watchStaff(shop, true, nullptr));
        services = BeautyService::serviceViewsOf(*servicesQuery);
        staff = BeautyService::staffOf(*staffQuery);
    } catch (...) {
        return;
    }
    AddServiceDialog dialog(std::move(services), std::move(staff), m_view->appointment.staffId, this);
    // exec() runs a nested event loop in which the card can be redrawn or destroyed, so `self` is
    // tested before any member is used again.
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.choice())
        return;
    const AddServiceChoice choice = *dialog.choice();
    run([this, &choice] {
        m_context.service<BeautyService>().addService(m_context.requireSession(), m_id, choice.serviceId, choice.staffId);
    }, {}, false);
}

void AppointmentDialog::move()
{
    QPointer<AppointmentDialog> self(this);
    std::vector<BeautyStaffMember> staff;
    try {
        const std::unique_ptr<WatchedQuery> staffQuery(
            m_context.service<BeautyService>().watchStaff(m_context.requireSession().establishment.id, true, nullptr));
        staff = BeautyService::staffOf(*staffQuery);
    } catch (...) {
        return;
    }
    // The dialog starts from the appointment's present member, day and time, so changing only the
    // time sends the same staff id back to reschedule().
    MoveAppointmentDialog dialog(m_view->appointment, std::move(staff), this);
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.choice())
        return;
    const MoveChoice choice = *dialog.choice();
    run([this, &choice] {
        m_context.service<BeautyService>().reschedule(m_context.requireSession(), m_id, choice.staffId, choice.start);
    }, ::tr(QStringLiteral("Rendez-vous déplacé.")), false);
}

void AppointmentDialog::checkout()
{
    QPointer<AppointmentDialog> self(this);
    // Paid from the open payment dialog: a refusal shows over it and keeps the amounts typed.
    const std::optional<std::vector<PaymentInput>> payments =
        askPayments(m_context, this, ::tr(QStringLiteral("Encaisser")), m_view->total(),
                    m_view->appointment.customerId.has_value(),
                    [this, &self](QWidget* dialog, const std::vector<PaymentInput>& paid) {
                        // `self` is tested first: if the card has gone, the callback returns false
                        // without reaching the service. Passing `dialog` to runGuarded() ties its
                        // messages to the payment dialog instead of the card.
                        return self && runGuarded(dialog, [this, &paid] {
                                   m_context.service<BeautyService>().checkout(m_context.requireSession(), m_id, paid);
                               });
                    });
    // When payments are present the checkout has already gone through in the callback, so only the
    // notice and the closing remain.
    if (!payments || !self)
        return;
    showNotice(this, ::tr(QStringLiteral("Prestation encaissée.")));
    reject();
}

void AppointmentDialog::remind()
{
    QStringList descriptions;
    for (const BeautyAppointmentItem& item : m_view->items)
        descriptions << item.description;
    const BeautyAppointment& appointment = m_view->appointment;
    // Changes nothing on the appointment, so neither run() nor a reload follows. Line descriptions
    // are joined into one value: "Coupe" and "Brushing" become "Coupe, Brushing".
    showSendMessage(m_context, this, MessageKind::appointment, appointment.phone,
                    { { QStringLiteral("client"), appointment.customerName },
                      { QStringLiteral("date"), longDay(appointment.startAt.date()) },
                      { QStringLiteral("heure"), hm(appointment.startAt) },
                      { QStringLiteral("detail"), descriptions.join(QStringLiteral(", ")) } });
}

QStringList AppointmentDialog::buttonTexts() const
{
    QStringList texts;
    // Searches m_content and not the whole dialog: content replaced by rebuild() remains a child
    // of the dialog until its deferred deletion, and its old buttons would be found too.
    for (const QPushButton* button : m_content->findChildren<QPushButton*>(QStringLiteral("appointmentAction")))
        texts << button->text();
    return texts;
}

QPushButton* AppointmentDialog::button(const QString& text) const
{
    // Compares the text as displayed, after translation, so the caller must pass the wording of
    // the current language. Gives null when the status or permissions hide the action.
    for (QPushButton* candidate : m_content->findChildren<QPushButton*>(QStringLiteral("appointmentAction")))
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QStringList AppointmentDialog::texts() const
{
    QStringList texts;
    for (const QLabel* label : m_content->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

QList<QToolButton*> AppointmentDialog::removeButtons() const
{
    return m_content->findChildren<QToolButton*>(QStringLiteral("removeLine"));
}
