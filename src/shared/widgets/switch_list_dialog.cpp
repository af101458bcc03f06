/*
 * Shows a scrolled list of lines, each with a switch, above an add button and a closing button.
 * The constructor builds the frame with an empty list; the derived class fills it through
 * showLines, which rebuilds every row. Clicks come back to the derived class: a line or the add
 * button through openLine, a switch through switchLine.
 */
#include "shared/widgets/switch_list_dialog.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/tappable_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// showLines puts these names on the labels and lineTexts finds the labels by them, so both must
// use the same ones.
const QString titleName = QStringLiteral("lineTitle");
const QString detailsName = QStringLiteral("lineDetails");

} // namespace

SwitchListDialog::SwitchListDialog(const SwitchListSetup& setup, QWidget* parent)
    : StandardDialog(setup.title, parent)
    , m_setup(setup)
{
    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_list);
    // The list widget follows the width of the scroll area, so the rows fill it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(setup.listSize);
    body()->addWidget(scroll);
    m_add = addButton(setup.addText, "text", setup.addName);
    m_add->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("closeButton"));
    // openLine is pure virtual in this class: it is reached from a click, once the derived object
    // exists, and must not be called from this constructor.
    connect(m_add, &QPushButton::clicked, this, [this] { openLine(std::nullopt); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

ActiveSwitch* SwitchListDialog::switchOf(const QString& id) const
{
    // isHidden() reads the row's own state and not whether the dialog is on screen, so a line is
    // found before the dialog opens, while a row that was itself hidden is passed over.
    for (ActiveSwitch* toggle : m_list->findChildren<ActiveSwitch*>())
        if (toggle->property("lineId").toString() == id && !toggle->parentWidget()->isHidden())
            return toggle;
    return nullptr;
}

QStringList SwitchListDialog::lineTexts() const { return shownLineTexts(m_rows, { titleName, detailsName }); }

void SwitchListDialog::showLines(const std::vector<SwitchListLine>& lines)
{
    clearLayout(m_rows);
    if (lines.empty()) {
        auto* empty = new EmptyState(m_setup.icon, m_setup.emptyText, nullptr, m_list);
        m_rows->addWidget(empty);
        empty->show();
    }
    const AppTheme& theme = AppTheme::light();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SwitchListLine& line = lines[i];
        // The row keeps its position, not its id: the owner must look `i` up in the same order as
        // the lines it last gave here.
        auto* row = new TappableLine([this, i] { openLine(i); }, m_list);
        row->setObjectName(QStringLiteral("switchListLine"));
        auto* icon = new QLabel(row);
        icon->setPixmap(appIcon(m_setup.icon, theme.secondaryText()).pixmap(20, 20));
        auto* title = new QLabel(line.title, row);
        title->setObjectName(titleName);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* details = new QLabel(line.details, row);
        details->setObjectName(detailsName);
        details->setProperty("role", "secondary");
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        text->addWidget(title);
        text->addWidget(details);
        auto* toggle = new ActiveSwitch(line.on, row);
        toggle->setProperty("lineId", line.id);
        if (!line.switchTip.isEmpty())
            toggle->setToolTip(line.switchTip);
        // The id is copied into the handler, because `line` refers to the caller's vector, which
        // may be gone by the time of the click.
        connect(toggle, &ActiveSwitch::toggleRequested, this, [this, id = line.id](bool wanted) { switchLine(id, wanted); });
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(icon);
        layout->addLayout(text, 1);
        layout->addWidget(toggle);
        m_rows->addWidget(row);
        // Shown explicitly, so that switchOf, which skips hidden rows, finds the line as soon as
        // showLines returns.
        row->show();
    }
    // Takes the height left over, which keeps a short list at the top.
    m_rows->addStretch(1);
}
