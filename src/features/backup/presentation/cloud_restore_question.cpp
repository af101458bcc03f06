#include "features/backup/presentation/cloud_restore_question.h"

#include "features/backup/presentation/cloud_backup_dialog.h"

#include "core/i18n/translation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CloudRestoreQuestion::CloudRestoreQuestion(const CloudBackupInfo& backup, QWidget* parent,
                                           const std::optional<QString>& thisComputer)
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
    if (backup.deviceName && !backup.deviceName->isEmpty() && backup.deviceName != thisComputer) {
        const TranslationArguments name = { { QStringLiteral("poste"), *backup.deviceName } };
        m_replace = new QCheckBox(::tr(QStringLiteral("Cet ordinateur remplace « {poste} »"), name));
        m_replace->setObjectName(QStringLiteral("replaceChoice"));
        auto* warning = new QLabel(::tr(QStringLiteral("Cet ordinateur reprend alors l'identité de « {poste} » et la "
                                                       "suite de ses numéros : « {poste} » ne doit plus être utilisé."),
                                        name));
        warning->setObjectName(QStringLiteral("replaceWarning"));
        warning->setWordWrap(true);
        warning->setProperty("role", "secondary");
        layout->addSpacing(8);
        layout->addWidget(m_replace);
        layout->addWidget(warning);
    }
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedWidth(480);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<CloudRestoreAnswer> CloudRestoreQuestion::ask(QWidget* parent, const CloudBackupInfo& backup,
                                                            const std::optional<QString>& thisComputer)
{
    CloudRestoreQuestion question(backup, parent, thisComputer);
    if (question.exec() != QDialog::Accepted)
        return std::nullopt;
    return CloudRestoreAnswer { question.keyField()->text(), question.replaceChoice() && question.replaceChoice()->isChecked() };
}
