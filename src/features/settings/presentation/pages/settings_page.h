#pragma once

// The settings screen: one scrolling column of the cards that the areas contribute (see
// SettingsCard), from what describes the organisation to what describes this computer, closed by
// the product's wordmark and version. The screen names no area: it lays out, by their order, the
// cards of the module registry that the session may see (a card's permission, a card's module
// enabled); the present cards ask neither, so every user who may open the screen sees every
// card, and each card decides what it shows and which of its controls the session may use. The
// column is built again for a new session, and when the enabled modules change while a card
// depends on one.

#include <QWidget>

class AppContext;
class QVBoxLayout;

class SettingsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(AppContext& context, QWidget* parent = nullptr);

    // The cards shown, top to bottom (their object names identify them).
    QList<QWidget*> cards() const;

private:
    void rebuild();

    AppContext& m_context;
    QVBoxLayout* m_layout;
    QWidget* m_scaffold = nullptr;
    QVBoxLayout* m_column = nullptr;
};
