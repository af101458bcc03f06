/*
 * Lets a person settle a conflict field by field, choosing between this computer's value and the
 * other's. The constructor compares the versions, turns the values into readable text and builds
 * one row of two radio buttons for each difference. The choices live in a single set of column
 * names, those to keep from this computer; clicks and the two "all" buttons change the set, then
 * the buttons are redrawn from it. Applying passes that set to the resolver. A failed or empty
 * comparison shows a message in place of the table.
 */
#include "features/sync/presentation/conflict_dialog.h"

#include "features/sync/data/sync_row_names.h"
#include "features/sync/presentation/conflict_words.h"
#include "features/sync/presentation/sync_texts.h"

#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/synchronization/conflict_resolver.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

// The title is built from the parameter before it is moved: the base class is initialised ahead of
// the members. In the body the parameter is spent, so m_conflict must be used.
ConflictDialog::ConflictDialog(AppContext& context, SyncConflict conflict, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Conflit — {a}"),
                          { { QStringLiteral("a"), SyncRowNames(context.database()).title(conflict.entityType, conflict.entityId) } }),
                     parent)
    , m_context(context)
    , m_conflict(std::move(conflict))
{
    setObjectName(QStringLiteral("conflictDialog"));
    // Wide enough for both sides on a laptop's screen, never wider than the window it opens on;
    // a value longer than its column wraps (no scroll bar sideways).
    const QWidget* window = parent ? parent->window() : nullptr;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // The width comes from the parent's window, else from the screen, else 0. A window of 1200
    // leaves 960 after the margins, before clamping; 0 gives -240 and so the minimum width.
    const int room = window ? window->width() : screen ? screen->availableGeometry().width() : 0;
    // Must come before the grid is built, since the column widths below are computed from width().
    setFixedWidth(std::clamp(room - 2 * 120, minimumWidthPx, maximumWidthPx));
    // A failure is kept as text rather than thrown, so the dialog still opens and can show it;
    // m_diffs gets nothing in that case.
    try {
        m_diffs = ConflictResolver(context.database()).diff(m_conflict);
    } catch (...) {
        m_error = failureText(std::current_exception());
    }
    // The values as the forms show them: money in the organisation's currency, quantities in
    // their unit, rates in percent (the comparison itself is of the stored values).
    // A link reads as the row it points to: a user by name, a till's session by its computer
    // and time.
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    const Currency currency = currentCurrency(session ? &*session : nullptr);
    // One instance serves all the fields, so a row linked from both sides is looked up once.
    SyncRowNames names(context.database());
    const auto shown = [&](const QString& column, const QString& stored) {
        const QString linked = names.valueName(m_conflict.entityType, column, stored);
        return linked.isEmpty() ? fieldValueText(column, stored, currency) : linked;
    };
    // Overwrites the stored values with display text. This does not affect the result, because
    // resolve receives the conflict and column names, never these texts.
    for (FieldDiff& field : m_diffs) {
        field.local = shown(field.column, field.local);
        field.remote = shown(field.column, field.remote);
    }

    // What the writer of the conflict stored: what happened here and what to do.
    const ConflictWords words = conflictWords(m_conflict, ConflictResolver(context.database()).seenKeepsAlike(m_conflict));
    if (!words.reason.isEmpty()) {
        m_reason = new QLabel(words.reason + u' ' + words.advice, this);
        m_reason->setObjectName(QStringLiteral("conflictReason"));
        m_reason->setWordWrap(true);
        m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body()->addWidget(m_reason);
    }

    // No choices are built in this branch, so m_diffs and m_choices are both empty and showChoices
    // has nothing to do.
    if (m_error || m_diffs.empty()) {
        // With a reason shown above, the text refers to that message; without one it just says
        // there is nothing to choose. An error takes the place of either.
        const QString nothing = words.reason.isEmpty()
                                    ? ::tr(QStringLiteral("Les deux versions sont identiques sur les champs modifiables : "
                                                          "rien à choisir."))
                                    : ::tr(QStringLiteral("Les deux versions de la fiche sont identiques : il n'y a rien à "
                                                          "comparer, seulement ce message à suivre."));
        m_message = new QLabel(m_error ? *m_error : nothing, this);
        m_message->setObjectName(QStringLiteral("conflictMessage"));
        m_message->setWordWrap(true);
        body()->addWidget(m_message);
    } else {
        auto* table = new QWidget;
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        // The label a quarter of the width, the two sides the rest in halves.
        const int inner = width() - 2 * 24 - 8 - 2 * 12 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // For an inner width of 800, the label gets 200 and each side 300.
        const int labelWidth = inner / 4;
        const int sideWidth = (inner - labelWidth) / 2;
        grid->setColumnMinimumWidth(0, labelWidth);
        grid->setColumnMinimumWidth(1, sideWidth);
        grid->setColumnMinimumWidth(2, sideWidth);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        // A radio button's text does not wrap by itself: broken here at its column's width,
        // less the mark and the box's padding.
        const int textWidth = sideWidth - style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) - 40;
        const QStringList headers = { ::tr(QStringLiteral("Champ")), ::tr(QStringLiteral("Ce poste")),
                                      ::tr(QStringLiteral("Autre poste (appliqué)")) };
        for (int column = 0; column < headers.size(); ++column) {
            auto* header = new QLabel(headers[column], table);
            header->setStyleSheet(QStringLiteral("font-weight: 700;"));
            grid->addWidget(header, 0, column);
        }
        // Row 0 holds the headers.
        int row = 1;
        for (const FieldDiff& field : m_diffs) {
            auto* label = new QLabel(::tr(field.label), table);
            label->setWordWrap(true);
            grid->addWidget(label, row, 0);
            auto* local = new QRadioButton(wrappedValue(field.local, font(), textWidth), table);
            auto* remote = new QRadioButton(wrappedValue(field.remote, font(), textWidth), table);
            // Radio buttons with the same parent exclude one another by default, and all of these
            // belong to the table. A group for each row limits that to its pair; without it, a
            // choice in one row would undo the others.
            auto* group = new QButtonGroup(table);
            group->addButton(local);
            group->addButton(remote);
            // Copied because the handlers run long after this loop's reference has gone.
            const QString column = field.column;
            // Uses clicked, which setChecked does not emit, so the redraw in showChoices cannot
            // call these handlers again.
            connect(local, &QRadioButton::clicked, this, [this, column] {
                m_keepLocal.insert(column);
                showChoices();
            });
            connect(remote, &QRadioButton::clicked, this, [this, column] {
                m_keepLocal.remove(column);
                showChoices();
            });
            grid->addWidget(local, row, 1);
            grid->addWidget(remote, row, 2);
            // Added in the order of m_diffs: showChoices and choicesOf use the same index for
            // both, so neither list may be sorted or filtered alone.
            m_choices.emplace_back(local, remote);
            ++row;
        }
        // The empty row after the last takes the spare height and keeps a short list at the top.
        grid->setRowStretch(row, 1);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(table);
        body()->addWidget(scroll);
        m_allLocal = addButton(::tr(QStringLiteral("Tout ce poste")), "text", QStringLiteral("conflictAllLocal"));
        connect(m_allLocal, &QPushButton::clicked, this, &ConflictDialog::keepAllLocal);
        m_allRemote = addButton(::tr(QStringLiteral("Tout l'autre poste")), "text", QStringLiteral("conflictAllRemote"));
        connect(m_allRemote, &QPushButton::clicked, this, &ConflictDialog::keepAllRemote);
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "", QStringLiteral("conflictCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_apply = addButton(::tr(QStringLiteral("Appliquer")), "filled", QStringLiteral("conflictApply"));
    // Stays enabled when the versions are identical: applying then resolves the conflict with no
    // column kept from this computer.
    m_apply->setEnabled(!m_error);
    connect(m_apply, &QPushButton::clicked, this, &StandardDialog::submit);
    setSubmit([this] { return apply(); });
    // Nothing has been chosen yet, so each row starts on the other computer's value.
    showChoices();
}

// Breaks text into lines of at most the given pixel width, filling each with as many words as fit.
// Line breaks already in the text are kept, empty lines included.
QString ConflictDialog::wrappedValue(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString current;
        for (const QString& word : paragraph.split(u' ')) {
            const QString longer = current.isEmpty() ? word : current + u' ' + word;
            // The test for an empty line keeps a long first word from leaving a blank line above
            // it.
            if (!current.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines.append(current);
                current = word;
            } else {
                current = longer;
            }
            // A word longer than the column (an id, a path) is cut into pieces that fit.
            while (metrics.horizontalAdvance(current) > width && current.size() > 1) {
                // Takes the longest piece that fits, but at least one character, so the loop ends
                // even for a tiny width. With characters of 10 pixels and a width of 40,
                // "abcdefghij" gives "abcd" and "efgh", and "ij" stays open for the next word.
                int fits = current.size() - 1;
                while (fits > 1 && metrics.horizontalAdvance(current.left(fits)) > width)
                    --fits;
                lines.append(current.left(fits));
                current = current.mid(fits);
            }
        }
        lines.append(current);
    }
    return lines.join(u'\n');
}

// Finds a field's pair of buttons, this computer's first. Both pointers are null when the column
// is not among the differences, so callers must check.
std::pair<QRadioButton*, QRadioButton*> ConflictDialog::choicesOf(const QString& column) const
{
    for (std::size_t row = 0; row < m_diffs.size(); ++row)
        if (m_diffs[row].column == column)
            return m_choices[row];
    return { nullptr, nullptr };
}

void ConflictDialog::keepAllLocal()
{
    for (const FieldDiff& field : m_diffs)
        m_keepLocal.insert(field.column);
    showChoices();
}

void ConflictDialog::keepAllRemote()
{
    // A column missing from the set means the other computer's value, so an empty set selects that
    // side everywhere.
    m_keepLocal.clear();
    showChoices();
}

// Brings the buttons in line with m_keepLocal, and must be called after each change to it.
void ConflictDialog::showChoices()
{
    for (std::size_t row = 0; row < m_diffs.size(); ++row) {
        const bool local = m_keepLocal.contains(m_diffs[row].column);
        // Both are set before the styles are chosen: an exclusive group ignores unchecking its
        // checked button until the other one is checked, so only then is isChecked final.
        m_choices[row].first->setChecked(local);
        m_choices[row].second->setChecked(!local);
        // Border and padding add up to 8 pixels in both styles, 2 + 6 and 1 + 7, so a row does not
        // shift when its choice changes.
        for (QRadioButton* box : { m_choices[row].first, m_choices[row].second })
            box->setStyleSheet(box->isChecked() ? QStringLiteral("QRadioButton { border: 2px solid #ff8a00; border-radius: 6px; "
                                                                 "background: rgba(255, 138, 0, 30); padding: 6px; }")
                                                : QStringLiteral("QRadioButton { border: 1px solid #cfd8dc; border-radius: 6px; "
                                                                 "padding: 7px; }"));
    }
}

// Without a comparison nothing may be resolved, so this refuses on its own, whatever the state of
// the button.
bool ConflictDialog::apply()
{
    if (m_error)
        return false;
    AppContext& context = m_context;
    const SyncConflict& conflict = m_conflict;
    const QSet<QString>& keepLocal = m_keepLocal;
    // The session is required inside the guarded call, so a missing one is handled in the same way
    // as a failure to resolve.
    return runGuarded(
        this, [&] { ConflictResolver(context.database()).resolve(context.requireSession(), conflict, keepLocal); },
        ::tr(QStringLiteral("Conflit résolu : la version retenue sera envoyée aux autres postes.")));
}

// Blocks until the dialog closes. Cancelling or closing it gives false, so the caller can tell
// whether the conflict was applied.
bool showConflictDialog(AppContext& context, const SyncConflict& conflict, QWidget* parent)
{
    ConflictDialog dialog(context, conflict, parent);
    return dialog.exec() == QDialog::Accepted;
}
