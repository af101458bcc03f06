// The import dialog: the preview's chips, rows and import button, the files it cannot use, the
// import's closing notice, and where the template is saved.

#include "catalog_ui_test.h"

#include "support/screenshots.h"

#include "features/catalog/presentation/widgets/product_import_dialog.h"

#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Runs the import dialog on real files written to a temporary folder, with functions in place of
// its file choosers. A test sets the path to return, calls pick, which starts the analysis and
// waits until the dialog is no longer busy, and then reads the chips, rows, button and notice.
// Importing is waited for in the same way. The home and configuration folders are redirected for
// the length of each test.
class ProductImportDialogTest : public CatalogUiTest
{
protected:
    void SetUp() override
    {
        CatalogUiTest::SetUp();
        // The template's fallback lands in this test's own Documents folder.
        m_savedHome = qgetenv("HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        // These variables belong to the whole process, which is why the old values are kept for
        // TearDown. Both are needed: on Linux, Qt looks for the Documents folder in a settings
        // file under XDG_CONFIG_HOME first, and falls back to the home folder when there is none.
        qputenv("HOME", QFile::encodeName(m_files.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_files.filePath(QStringLiteral("config"))));
        host(new QWidget, 960, 640);
        m_dialog = new ProductImportDialog(context(), m_window.get());
        // The functions read the members when called, so a test can change m_openPath or
        // m_savePath after the dialog is built. An empty optional stands for a cancelled choice.
        m_dialog->setPickers([this] { return m_openPath; },
                             [this](const QString& suggested) {
                                 m_suggested = suggested;
                                 return m_savePath;
                             });
        m_dialog->show();
    }

    void TearDown() override
    {
        // Deleted before the base class takes its part down. A QObject leaves its parent when it
        // is deleted, so the window will not delete the dialog a second time.
        delete m_dialog;
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        CatalogUiTest::TearDown();
    }

    // The file is closed when this function returns, so its bytes are on disk before the dialog
    // opens it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString writeWorkbook(const QString& name, const QList<QList<QVariant>>& rows)
    {
        XlsxSheet sheet { QStringLiteral("Produits"), rows, {} };
        return writeFile(name, buildXlsx({ sheet }));
    }

    // Chooses `path` (none: the picker is cancelled) and waits for the analysis to end.
    void pick(const std::optional<QString>& path)
    {
        clearNotices();
        m_openPath = path;
        m_dialog->pickFile();
        // A chosen file must have an effect at once: either the analysis is running or a notice
        // has already said why not. Without this, a pickFile that did nothing would pass the wait
        // below.
        if (path) {
            EXPECT_TRUE(m_dialog->isBusy() || !noticeText().isEmpty());
        }
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_TRUE(waitUntil([this] { return !m_dialog->isBusy(); }));
    }

    // Joins the two texts that each list item carries, its title and its detail, in the order of
    // the list.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int i = 0; i < m_dialog->rowList()->count(); ++i) {
            const QListWidgetItem* item = m_dialog->rowList()->item(i);
            texts << item->data(Qt::UserRole).toString() + QStringLiteral(" | ") + item->data(Qt::UserRole + 1).toString();
        }
        return texts;
    }

    // A sparse file just above what the reader may hold, so nothing is really written.
    QString hugeFile()
    {
        const QString path = m_files.filePath(QStringLiteral("enorme.xlsx"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(xlsxMaxTotalBytes + 1));
        return path;
    }

    QString mixedWorkbook()
    {
        return writeWorkbook(QStringLiteral("mixte.xlsx"),
                             { { "Nom", "Catégorie", "Prix", "Stock", "Unité", "Type" },
                               { "Riz parfumé 5 kg", "Épicerie", 4500, 40, "pce", QVariant() },
                               { "Sel", QVariant(), 300, 2.5, QVariant(), QVariant() },
                               { "Sucre", QVariant(), "gratuit", QVariant(), QVariant(), "Kit" },
                               { "Livraison", QVariant(), 1000, QVariant(), QVariant(), "Service" } });
    }

    QTemporaryDir m_files;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
    // A plain pointer, since the screenshots test replaces the dialog. It must always point to a
    // live dialog or be null, as TearDown deletes it.
    ProductImportDialog* m_dialog = nullptr;
    std::optional<QString> m_openPath;
    std::optional<QString> m_savePath;
    QString m_suggested;
};

TEST_F(ProductImportDialogTest, ShowsTheChipsRowsAndImportButtonOfAnAnalysis)
{
    EXPECT_EQ(m_dialog->importButton()->isVisible(), false);
    EXPECT_EQ(m_dialog->pickButton()->text(), QStringLiteral("Choisir le fichier…"));
    pick(mixedWorkbook());
    EXPECT_EQ(m_dialog->findChild<QLabel*>(QStringLiteral("importFileName"))->text(), QStringLiteral("mixte.xlsx"));
    EXPECT_EQ(m_dialog->pickButton()->text(), QStringLiteral("Choisir un autre fichier…"));
    // The four rows split into three ready and one in error; only the rice names a category, and
    // it does not exist yet.
    EXPECT_EQ(m_dialog->chipTexts(), (QStringList { "3 prêt(s) à importer", "1 ligne(s) en erreur — ignorée(s)",
                                                    "1 catégorie(s) à créer" }));
    // A no-break space stands before the currency, while thousands are grouped with the narrower
    // U+202F. They look alike on screen but differ in a comparison.
    const QString fcfa = QStringLiteral("\u00A0FCFA");
    EXPECT_EQ(rowTexts(),
              (QStringList { "Ligne 4 | Prix de vente invalide : « gratuit ». Type inconnu : « Kit » (Produit ou Service).",
                             "Ligne 2 — Riz parfumé 5 kg | 4\u202F500" + fcfa + "  ·  Épicerie  ·  stock 40 pce",
                             "Ligne 3 — Sel | 300" + fcfa + "  ·  stock 2,5",
                             "Ligne 5 — Livraison | 1\u202F000" + fcfa + "  ·  service" }));
    EXPECT_TRUE(m_dialog->importButton()->isVisible());
    EXPECT_TRUE(m_dialog->importButton()->isEnabled());
    EXPECT_EQ(m_dialog->importButton()->text(), QStringLiteral("Importer 3 produit(s)"));

    // Only invalid rows: zero ready, the button says 0 and stays disabled.
    pick(writeWorkbook(QStringLiteral("erreurs.xlsx"), { { "Nom", "Prix" }, { "A", "x" }, { QVariant(), 5 } }));
    // One row has an unreadable price and the other no name. With no category to create, the third
    // chip is absent and does not show a zero.
    EXPECT_EQ(m_dialog->chipTexts(), (QStringList { "0 prêt(s) à importer", "2 ligne(s) en erreur — ignorée(s)" }));
    EXPECT_EQ(m_dialog->importButton()->text(), QStringLiteral("Importer 0 produit(s)"));
    EXPECT_FALSE(m_dialog->importButton()->isEnabled());
}

TEST_F(ProductImportDialogTest, TheTemplatesRowsAreReadyAndAWrongCheckDigitIsAWarningLine)
{
    pick(writeFile(QStringLiteral("modele.xlsx"), ProductImportService::templateWorkbook()));
    // The row with the wrong check digit still counts as ready: the warning blocks nothing.
    EXPECT_EQ(m_dialog->chipTexts(), (QStringList { "2 prêt(s) à importer", "2 catégorie(s) à créer" }));
    QStringList warnings;
    for (int i = 0; i < m_dialog->rowList()->count(); ++i)
        warnings << m_dialog->rowList()->item(i)->data(Qt::UserRole + 3).toString();
    const QString rice = QStringLiteral(
        "Code-barres « 6151100000017 » : le dernier chiffre de ce code EAN devrait être 9 ; vérifiez le code.");
    // One entry for each row, and an empty one for the row that has nothing to warn about.
    EXPECT_EQ(warnings, (QStringList { rice, QString() }));
    // Looks at the labels on screen as well as the item data: only the row with a warning may have
    // such a line.
    QStringList shown;
    for (const QLabel* line : m_dialog->rowList()->findChildren<QLabel*>(QStringLiteral("importRowWarning")))
        shown << line->text();
    EXPECT_EQ(shown, QStringList { rice });
    EXPECT_TRUE(m_dialog->importButton()->isEnabled());
    EXPECT_EQ(m_dialog->importButton()->text(), QStringLiteral("Importer 2 produit(s)"));
}

TEST_F(ProductImportDialogTest, AFileItCannotUseEndsInANoticeAndKeepsThePreview)
{
    pick(mixedWorkbook());
    // The preview of a good file, which every case below must leave as it is.
    const QStringList shown = rowTexts();
    struct Case {
        const char* name;
        std::optional<QString> path;
        QString notice;
    };
    // The files are written while this table is built, so they are all there before the first case
    // runs. In "missing columns" only the price is reported, because "Désignation" is accepted as
    // the name while "Prix HT" is not accepted as the sale price.
    const Case cases[] = {
        { "picker cancelled", std::nullopt, QString() },
        { "not a workbook", writeFile(QStringLiteral("liste.xlsx"), "Nom;Prix\nRiz;4500\n"),
          QStringLiteral("Ce fichier n'est pas un classeur Excel (.xlsx).") },
        { "missing columns", writeWorkbook(QStringLiteral("autre.xlsx"), { { "Désignation", "Prix HT" }, { "Riz", 1 } }),
          QStringLiteral("Colonnes obligatoires absentes : Prix de vente *. Utilisez le modèle fourni.") },
        { "a folder", m_files.path(), QStringLiteral("Impossible de lire le fichier : ") },
        { "too large", hugeFile(), QStringLiteral("Ce fichier est trop volumineux pour un classeur de produits.") },
        { "gone", m_files.filePath(QStringLiteral("absent.xlsx")), QStringLiteral("Impossible de lire le fichier : ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pick(c.path);
        // An expected text that ends in a colon and a space is followed by the reason for the
        // failure, which may vary with the system, so only its start is compared.
        if (c.notice.endsWith(QStringLiteral(": "))) {
            EXPECT_TRUE(noticeText().startsWith(c.notice)) << noticeText().toStdString();
        } else {
            EXPECT_EQ(noticeText(), c.notice);
        }
        EXPECT_EQ(rowTexts(), shown);
        EXPECT_EQ(m_dialog->findChild<QLabel*>(QStringLiteral("importFileName"))->text(), QStringLiteral("mixte.xlsx"));
        EXPECT_TRUE(m_dialog->importButton()->isEnabled());
    }
}

TEST_F(ProductImportDialogTest, ImportsAndClosesWithTheCountsInTheNotice)
{
    pick(mixedWorkbook());
    m_dialog->importRows();
    // Waits for the result itself, which is set only when an import succeeds.
    ASSERT_TRUE(waitUntil([this] { return m_dialog->importResult().has_value(); }));
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(noticeText(), QStringLiteral("3 produit(s) importé(s), 1 catégorie(s) créée(s)."));
    // The row in error was left out and did not hold back the other three.
    EXPECT_EQ(count(QStringLiteral("products")), 3);

    // With no category created, the notice drops that part and does not say zero.
    EXPECT_EQ(importDoneNotice({ .products = 3, .categories = 2 }), QStringLiteral("3 produit(s) importé(s), 2 catégorie(s) créée(s)."));
    EXPECT_EQ(importDoneNotice({ .products = 1, .categories = 0 }), QStringLiteral("1 produit(s) importé(s)."));
}

TEST_F(ProductImportDialogTest, AFailedImportKeepsTheDialogAndItsPreview)
{
    pick(writeWorkbook(QStringLiteral("refs.xlsx"), { { "Nom", "Prix", "Référence" }, { "Riz", 4500, "RIZ-5" }, { "Sel", 300, "SEL" } }));
    const QStringList shown = rowTexts();
    // Another write takes the last row's reference between the analysis and the import.
    addProduct(QStringLiteral("Sel fin"), 1, [](ProductsCompanion& v) { v.sku = QStringLiteral("SEL"); });
    clearNotices();
    m_dialog->importRows();
    // Waits for the dialog to be idle and not for a result, as a failed import never sets one.
    ASSERT_TRUE(waitUntil([this] { return !m_dialog->isBusy(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Cette référence est déjà utilisée par un autre produit."));
    EXPECT_FALSE(m_dialog->importResult());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(rowTexts(), shown);
    EXPECT_TRUE(m_dialog->importButton()->isEnabled());
    // The one product is the "Sel fin" added above. "Riz" had a free reference and comes first in
    // the file, yet it was not kept: the import writes all its rows or none.
    EXPECT_EQ(count(QStringLiteral("products")), 1);
}

TEST_F(ProductImportDialogTest, SavesTheTemplateWhereTheUserSaysOrInDocuments)
{
    struct Case {
        const char* name;
        std::optional<QString> chosen;
        QString written;
    };
    const QString home = m_files.filePath(QStringLiteral("home"));
    // With no location chosen, the file goes to the redirected Documents folder, whose subfolders
    // the test does not create itself. An extension is added when missing, and "XLSX" in capitals
    // counts as one.
    const Case cases[] = {
        { "no location", std::nullopt, home + QStringLiteral("/Documents/OStrel/modele-import-produits-ostrel.xlsx") },
        { "no extension", m_files.filePath(QStringLiteral("modele")), m_files.filePath(QStringLiteral("modele.xlsx")) },
        { "upper-case extension", m_files.filePath(QStringLiteral("MODELE.XLSX")), m_files.filePath(QStringLiteral("MODELE.XLSX")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearNotices();
        m_savePath = c.chosen;
        m_dialog->saveTemplate();
        EXPECT_EQ(m_suggested, QStringLiteral("modele-import-produits-ostrel.xlsx"));
        QFile file(c.written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so the template must come out identical each time it is built.
        EXPECT_EQ(file.readAll(), ProductImportService::templateWorkbook());
        EXPECT_EQ(noticeText(), QStringLiteral("Modèle enregistré : ") + QDir::toNativeSeparators(c.written));
    }

    clearNotices();
    // A folder the user names is not created for them, unlike the default one: the save fails with
    // a notice and leaves no file.
    m_savePath = m_files.filePath(QStringLiteral("absent/dossier/modele.xlsx"));
    m_dialog->saveTemplate();
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("Impossible d'enregistrer le modèle : "))) << noticeText().toStdString();
    EXPECT_FALSE(QFile::exists(*m_savePath));
}

TEST_F(ProductImportDialogTest, Screenshots)
{
    const QString path = mixedWorkbook();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // The dialog from SetUp was built before the language was set, so it is replaced.
        // Assigning the new one to the member leaves TearDown with the right dialog to delete.
        delete m_dialog;
        m_dialog = new ProductImportDialog(context(), m_window.get());
        m_dialog->setPickers([path] { return std::optional<QString>(path); }, [](const QString&) { return std::nullopt; });
        m_dialog->show();
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("fr") : QStringLiteral("en");
        // Taken before a file is picked, to show the dialog in its empty state.
        saveScreenshot(m_dialog, QStringLiteral("product_import_empty_%1.png").arg(suffix));
        m_dialog->pickFile();
        ASSERT_TRUE(waitUntil([this] { return !m_dialog->isBusy(); }));
        saveScreenshot(m_dialog, QStringLiteral("product_import_preview_%1.png").arg(suffix));
    }
}

} // namespace
