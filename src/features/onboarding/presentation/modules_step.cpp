/*
 * Builds one row for each core or business module of the registry and keeps the check boxes in
 * line with the wizard's shared answers. The answers hold the state and the boxes only show it: a
 * click is written to the answers first, then sync() reads every box back from them. That round
 * trip is needed because ticking one module can tick others. moduleRow() records each box under
 * its module's code, which is how sync() finds it.
 */
#include "features/onboarding/presentation/modules_step.h"

#include "features/onboarding/domain/wizard_answers.h"
#include "features/onboarding/presentation/module_icon.h"
#include "features/onboarding/presentation/wizard_form.h"

#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A row toggles its box when clicked anywhere, as a list row would.
class ModuleRow final : public QFrame
{
public:
    ModuleRow(QCheckBox* box, QWidget* parent) : QFrame(parent), m_box(box) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // click() rather than setChecked(), because only click() emits the clicked signal that
        // updates the answers. A press released outside the row does nothing.
        if (event->button() == Qt::LeftButton && m_box->isEnabled() && rect().contains(event->pos()))
            m_box->click();
        QFrame::mouseReleaseEvent(event);
    }

private:
    QCheckBox* m_box;
};

} // namespace

QString moduleSubtitle(const ModuleRegistry& registry, const QString& code)
{
    const BusinessModule* module = registry.byId(code);
    // An unknown code gives an empty text, whereas an unknown dependency further down still shows
    // by its code.
    if (!module)
        return {};
    QString subtitle = ::tr(module->description());
    if (!module->dependencies().isEmpty()) {
        QStringList names;
        for (const QString& dependency : module->dependencies()) {
            const BusinessModule* needed = registry.byId(dependency);
            names << (needed ? ::tr(needed->name()) : dependency);
        }
        subtitle += ::tr(QStringLiteral("  •  requiert : {a}"), { { QStringLiteral("a"), names.join(QStringLiteral(", ")) } });
    }
    return subtitle;
}

ModulesStep::ModulesStep(WizardAnswers& answers, const ModuleRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_answers(answers)
    , m_registry(registry)
{
    setObjectName(QStringLiteral("modulesStep"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(stepIntro(QStringLiteral("OStrel a sélectionné les modules adaptés à votre activité. Vous pourrez "
                                               "les modifier plus tard."),
                                this));

    const auto addGroup = [this, layout](const QString& heading, ModuleType type) {
        auto* group = new QFrame(this);
        group->setProperty("role", "card");
        auto* rows = new QVBoxLayout(group);
        rows->setContentsMargins(6, 6, 6, 6);
        rows->setSpacing(0);
        bool first = true;
        for (const ModulePointer& module : m_registry.all()) {
            // The type is tested before `first` is touched, so modules of the other group neither
            // add a divider nor use up the first place. Three matching modules give three rows and
            // two dividers.
            if (module->type() != type)
                continue;
            if (!first) {
                auto* divider = new QFrame(group);
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: %1; border: none; margin: 0 12px;")
                                           .arg(cssColor(AppTheme::light().outlineVariant())));
                rows->addWidget(divider);
            }
            first = false;
            rows->addWidget(moduleRow(module->id(), group));
        }
        layout->addSpacing(8);
        layout->addWidget(groupHeading(heading, this));
        layout->addWidget(group);
    };
    addGroup(QStringLiteral("Socle commun"), ModuleType::core);
    addGroup(QStringLiteral("Modules métiers"), ModuleType::business);
    layout->addStretch(1);

    // Has to follow both groups, since sync() reaches only the boxes already recorded in m_boxes.
    sync();
}

QWidget* ModulesStep::moduleRow(const QString& code, QWidget* parent)
{
    // `code` must be known to the registry, as the result is used without a null check; the
    // constructor passes only ids it has just read from that registry.
    const BusinessModule* module = m_registry.byId(code);
    const AppTheme theme = AppTheme::light();

    // The row needs the box in its constructor, so the box starts without a parent and is handed
    // to the row just after, which then owns it.
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("moduleCheck_") + code);
    auto* row = new ModuleRow(box, parent);
    row->setObjectName(QStringLiteral("moduleRow_") + code);
    box->setParent(row);

    const QString name = module->mandatory()
        ? ::tr(QStringLiteral("{a} (obligatoire)"), { { QStringLiteral("a"), ::tr(module->name()) } })
        : ::tr(module->name());
    auto* title = new QLabel(name, row);
    title->setObjectName(QStringLiteral("moduleTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* subtitle = new QLabel(moduleSubtitle(m_registry, code), row);
    subtitle->setObjectName(QStringLiteral("moduleSubtitle"));
    subtitle->setProperty("role", "caption");
    subtitle->setWordWrap(true);
    // The box has no text of its own, the title being a separate label, so assistive tools get the
    // name from here.
    box->setAccessibleName(name);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(12);
    line->addWidget(new ModuleIconBadge(module->icon(), theme.primary(), row), 0, Qt::AlignVCenter);
    line->addWidget(box, 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);

    // Disabling the box also makes the rest of the row inert, because ModuleRow checks isEnabled()
    // before it clicks.
    if (module->mandatory())
        box->setEnabled(false);
    // Listens to clicked, not toggled: setChecked() in sync() emits toggled but never clicked, so
    // refreshing the boxes cannot call this handler again.
    connect(box, &QCheckBox::clicked, this, [this, code](bool ticked) {
        setModuleTicked(m_answers, m_registry, code, ticked);
        sync();
    });
    m_boxes.insert(code, box);
    return row;
}

void ModulesStep::sync()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(isModuleTicked(m_answers, m_registry, it.key()));
}
