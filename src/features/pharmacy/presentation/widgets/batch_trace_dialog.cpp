#include "features/pharmacy/presentation/widgets/batch_trace_dialog.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/domain/expiry_rule.h"

#include "core/i18n/translation.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

BatchTraceDialog::BatchTraceDialog(AppContext& context, const BatchView& view, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Lot {a} — {b}"),
                          { { QStringLiteral("a"), view.batch.batchNumber }, { QStringLiteral("b"), view.product.name } }),
                     parent)
{
    setObjectName(QStringLiteral("batchTraceDialog"));
    resize(720, 420);
    const PharmacyBatch& batch = view.batch;
    m_facts << ::tr(QStringLiteral("Péremption : {a}"), { { QStringLiteral("a"), CalendarDay::display(batch.expiryDate) } });
    if (batch.manufacturingDate)
        m_facts << ::tr(QStringLiteral("Fabrication : {a}"), { { QStringLiteral("a"), CalendarDay::display(*batch.manufacturingDate) } });
    m_facts << ::tr(QStringLiteral("Reçu : {a}"), { { QStringLiteral("a"), Qty::format(batch.initialQuantity) } });
    const QString remaining = ::tr(QStringLiteral("Restant : {a}"), { { QStringLiteral("a"), Qty::format(batch.quantity) } });
    m_facts << remaining;
    if (view.supplierName)
        m_facts << ::tr(QStringLiteral("Fournisseur : {a}"), { { QStringLiteral("a"), *view.supplierName } });
    if (batch.blockReason)
        m_facts << ::tr(QStringLiteral("Bloqué : {a}"), { { QStringLiteral("a"), *batch.blockReason } });

    auto* facts = new QWidget(this);
    auto* flow = new FlowLayout(facts);
    for (const QString& fact : m_facts) {
        auto* label = new QLabel(fact, facts);
        if (fact == remaining)
            label->setStyleSheet(QStringLiteral("font-weight: 700;"));
        else if (batch.blockReason && fact == m_facts.back())
            label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(attentionRed).name()));
        flow->addWidget(label);
    }
    body()->addWidget(facts);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    body()->addWidget(divider);

    const std::optional<std::vector<BatchTraceLine>> lines =
        runGuarded(this, [&] { return context.service<PharmacyService>().batchTrace(batch.id); });
    m_lines = lines.value_or(std::vector<BatchTraceLine> {});
    if (m_lines.empty()) {
        body()->addWidget(new EmptyState(AppIconKind::eventNote, QStringLiteral("Aucun mouvement."), nullptr, this), 1);
    } else {
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("traceList"));
        m_list->setWordWrap(true);
        const QStringList texts = lineTexts();
        for (int i = 0; i < texts.size(); ++i) {
            const bool incoming = m_lines[i].movement.quantityIn > 0;
            auto* item = new QListWidgetItem(appIcon(incoming ? AppIconKind::arrowDown : AppIconKind::arrowUp,
                                                     QColor::fromRgba(incoming ? 0xFF3CB80F : 0xFFFF8A00)),
                                             texts[i], m_list);
            (void)item;
        }
        body()->addWidget(m_list, 1);
    }
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList BatchTraceDialog::lineTexts() const
{
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    QStringList texts;
    for (const BatchTraceLine& line : m_lines) {
        const PharmacyBatchMovement& movement = line.movement;
        QString subtitle = locale.toString(movement.movementDate, QStringLiteral("dd/MM/yyyy HH:mm"));
        const QString details = traceDetails(line);
        if (!details.isEmpty())
            subtitle += QStringLiteral(" — ") + details;
        const QString quantity = movement.quantityIn > 0 ? QStringLiteral("+") + Qty::format(movement.quantityIn)
                                                         : QStringLiteral("−") + Qty::format(movement.quantityOut);
        texts << ::tr(traceTypeLabel(movement.movementType)) + QStringLiteral("\n") + subtitle + QStringLiteral("\n") + quantity;
    }
    return texts;
}
