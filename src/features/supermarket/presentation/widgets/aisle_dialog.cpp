/*
 * Collects an aisle's name, code and order in a modal form and hands them back without saving.
 * ask() is the usual path: it builds the dialog, runs it and, if it was accepted, returns what
 * input() reads from the fields.
 */
#include "features/supermarket/presentation/widgets/aisle_dialog.h"

#include "core/i18n/translation.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Without an aisle the fields start empty and the title announces a new one; otherwise they show
// the aisle's values, a missing code appearing as blank.
AisleDialog::AisleDialog(const std::optional<Aisle>& aisle, QWidget* parent)
    : StandardDialog(aisle ? ::tr(QStringLiteral("Rayon {a}"), { { QStringLiteral("a"), aisle->name } })
                           : ::tr(QStringLiteral("Nouveau rayon")),
                     parent)
{
    setObjectName(QStringLiteral("aisleDialog"));
    setMinimumWidth(380);
    m_name = new QLineEdit(aisle ? aisle->name : QString(), this);
    m_name->setObjectName(QStringLiteral("aisleName"));
    m_name->setPlaceholderText(::tr(QStringLiteral("Épicerie, Frais, Boissons…")));
    m_code = new QLineEdit(aisle ? aisle->code.value_or(QString()) : QString(), this);
    m_code->setObjectName(QStringLiteral("aisleCode"));
    m_code->setPlaceholderText(QStringLiteral("A1"));
    m_order = new QLineEdit(aisle ? QString::number(aisle->position) : QString(), this);
    m_order->setObjectName(QStringLiteral("aisleOrder"));
    // This is a hint for on-screen keyboards and does not filter typing, so input() must still
    // cope with text that is not a number.
    m_order->setInputMethodHints(Qt::ImhDigitsOnly);

    QVBoxLayout* form = body();
    form->addWidget(new QLabel(::tr(QStringLiteral("Nom *")), this));
    form->addWidget(m_name);
    auto* row = new QHBoxLayout;
    auto* codeColumn = new QVBoxLayout;
    codeColumn->addWidget(new QLabel(::tr(QStringLiteral("Code (allée)")), this));
    codeColumn->addWidget(m_code);
    auto* orderColumn = new QVBoxLayout;
    orderColumn->addWidget(new QLabel(::tr(QStringLiteral("Ordre")), this));
    orderColumn->addWidget(m_order);
    row->addLayout(codeColumn, 1);
    row->addLayout(orderColumn, 1);
    form->addLayout(row);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting closes the dialog without looking at the fields, so an empty name reaches the
    // caller as it is.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    m_name->setFocus();
}

// Only the order is trimmed and converted: " 12 " gives 12, while an empty field or "3,5" gives no
// position. A blank code comes back as an empty string.
AisleInput AisleDialog::input() const
{
    bool ok = false;
    const qint64 order = m_order->text().trimmed().toLongLong(&ok);
    return AisleInput { .code = m_code->text(), .name = m_name->text(), .position = ok ? std::optional<qint64>(order) : std::nullopt };
}

// The dialog lives on the stack, so the input is read out before it is destroyed on return.
std::optional<AisleInput> AisleDialog::ask(const std::optional<Aisle>& aisle, QWidget* parent)
{
    AisleDialog dialog(aisle, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.input();
}
