#pragma once

// The loyalty card of the settings screen: the programme's switch, the spend that earns one
// point, the value of a point and the smallest redemption, with a worked example. It stays
// disabled until the stored settings are read; nothing is stored before "Enregistrer".

#include "features/loyalty/loyalty_settings.h"

#include "core/utils/money.h"

#include <QFrame>

#include <optional>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LoyaltySettingsCard final : public QFrame
{
    Q_OBJECT

public:
    LoyaltySettingsCard(AppContext& context, QWidget* parent);

    // The values as typed, none when a field does not read (amounts in the currency's minor
    // units, the minimum as a whole number).
    std::optional<LoyaltySettings> current() const;
    bool isLoaded() const { return m_loaded; }

    // "Exemple : …" for `settings`, none when the spend per point is not above 0.
    static std::optional<QString> exampleText(const LoyaltySettings& settings, const Currency& currency);

private:
    void refresh();
    void save();

    AppContext& m_context;
    Currency m_currency;
    bool m_loaded = false;
    QCheckBox* m_enabled;
    QLineEdit* m_spend;
    QLineEdit* m_value;
    QLineEdit* m_minimum;
    QLabel* m_example;
    QPushButton* m_save;
};
