/*
 * Builds a captioned counter whose buttons only ask for a change. A click emits stepped with the
 * wanted number, while m_value and the text stay as they are until the owner calls setValue.
 */
#include "features/hotel/presentation/widgets/stepper.h"

#include "shared/widgets/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

Stepper::Stepper(const QString& label, int value, int minimum, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_minimum(minimum)
    , m_shown(new QLabel(this))
    , m_minus(new QToolButton(this))
    , m_plus(new QToolButton(this))
{
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("stepperCaption"));
    m_shown->setObjectName(QStringLiteral("stepperValue"));
    m_shown->setAlignment(Qt::AlignCenter);
    m_shown->setMinimumWidth(32);
    m_shown->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_minus->setObjectName(QStringLiteral("stepperMinus"));
    m_minus->setText(QStringLiteral("−"));
    m_minus->setAccessibleName(label + QStringLiteral(" −"));
    m_plus->setObjectName(QStringLiteral("stepperPlus"));
    m_plus->setIcon(appIcon(AppIconKind::add, palette().color(QPalette::ButtonText)));
    m_plus->setAccessibleName(label + QStringLiteral(" +"));

    auto* field = new QFrame(this);
    field->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(m_minus);
    row->addWidget(m_shown, 1);
    row->addWidget(m_plus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(caption);
    column->addWidget(field);

    // With a minimum of 1, a click at 2 asks for 1, and at 1 nothing is emitted.
    connect(m_minus, &QToolButton::clicked, this, [this] {
        if (m_value > m_minimum)
            emit stepped(m_value - 1);
    });
    connect(m_plus, &QToolButton::clicked, this, [this] { emit stepped(m_value + 1); });
    // Fills the label and sets the minus button's first state, which nothing above has done.
    setValue(value);
}

// Emits nothing, so the owner can call it from its stepped handler without a loop. The value is
// not clamped: one below the minimum is shown as given, with minus disabled.
void Stepper::setValue(int value)
{
    m_value = value;
    m_shown->setText(QString::number(value));
    m_minus->setEnabled(value > m_minimum);
}
