#include "features/backup/presentation/cloud_restore_question.h"

#include "features/backup/presentation/cloud_backup_dialog.h"

#include "core/i18n/translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CloudRestoreQuestion::CloudRestoreQuestion(const CloudBackupInfo& backup, QWidget* parent)
    : QDialog(parent)
    , m_key(new QLineEdit)
    , m_restore(new QPushButton(::tr(QStringLiteral("Restaurer"))))
{
    setObjectName(QStringLiteral("cloudRestoreQuestion"));
    setWindowTitle(::tr(QStringLiteral("Restaurer cette sauvegarde ?")));
    auto* title = new QLabel(::tr(QStringLiteral("Restaurer cette sauvegarde ?")));
    title->setProperty("role", "title");
    auto* message = new QLabel(cloudRestoreQuestionText(backup));
    message->setWordWrap(true);
    auto* fieldLabel = new QLabel(::tr(QStringLiteral("Clé de secours du poste d'origine")));
    m_key->setObjectName(QStringLiteral("recoveryKeyField"));
    auto* hint = new QLabel(::tr(QStringLiteral("Seulement si la copie vient d'un autre ordinateur.")));
    hint->setProperty("role", "secondary");
    auto* cancel = new QPushButton(::tr(QStringLiteral("Annuler")));
    m_restore->setObjectName(QStringLiteral("confirmRestoreButton"));
    m_restore->setProperty("variant", "filled");
    m_restore->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_restore);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(8);
    layout->addWidget(fieldLabel);
    layout->addWidget(m_key);
    layout->addWidget(hint);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedWidth(480);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<QString> CloudRestoreQuestion::ask(QWidget* parent, const CloudBackupInfo& backup)
{
    CloudRestoreQuestion question(backup, parent);
    if (question.exec() != QDialog::Accepted)
        return std::nullopt;
    return question.keyField()->text();
}
