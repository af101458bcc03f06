#include "shared/widgets/standard_dialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StandardDialog::StandardDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_body(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
{
    setWindowTitle(title);
    setModal(true);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setProperty("role", "heading");
    heading->setWordWrap(true);

    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(m_body);
    layout->addSpacing(6);
    layout->addLayout(m_buttons);
    setMinimumWidth(360);
}

QPushButton* StandardDialog::addButton(const QString& text, const char* variant, const QString& objectName)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    if (variant && *variant)
        button->setProperty("variant", variant);
    m_buttons->addWidget(button);
    return button;
}

void StandardDialog::setHeadingIcon(const QIcon& icon, int size)
{
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("dialogIcon"));
    image->setPixmap(icon.pixmap(QSize(size, size)));
    image->setFixedSize(size, size);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, image, 0, Qt::AlignLeft);
}
