#pragma once

// A selectable chip: a rounded, checkable button whose label is French (translated here). A
// selected chip is filled with the primary container colour and edged with the primary colour.

#include <QPushButton>

class ChoiceChip final : public QPushButton
{
    Q_OBJECT

public:
    explicit ChoiceChip(const QString& label, QWidget* parent = nullptr);
};
