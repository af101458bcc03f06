/*
 * Keeps a lasting heading row above a content widget that is swapped whole at each refresh. A
 * subclass calls freshContent first, then fills the returned layout with addText and addDivider
 * and sets the chip again, since the swap drops it. The labels listed for texts() belong to the
 * current content, so both are renewed together.
 */
#include "shared/widgets/detail_dialog.h"

#include "core/theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DetailDialog::DetailDialog(const QString& title, const QString& titleName, QWidget* parent)
    : StandardDialog(title, parent)
{
    if (auto* frameHeading = findChild<QLabel*>(QStringLiteral("dialogTitle")))
        frameHeading->hide();
    auto* heading = new QHBoxLayout;
    m_heading = heading;
    // This label starts empty: `title` goes to the frame only, and a subclass writes the shown
    // heading through titleLabel().
    m_title = new QLabel(this);
    if (!titleName.isEmpty())
        m_title->setObjectName(titleName);
    m_title->setProperty("role", "heading");
    m_title->setWordWrap(true);
    heading->addWidget(m_title, 1);
    body()->addLayout(heading);
    m_content = new QWidget(this);
    body()->addWidget(m_content);
}

QStringList DetailDialog::texts() const
{
    QStringList shown { m_title->text() };
    for (const QLabel* label : m_texts)
        shown << label->text();
    return shown;
}

QVBoxLayout* DetailDialog::freshContent()
{
    m_texts.clear();
    auto* fresh = new QWidget(this);
    auto* layout = new QVBoxLayout(fresh);
    layout->setContentsMargins(0, 0, 0, 0);
    // The new widget takes the old one's place in the body layout, so what stands around it keeps
    // its order. The old one is hidden at once but deleted later, as the refresh may have been
    // started by a signal from one of its own children.
    body()->replaceWidget(m_content, fresh);
    m_content->hide();
    m_content->deleteLater();
    m_content = fresh;
    delete m_chip;
    m_chip = nullptr;
    return layout;
}

// The earlier chip is deleted first, so the row holds one at most; null just removes it.
void DetailDialog::setChip(QWidget* chip)
{
    delete m_chip;
    m_chip = chip;
    if (chip)
        m_heading->addWidget(chip);
}

QLabel* DetailDialog::addText(QLayout* into, const QString& text, bool wrap)
{
    auto* label = new QLabel(text, m_content);
    label->setWordWrap(wrap);
    into->addWidget(label);
    m_texts << label;
    return label;
}

void DetailDialog::addDivider(QVBoxLayout* into)
{
    auto* line = new QFrame(m_content);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().outline().name()));
    into->addWidget(line);
}
