/*
 * Builds a modal question from the copy's description and turns the way it is closed into an
 * optional answer. The constructor lays out the texts and the key field, then takes the replace
 * box and the button row from the helpers shared with the local question. ask runs the dialog on
 * the stack and reads the widgets only after it was accepted, so a cancelled question yields no
 * half-filled answer.
 */
#include "features/backup/presentation/cloud_restore_question.h"

#include "features/backup/presentation/cloud_backup_dialog.h"
#include "features/backup/presentation/restore_question_parts.h"

#include "core/i18n/translation.h"

#include <QCheckBox>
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(8);
    layout->addWidget(fieldLabel);
    layout->addWidget(m_key);
    layout->addWidget(hint);
    // The last comparison is between optionals, so an unknown thisComputer differs from every
    // name: a copy of "Caisse 1" gets the box when this computer is "Caisse 2" or std::nullopt,
    // and none when it is "Caisse 1".
    if (backup.deviceName && !backup.deviceName->isEmpty() && backup.deviceName != thisComputer) {
        layout->addSpacing(8);
        m_replace = addReplaceChoice(*layout, *backup.deviceName);
    }
    addRestoreButtons(*this, *layout, m_restore);
    setFixedWidth(480);
}

std::optional<CloudRestoreAnswer> CloudRestoreQuestion::ask(QWidget* parent, const CloudBackupInfo& backup,
                                                            const std::optional<QString>& thisComputer)
{
    CloudRestoreQuestion question(backup, parent, thisComputer);
    if (question.exec() != QDialog::Accepted)
        return std::nullopt;
    // Without a box the && stops at the null pointer and takesOver is false.
    return CloudRestoreAnswer { question.keyField()->text(), question.replaceChoice() && question.replaceChoice()->isChecked() };
}
