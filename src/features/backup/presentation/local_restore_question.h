#pragma once

// The question before a local copy is restored: "Restaurer cette sauvegarde ?", what happens
// (the current state saved first, the restore at the next start), and, for a copy made on
// another computer, the choice that this computer replaces it ("Cet ordinateur remplace
// « Caisse 1 »"), whose sentence says that the other must no longer be used. Unchecked, this
// computer keeps its own identity and numbering.

#include <QDialog>

#include <optional>

class QCheckBox;
class QPushButton;

class LocalRestoreQuestion final : public QDialog
{
    Q_OBJECT

public:
    // `otherComputer`: the name of the copy's computer when it is not this one.
    LocalRestoreQuestion(const std::optional<QString>& otherComputer, QWidget* parent = nullptr);

    // Null for a copy of this computer.
    QCheckBox* replaceChoice() const { return m_replace; }
    QPushButton* restoreButton() const { return m_restore; }

    // Whether this computer takes over the other's identity, when "Restaurer" was pressed;
    // nothing when the question was cancelled or closed.
    static std::optional<bool> ask(QWidget* parent, const std::optional<QString>& otherComputer);

private:
    QCheckBox* m_replace = nullptr;
    QPushButton* m_restore;
};
