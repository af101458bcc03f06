#pragma once

// The placeholder of an empty list: centred, an icon and the message in the secondary text
// colour, and an optional action button under them. The message is French, translated here.

#include "shared/widgets/app_icons.h"

#include <QWidget>

class QLabel;
class QPushButton;

class EmptyState final : public QWidget
{
    Q_OBJECT

public:
    // `action` (optional) is laid out under the message and owned by the empty state.
    EmptyState(AppIconKind icon, const QString& message, QPushButton* action = nullptr, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }

private:
    QLabel* m_message;
};
