#include "features/backup/presentation/local_restore_question.h"

#include "core/i18n/translation.h"

#include <QCheckBox>
#include <QHBoxLayout>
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

    if (otherComputer) {
        const TranslationArguments name = { { QStringLiteral("poste"), *otherComputer } };
        auto* origin = new QLabel(::tr(QStringLiteral("Cette sauvegarde vient de « {poste} ». Cet ordinateur garde son "
                                                      "identité et sa propre numérotation des documents."),
                                       name));
        origin->setWordWrap(true);
        m_replace = new QCheckBox(::tr(QStringLiteral("Cet ordinateur remplace « {poste} »"), name));
        m_replace->setObjectName(QStringLiteral("replaceChoice"));
        auto* warning = new QLabel(::tr(QStringLiteral("Cet ordinateur reprend alors l'identité de « {poste} » et la "
                                                       "suite de ses numéros : « {poste} » ne doit plus être utilisé."),
                                        name));
        warning->setObjectName(QStringLiteral("replaceWarning"));
        warning->setWordWrap(true);
        warning->setProperty("role", "secondary");
        layout->addSpacing(8);
        layout->addWidget(origin);
        layout->addWidget(m_replace);
        layout->addWidget(warning);
    }

    auto* cancel = new QPushButton(::tr(QStringLiteral("Annuler")));
    m_restore->setObjectName(QStringLiteral("confirmRestoreButton"));
    m_restore->setProperty("variant", "filled");
    m_restore->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_restore);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedWidth(480);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<bool> LocalRestoreQuestion::ask(QWidget* parent, const std::optional<QString>& otherComputer)
{
    LocalRestoreQuestion question(otherComputer, parent);
    if (question.exec() != QDialog::Accepted)
        return std::nullopt;
    return question.replaceChoice() && question.replaceChoice()->isChecked();
}
