#pragma once

// The mobile-money card of the settings screen: the CamPay token, the switch of verified
// payments at the till and the test mode, tested against CamPay and saved.
//
// It loads the stored settings on a worker thread and stays disabled until they arrive. "Tester
// la connexion" asks CamPay for the application's balance with the values as typed (saved or
// not); "Enregistrer" stores them (a refusal shows as an error notice and stores nothing). The
// fields are not reloaded after a save, and what was typed stays when a test fails.

#include "features/mobile_money/mobile_money_settings.h"

#include <QFrame>

class AppContext;
class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class MobileMoneyService;
class ProgressCircle;

class MobileMoneySettingsCard final : public QFrame
{
    Q_OBJECT

public:
    MobileMoneySettingsCard(AppContext& context, QWidget* parent);

    // The card's values: the token as typed (untrimmed) and the two switches.
    MobileMoneySettings current() const;
    bool isLoaded() const { return m_loaded; }
    bool isChecking() const { return m_checking; }

    QCheckBox* enabledSwitch() const { return m_enabled; }
    QCheckBox* testSwitch() const { return m_test; }
    QLineEdit* tokenField() const { return m_token; }
    QAction* revealAction() const { return m_reveal; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* saveButton() const { return m_save; }

private:
    void setRevealed(bool revealed);
    void checkConnection();
    void save();
    void refresh();

    AppContext& m_context;
    MobileMoneyService& m_service;
    bool m_loaded = false;
    bool m_checking = false;
    bool m_revealed = false;

    QCheckBox* m_enabled;
    QLineEdit* m_token;
    QAction* m_reveal;
    QCheckBox* m_test;
    QPushButton* m_check;
    ProgressCircle* m_checkProgress;
    QPushButton* m_save;
};
