/*
 * Builds a collapsible card with one editor per message kind and fills it from the messaging
 * service in the background. Editors, restore buttons and the save button stay disabled until that
 * read delivers, so nobody can type into a field about to be overwritten. The header's checked
 * state and the visibility of the body are kept equal, whichever of the two changes first. Saving
 * hands over every text at once, because the service replaces the whole stored set.
 */
#include "features/messaging/message_templates_card.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/theme/app_theme.h"
#include "features/messaging/messaging_service.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MessageTemplatesCard::MessageTemplatesCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("messageTemplatesCard"));
    setProperty("role", "card");
    // The Maximum vertical policy keeps the card from growing past its size hint, so a collapsed
    // card does not stretch over free space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const AppTheme theme = AppTheme::light();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(10);

    m_header = new QPushButton(appIcon(AppIconKind::send, theme.primary()), ::tr(QStringLiteral("Messages WhatsApp / SMS")),
                               this);
    m_header->setObjectName(QStringLiteral("templatesHeader"));
    m_header->setProperty("variant", "text");
    m_header->setCheckable(true);
    m_header->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-weight: 700; color: %1; }")
                                .arg(theme.onSurface().name()));
    layout->addWidget(m_header);
    auto* subtitle = new QLabel(
        ::tr(QStringLiteral("Factures, relances, rappels de rendez-vous, commandes prêtes, réservations.")), this);
    subtitle->setProperty("role", "caption");
    layout->addWidget(subtitle);

    // Everything that collapses lives in this one widget, so hiding it is enough to fold the card.
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 6, 0, 0);
    body->setSpacing(6);
    auto* vocabulary = new QLabel(::tr(QStringLiteral("Variables : {client} {entreprise} {montant} {numero} {date} "
                                                      "{heure} {detail} {reste_txt} {heure_txt}")),
                                  m_body);
    vocabulary->setStyleSheet(QStringLiteral("font-size: 12px;"));
    vocabulary->setWordWrap(true);
    vocabulary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(vocabulary);

    for (const MessageKind kind : allMessageKinds) {
        auto* label = new QLabel(messageKindLabel(kind), m_body);
        label->setProperty("role", "fieldLabel");
        body->addWidget(label);
        auto* row = new QHBoxLayout;
        auto* field = new QPlainTextEdit(m_body);
        field->setObjectName(QStringLiteral("template_") + messageKindKey(kind));
        field->setEnabled(false);
        const int line = QFontMetrics(field->font()).lineSpacing();
        // The editor takes two to four lines of its own font plus 16 pixels: with a line spacing
        // of 15 that is 46 to 76 pixels. Longer texts scroll.
        field->setMinimumHeight(2 * line + 16);
        field->setMaximumHeight(4 * line + 16);
        row->addWidget(field, 1);
        auto* restore = new QToolButton(m_body);
        restore->setIcon(appIcon(AppIconKind::autorenew, theme.secondaryText()));
        restore->setAutoRaise(true);
        restore->setToolTip(::tr(QStringLiteral("Texte d'origine")));
        restore->setEnabled(false);
        // Only the field changes here; the default takes effect in storage at the next save. The
        // pointer and the kind are captured by value because both loop variables are gone when the
        // click comes.
        connect(restore, &QToolButton::clicked, field, [field, kind] { field->setPlainText(defaultTemplate(kind)); });
        row->addWidget(restore, 0, Qt::AlignTop);
        body->addLayout(row);
        m_fields[kind] = field;
        m_restore[kind] = restore;
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(::tr(QStringLiteral("Enregistrer")), m_body);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", "filled");
    // Saving before the load would send blank texts for all kinds, and blanks read back as
    // defaults, so the stored wording would be lost.
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &MessageTemplatesCard::save);
    buttons->addWidget(m_save);
    body->addLayout(buttons);
    layout->addWidget(m_body);

    // m_body must exist before this connection, since the slot shows or hides it. The header
    // starts unchecked, so the call below only hides the body and emits no toggle.
    connect(m_header, &QPushButton::toggled, this, &MessageTemplatesCard::setExpanded);
    setExpanded(false);

    MessagingService& service = context.service<MessagingService>();
    // The first function touches only the service and the second only the widgets; keep widget
    // access out of the background part.
    runInBackground(
        this, [&service] { return service.templates(); },
        [this](const std::map<MessageKind, QString>& templates) {
            for (const auto& [kind, text] : templates) {
                // at() finds an entry for each kind because templates() and the loop that made the
                // fields both walk allMessageKinds.
                m_fields.at(kind)->setPlainText(text);
                m_fields.at(kind)->setEnabled(true);
                m_restore.at(kind)->setEnabled(true);
            }
            m_save->setEnabled(true);
            m_loaded = true;
        });
}

bool MessageTemplatesCard::isExpanded() const
{
    // isHidden() looks at the body's own state. isVisible() would also be false for an expanded
    // card whose settings screen is not showing.
    return !m_body->isHidden();
}

void MessageTemplatesCard::setExpanded(bool expanded)
{
    m_body->setVisible(expanded);
    // setChecked() emits toggled, which calls this method again; the comparison ends that second
    // round. A click on the header arrives with the state already equal.
    if (m_header->isChecked() != expanded)
        m_header->setChecked(expanded);
}

void MessageTemplatesCard::save()
{
    // Texts go out as typed, since the service trims them and drops those equal to the default. A
    // field left blank stays blank on screen, although templates() would now return its default.
    std::vector<std::pair<MessageKind, QString>> texts;
    for (const MessageKind kind : allMessageKinds)
        texts.emplace_back(kind, m_fields.at(kind)->toPlainText());
    MessagingService& service = m_context.service<MessagingService>();
    // The session check and the write both run inside the guarded call, so a refusal is raised
    // there. The lambda captures locals by reference and must have run before this method returns.
    runGuarded(
        this, [&] { service.saveTemplates(m_context.requireSession(), texts); },
        ::tr(QStringLiteral("Messages enregistrés.")));
}
