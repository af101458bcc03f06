#pragma once

// The field-by-field comparison of one open conflict, titled by the row's name: the sentence its
// writer stored and what to do, when there is one; then a row per differing field with this
// computer's value and the other computer's (the one applied), as the forms show them (a link
// as the row it points to: a user by name, a till's session by computer and time), one of the
// two chosen per row (the other computer's at first). "Appliquer" writes the chosen version through the resolver
// and closes only when that succeeded; an entity type without a table shows the refusal's text
// in place of the table and disables "Appliquer".

#include "core/database/generated/sync_tables.h"
#include "core/synchronization/field_diff.h"
#include "shared/widgets/standard_dialog.h"

#include <QSet>

#include <optional>
#include <vector>

class AppContext;
class QFont;
class QLabel;
class QRadioButton;

class ConflictDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ConflictDialog(AppContext& context, SyncConflict conflict, QWidget* parent);

    // The dialog's width: the window's (or the screen's) less a margin, between these bounds.
    static constexpr int minimumWidthPx = 720;
    static constexpr int maximumWidthPx = 1000;
    // `text` broken into lines no wider than `width` in `font`.
    static QString wrappedValue(const QString& text, const QFont& font, int width);

    const std::vector<FieldDiff>& diffs() const { return m_diffs; }
    const std::optional<QString>& error() const { return m_error; }
    const QSet<QString>& keepLocal() const { return m_keepLocal; }
    // The choice boxes of the row of `column`: this computer's, then the other's.
    std::pair<QRadioButton*, QRadioButton*> choicesOf(const QString& column) const;
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* allLocalButton() const { return m_allLocal; }
    QPushButton* allRemoteButton() const { return m_allRemote; }
    QLabel* messageLabel() const { return m_message; }
    // The sentence the conflict's writer stored and what to do, when it stored one.
    QLabel* reasonLabel() const { return m_reason; }

    void keepAllLocal();
    void keepAllRemote();

private:
    bool apply();
    void showChoices();

    AppContext& m_context;
    SyncConflict m_conflict;
    std::vector<FieldDiff> m_diffs;
    std::optional<QString> m_error;
    QSet<QString> m_keepLocal;
    std::vector<std::pair<QRadioButton*, QRadioButton*>> m_choices;
    QLabel* m_message = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_allLocal = nullptr;
    QPushButton* m_allRemote = nullptr;
    QPushButton* m_apply = nullptr;
};

// Opens the dialog over `parent` and waits for it; true when a version was applied.
bool showConflictDialog(AppContext& context, const SyncConflict& conflict, QWidget* parent);
