/*
 * Shows one root widget at a time in a layout without margins, and deletes that root before the
 * container it holds is released.
 */
#include "core/startup/root_host.h"

#include "core/providers/app_context.h"

#include <QVBoxLayout>

RootHost::RootHost(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rootHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

RootHost::~RootHost()
{
    // The screens use the container: they go first.
    delete m_root;
    m_root = nullptr;
}

void RootHost::showRoot(QWidget* root)
{
    // Hiding the old root at once keeps it from sharing the layout with the new one until the
    // event loop deletes it.
    if (m_root) {
        m_root->hide();
        m_root->deleteLater();
    }
    m_root = root;
    root->setParent(this);
    layout()->addWidget(root);
    if (!root->windowTitle().isEmpty())
        window()->setWindowTitle(root->windowTitle());
    root->show();
}

void RootHost::keepContext(std::unique_ptr<AppContext> context)
{
    m_context = std::move(context);
}
