/*
 * Splits a bill into equal shares and collects a payment method for each. The constructor computes
 * the shares and builds a row for each one; amounts, boxes and chosen method ids all use the same
 * index. confirm() pairs them into payments, stores these and then runs the submit step, which
 * decides whether they stand.
 */
#include "features/restaurant/presentation/widgets/equal_shares_dialog.h"

#include "core/i18n/translation.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

// For a total of 1000 in 3 shares the rows hold 334, 333 and 333 minor units, which add up to the
// total again.
EqualSharesDialog::EqualSharesDialog(qint64 total, int shareCount, std::vector<PaymentMethod> methods,
                                     const AppSession* session, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("{a} parts égales — {b}"),
                        { { QStringLiteral("a"), shareCount }, { QStringLiteral("b"), formatMoney(session, total) } }),
                     parent)
    , m_methods(std::move(methods))
    , _shares(equalShares(total, shareCount))
{
    setObjectName(QStringLiteral("equalSharesDialog"));
    auto* list = new QWidget(this);
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < _shares.size(); ++i) {
        // The first method is recorded here because the box selects its first item before the
        // handler below is connected. With no methods an empty id keeps the indexes aligned, and
        // confirm() returns before using it.
        _methods.push_back(m_methods.empty() ? QString() : m_methods.front().id);
        auto* name = new QLabel(::tr(QStringLiteral("Part {a}"), { { QStringLiteral("a"), qint64(i + 1) } }), list);
        auto* amount = new QLabel(formatMoney(session, _shares[i]), list);
        QFont bold = amount->font();
        bold.setBold(true);
        amount->setFont(bold);
        auto* choice = new QComboBox(list);
        choice->setObjectName(QStringLiteral("shareMethod"));
        for (const PaymentMethod& method : m_methods)
            choice->addItem(method.name, method.id);
        choice->setEnabled(!m_methods.empty());
        grid->addWidget(name, int(i), 0);
        grid->addWidget(amount, int(i), 1, Qt::AlignRight);
        grid->addWidget(choice, int(i), 2);
        m_amounts.push_back(amount);
        m_choices.push_back(choice);
        // An index of -1 means that nothing is selected; the last valid choice is then kept.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, i, choice](int index) {
            if (index >= 0)
                _methods[i] = choice->itemData(index).toString();
        });
    }
    // The row after the last share takes the spare height, so a short list stays packed at the
    // top.
    grid->setRowStretch(int(_shares.size()), 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // 40 pixels a row plus 8: 3 shares ask for 128, while 9 would ask for 368 and are held at 360.
    scroll->setMinimumSize(400, std::min(360, 40 * int(_shares.size()) + 8));

    m_warning = new QLabel(::tr(QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres.")), this);
    m_warning->setObjectName(QStringLiteral("noMethodWarning"));
    m_warning->setWordWrap(true);
    m_warning->setVisible(m_methods.empty());

    body()->addWidget(scroll, 1);
    body()->addWidget(m_warning);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_confirm = addButton(::tr(QStringLiteral("Encaisser les parts")), "filled", QStringLiteral("confirmSharesButton"));
    m_confirm->setEnabled(!m_methods.empty());
    setMainButton(m_confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &EqualSharesDialog::confirm);
}

void EqualSharesDialog::confirm()
{
    if (m_methods.empty())
        return;
    std::vector<PaymentInput> payments;
    // Each payment carries the cash flag of its method, looked up by id; the flag stays false if
    // no method matches.
    for (std::size_t i = 0; i < _shares.size(); ++i) {
        bool cash = false;
        for (const PaymentMethod& method : m_methods)
            if (method.id == _methods[i])
                cash = method.affectsCash;
        payments.push_back({ .paymentMethodId = _methods[i], .amount = _shares[i], .affectsCash = cash });
    }
    // Stored before submit() because the submit action reads it.
    m_result = std::move(payments);
    submit();
    // QDialog::result() is named in full because this class's own result() hides it. Anything but
    // Accepted means the dialog did not close with these payments, so they must not be left for
    // the caller to read.
    if (QDialog::result() != QDialog::Accepted)
        m_result.reset();
}
