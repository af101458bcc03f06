#pragma once

// The interface language of this computer: "Français" | "English", exactly one chosen, the
// current language selected. Choosing the other saves it for the whole installation and
// switches the interface (LanguageNotifier); no permission is needed. A failed save keeps the
// previous choice shown.

#include <QFrame>

class AppContext;
class SegmentedControl;

class LanguageCard final : public QFrame
{
    Q_OBJECT

public:
    // `context` is borrowed and must outlive the card.
    explicit LanguageCard(AppContext& context, QWidget* parent = nullptr);

    SegmentedControl* selector() const { return m_selector; }

private:
    void choose(int index);
    void showCurrent();

    AppContext& m_context;
    SegmentedControl* m_selector;
};
