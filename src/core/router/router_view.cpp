/*
 * Turns the router's current location into widgets. Each navigated signal runs render, which
 * builds the page and either makes it the top widget or hands it to the shell. m_top is the
 * layout's single widget, m_shell is set only while a shell route is shown, and m_page is the page
 * itself in both cases. The leave check installed here works on m_page, before the router changes
 * its location.
 */
#include "core/router/router_view.h"

#include "core/i18n/translation.h"
#include "core/router/app_router.h"
#include "core/router/page_leave.h"
#include "core/router/shell_frame.h"

#include <QLabel>
#include <vector>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The router's own page for a location that no route answers.
QWidget* notFoundPage(const QString& location, AppRouter& router, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* title = new QLabel(::tr(QStringLiteral("Page introuvable")), page);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("role", "title");
    layout->addWidget(title);
    auto* where = new QLabel(location, page);
    where->setAlignment(Qt::AlignCenter);
    layout->addWidget(where);
    auto* back = new QPushButton(::tr(QStringLiteral("Retour à l'accueil")), page);
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The page is the connection's context, so the connection ends with it; the router is held by
    // reference and must outlive the page.
    QObject::connect(back, &QPushButton::clicked, page, [&router] { router.go(QStringLiteral("/")); });
    return page;
}

} // namespace

RouterView::RouterView(AppRouter& router, ShellBuilder shellBuilder, QWidget* parent)
    : QWidget(parent), m_router(router), m_shellBuilder(std::move(shellBuilder))
{
    setObjectName(QStringLiteral("routerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_router, &AppRouter::navigated, this, &RouterView::render);
    // The page shown, or a page inside it, that holds something to lose is asked first.
    m_router.setLeaveCheck([this](const QString& next) {
        if (!m_page)
            return true;
        std::vector<PageLeaveGuard*> guards;
        // findChildren returns descendants only, so the page itself is tested apart.
        if (auto* own = dynamic_cast<PageLeaveGuard*>(m_page))
            guards.push_back(own);
        for (QWidget* inside : m_page->findChildren<QWidget*>())
            if (auto* guard = dynamic_cast<PageLeaveGuard*>(inside))
                guards.push_back(guard);
        // The first refusal settles it, and the guards after it are not asked.
        for (PageLeaveGuard* guard : guards)
            if (!guard->mayLeave(next))
                return false;
        return true;
    });
    // Shows the location the router already has, since navigated only announces later ones.
    render();
}

void RouterView::replaceTop(QWidget* widget)
{
    if (m_top == widget)
        return;
    if (m_top) {
        m_top->hide();
        // Deletion waits for the event loop, because the navigation may come from a click on a
        // widget inside the old top, such as the button of the not-found page. Hiding it first
        // takes it off the screen at once.
        m_top->deleteLater();
    }
    m_top = widget;
    layout()->addWidget(widget);
    widget->show();
}

void RouterView::render()
{
    const AppRoute* route = m_router.currentRoute();
    const RouteMatch match = m_router.currentMatch();
    if (!route) {
        // Forgets the shell without deleting it: m_top still points to it, so replaceTop disposes
        // of it, and the next shell route builds a new one.
        m_shell = nullptr;
        m_page = notFoundPage(match.location, m_router, this);
        replaceTop(m_page);
        return;
    }
    if (!route->inShell) {
        m_shell = nullptr;
        m_page = route->build(match, this);
        replaceTop(m_page);
        return;
    }
    if (!m_shell) {
        m_shell = m_shellBuilder(this);
        replaceTop(m_shell);
    } else {
        // Only a kept shell has a page to leave; it is told before the next page is built.
        m_shell->leavingPage();
    }
    m_page = route->build(match, m_shell);
    m_shell->showPage(match.location, m_page);
}
