#include "features/purchases/presentation/pages/reorder_page.h"

#include "features/purchases/data/purchase_service.h"
#include "features/reports/presentation/report_exporter.h"

#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/documents/pdf_assets.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_number.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

int wholeOr(const QLineEdit* field, int fallback)
{
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The session, or none before anyone signed in (the page then shows amounts in the default
// currency and no order buttons).
const AppSession* sessionOf(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

qint64 amountOf(qint64 quantity, qint64 unitCost)
{
    return (quantity * unitCost + 500) / 1000;
}

QLineEdit* parameterField(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setMaximumWidth(70);
    field->setAlignment(Qt::AlignRight);
    return field;
}

} // namespace

ReorderPage::ReorderPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("reorderPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* back = new QPushButton(::tr(QStringLiteral("Achats")));
    back->setProperty("variant", "text");
    back->setIcon(appIcon(AppIconKind::chevronLeft, AppTheme::light().primary()));
    connect(back, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/purchases")); });
    m_export = new QPushButton(QStringLiteral("Excel"));
    m_export->setObjectName(QStringLiteral("reorderExport"));
    m_export->setIcon(appIcon(AppIconKind::table, AppTheme::light().primary()));
    m_export->setEnabled(false);
    connect(m_export, &QPushButton::clicked, this, &ReorderPage::exportList);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* parameters = new QHBoxLayout;
    // These labels read the same in both languages.
    m_analysis = parameterField(QStringLiteral("30"), body);
    m_lead = parameterField(QStringLiteral("7"), body);
    m_cover = parameterField(QStringLiteral("14"), body);
    m_analysis->setObjectName(QStringLiteral("reorderAnalysisDays"));
    const std::pair<const char*, QLineEdit*> fields[] = { { "Ventes analysées", m_analysis },
                                                          { "Délai de livraison", m_lead },
                                                          { "Couverture voulue", m_cover } };
    for (const auto& [label, field] : fields) {
        parameters->addWidget(new QLabel(QString::fromUtf8(label), body));
        parameters->addWidget(field);
        parameters->addWidget(new QLabel(QStringLiteral("jours"), body));
        parameters->addSpacing(12);
        connect(field, &QLineEdit::returnPressed, this, &ReorderPage::load);
    }
    auto* recompute = new QPushButton(::tr(QStringLiteral("Recalculer")), body);
    recompute->setObjectName(QStringLiteral("reorderRecompute"));
    recompute->setProperty("variant", "tonal");
    recompute->setIcon(appIcon(AppIconKind::autorenew, AppTheme::light().primary()));
    connect(recompute, &QPushButton::clicked, this, &ReorderPage::load);
    parameters->addWidget(recompute);
    parameters->addStretch(1);
    bodyLayout->addLayout(parameters);

    m_failure = new QLabel(body);
    m_failure->setObjectName(QStringLiteral("reorderFailure"));
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_failure->hide();
    bodyLayout->addWidget(m_failure);

    m_stack = new QStackedWidget(body);
    m_loading = new QProgressBar(m_stack);
    static_cast<QProgressBar*>(m_loading)->setRange(0, 0);
    m_empty = new EmptyState(AppIconKind::inventory,
                             QStringLiteral("Rien à commander : tous les stocks couvrent la période voulue."), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_groups = new QVBoxLayout(m_list);
    m_groups->setContentsMargins(0, 0, 0, 0);
    m_groups->setSpacing(12);
    scroll->setWidget(m_list);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    bodyLayout->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Réapprovisionnement suggéré"),
                                       QStringLiteral("Ce qu'il faut commander pour tenir le délai de livraison et la durée "
                                                      "voulue, au rythme des ventes récentes."),
                                       { back, m_export }, body, this));
    load();
}

ReorderParams ReorderPage::params() const
{
    return { wholeOr(m_analysis, 30), wholeOr(m_lead, 7), wholeOr(m_cover, 14) };
}

void ReorderPage::load()
{
    try {
        const AppSession& session = m_context.requireSession();
        std::vector<ReorderSuggestion> suggestions = m_context.service<ReorderService>().suggestions(session, params());
        std::vector<Supplier> suppliers = m_context.database().suppliers().select(
            QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND is_active = 1"), { session.establishment.id },
            QStringLiteral("name, rowid"));
        m_suggestions = std::move(suggestions);
        m_suppliers = std::move(suppliers);
        m_quantities.clear();
        for (const ReorderSuggestion& s : *m_suggestions)
            m_quantities.insert(s.productId, s.quantity);
        m_unticked.clear();
        m_failure->hide();
    } catch (...) {
        m_failure->setText(failureText(std::current_exception()));
        m_failure->show();
    }
    rebuild();
}

std::vector<ReorderPage::Group> ReorderPage::groups() const
{
    std::vector<Group> result;
    if (!m_suggestions)
        return result;
    for (const ReorderSuggestion& s : *m_suggestions) {
        auto it = std::find_if(result.begin(), result.end(), [&](const Group& g) { return g.supplierId == s.supplierId; });
        if (it == result.end()) {
            result.push_back({ s.supplierId, {} });
            it = result.end() - 1;
        }
        it->lines.push_back(s);
    }
    return result;
}

QString ReorderPage::supplierNameOf(const QString& supplierId) const
{
    for (const Supplier& supplier : m_suppliers)
        if (supplier.id == supplierId)
            return supplier.name;
    return {};
}

QString ReorderPage::groupTitle(const Group& group) const
{
    if (!group.supplierId)
        return ::tr(QStringLiteral("Articles sans fournisseur habituel"));
    const QString name = supplierNameOf(*group.supplierId);
    if (!name.isEmpty())
        return name;
    if (group.lines.front().supplierName)
        return *group.lines.front().supplierName;
    return ::tr(QStringLiteral("Fournisseur"));
}

QString ReorderPage::groupSubtitle(const Group& group) const
{
    const AppSession* session = sessionOf(m_context);
    qint64 count = 0;
    qint64 amount = 0;
    for (const ReorderSuggestion& s : group.lines) {
        if (m_unticked.contains(s.productId))
            continue;
        ++count;
        amount += amountOf(m_quantities.value(s.productId), s.unitCost);
    }
    return ::tr(QStringLiteral("{a} article(s) · {b}"),
                { { QStringLiteral("a"), QString::number(count) }, { QStringLiteral("b"), formatMoney(session, amount) } });
}

QStringList ReorderPage::groupTitles() const
{
    QStringList titles;
    for (const Group& group : groups())
        titles << groupTitle(group);
    return titles;
}

QStringList ReorderPage::groupSubtitles() const
{
    QStringList subtitles;
    for (const Group& group : groups())
        subtitles << groupSubtitle(group);
    return subtitles;
}

bool ReorderPage::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void ReorderPage::setQuantity(const QString& productId, qint64 quantity)
{
    m_quantities.insert(productId, quantity);
    rebuild();
}

void ReorderPage::setTicked(const QString& productId, bool ticked)
{
    if (ticked)
        m_unticked.remove(productId);
    else
        m_unticked.insert(productId);
    rebuild();
}

void ReorderPage::chooseSupplier(const QString& productId, const QString& supplierId)
{
    m_chosen.insert(productId, supplierId);
    rebuild();
}

void ReorderPage::rebuild()
{
    while (QLayoutItem* item = m_groups->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_export->setEnabled(m_suggestions && !m_suggestions->empty());
    if (!m_suggestions) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (m_suggestions->empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    const AppSession* session = sessionOf(m_context);
    const bool canCreate = session && session->can(QStringLiteral("purchases.create"));
    for (const Group& group : groups()) {
        auto* card = new QFrame(m_list);
        card->setProperty("role", "card");
        card->setObjectName(QStringLiteral("reorderGroup"));
        auto* cardLayout = new QVBoxLayout(card);
        auto* header = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(groupTitle(group), card);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        texts->addWidget(title);
        auto* subtitle = new QLabel(groupSubtitle(group), card);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
        texts->addWidget(subtitle);
        header->addLayout(texts, 1);
        if (group.supplierId && canCreate) {
            auto* create = new QPushButton(::tr(QStringLiteral("Créer la commande")), card);
            create->setObjectName(QStringLiteral("reorderCreate"));
            create->setProperty("variant", "filled");
            create->setIcon(appIcon(AppIconKind::shoppingCart, AppTheme::light().onPrimary()));
            create->setEnabled(!m_busy);
            const QString supplierId = *group.supplierId;
            const std::vector<ReorderSuggestion> lines = group.lines;
            connect(create, &QPushButton::clicked, this, [this, supplierId, lines] { order(supplierId, lines); });
            header->addWidget(create, 0, Qt::AlignTop);
        }
        cardLayout->addLayout(header);
        for (const ReorderSuggestion& s : group.lines)
            cardLayout->addWidget(lineWidget(s, !group.supplierId));
        m_groups->addWidget(card);
    }
    m_groups->addStretch(1);
    m_stack->setCurrentWidget(m_stack->widget(2));
}

QWidget* ReorderPage::lineWidget(const ReorderSuggestion& s, bool withoutSupplier)
{
    const AppSession* session = sessionOf(m_context);
    const bool canCreate = session && session->can(QStringLiteral("purchases.create"));
    auto* line = new QWidget(m_list);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* tick = new QCheckBox(line);
    tick->setChecked(!m_unticked.contains(s.productId));
    const QString productId = s.productId;
    connect(tick, &QCheckBox::toggled, this, [this, productId](bool on) { setTicked(productId, on); });
    row->addWidget(tick);

    QStringList parts { QStringLiteral("stock ") + Qty::format(s.stock) };
    if (s.minStock > 0)
        parts << QStringLiteral("seuil ") + Qty::format(s.minStock);
    parts << (s.dailySales < 1 ? ::tr(QStringLiteral("pas de vente récente"))
                               : ::tr(QStringLiteral("{a} vendus / jour"), { { QStringLiteral("a"), Qty::format(s.dailySales) } }));
    if (s.dailySales > 0)
        parts << QStringLiteral("couvre ") + QString::number(s.daysOfCover().value_or(0)) + QStringLiteral(" j");
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(s.name, line));
    auto* detail = new QLabel(parts.join(QStringLiteral(" · ")), line);
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    texts->addWidget(detail);
    row->addLayout(texts, 1);

    if (withoutSupplier && canCreate) {
        auto* supplier = new QComboBox(line);
        supplier->setPlaceholderText(::tr(QStringLiteral("Fournisseur…")));
        for (const Supplier& option : m_suppliers)
            supplier->addItem(option.name, option.id);
        supplier->setCurrentIndex(m_chosen.contains(productId) ? supplier->findData(m_chosen.value(productId)) : -1);
        connect(supplier, &QComboBox::activated, this,
                [this, supplier, productId](int index) { chooseSupplier(productId, supplier->itemData(index).toString()); });
        row->addWidget(supplier);
    }
    auto* quantity = new QPushButton(Qty::format(m_quantities.value(productId)), line);
    quantity->setToolTip(::tr(QStringLiteral("Modifier la quantité")));
    connect(quantity, &QPushButton::clicked, this, [this, s] { editQuantity(s); });
    row->addWidget(quantity);
    auto* cost = new QLabel(formatMoney(session, s.unitCost), line);
    cost->setMinimumWidth(90);
    cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(cost);
    if (withoutSupplier && canCreate && m_chosen.contains(productId)) {
        auto* buy = new QToolButton(line);
        buy->setIcon(appIcon(AppIconKind::shoppingCart, AppTheme::light().primary()));
        buy->setToolTip(::tr(QStringLiteral("Commander chez ce fournisseur")));
        buy->setEnabled(!m_busy);
        connect(buy, &QToolButton::clicked, this, [this, s, productId] { order(m_chosen.value(productId), { s }); });
        row->addWidget(buy);
    }
    return line;
}

void ReorderPage::editQuantity(const ReorderSuggestion& suggestion)
{
    const QPointer<ReorderPage> self(this);
    const std::optional<qint64> quantity =
        promptNumber(this, ::tr(QStringLiteral("Quantité à commander — {a}"), { { QStringLiteral("a"), suggestion.name } }),
                     QStringLiteral("Quantité"), requireTypedQuantity,
                     { .initial = Qty::format(m_quantities.value(suggestion.productId)), .keyboard = Qt::ImhFormattedNumbersOnly });
    if (self && quantity)
        setQuantity(suggestion.productId, *quantity);
}

void ReorderPage::order(const QString& supplierId, const std::vector<ReorderSuggestion>& suggestions)
{
    std::vector<PurchaseLineInput> lines;
    for (const ReorderSuggestion& s : suggestions) {
        const qint64 quantity = m_quantities.value(s.productId);
        if (m_unticked.contains(s.productId) || quantity < 1)
            continue;
        lines.push_back({ s.productId, quantity, s.unitCost });
    }
    if (lines.empty())
        return;
    m_busy = true;
    rebuild();
    QPointer<ReorderPage> self(this);
    const auto created = runGuarded(
        this,
        [&] {
            return m_context.service<PurchaseService>().createOrder(m_context.requireSession(), lines,
                                                                     QStringLiteral("Réapprovisionnement suggéré"), supplierId);
        },
        ::tr(QStringLiteral("Commande fournisseur créée.")));
    if (!self)
        return;
    m_busy = false;
    if (created)
        load();
    else
        rebuild();
}

ReportDocument ReorderPage::document() const
{
    const AppSession* session = sessionOf(m_context);
    const ReorderParams p = params();
    ReportDocument doc;
    doc.title = ::tr(QStringLiteral("Réapprovisionnement suggéré"));
    doc.subtitle = ::tr(QStringLiteral("Ventes des {a} derniers jours, délai {b} j, couverture {c} j"),
                        { { QStringLiteral("a"), QString::number(p.analysisDays) },
                          { QStringLiteral("b"), QString::number(p.leadTimeDays) },
                          { QStringLiteral("c"), QString::number(p.coverDays) } });
    doc.currency = currentCurrency(session);
    doc.generatedAt = SystemClock().now();
    ReportTable table;
    table.title = ::tr(QStringLiteral("Articles à commander"));
    for (const char* column : { "Fournisseur", "Article", "Stock", "Seuil", "Ventes / jour", "Couverture (j)", "À commander",
                                "Coût unitaire", "Montant" })
        table.columns << ::tr(QString::fromUtf8(column));
    if (m_suggestions) {
        for (const ReorderSuggestion& s : *m_suggestions) {
            if (m_unticked.contains(s.productId))
                continue;
            QString supplier;
            if (s.supplierId)
                supplier = supplierNameOf(*s.supplierId);
            else if (m_chosen.contains(s.productId))
                supplier = supplierNameOf(m_chosen.value(s.productId));
            if (supplier.isEmpty())
                supplier = s.supplierName.value_or(QStringLiteral("—"));
            const qint64 quantity = m_quantities.value(s.productId);
            const std::optional<qint64> cover = s.daysOfCover();
            table.rows << QList<Cell> { Cell::ofText(supplier),
                                        Cell::ofText(s.name),
                                        Cell::ofQuantity(s.stock),
                                        Cell::ofQuantity(s.minStock),
                                        Cell::ofQuantity(s.dailySales),
                                        cover ? Cell::ofInteger(*cover) : Cell::ofText(QStringLiteral("—")),
                                        Cell::ofQuantity(quantity),
                                        Cell::ofMoney(s.unitCost),
                                        Cell::ofMoney(amountOf(quantity, s.unitCost)) };
        }
    }
    doc.tables << table;
    return doc;
}

void ReorderPage::exportList()
{
    const auto file = runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
        return ReportExporter().exportReport(document(), ExportFormat::xlsx, QStringLiteral("reapprovisionnement"), assets);
    });
    if (!file)
        return;
    const QString path = *file;
    showNotice(this, ::tr(QStringLiteral("Excel enregistré : {a}"), { { QStringLiteral("a"), path } }),
               { .kind = NoticeKind::success, .actionLabel = ::tr(QStringLiteral("Afficher")),
                 .onAction = [path] { ReportExporter().reveal(path); } });
}
