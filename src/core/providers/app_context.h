#pragma once

// The one provider container of the run. Start-up builds it with the five fixed values (the
// database, the folders, the database key, the module registry and whether the computer was set
// up); it holds the notifiers that screens follow and builds each service on first use, once,
// keeping it until the process ends. Everything here is used on the user-interface thread.

#include "core/modules/module_registry.h"
#include "core/startup/app_directories.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppDatabase;
class AttachmentService;
class AuthService;
class ConfiguredNotifier;
class EmailService;
class EnabledModules;
class EstablishmentService;
class LanguageNotifier;
class ModuleService;
class PosFullscreen;
class SessionNotifier;
class SetupService;
class UserService;
struct AppSession;

class AppContext final
{
public:
    AppContext(std::unique_ptr<AppDatabase> database, AppDirectories directories, std::optional<QString> databaseKey,
               ModuleRegistry registry, bool initiallyConfigured);
    ~AppContext();

    // The container of the run, for the screens that module routes build. Throws
    // std::logic_error when none exists (each container registers itself when built and is
    // unregistered when destroyed; a program builds one).
    static AppContext& current();

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Fixed values.
    AppDatabase& database() const { return *m_database; }
    const AppDirectories& directories() const noexcept { return m_directories; }
    const std::optional<QString>& databaseKey() const noexcept { return m_databaseKey; }
    const ModuleRegistry& moduleRegistry() const noexcept { return m_registry; }
    bool initiallyConfigured() const noexcept { return m_initiallyConfigured; }

    // Notifiers.
    ConfiguredNotifier& configured() const { return *m_configured; }
    PosFullscreen& posFullscreen() const { return *m_posFullscreen; }
    SessionNotifier& sessionNotifier() const { return *m_session; }
    LanguageNotifier& language() const { return *m_language; }
    // The enabled module codes of the session's establishment, following the session.
    EnabledModules& enabledModules();

    // How long the shell waits without activity before it locks (900 s; shorter in tests).
    std::chrono::milliseconds idleTimeout() const noexcept { return m_idleTimeout; }
    void setIdleTimeout(std::chrono::milliseconds timeout) noexcept { m_idleTimeout = timeout; }

    // The signed-in session, else the last one of the run (screens shown only after sign-in use
    // it). Throws std::logic_error "Aucune session" when nobody signed in during this run.
    const AppSession& requireSession() const;

    // Services, each built on first use and kept.
    AttachmentService& attachmentService();
    AuthService& authService();
    EmailService& emailService();
    EstablishmentService& establishmentService();
    ModuleService& moduleService();
    SetupService& setupService();
    UserService& userService();

private:
    std::unique_ptr<AppDatabase> m_database;
    AppDirectories m_directories;
    std::optional<QString> m_databaseKey;
    ModuleRegistry m_registry;
    bool m_initiallyConfigured;

    std::unique_ptr<ConfiguredNotifier> m_configured;
    std::unique_ptr<PosFullscreen> m_posFullscreen;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<EstablishmentService> m_establishmentService;
    std::unique_ptr<SessionNotifier> m_session;
    std::unique_ptr<LanguageNotifier> m_language;
    std::unique_ptr<ModuleService> m_moduleService;
    std::unique_ptr<EnabledModules> m_enabledModules;
    std::chrono::milliseconds m_idleTimeout = std::chrono::seconds(900);

    std::unique_ptr<AttachmentService> m_attachmentService;
    std::unique_ptr<EmailService> m_emailService;
    std::unique_ptr<SetupService> m_setupService;
    std::unique_ptr<UserService> m_userService;
};
