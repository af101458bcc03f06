/*
 * Shows one customer's points in a fixed-size panel, with the balance above a scrolling list of
 * movements. The constructor builds the empty frame, and load() fills it from LoyaltyService,
 * clearing the old lines first so that it can be called repeatedly. adjust() asks for a number and
 * then a reason, passes both to the service and calls load() again. Nothing is kept between loads
 * except the customer's id and name.
 */
#include "features/loyalty/presentation/loyalty_history_dialog.h"

#include "features/loyalty/loyalty_service.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/prompt_number.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The base class is initialised before the members, so the title is built from fullName before it
// is moved into m_fullName.
LoyaltyHistoryDialog::LoyaltyHistoryDialog(AppContext& context, QString customerId, QString fullName, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Points fidélité — {a}"), { { QStringLiteral("a"), fullName } }), parent)
    , m_context(context)
    , m_customerId(std::move(customerId))
    , m_fullName(std::move(fullName))
{
    setObjectName(QStringLiteral("loyaltyHistoryDialog"));
    auto* frame = new QWidget(this);
    frame->setFixedSize(480, 380);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_balance = new QLabel(frame);
    m_balance->setObjectName(QStringLiteral("loyaltyBalance"));
    m_balance->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(m_balance);
    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_lines = new QVBoxLayout(m_content);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(0);
    scroll->setWidget(m_content);
    // The stretch gives the list all the remaining height, so the balance stays in view while the
    // lines scroll.
    layout->addWidget(scroll, 1);
    body()->addWidget(frame);

    // This only decides whether the button is shown; LoyaltyService::adjust requires the same
    // permission again.
    if (m_context.requireSession().can(QStringLiteral("customers.update"))) {
        QPushButton* adjustButton = addButton(::tr(QStringLiteral("Ajuster")), "", QStringLiteral("adjustButton"));
        connect(adjustButton, &QPushButton::clicked, this, &LoyaltyHistoryDialog::adjust);
    }
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because load() writes into m_balance and m_lines, which must exist by then.
    load();
}

QString LoyaltyHistoryDialog::kindLabel(const QString& type)
{
    if (type == QLatin1String("earn"))
        return QStringLiteral("Gagnés");
    if (type == QLatin1String("redeem"))
        return QStringLiteral("Utilisés");
    if (type == QLatin1String("reverse"))
        return QStringLiteral("Repris (annulation, retour)");
    if (type == QLatin1String("adjust"))
        return QStringLiteral("Ajustement");
    return type;
}

void LoyaltyHistoryDialog::load()
{
    // takeAt only detaches an item, so both the widget and the item are deleted here. The closing
    // stretch has no widget, and deleting the null pointer does nothing. Deleting a line also
    // deletes the labels inside it.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    qint64 balance = 0;
    std::vector<LoyaltyTransaction> movements;
    // Both reads finish before anything is displayed, so a balance never appears without its
    // movements. After a failure the list stays empty too, the old lines being gone already.
    try {
        const LoyaltyService& service = m_context.service<LoyaltyService>();
        balance = service.balance(m_customerId);
        movements = service.history(m_customerId);
    } catch (...) {
        // Unreadable: the balance stays blank, as while loading.
        m_balance->clear();
        return;
    }
    m_balance->setText(::tr(QStringLiteral("Solde : {a} points"), { { QStringLiteral("a"), QString::number(balance) } }));
    if (movements.empty()) {
        auto* empty = new EmptyState(AppIconKind::infoCircle, QStringLiteral("Aucun mouvement de points."), nullptr, m_content);
        empty->setObjectName(QStringLiteral("loyaltyEmpty"));
        m_lines->addWidget(empty);
        return;
    }
    const AppTheme theme = AppTheme::light();
    const QLocale locale(I18n::localeName());
    for (std::size_t i = 0; i < movements.size(); ++i) {
        const LoyaltyTransaction& movement = movements[i];
        auto* line = new QFrame(m_content);
        line->setObjectName(QStringLiteral("loyaltyLine"));
        // Dividers go before every line except the first: three movements get two dividers.
        if (i > 0) {
            auto* divider = new QFrame(m_content);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(theme.outlineVariant())));
            m_lines->addWidget(divider);
        }
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(4, 8, 4, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new QLabel(kindLabel(movement.type), line));
        QString when = locale.toString(movement.createdAt, QStringLiteral("dd/MM/yyyy HH:mm"));
        // Notes are optional; the separator is added only when there is text to follow it.
        if (movement.notes && !movement.notes->isEmpty())
            when += QStringLiteral(" · ") + *movement.notes;
        auto* subtitle = new QLabel(when, line);
        subtitle->setProperty("role", "caption");
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        // Negative numbers bring their own minus, so only the plus is added: 50 shows as +50 and
        // -20 as -20.
        auto* points = new QLabel((movement.points >= 1 ? QStringLiteral("+") : QString()) + QString::number(movement.points), line);
        points->setObjectName(QStringLiteral("loyaltyPoints"));
        const QColor colour = movement.points < 0 ? AppTheme::accents().deepOrange : AppTheme::accents().green;
        points->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(cssColor(colour)));
        row->addWidget(points);
        m_lines->addWidget(line);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    m_lines->addStretch(1);
}

void LoyaltyHistoryDialog::adjust()
{
    // Becomes null if the dialog is destroyed while a prompt is open; it is tested after each
    // prompt, before any member is used.
    const QPointer<LoyaltyHistoryDialog> self(this);
    // Points may be taken away: a sign is allowed, anything else but a whole number is refused.
    const std::optional<qint64> typed = promptNumber(
        this, ::tr(QStringLiteral("Ajuster les points de {a}"), { { QStringLiteral("a"), m_fullName } }),
        QStringLiteral("Points (ex. 50 ou -20)"), [](const QString& text) {
            // The sign is split off so that the count parser sees digits only: "-20" is read as 20
            // and negated, "50" goes through unchanged. The size limit therefore applies equally
            // to additions and deductions.
            const bool minus = text.trimmed().startsWith(u'-');
            const qint64 magnitude = requireTypedCount(minus ? text.trimmed().mid(1) : text, 1'000'000'000);
            return minus ? -magnitude : magnitude;
        });
    if (!self || !typed)
        return;
    const qint64 points = *typed;
    const std::optional<QString> reason =
        promptText(this, QStringLiteral("Motif de l'ajustement"), QStringLiteral("Motif"));
    // Cancelling the reason also drops the number typed before; nothing has been written yet.
    if (!self || !reason)
        return;
    runGuarded(this, [&] {
        m_context.service<LoyaltyService>().adjust(m_context.requireSession(), m_customerId, points, *reason);
    }, ::tr(QStringLiteral("Points ajustés.")));
    // Read again whatever the outcome, since the service may have refused the change or other
    // movements may have arrived meanwhile.
    load();
}

void showLoyaltyHistory(AppContext& context, QWidget* parent, const QString& customerId, const QString& fullName)
{
    // exec() blocks until the dialog closes, so it can live on the stack and keep a reference to
    // the context.
    LoyaltyHistoryDialog dialog(context, customerId, fullName, parent);
    dialog.exec();
}
