#pragma once

// The question before an online backup is restored: "Restaurer cette sauvegarde ?", the copy's
// time and computer, a field for the recovery key of the computer of origin, for a copy of
// another computer the choice that this computer replaces it (as for a local copy, see
// LocalRestoreQuestion), "Annuler" and "Restaurer".

#include "features/backup/domain/cloud_backup_info.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// What "Restaurer" answers: the typed key (as typed, possibly empty) and whether this computer
// takes over the identity of the copy's computer.
struct CloudRestoreAnswer {
    QString recoveryKey;
    bool takesOver = false;
};

class CloudRestoreQuestion final : public QDialog
{
    Q_OBJECT

public:
    // `thisComputer`: this computer's name; the replace choice is offered for a copy that names
    // another computer.
    CloudRestoreQuestion(const CloudBackupInfo& backup, QWidget* parent = nullptr,
                         const std::optional<QString>& thisComputer = std::nullopt);

    QLineEdit* keyField() const { return m_key; }
    QPushButton* restoreButton() const { return m_restore; }
    // Null for a copy of this computer or one that names none.
    QCheckBox* replaceChoice() const { return m_replace; }

    // The answer when "Restaurer" was pressed; nothing when the question was cancelled or closed.
    static std::optional<CloudRestoreAnswer> ask(QWidget* parent, const CloudBackupInfo& backup,
                                                 const std::optional<QString>& thisComputer);

private:
    QLineEdit* m_key;
    QPushButton* m_restore;
    QCheckBox* m_replace = nullptr;
};
