#pragma once

// The parts the two restore questions (a local copy, an online one) share: the choice that this
// computer replaces the one the copy comes from, with its warning, and the Cancel/Restore row.

class QCheckBox;
class QDialog;
class QPushButton;
class QString;
class QVBoxLayout;

// Adds the "Cet ordinateur remplace « {poste} »" box and its warning to `layout`; returns the box.
QCheckBox* addReplaceChoice(QVBoxLayout& layout, const QString& otherComputer);

// Adds "Annuler" and `restore` (the default button) at the end of `layout`: they reject and
// accept `dialog`.
void addRestoreButtons(QDialog& dialog, QVBoxLayout& layout, QPushButton* restore);
