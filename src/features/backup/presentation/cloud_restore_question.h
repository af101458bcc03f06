#pragma once

// The question before an online backup is restored: "Restaurer cette sauvegarde ?", the copy's
// time and computer, a field for the recovery key of the computer of origin, "Annuler" and
// "Restaurer".

#include "features/backup/domain/cloud_backup_info.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

class CloudRestoreQuestion final : public QDialog
{
    Q_OBJECT

public:
    CloudRestoreQuestion(const CloudBackupInfo& backup, QWidget* parent = nullptr);

    QLineEdit* keyField() const { return m_key; }
    QPushButton* restoreButton() const { return m_restore; }

    // The typed key (as typed, possibly empty) when "Restaurer" was pressed; nothing when the
    // question was cancelled or closed.
    static std::optional<QString> ask(QWidget* parent, const CloudBackupInfo& backup);

private:
    QLineEdit* m_key;
    QPushButton* m_restore;
};
