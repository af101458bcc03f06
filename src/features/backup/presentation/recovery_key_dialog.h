#pragma once

// The recovery-key dialog ("Clé de secours de la base", 520 wide): what the key is for, the key
// itself in a bold monospaced type on a tinted box (selectable), a warning in the error colour,
// "Copier" (to the clipboard, with the notice "Clé copiée.") and "Fermer".

#include <QDialog>

class QLabel;
class QPushButton;

class RecoveryKeyDialog final : public QDialog
{
    Q_OBJECT

public:
    // `recoveryKey` as BackupService::recoveryKey gives it (16 groups of four joined by "-").
    explicit RecoveryKeyDialog(const QString& recoveryKey, QWidget* parent = nullptr);

    QLabel* keyLabel() const { return m_key; }
    QPushButton* copyButton() const { return m_copy; }

    void copyKey();

private:
    QLabel* m_key;
    QPushButton* m_copy;
};
