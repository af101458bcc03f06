#pragma once

// The small pieces the wizard's steps are laid out from, so that every step spaces, labels and
// introduces its fields the same way. Labels and texts are French, translated here.

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// A one-line field named `objectName` holding `text`.
QLineEdit* wizardLineEdit(const QString& objectName, const QString& text, QWidget* parent = nullptr);

// `field` under its label (small, semi-bold, secondary colour), the label leading to it.
QWidget* labelledField(const QString& label, QWidget* field, QWidget* parent = nullptr);

// A sentence that introduces a step or a group, in the secondary colour, wrapped.
QLabel* stepIntro(const QString& text, QWidget* parent = nullptr);

// The heading of a group of choices inside a step.
QLabel* groupHeading(const QString& text, QWidget* parent = nullptr);
