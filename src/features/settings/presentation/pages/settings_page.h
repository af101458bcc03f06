#pragma once

// The settings screen: one scrolling column of cards, in a fixed order, from what describes the
// organisation to what describes this computer, closed by the product's wordmark and version.
// Every user who may open the screen sees every card; each card decides what it shows and which
// of its controls the session may use. The column is built again for a new session.

#include <QWidget>

#include <optional>

class AppContext;
class QVBoxLayout;

class SettingsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(AppContext& context, QWidget* parent = nullptr);

    // The cards shown, top to bottom (their object names identify them).
    QList<QWidget*> cards() const;

signals:
    // A location a card asks the application's router to open.
    void routeRequested(const QString& path);

private:
    void rebuild();

    AppContext& m_context;
    QVBoxLayout* m_layout;
    QWidget* m_scaffold = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// "Nom, Ville" from the parts that are set; "" when neither is.
QString shopAddressLine(const std::optional<QString>& address, const std::optional<QString>& city);
