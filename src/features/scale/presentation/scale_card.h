#pragma once

// The till-scale card of the settings screen: this computer's scale switched on, wired to its
// COM port with its line settings, its mode and command, automatic weighing, a test weighing
// with the settings as they stand on screen, and the save, offered while something changed.

#include "features/scale/scale_settings.h"

#include <QFrame>
#include <QStringList>

#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class SegmentedControl;

class ScaleCard final : public QFrame
{
    Q_OBJECT

public:
    ScaleCard(AppContext& context, QWidget* parent);

    const ScaleSettings& settings() const { return m_settings; }
    bool isDirty() const { return m_dirty; }
    bool isTesting() const { return m_testing; }
    QString lastResult() const;
    // The ports offered: those found plus the settings' own, each once, by number.
    QStringList offeredPorts() const;
    // The ports found plus `port`, each once, by the number after "COM" (0 when none).
    static QStringList portList(const QStringList& found, const QString& port);

    QCheckBox* enabledBox() const { return m_enabled; }
    QComboBox* portBox() const { return m_port; }
    QComboBox* baudBox() const { return m_baud; }
    SegmentedControl* modeControl() const { return m_mode; }
    QComboBox* commandBox() const { return m_command; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* saveButton() const { return m_save; }

    // Weighs in the background with the settings on screen.
    void test();
    bool save();
    void refreshPorts();

private:
    void change(const std::function<void(ScaleSettings&)>& edit);
    void show();

    AppContext& m_context;
    ScaleSettings m_settings;
    QStringList m_found;
    bool m_dirty = false;
    bool m_testing = false;
    QCheckBox* m_enabled;
    QWidget* m_fields;
    QComboBox* m_port;
    QToolButton* m_refresh;
    QComboBox* m_baud;
    QComboBox* m_dataBits;
    QComboBox* m_parity;
    QComboBox* m_stopBits;
    SegmentedControl* m_mode;
    QLabel* m_commandLabel;
    QComboBox* m_command;
    QCheckBox* m_autoWeigh;
    QLabel* m_result;
    QPushButton* m_test;
    QPushButton* m_save = nullptr;
};
