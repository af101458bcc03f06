#pragma once

// The field-by-field comparison of one open conflict, titled by the row's name: the sentence its
// writer stored and what to do, when there is one; then a row per differing field with this
// computer's value and the other computer's (the one applied), as the forms show them, one of the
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
class QLabel;
class QRadioButton;

class ConflictDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ConflictDialog(AppContext& context, SyncConflict conflict, QWidget* parent);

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
