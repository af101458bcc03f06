/*
 * Builds a row of checkable push buttons that an exclusive button group holds to one choice. Each
 * button's group id is its index in the labels, so the group's checked id is the selection and no
 * separate copy of it is kept. A click goes through the group to selectedChanged; setSelected
 * checks the button without that signal.
 */
#include "shared/widgets/segmented_control.h"

#include "core/theme/app_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Joined segments: only the outer corners are rounded and neighbours share one border line.
QString segmentStyle(const AppTheme& theme)
{
    // The rules select on the `segment` property that the constructor gives each button. Middle
    // and last segments drop their left border, since the right border of the neighbour already
    // draws that line.
    return QStringLiteral(R"css(
QPushButton[segment] {
    background: %1; color: %2; border: 1px solid %3; border-radius: 0px;
    padding: 6px 14px; font-weight: 600; min-height: 18px;
}
QPushButton[segment="first"] { border-top-left-radius: 8px; border-bottom-left-radius: 8px; }
QPushButton[segment="last"] { border-top-right-radius: 8px; border-bottom-right-radius: 8px; }
QPushButton[segment="only"] { border-radius: 8px; }
QPushButton[segment="middle"], QPushButton[segment="last"] { border-left: none; }
QPushButton[segment]:hover { background: %4; }
QPushButton[segment]:checked { background: %5; color: %6; }
QPushButton[segment]:disabled { color: %7; }
QPushButton[segment]:checked:disabled { background: %8; }
)css")
        .arg(cssColor(theme.surface()), cssColor(theme.onSurface()), cssColor(theme.outline()),
             cssColor(blend(theme.surface(), theme.primary(), 0.06)), cssColor(theme.primaryContainer()),
             cssColor(theme.onSurface()), cssColor(theme.secondaryText()), cssColor(theme.surfaceContainer()));
}

const char* positionOf(qsizetype index, qsizetype count)
{
    // Tested before the index: a lone segment is also index 0 and would otherwise be rounded on
    // its left side only. Three labels give first, middle, last.
    if (count == 1)
        return "only";
    if (index == 0)
        return "first";
    return index == count - 1 ? "last" : "middle";
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, int selected, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    Q_ASSERT(!labels.isEmpty());
    setObjectName(QStringLiteral("segmentedControl"));
    setStyleSheet(segmentStyle(AppTheme::light()));
    m_group->setExclusive(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype index = 0; index < labels.size(); ++index) {
        auto* segment = new QPushButton(labels[index], this);
        segment->setObjectName(QStringLiteral("segment%1").arg(index));
        segment->setProperty("segment", positionOf(index, labels.size()));
        segment->setCheckable(true);
        // Inside a dialog a push button is auto-default unless told otherwise, and could then take
        // Enter from the dialog's own button.
        segment->setAutoDefault(false);
        segment->setCursor(Qt::PointingHandCursor);
        m_group->addButton(segment, int(index));
        m_segments.append(segment);
        layout->addWidget(segment);
    }
    setSelected(selected);

    // idClicked comes from clicks and not from setChecked, so setSelected stays silent. A click on
    // the segment already chosen is reported too.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { emit selectedChanged(index); });
}

int SegmentedControl::selected() const { return m_group->checkedId(); }

void SegmentedControl::setSelected(int index)
{
    // An index outside the row leaves the choice as it was.
    if (index >= 0 && index < m_segments.size())
        m_segments[index]->setChecked(true);
}
