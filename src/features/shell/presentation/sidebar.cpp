/*
 * Builds the menu once in the constructor, then refills only its scrolling middle part. setEntries
 * stores the entries, throws away the old headings and tiles, makes new ones section by section,
 * and ends by calling setLocation, which picks the selected tile and draws the icons. A click
 * changes nothing here: it only emits entryChosen with the tile's path, and the selection moves
 * when setLocation is called. Each tile carries its path and icon name as dynamic properties, so
 * setLocation can find and restyle the tiles without a separate list of them.
 */
#include "features/shell/presentation/sidebar.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/navigation_icon.h"
#include "shared/widgets/about_box.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "core/constants/app_info.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

Sidebar::Sidebar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set; the object name is what the #sidebar rules below match.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(248);
    const AppTheme::FrameColours colours = AppTheme::frame();
    // The colours fill %1 to %8 by position, so a new colour must be placed in the argument list
    // to match its number. The tile and footer rules depend on the object names given further
    // down.
    setStyleSheet(QStringLiteral(
        "#sidebar { background: %1; }"
        "#sidebar QScrollArea, #sidebar #sidebarList { background: transparent; border: none; }"
        "#sidebar QLabel#sectionHeading { color: %2; font-size: 11px; font-weight: 600; letter-spacing: 0.6px;"
        " padding: 14px 12px 6px 12px; }"
        "#sidebar QPushButton#navTile { text-align: left; padding: 9px 12px; border: none; border-radius: 10px;"
        " color: %3; background: transparent; font-size: 14px; }"
        "#sidebar QPushButton#navTile:hover { background: %4; }"
        "#sidebar QPushButton#navTile[selected=\"true\"] { background: %5; color: %6; font-weight: 600; }"
        "#sidebar QPushButton#footer { color: %7; border: none; background: transparent; font-size: 11px; text-align: left;"
        " padding: 10px 14px; }"
        "#sidebar QPushButton#footer:hover { color: %8; }")
                      .arg(cssColor(AppTheme::brandBlack()), cssColor(colours.sidebarHeading), cssColor(colours.sidebarText),
                           cssColor(colours.sidebarHover), cssColor(colours.sidebarSelected),
                           cssColor(AppTheme::onBrandBlack()), cssColor(colours.sidebarFooter),
                           cssColor(colours.sidebarFooterHover)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(18, 18, 18, 10);
    headerLayout->addWidget(new OstrelWordmark(34, AppTheme::onBrandBlack(), header), 0, Qt::AlignLeft);
    layout->addWidget(header);

    auto* scroll = new QScrollArea(this);
    // Lets the list follow the width of the view, which fits with the horizontal scroll bar being
    // switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("sidebarList"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(10, 0, 10, 10);
    m_list->setSpacing(2);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto* footer = new QPushButton(::tr(QStringLiteral("{a} {b} · par {c}"), {{QStringLiteral("a"), AppInfo::name()},
                                                                             {QStringLiteral("b"), AppInfo::version()},
                                                                             {QStringLiteral("c"), AppInfo::makerShortName()}}),
                                   this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setCursor(Qt::PointingHandCursor);
    connect(footer, &QPushButton::clicked, this, [this] { showAboutOstrel(this); });
    layout->addWidget(footer);
}

void Sidebar::setEntries(const std::vector<NavigationItem>& entries, const QString& location)
{
    m_entries = entries;
    // takeAt only detaches an item from the layout, so the widget and the item are deleted
    // separately. For the stretch at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const NavigationSection section : navigationSections) {
        // The heading is added on the first entry found in the section, which is how an empty
        // section leaves no trace.
        bool headed = false;
        for (const NavigationItem& item : entries) {
            if (item.section != section)
                continue;
            if (!headed) {
                auto* heading = new QLabel(sectionHeading(section).toUpper(), m_list->parentWidget());
                heading->setObjectName(QStringLiteral("sectionHeading"));
                m_list->addWidget(heading);
                headed = true;
            }
            auto* tile = new QPushButton(::tr(item.label), m_list->parentWidget());
            tile->setObjectName(QStringLiteral("navTile"));
            tile->setProperty("path", item.path);
            tile->setProperty("iconName", item.icon);
            tile->setIconSize(QSize(20, 20));
            tile->setCursor(Qt::PointingHandCursor);
            // Reached by Tab, not focused by a click: the selected tile shows no focus frame.
            tile->setFocusPolicy(Qt::TabFocus);
            const QString path = item.path;
            connect(tile, &QPushButton::clicked, this, [this, path] { emit entryChosen(path); });
            m_list->addWidget(tile);
        }
    }
    m_list->addStretch(1);
    // Comes after the tiles exist, since they have no icon and no selected state until setLocation
    // has run.
    setLocation(location);
}

void Sidebar::setLocation(const QString& location)
{
    m_selected.clear();
    for (const NavigationItem& item : m_entries) {
        // Strictly longer, so the first of two equally long paths wins and an empty path is never
        // selected. If both /stock and /stock/count cover the location, /stock/count is kept.
        if (item.covers(location) && item.path.size() > m_selected.size())
            m_selected = item.path;
    }
    for (QPushButton* tile : findChildren<QPushButton*>(QStringLiteral("navTile"))) {
        const bool selected = !m_selected.isEmpty() && tile->property("path").toString() == m_selected;
        tile->setIcon(navigationIcon(tile->property("iconName").toString(),
                                     selected ? AppTheme::brandOrange() : AppTheme::frame().sidebarIcon));
        // Qt does not reapply property selectors when a property changes, hence the unpolish and
        // polish. A new tile has no "selected" value yet, so it is styled once even when
        // unselected; afterwards only the tiles whose state changes pay for it.
        if (tile->property("selected").toBool() != selected || !tile->property("selected").isValid()) {
            tile->setProperty("selected", selected);
            tile->style()->unpolish(tile);
            tile->style()->polish(tile);
        }
    }
}
