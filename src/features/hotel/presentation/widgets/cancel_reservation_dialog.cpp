/*
 * The constructor builds the whole form, and the click handler of the main button is the one place
 * that writes m_entry. A press first stores the reason and the deposit choice there and then calls
 * submit(), so whatever submit() runs can read that press through entry(). The part about deposits
 * depends on heldText: when it is empty, the two radio buttons are not created and their pointers
 * stay null.
 */
#include "features/hotel/presentation/widgets/cancel_reservation_dialog.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/field_label.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CancelReservationDialog::CancelReservationDialog(bool noShow, const QString& heldText, QWidget* parent)
    : StandardDialog(noShow ? ::tr(QStringLiteral("Non-présentation")) : ::tr(QStringLiteral("Annuler la réservation")), parent)
    , m_reason(new QLineEdit(noShow ? QStringLiteral("Client non présenté") : QString(), this))
{
    setObjectName(QStringLiteral("cancelReservationDialog"));
    setMinimumWidth(400);
    m_reason->setObjectName(QStringLiteral("cancelReason"));
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Motif *")), m_reason, this));
    body()->addWidget(m_reason);
    if (!heldText.isEmpty()) {
        auto* held = new QLabel(::tr(QStringLiteral("Arrhes versées : {a}"), { { QStringLiteral("a"), heldText } }), this);
        held->setObjectName(QStringLiteral("heldDeposits"));
        m_refund = new QRadioButton(::tr(QStringLiteral("Rembourser le client")), this);
        m_refund->setObjectName(QStringLiteral("refundChoice"));
        m_keep = new QRadioButton(::tr(QStringLiteral("Conserver (facturées comme frais)")), this);
        m_keep->setObjectName(QStringLiteral("keepChoice"));
        // The two choices are exclusive and one is checked from the start, keeping for a no-show
        // and refunding for a cancellation, so a press finds one of them set.
        auto* group = new QButtonGroup(this);
        group->addButton(m_refund);
        group->addButton(m_keep);
        (noShow ? m_keep : m_refund)->setChecked(true);
        body()->addSpacing(8);
        body()->addWidget(held);
        body()->addWidget(m_refund);
        body()->addWidget(m_keep);
    }
    QPushButton* back = addButton(::tr(QStringLiteral("Retour")), "text", QStringLiteral("backButton"));
    m_confirm = addButton(noShow ? ::tr(QStringLiteral("Constater")) : ::tr(QStringLiteral("Annuler la réservation")), "filled",
                          QStringLiteral("confirmCancelButton"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(AppTheme::light().error().name()));
    keepSafeUntilTyped(back, m_confirm, m_reason);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // m_keep is null when no deposits are held, so the pointer is tested first and
        // keepDeposits is then false. The reason is passed on as typed, blank or not.
        m_entry = CancellationEntry { .reason = m_reason->text(), .keepDeposits = m_keep && m_keep->isChecked() };
        submit();
    });
    m_reason->setFocus();
}
