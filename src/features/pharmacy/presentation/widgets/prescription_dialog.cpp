/*
 * Collects the prescription that a sale needs and hands it back as a draft, without storing it
 * anywhere itself. The constructor fills the fields from an earlier draft or from defaults. On
 * submit, save() calls read(), which checks the fields and returns either a complete draft or the
 * first reason for refusal. The narcotic flag and the current day, both fixed at construction,
 * decide how strict those checks are.
 */
#include "features/pharmacy/presentation/widgets/prescription_dialog.h"

#include "features/pharmacy/domain/expiry_rule.h"

#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/field_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PrescriptionDialog::PrescriptionDialog(const std::optional<PrescriptionDraft>& initial, const QStringList& names,
                                       bool narcotic, const QString& today, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Ordonnance")), parent)
    , m_narcotic(narcotic)
    , m_today(today)
{
    setObjectName(QStringLiteral("prescriptionDialog"));
    setMinimumWidth(520);
    const PrescriptionDraft start = initial.value_or(PrescriptionDraft {});
    // The star only marks the two labels; the requirement itself is enforced in read().
    const QString star = narcotic ? QStringLiteral(" *") : QString();

    m_patient = new QLineEdit(start.patient, this);
    m_patient->setObjectName(QStringLiteral("patientField"));
    m_prescriber = new QLineEdit(start.prescriber, this);
    m_prescriber->setObjectName(QStringLiteral("prescriberField"));
    m_prescriber->setPlaceholderText(::tr(QStringLiteral("ex. Dr Tamblo — Hôpital central")));
    // The last day allowed in the field is today; read() checks the same limit again on the
    // field's text.
    m_date = new DayField({ .label = ::tr(QStringLiteral("Date de l'ordonnance")),
                            .lastDay = CalendarDay::parse(today).date() },
                          this);
    m_date->setObjectName(QStringLiteral("dateField"));
    // A draft without a valid date, like no draft at all, starts on today, so the field does not
    // open with an unusable value.
    m_date->setText(CalendarDay::display(initial && CalendarDay::isValid(initial->date) ? initial->date : today));
    m_idNumber = new QLineEdit(start.idNumber, this);
    m_idNumber->setObjectName(QStringLiteral("idNumberField"));
    m_idNumber->setPlaceholderText(::tr(QStringLiteral("CNI, passeport…")));
    m_address = new QLineEdit(start.address, this);
    m_address->setObjectName(QStringLiteral("addressField"));
    m_notes = new QLineEdit(start.notes, this);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_idNumberLabel = fieldLabel(::tr(QStringLiteral("Pièce d'identité du patient{a}"), { { QStringLiteral("a"), star } }),
                                 m_idNumber, this);
    m_addressLabel = fieldLabel(::tr(QStringLiteral("Adresse du patient{a}"), { { QStringLiteral("a"), star } }), m_address,
                                this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setProperty("role", "error");
    m_message->setWordWrap(true);
    // Hidden until save() has a refusal to show.
    m_message->hide();

    // Without names there is no "required for" line; this changes only what is displayed, not the
    // checks.
    if (!names.isEmpty()) {
        auto* required = new QLabel(
            ::tr(QStringLiteral("Obligatoire pour : {a}"), { { QStringLiteral("a"), names.join(QStringLiteral(", ")) } }), this);
        required->setObjectName(QStringLiteral("requiredLabel"));
        required->setWordWrap(true);
        required->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(prescriptionBlue).name()));
        body()->addWidget(required);
    }
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Patient")), m_patient, this));
    body()->addWidget(m_patient);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Prescripteur")), m_prescriber, this));
    body()->addWidget(m_prescriber);
    body()->addWidget(m_date);
    auto* pair = new QGridLayout;
    pair->addWidget(m_idNumberLabel, 0, 0);
    pair->addWidget(m_addressLabel, 0, 1);
    pair->addWidget(m_idNumber, 1, 0);
    pair->addWidget(m_address, 1, 1);
    body()->addLayout(pair);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Observations (facultatif)")), m_notes, this));
    body()->addWidget(m_notes);
    body()->addWidget(m_message);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* ok = addButton(::tr(QStringLiteral("Valider")), "filled", QStringLiteral("validateButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setSubmit([this] { return save(); });
    connect(ok, &QPushButton::clicked, this, &StandardDialog::submit);
    // The zero timer waits until control is back in the event loop, so the focus is set after
    // construction has finished. With m_patient as context, the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, m_patient, [field = m_patient] { field->setFocus(); });
}

// Checks in the order patient, prescriber, date, narcotic details, and stops at the first failure,
// so one message is given at a time. It changes no widget, and message may be null when only the
// result matters.
std::optional<PrescriptionDraft> PrescriptionDialog::read(QString* message) const
{
    const auto refuse = [message](const QString& text) -> std::optional<PrescriptionDraft> {
        if (message)
            *message = text;
        return std::nullopt;
    };
    const std::optional<QString> day = CalendarDay::fromInput(m_date->text());
    if (m_patient->text().trimmed().isEmpty())
        return refuse(::tr(QStringLiteral("Le nom du patient est obligatoire.")));
    if (m_prescriber->text().trimmed().isEmpty())
        return refuse(::tr(QStringLiteral("Le prescripteur est obligatoire.")));
    // The order matters: day is dereferenced only once it is known to hold a value. The days are
    // compared as text, which follows the calendar only while both are written year first with
    // padded parts: "2024-05-10" is refused when today is "2024-05-09", and today itself is
    // accepted.
    if (!day || *day > m_today)
        return refuse(::tr(QStringLiteral("Date d'ordonnance invalide.")));
    // Both details are needed for a narcotic, and spaces alone do not count. For other medicines
    // they may stay empty, and whatever was typed is still kept.
    if (m_narcotic && (m_idNumber->text().trimmed().isEmpty() || m_address->text().trimmed().isEmpty()))
        return refuse(::tr(QStringLiteral("Stupéfiant : pièce d'identité et adresse du patient obligatoires.")));
    // Patient and prescriber are stored trimmed; the identity document, address and notes are
    // stored exactly as typed.
    return PrescriptionDraft { .patient = m_patient->text().trimmed(),
                               .prescriber = m_prescriber->text().trimmed(),
                               .date = *day,
                               .idNumber = m_idNumber->text(),
                               .address = m_address->text(),
                               .notes = m_notes->text() };
}

bool PrescriptionDialog::save()
{
    QString message;
    // Overwritten at each attempt, so a refusal also clears a result left by an earlier success
    // and no outdated draft remains.
    m_result = read(&message);
    if (!m_result) {
        m_message->setText(message);
        m_message->show();
        return false;
    }
    return true;
}
