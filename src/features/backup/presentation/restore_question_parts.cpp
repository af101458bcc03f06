/*
 * Supplies the pieces that both restore questions place in their own layout: the replace box when
 * it is wanted, then the button row last. The widgets are made without a parent and pass to the
 * dialog through the layout, so the layout must already be installed on the dialog, as both
 * constructors do.
 */
#include "features/backup/presentation/restore_question_parts.h"

#include "core/i18n/translation.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QCheckBox* addReplaceChoice(QVBoxLayout& layout, const QString& otherComputer)
{
    // The same arguments serve both sentences; with "Caisse 1" the box reads "Cet ordinateur
    // remplace « Caisse 1 »" and the warning names it twice.
    const TranslationArguments name = { { QStringLiteral("poste"), otherComputer } };
    auto* replace = new QCheckBox(::tr(QStringLiteral("Cet ordinateur remplace « {poste} »"), name));
    replace->setObjectName(QStringLiteral("replaceChoice"));
    auto* warning = new QLabel(::tr(QStringLiteral("Cet ordinateur reprend alors l'identité de « {poste} » et la "
                                                   "suite de ses numéros : « {poste} » ne doit plus être utilisé."),
                                    name));
    warning->setObjectName(QStringLiteral("replaceWarning"));
    warning->setWordWrap(true);
    warning->setProperty("role", "secondary");
    layout.addWidget(replace);
    layout.addWidget(warning);
    return replace;
}

// The caller creates restore, so that it can keep the pointer for its accessor; this function
// styles the button, places it and connects it.
void addRestoreButtons(QDialog& dialog, QVBoxLayout& layout, QPushButton* restore)
{
    auto* cancel = new QPushButton(::tr(QStringLiteral("Annuler")));
    restore->setObjectName(QStringLiteral("confirmRestoreButton"));
    restore->setProperty("variant", "filled");
    restore->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(restore);
    layout.addSpacing(8);
    layout.addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(restore, &QPushButton::clicked, &dialog, &QDialog::accept);
}
