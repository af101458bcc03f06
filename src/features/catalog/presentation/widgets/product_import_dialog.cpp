/*
 * Lets the user save the import template, choose a filled workbook, check its analysis and import
 * the valid rows. A chosen file is read into memory here and handed to the import service in the
 * background; the resulting preview replaces the one held by the dialog and is drawn as chips and
 * list rows. The import then works from that held preview, not from the file, so later edits to
 * the workbook count only once it is chosen again. A busy flag keeps analysis and import from
 * overlapping, and each success or failure path clears it before it reports. An import needs a
 * preview with at least one valid row.
 */
#include "features/catalog/presentation/widgets/product_import_dialog.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "core/utils/xlsx_reader.h"
#include "shared/widgets/chooser_folder.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The data roles under which each list item keeps the texts drawn by its row widget. Code that
// reads the items through rowList() depends on these offsets from Qt::UserRole, so renumbering
// them breaks it.
constexpr int titleRole = Qt::UserRole;
constexpr int subtitleRole = Qt::UserRole + 1;
constexpr int validRole = Qt::UserRole + 2;
constexpr int warningRole = Qt::UserRole + 3;

QString workbookFilter()
{
    // The pattern in parentheses is what the file dialog filters on, so it stays outside the
    // translated text, where a translation cannot alter it.
    return ::tr(QStringLiteral("Classeur Excel")) + QStringLiteral(" (*.xlsx)");
}

// The quiet colour of the chip of categories to create: information, neither good nor bad.
QColor categoryChipColour()
{
    return AppTheme::light().secondaryText();
}

// A row's line: its title, its subtitle and, when the row carries one, its warning below them.
QWidget* rowWidget(const QString& title, const QString& subtitle, bool valid, const QString& warning, QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(10);
    auto* icon = new QLabel(line);
    const QColor colour = valid ? AppTheme::success() : theme.error();
    icon->setPixmap(appIcon(valid ? AppIconKind::checkCircle : AppIconKind::errorCircle, colour).pixmap(20, 20));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = new QLabel(line);
    titleLabel->setObjectName(QStringLiteral("importRowTitle"));
    // The label holds a title cut to 640 pixels, so a very long product name does not widen the
    // row; the tooltip and the item's titleRole keep it whole.
    titleLabel->setText(titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, 640));
    titleLabel->setToolTip(title);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* subtitleLabel = new QLabel(subtitle, line);
    subtitleLabel->setObjectName(QStringLiteral("importRowSubtitle"));
    subtitleLabel->setWordWrap(true);
    // A valid row's subtitle gets its look from the "role" property, while an invalid row's
    // subtitle is its error text and takes the error colour directly.
    if (valid)
        subtitleLabel->setProperty("role", "secondary");
    else
        subtitleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(theme.error())));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    // The warning does not depend on validity: a row that will be imported can carry one, and so
    // can a row in error. Without one no label is made, so the row stays two lines high.
    if (!warning.isEmpty()) {
        auto* warningLabel = new QLabel(warning, line);
        warningLabel->setObjectName(QStringLiteral("importRowWarning"));
        warningLabel->setWordWrap(true);
        warningLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(AppTheme::brandOrange())));
        texts->addWidget(warningLabel);
    }
    layout->addLayout(texts, 1);
    return line;
}

} // namespace

QString importDoneNotice(const ImportResult& result)
{
    // The comma belongs to this part, so the sentence reads well without it: 12 products and 2
    // categories give "12 produit(s) importé(s), 2 catégorie(s) créée(s).", and 12 products with
    // no category give "12 produit(s) importé(s)."
    const QString categories =
        result.categories > 0
            ? ::tr(QStringLiteral(", {a} catégorie(s) créée(s)"), { { QStringLiteral("a"), result.categories } })
            : QString();
    return ::tr(QStringLiteral("{a} produit(s) importé(s){b}."),
              { { QStringLiteral("a"), result.products }, { QStringLiteral("b"), categories } });
}

QString ProductImportDialog::fallbackTemplatePath()
{
    // Only builds the path. The folder may not exist yet; saveTemplate creates it before writing.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/OStrel/")
           + QString::fromLatin1(importTemplateFileName);
}

ProductImportDialog::ProductImportDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Importer des produits (Excel)")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("productImportDialog"));
    // QFileDialog reports a cancel as an empty path, which becomes "none" here so that pickFile
    // has one case to test whichever picker is set.
    m_openPicker = [this]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(this, QString(), chooserStartPath(), workbookFilter());
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    m_savePicker = [this](const QString& suggested) -> std::optional<QString> {
        // A bare file name is placed by chooserStartPath, while an absolute suggestion already
        // says where to start and is passed as it is.
        const QString path = QFileDialog::getSaveFileName(
            this, QString(), QDir::isAbsolutePath(suggested) ? suggested : chooserStartPath(suggested), workbookFilter());
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };

    auto* instructions = new QLabel(
        ::tr(QStringLiteral("1. Téléchargez le modèle et remplissez la feuille « Produits » (une ligne par produit).\n"
                          "2. Choisissez le fichier rempli : OStrel vérifie chaque ligne avant d'importer.")),
        this);
    instructions->setObjectName(QStringLiteral("importInstructions"));
    instructions->setWordWrap(true);
    body()->addWidget(instructions);

    auto* buttons = new QHBoxLayout;
    m_template = new QPushButton(::tr(QStringLiteral("Télécharger le modèle")), this);
    m_template->setObjectName(QStringLiteral("templateButton"));
    m_template->setIcon(appIcon(AppIconKind::download, AppTheme::light().onSurface()));
    m_pick = new QPushButton(::tr(QStringLiteral("Choisir le fichier…")), this);
    m_pick->setObjectName(QStringLiteral("pickButton"));
    m_pick->setProperty("variant", "filled");
    buttons->addWidget(m_template);
    buttons->addWidget(m_pick);
    buttons->addStretch(1);
    body()->addLayout(buttons);
    connect(m_template, &QPushButton::clicked, this, &ProductImportDialog::saveTemplate);
    connect(m_pick, &QPushButton::clicked, this, &ProductImportDialog::pickFile);

    // Everything that depends on an analysis sits in this one box, which stays hidden until
    // showPreview fills it.
    m_previewBox = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(m_previewBox);
    previewLayout->setContentsMargins(0, 4, 0, 0);
    m_fileLabel = new QLabel(m_previewBox);
    m_fileLabel->setObjectName(QStringLiteral("importFileName"));
    m_fileLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_chips = new QWidget(m_previewBox);
    auto* chipsLayout = new QHBoxLayout(m_chips);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(8);
    m_rows = new QListWidget(m_previewBox);
    m_rows->setObjectName(QStringLiteral("importRows"));
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    previewLayout->addWidget(m_fileLabel);
    previewLayout->addWidget(m_chips);
    previewLayout->addWidget(m_rows, 1);
    m_previewBox->hide();
    body()->addWidget(m_previewBox, 1);
    body()->addStretch(0);

    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Created without a text because its label carries the number of valid rows, which showPreview
    // writes.
    m_import = addButton(QString(), "filled", QStringLiteral("importButton"));
    m_import->hide();
    connect(m_import, &QPushButton::clicked, this, &ProductImportDialog::importRows);
    // Outside code sees no import button until there is a preview.
    resize(760 + 48, 220 + 140);
}

void ProductImportDialog::setPickers(OpenPicker open, SavePicker save)
{
    // Both pickers are replaced together and called without a check, so neither may be an empty
    // function: calling one throws std::bad_function_call.
    m_openPicker = std::move(open);
    m_savePicker = std::move(save);
}

QStringList ProductImportDialog::chipTexts() const
{
    // Read from the chip widgets themselves, so the list is empty before the first preview. It
    // also relies on showPreview deleting the old chips at once rather than later.
    QStringList texts;
    for (const StatusChip* chip : m_chips->findChildren<StatusChip*>())
        texts << chip->text();
    return texts;
}

void ProductImportDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_pick->setEnabled(!busy);
    // Before the first preview the import button is left alone. Afterwards it comes back on only
    // when the preview holds a valid row, so a workbook with nothing but errors leaves it disabled
    // even when idle.
    if (m_preview)
        m_import->setEnabled(!busy && !m_preview->valid().empty());
}

void ProductImportDialog::pickFile()
{
    // The method is public and can be called without the button, so the disabled button alone
    // would not stop a second analysis.
    if (m_busy)
        return;
    // The file dialog runs its own event loop, during which this dialog can be closed or
    // destroyed. The pointer is tested before isVisible(), which would otherwise be called on a
    // deleted object.
    QPointer<ProductImportDialog> alive(this);
    const std::optional<QString> path = m_openPicker();
    if (!path || !alive || !isVisible())
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        showNotice(this, ::tr(QStringLiteral("Impossible de lire le fichier : {a}"), { { QStringLiteral("a"), file.errorString() } }),
                   { .kind = NoticeKind::error });
        return;
    }
    // A product workbook is small; a huge file is refused before it is read into memory.
    if (file.size() > xlsxMaxTotalBytes) {
        showNotice(this, ::tr(QStringLiteral("Ce fichier est trop volumineux pour un classeur de produits.")),
                   { .kind = NoticeKind::error });
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partly
    // read file from a complete one.
    if (file.error() != QFileDevice::NoError) {
        showNotice(this, ::tr(QStringLiteral("Impossible de lire le fichier : {a}"), { { QStringLiteral("a"), file.errorString() } }),
                   { .kind = NoticeKind::error });
        return;
    }
    file.close();

    // The session is obtained before setBusy(true), so the early return leaves the buttons usable.
    AppSession session;
    try {
        session = m_context.requireSession();
    } catch (...) {
        showNotice(this, ::tr(QStringLiteral("Aucune session")), { .kind = NoticeKind::error });
        return;
    }
    const QString fileName = QFileInfo(*path).fileName();
    setBusy(true);
    ProductImportService& service = m_context.service<ProductImportService>();
    // The job owns copies of the session and the bytes, so nothing it reads changes under it. The
    // service is held by reference and must outlive the job.
    runInBackground(
        this, [&service, session, bytes] { return service.analyze(session, bytes); },
        [this, fileName](ImportPreview preview) {
            // The preview and its file name change together and only on success, so the name shown
            // belongs to the rows shown. The preview is stored before setBusy(false), which reads
            // it to decide on the import button.
            m_preview = std::move(preview);
            m_fileName = fileName;
            setBusy(false);
            showPreview();
        },
        [this](const QString& failure) {
            // The earlier preview, if any, stays on view.
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
        });
}

void ProductImportDialog::saveTemplate()
{
    // The save picker can also outlive the dialog, so no member is touched after it until the
    // pointer has been tested.
    QPointer<ProductImportDialog> alive(this);
    const QString suggested = QString::fromLatin1(importTemplateFileName);
    const std::optional<QString> chosen = m_savePicker(suggested);
    if (!alive)
        return;
    QString target;
    // Cancelling the save dialog does not cancel the save: the template then goes to the fallback
    // path, and the success notice tells the user where. If the folder cannot be created, opening
    // the file fails below and is reported there.
    if (!chosen) {
        target = fallbackTemplatePath();
        QDir().mkpath(QFileInfo(target).absolutePath());
    } else {
        target = *chosen;
        // The suffix test ignores case: "modele" becomes "modele.xlsx", "modele.XLSX" is kept, and
        // "modele.xls" becomes "modele.xls.xlsx".
        if (!target.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            target += QStringLiteral(".xlsx");
    }
    QSaveFile file(target);
    QByteArray bytes;
    try {
        // The workbook is built before the target is opened, so a failure here leaves an existing
        // file untouched.
        bytes = ProductImportService::templateWorkbook();
    } catch (const std::exception& failure) {
        showNotice(this, ::tr(QStringLiteral("Impossible d'enregistrer le modèle : {a}"),
                              { { QStringLiteral("a"), QString::fromLocal8Bit(failure.what()) } }),
                   { .kind = NoticeKind::error });
        return;
    }
    // QSaveFile replaces the target only once every byte is on disk.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        showNotice(this,
                   ::tr(QStringLiteral("Impossible d'enregistrer le modèle : {a}"), { { QStringLiteral("a"), file.errorString() } }),
                   { .kind = NoticeKind::error });
        return;
    }
    showNotice(this, ::tr(QStringLiteral("Modèle enregistré : {a}"),
                        { { QStringLiteral("a"), QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()) } }),
               { .kind = NoticeKind::success });
}

void ProductImportDialog::importRows()
{
    // Repeats the import button's own conditions for direct callers, and guards the dereference of
    // m_preview below.
    if (m_busy || !m_preview || m_preview->valid().empty())
        return;
    AppSession session;
    try {
        // The session is asked for again at import time rather than kept from the analysis, which
        // may have run long before.
        session = m_context.requireSession();
    } catch (...) {
        showNotice(this, ::tr(QStringLiteral("Aucune session")), { .kind = NoticeKind::error });
        return;
    }
    setBusy(true);
    ProductImportService& service = m_context.service<ProductImportService>();
    // The job receives its own copy of the preview, invalid rows included; the dialog keeps its
    // copy on view, so after a failure the user can try again without choosing the file anew.
    runInBackground(
        this, [&service, session, preview = *m_preview] { return service.import(session, preview); },
        [this](ImportResult result) {
            setBusy(false);
            // Stored before accept(), so code that reacts to the dialog closing already finds the
            // result.
            m_result = result;
            // The notice goes to the screen under the dialog, which stays after it closes.
            QWidget* screen = parentWidget() ? parentWidget() : this;
            accept();
            showNotice(screen, importDoneNotice(result), { .kind = NoticeKind::success });
        },
        [this](const QString& failure) {
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
        });
}

// Rebuilds the whole preview from m_preview, which must be set. It can run many times in one
// dialog, so each part is either overwritten or emptied first.
void ProductImportDialog::showPreview()
{
    const ImportPreview& preview = *m_preview;
    const std::vector<ImportRow> valid = preview.valid();
    const std::vector<ImportRow> invalid = preview.invalid();
    m_pick->setText(::tr(QStringLiteral("Choisir un autre fichier…")));
    m_fileLabel->setText(m_fileName.value_or(QString()));

    auto* chipsLayout = static_cast<QHBoxLayout*>(m_chips->layout());
    // The layout also holds the trailing stretch, whose widget() is null; deleting null does
    // nothing, so one loop clears chips and stretch alike. Deleting at once keeps chipTexts from
    // finding the old chips.
    while (QLayoutItem* item = chipsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTheme theme = AppTheme::light();
    chipsLayout->addWidget(new StatusChip(
        ::tr(QStringLiteral("{a} prêt(s) à importer"), { { QStringLiteral("a"), int(valid.size()) } }), AppTheme::success(), m_chips));
    if (!invalid.empty())
        chipsLayout->addWidget(new StatusChip(
            ::tr(QStringLiteral("{a} ligne(s) en erreur — ignorée(s)"), { { QStringLiteral("a"), int(invalid.size()) } }),
            theme.error(), m_chips));
    if (!preview.newCategories.isEmpty())
        chipsLayout->addWidget(new StatusChip(::tr(QStringLiteral("{a} catégorie(s) à créer"),
                                                 { { QStringLiteral("a"), int(preview.newCategories.size()) } }),
                                              categoryChipColour(), m_chips));
    chipsLayout->addStretch(1);

    // Clearing the list also removes the row widgets set on its items.
    m_rows->clear();
    const Currency currency = currentCurrency(m_context.currentSession());
    // Each row is stored twice: as item data for code that reads the list, and as a widget for the
    // eye. Both must get the same texts.
    auto add = [this](const QString& title, const QString& subtitle, bool isValid, const QStringList& warnings) {
        auto* item = new QListWidgetItem(m_rows);
        item->setData(titleRole, title);
        item->setData(subtitleRole, subtitle);
        item->setData(validRole, isValid);
        item->setData(warningRole, warnings.join(QStringLiteral(" ")));
        QWidget* widget = rowWidget(title, subtitle, isValid, warnings.join(QStringLiteral(" ")), m_rows);
        // The item has no text of its own to size it, so the row's height has to come from the
        // widget.
        item->setSizeHint(widget->sizeHint());
        m_rows->setItemWidget(item, widget);
    };
    // Rows in error come first so that they are seen without scrolling. They may have no draft, so
    // their title is just "Ligne 7", made from the same translated text as the valid rows with an
    // empty {b}.
    for (const ImportRow& row : invalid)
        add(::tr(QStringLiteral("Ligne {a}{b}"), { { QStringLiteral("a"), row.line }, { QStringLiteral("b"), QString() } }),
            row.errors.join(QStringLiteral(" ")), false, row.warnings);
    for (const ImportRow& row : valid) {
        // Dereferenced without a test: each row returned by valid() has to carry a draft.
        const ProductDraft& draft = *row.draft;
        QStringList parts { currency.format(draft.salePrice) };
        if (row.category)
            parts << *row.category;
        // A service shows no stock. For other types a missing unit leaves a space at the end,
        // which trimmed() removes: a quantity formatted as 12 gives "stock 12", not "stock 12 ".
        if (draft.productType == QStringLiteral("service"))
            parts << QStringLiteral("service");
        else
            parts << ::tr(QStringLiteral("stock {a} {b}"), { { QStringLiteral("a"), Qty::format(draft.initialStock) },
                                                           { QStringLiteral("b"), row.unitSymbol.value_or(QString()) } })
                         .trimmed();
        add(::tr(QStringLiteral("Ligne {a}{b}"),
               { { QStringLiteral("a"), row.line }, { QStringLiteral("b"), QStringLiteral(" — ") + draft.name } }),
            parts.join(QStringLiteral("  ·  ")), true, row.warnings);
    }
    m_previewBox->show();
    m_import->setText(::tr(QStringLiteral("Importer {a} produit(s)"), { { QStringLiteral("a"), int(valid.size()) } }));
    m_import->show();
    // The button is shown even when no row is valid, reading "Importer 0 produit(s)", but it stays
    // disabled.
    m_import->setEnabled(!m_busy && !valid.empty());
    // Grows the dialog from 808 by 360 to 808 by 620 to make room for the rows. Each new preview
    // sets this size again, replacing one the user chose.
    resize(760 + 48, 480 + 140);
}
