#pragma once

// The window start-up shows instead of the application when the key file is gone but an
// encrypted database exists: it asks for the recovery key, proves it on the database, stores it
// as the computer's key and lets start-up go on with it.

#include "core/startup/app_directories.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Runs the rest of start-up with the accepted key; throws when that fails.
using StartupContinuation = std::function<void(const QString& key)>;

class DatabaseRecoveryPage final : public QWidget
{
    Q_OBJECT

public:
    DatabaseRecoveryPage(AppDirectories directories, StartupContinuation continuation, QWidget* parent = nullptr);

    // The unlock action of the button and of Enter in the field.
    void submit();

    QString errorText() const;
    bool isBusy() const noexcept { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBusy(bool busy);
    void showError(const QString& message);

    AppDirectories m_directories;
    StartupContinuation m_continuation;
    QPlainTextEdit* m_keyField = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_unlock = nullptr;
    bool m_busy = false;
};

// The recovery window's root: the French locale, the light look, the one page.
class DatabaseRecoveryApp final : public QWidget
{
    Q_OBJECT

public:
    DatabaseRecoveryApp(AppDirectories directories, StartupContinuation continuation, QWidget* parent = nullptr);

    DatabaseRecoveryPage* page() const noexcept { return m_page; }

private:
    DatabaseRecoveryPage* m_page;
};
