/*
 * Asks before a local copy is restored and returns one of three outcomes. The constructor adds the
 * origin text and the replace box only when it is given another computer's name, and the shared
 * helper connects the buttons to accept and reject. ask blocks in exec, then reads the box while
 * the dialog still exists on its stack.
 */
#include "features/backup/presentation/local_restore_question.h"
#include "features/backup/presentation/restore_question_parts.h"

#include "core/i18n/translation.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LocalRestoreQuestion::LocalRestoreQuestion(const std::optional<QString>& otherComputer, QWidget* parent)
    : QDialog(parent)
    , m_restore(new QPushButton(::tr(QStringLiteral("Restaurer"))))
{
    setObjectName(QStringLiteral("restoreQuestion"));
    setWindowTitle(::tr(QStringLiteral("Restaurer cette sauvegarde ?")));
    auto* title = new QLabel(::tr(QStringLiteral("Restaurer cette sauvegarde ?")));
    title->setProperty("role", "title");
    auto* message = new QLabel(::tr(QStringLiteral("L'état actuel sera d'abord sauvegardé. La restauration sera appliquée au "
                                                   "prochain démarrage de OStrel.")));
    message->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(message);

    // Tests for presence, not for text, and makes no comparison with this computer: the caller
    // passes a name only for a copy from elsewhere. Without one m_replace stays null.
    if (otherComputer) {
        auto* origin = new QLabel(::tr(QStringLiteral("Cette sauvegarde vient de « {poste} ». Cet ordinateur garde son "
                                                      "identité et sa propre numérotation des documents."),
                                       { { QStringLiteral("poste"), *otherComputer } }));
        origin->setWordWrap(true);
        layout->addSpacing(8);
        layout->addWidget(origin);
        m_replace = addReplaceChoice(*layout, *otherComputer);
    }
    addRestoreButtons(*this, *layout, m_restore);
    setFixedWidth(480);
}

std::optional<bool> LocalRestoreQuestion::ask(QWidget* parent, const std::optional<QString>& otherComputer)
{
    LocalRestoreQuestion question(otherComputer, parent);
    if (question.exec() != QDialog::Accepted)
        return std::nullopt;
    // False here still means restore, with this computer's identity kept; callers must test the
    // optional before its value, as std::nullopt alone means cancelled.
    return question.replaceChoice() && question.replaceChoice()->isChecked();
}
