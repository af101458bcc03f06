/*
 * Assembles a page's frame in the constructor: titles on the left, actions on the right, body
 * below. The action widgets and the body are reparented into the page, which then owns them and
 * deletes them with itself.
 */
#include "shared/widgets/page_scaffold.h"

#include "core/i18n/translation.h"
#include "shared/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageScaffold::PageScaffold(const QString& title, const std::optional<QString>& subtitle,
                           const QList<QWidget*>& actions, QWidget* body, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(::tr(title), this))
    , m_body(body)
{
    setObjectName(QStringLiteral("pageScaffold"));

    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", "title");

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    // A subtitle that is present but empty still creates a label; only an absent one leaves
    // m_subtitle null.
    if (subtitle) {
        m_subtitle = new QLabel(::tr(*subtitle), this);
        m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
        m_subtitle->setProperty("role", "secondary");
        titles->addWidget(m_subtitle);
    }

    auto* actionArea = new QWidget(this);
    actionArea->setObjectName(QStringLiteral("pageActions"));
    auto* actionFlow = new FlowLayout(actionArea, 8, Qt::AlignRight);
    for (QWidget* action : actions) {
        action->setParent(actionArea);
        actionFlow->addWidget(action);
    }
    QSizePolicy actionPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A row that wraps grows taller as it gets narrower, so the area declares that its height
    // follows from its width.
    actionPolicy.setHeightForWidth(true);
    actionArea->setSizePolicy(actionPolicy);

    auto* header = new QHBoxLayout;
    header->setSpacing(24);
    header->addLayout(titles, 1);
    // The equal stretch shares spare width between titles and actions; the top alignment keeps the
    // buttons level with the title when a subtitle makes the left side taller.
    header->addWidget(actionArea, 1, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(20);
    layout->addLayout(header);
    if (m_body) {
        m_body->setParent(this);
        layout->addWidget(m_body, 1);
    } else {
        // Without a body, the stretch takes the spare height and holds the header at the top.
        layout->addStretch(1);
    }
}
