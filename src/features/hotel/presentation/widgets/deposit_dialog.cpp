/*
 * The constructor fills the form from the methods and texts it is given, and keeps the methods in
 * m_methods. Pressing the main button copies the three fields into m_entry and then calls
 * submit(), in that order, so the submit action sees the current values through entry(). The
 * amount stays text throughout: nothing here parses it.
 */
#include "features/hotel/presentation/widgets/deposit_dialog.h"

#include "core/i18n/translation.h"
#include "shared/widgets/field_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// For methods whose affectsCash is true, false, false, the result is 1. When all of them affect
// cash it is 0, and an empty list also gives 0, which is then not a valid index.
std::size_t DepositDialog::firstChoice(const std::vector<PaymentMethod>& methods)
{
    for (std::size_t i = 0; i < methods.size(); ++i)
        if (!methods[i].affectsCash)
            return i;
    return 0;
}

DepositDialog::DepositDialog(const QString& title, std::vector<PaymentMethod> methods, const QString& totalText,
                             const QString& currencySymbol, QWidget* parent)
    : StandardDialog(title, parent)
    , m_methods(std::move(methods))
    , m_method(new QComboBox(this))
    , m_amount(new QLineEdit(this))
    , m_total(new QLabel(::tr(QStringLiteral("Note actuelle : {a}"), { { QStringLiteral("a"), totalText } }), this))
    , m_reference(new QLineEdit(this))
{
    setObjectName(QStringLiteral("depositDialog"));
    setMinimumWidth(380);
    m_method->setObjectName(QStringLiteral("depositMethod"));
    // Each item carries the method's id as its data, which the click handler reads back, so two
    // methods with the same name stay distinct. Items follow the order of m_methods, so the index
    // from firstChoice() fits the combo box.
    for (const PaymentMethod& method : m_methods)
        m_method->addItem(method.name, method.id);
    // Read from m_methods, not from the parameter, whose content was moved away in the initializer
    // list.
    m_method->setCurrentIndex(int(firstChoice(m_methods)));
    m_amount->setObjectName(QStringLiteral("depositAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_total->setObjectName(QStringLiteral("depositTotal"));
    m_total->setProperty("role", "hint");
    m_reference->setObjectName(QStringLiteral("depositReference"));

    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(currencySymbol, this));
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Mode de paiement")), m_method, this));
    body()->addWidget(m_method);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Montant *")), m_amount, this));
    body()->addLayout(amountRow);
    body()->addWidget(m_total);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Référence (transaction, reçu…)")), m_reference, this));
    body()->addWidget(m_reference);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_collect = addButton(::tr(QStringLiteral("Encaisser")), "filled", QStringLiteral("collectButton"));
    setMainButton(m_collect);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_collect, &QPushButton::clicked, this, [this] {
        m_entry = DepositEntry { .methodId = m_method->currentData().toString(),
                                 .amountText = m_amount->text(),
                                 .reference = m_reference->text() };
        submit();
    });
    m_amount->setFocus();
}
