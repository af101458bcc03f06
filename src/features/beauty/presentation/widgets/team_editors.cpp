/*
 * Builds two form dialogs that collect texts and a colour but parse, check and save nothing
 * themselves. Stored values are turned into editable text on opening, and the caller reads the
 * text back through texts() or the field getters. Both take an optional existing record, whose
 * absence means a new one with default texts. Two shared helpers give them the same suffixed rows
 * and the same cancel and save buttons.
 */
#include "features/beauty/presentation/widgets/team_editors.h"

#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/session_money.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A field with a suffix after it, as one row.
QWidget* withSuffix(QLineEdit* field, const QString& suffix, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the field to this layout makes the row its parent in place of the dialog; the
    // dialog's pointer to the field stays valid. The stretch of 1 gives the field all the spare
    // width.
    layout->addWidget(field, 1);
    layout->addWidget(new QLabel(suffix, row));
    return row;
}

void addSaveButtons(StandardDialog& dialog)
{
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* save = dialog.addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Save runs submit() and not accept(), because a refusal must be able to leave the dialog
    // open.
    QObject::connect(save, &QPushButton::clicked, &dialog, &StandardDialog::submit);
}

} // namespace

ServiceEditorDialog::ServiceEditorDialog(const AppSession* session, const std::optional<ServiceView>& existing,
                                         QWidget* parent)
    : StandardDialog(existing ? existing->product.name : ::tr(QStringLiteral("Nouvelle prestation")), parent)
{
    setObjectName(QStringLiteral("serviceEditor"));
    m_name = new QLineEdit(existing ? existing->product.name : QString(), this);
    m_name->setObjectName(QStringLiteral("serviceName"));
    m_name->setPlaceholderText(::tr(QStringLiteral("Coupe homme, tresses, manucure…")));
    m_price = new QLineEdit(existing ? moneyInput(session, existing->product.salePrice) : QString(), this);
    m_price->setObjectName(QStringLiteral("servicePrice"));
    m_duration = new QLineEdit(existing ? QString::number(existing->service.durationMinutes) : QStringLiteral("30"), this);
    m_duration->setObjectName(QStringLiteral("serviceDuration"));
    // The commission is optional even on an existing service: none gives an empty field, which the
    // hint below explains as the employee's own rate.
    m_commission = new QLineEdit(existing && existing->service.commissionBp ? percentInput(*existing->service.commissionBp)
                                                                             : QString(),
                                 this);
    m_commission->setObjectName(QStringLiteral("serviceCommission"));

    auto* form = new QFormLayout;
    form->addRow(::tr(QStringLiteral("Nom *")), m_name);
    form->addRow(::tr(QStringLiteral("Prix TTC *")), withSuffix(m_price, currentCurrency(session).symbol, this));
    form->addRow(::tr(QStringLiteral("Durée *")), withSuffix(m_duration, QStringLiteral("min"), this));
    form->addRow(::tr(QStringLiteral("Commission propre")), withSuffix(m_commission, QStringLiteral("%"), this));
    form->addRow(QString(), new QLabel(::tr(QStringLiteral("Vide : taux de l'employé")), this));
    // Only a new service gets a tax field. For an existing one m_tax stays null, so its users have
    // to test it.
    if (!existing) {
        m_tax = new QLineEdit(QStringLiteral("0"), this);
        m_tax->setObjectName(QStringLiteral("serviceTax"));
        form->addRow(::tr(QStringLiteral("Taxe")), withSuffix(m_tax, QStringLiteral("%"), this));
    }
    body()->addLayout(form);
    addSaveButtons(*this);
}

ServiceTexts ServiceEditorDialog::texts() const
{
    // The values go into ServiceTexts by position, and all five are strings, so swapping two would
    // still compile. Without a tax field the tax text is empty.
    return { m_name->text(), m_price->text(), m_duration->text(), m_commission->text(),
             m_tax ? m_tax->text() : QString() };
}

StaffEditorDialog::StaffEditorDialog(const std::optional<BeautyStaffMember>& existing, quint32 newColour, QWidget* parent)
    : StandardDialog(existing ? existing->fullName : ::tr(QStringLiteral("Nouvel employé")), parent)
    , m_colour(existing ? static_cast<quint32>(existing->color) : newColour)
{
    setObjectName(QStringLiteral("staffEditor"));
    m_name = new QLineEdit(existing ? existing->fullName : QString(), this);
    m_name->setObjectName(QStringLiteral("staffName"));
    m_phone = new QLineEdit(existing ? existing->phone.value_or(QString()) : QString(), this);
    m_phone->setObjectName(QStringLiteral("staffPhone"));
    m_commission = new QLineEdit(existing ? percentInput(existing->commissionBp) : QStringLiteral("0"), this);
    m_commission->setObjectName(QStringLiteral("staffCommission"));

    auto* form = new QFormLayout;
    form->addRow(::tr(QStringLiteral("Nom *")), m_name);
    form->addRow(::tr(QStringLiteral("Téléphone")), m_phone);
    form->addRow(::tr(QStringLiteral("Commission")), withSuffix(m_commission, QStringLiteral("%"), this));
    body()->addLayout(form);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Couleur dans l'agenda")), this));
    auto* palette = new QHBoxLayout;
    for (const quint32 colour : staffPalette) {
        auto* swatch = new QToolButton(this);
        swatch->setObjectName(QStringLiteral("colourSwatch"));
        swatch->setFixedSize(32, 32);
        // The colour travels with the button, so chooseColour() can match swatches without relying
        // on their order.
        swatch->setProperty("argb", colour);
        connect(swatch, &QToolButton::clicked, this, [this, colour] { chooseColour(colour); });
        palette->addWidget(swatch);
        m_swatches.push_back(swatch);
    }
    palette->addStretch(1);
    body()->addLayout(palette);
    // Has to come after the loop: this call is what gives the swatches their colours and marks the
    // current one.
    chooseColour(m_colour);
    addSaveButtons(*this);
}

// Restyles every swatch, so the mark leaves the old one as it reaches the new one. A colour
// outside the palette is kept in m_colour but marks no swatch.
void StaffEditorDialog::chooseColour(quint32 colour)
{
    m_colour = colour;
    for (QToolButton* swatch : m_swatches) {
        const quint32 own = swatch->property("argb").toUInt();
        const bool chosen = own == colour;
        swatch->setText(chosen ? QStringLiteral("✓") : QString());
        // name() gives the colour without its alpha: 0xFF336699 becomes "#336699". The radius of
        // 16 is half the fixed size of 32, which makes the swatch round.
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 16px; "
                                             "font-weight: bold; }")
                                  .arg(QColor::fromRgba(own).name()));
    }
}
