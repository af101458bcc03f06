#pragma once

// The organisation's logo: a 160 × 96 preview following the stored logo (an image icon when
// there is none), and, with "settings.update" only, "Importer un logo" or "Remplacer" and, when
// there is a logo, "Retirer". What is accepted is decided by the file's first bytes
// (BrandingService), never by its name.

#include <QByteArray>
#include <QFrame>

#include <optional>

class AppContext;
class QLabel;
class QPushButton;
class WatchedQuery;

class LogoCard final : public QFrame
{
    Q_OBJECT

public:
    // `context` is borrowed and must outlive the card; a session must be open.
    explicit LogoCard(AppContext& context, QWidget* parent = nullptr);

    // The native picker for one PNG or JPEG file, then importFile(); nothing on cancel.
    void chooseAndImport();
    // Reads the file and stores it as the logo; refusals and unreadable files as error notices.
    void importFile(const QString& path);
    // Removes the logo at once, without confirmation.
    void removeLogo();

    // The logo shown, as stored.
    const std::optional<QByteArray>& logo() const { return m_logo; }
    // Null without "settings.update"; the remove button is hidden while there is no logo.
    QPushButton* importButton() const { return m_import; }
    QPushButton* removeButton() const { return m_remove; }

private:
    void showLogo();

    AppContext& m_context;
    WatchedQuery* m_query = nullptr;
    std::optional<QByteArray> m_logo;
    QLabel* m_preview;
    QPushButton* m_import = nullptr;
    QPushButton* m_remove = nullptr;
};
