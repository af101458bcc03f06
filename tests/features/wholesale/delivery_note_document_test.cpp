// The delivery-note PDF read back with poppler: title, number, header lines, the customer and
// transport blocks, the lines with their packs and no price, the footer and the signatures.

#include "wholesale_test.h"

#include "features/wholesale/export/delivery_note_document.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "shared/documents/document_readers.h"
#include "shared/documents/pdf_assets.h"
#include "support/screenshots.h"

#include <QRegularExpression>

namespace {

class DeliveryNoteDocumentTest : public WholesaleTest
{
protected:
    void SetUp() override
    {
        WholesaleTest::SetUp();
        SKIP_WITHOUT_READER("pdftotext");
        SKIP_WITHOUT_READER("pdfinfo");
        SKIP_WITHOUT_READER("pdftoppm");
        CustomersCompanion contact;
        contact.phone = std::optional<QString>(QStringLiteral("+221 77 123 45 67"));
        contact.address = std::optional<QString>(QStringLiteral("Marché Sandaga, Dakar"));
        m_database->customers().update(contact, QStringLiteral("id = ?"), { m_reseller });
        m_order = m_service->createOrder(m_session, { .customerId = m_reseller,
                                                      .lines = { units(m_water, 25500), units(m_water, 5000),
                                                                 units(m_rice, 3000) } });
    }
    void TearDown() override { I18n::setCurrent(AppLanguage::fr); }

    DeliveryNoteView note(const DeliveryNoteDraft& draft)
    {
        return m_service->noteDetail(m_service->createDeliveryNote(m_session, draft).id);
    }

    QString pdf(const DeliveryNoteView& view, const QString& name)
    {
        const QByteArray bytes = businessDocumentPdf(deliveryNoteDocument(view), loadPdfAssets(std::nullopt, QStringLiteral("Diallo Distribution")),
                                                     m_session.establishment, m_session.organization);
        return DocumentReaders::written(m_folder, name, bytes);
    }

    static QString text(const QString& path)
    {
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return QString(result.out).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    }

    static void expectInOrder(const QString& text, const QStringList& expected)
    {
        qsizetype from = 0;
        for (const QString& piece : expected) {
            const qsizetype at = text.indexOf(piece, from);
            EXPECT_GE(at, 0) << piece.toStdString() << " after " << from << "\n" << text.toStdString();
            if (at >= 0)
                from = at + piece.size();
        }
    }

    CheckoutResult m_order;
};

TEST_F(DeliveryNoteDocumentTest, FullNoteInFrenchAndEnglish)
{
    const DeliveryNoteView view = note({ .saleId = m_order.sale.id,
                                         .lines = { { m_order.items[0].id, 25500 }, { m_order.items[1].id, 5000 },
                                                    { m_order.items[2].id, 3000 } },
                                         .deliveryDay = QStringLiteral("2026-03-12"),
                                         .address = QStringLiteral("Dépôt de Thiaroye"),
                                         .carrier = QStringLiteral("Transports Sow"),
                                         .vehicle = QStringLiteral("DK-1234-AB"),
                                         .notes = QStringLiteral("Décharger à l'arrière") });
    for (const auto& [language, suffix] : { std::pair { AppLanguage::fr, QStringLiteral("fr") },
                                            std::pair { AppLanguage::en, QStringLiteral("en") } }) {
        SCOPED_TRACE(suffix.toStdString());
        I18n::setCurrent(language);
        const QString path = pdf(view, QStringLiteral("bl-%1.pdf").arg(suffix));
        const QString metadata = DocumentReaders::run(QStringLiteral("pdfinfo"), { path }).out;
        EXPECT_TRUE(metadata.contains(QStringLiteral("Title:           Bon de livraison BL-2026-P01-000001"))) << metadata.toStdString();
        const QString content = text(path);
        // The note's own texts stay French whatever the interface language.
        expectInOrder(content, { QStringLiteral("BON DE LIVRAISON"), QStringLiteral("BL-2026-P01-000001"),
                                 QStringLiteral("Livraison le 12/03/2026"), QStringLiteral("Vente ") + m_order.sale.invoiceNumber });
        expectInOrder(content, { QStringLiteral("CLIENT"), QStringLiteral("TRANSPORT") });
        expectInOrder(content, { QStringLiteral("Boutique Diallo"), QStringLiteral("+221 77 123 45 67"),
                                 QStringLiteral("Dépôt de Thiaroye") });
        expectInOrder(content, { QStringLiteral("Livreur : Transports Sow"), QStringLiteral("Véhicule : DK-1234-AB"),
                                 QStringLiteral("3 ligne(s)") });
        // Each line's quantity, then its packs under the designation.
        expectInOrder(content, { QStringLiteral("Eau"), QStringLiteral("25,5"), QStringLiteral("2 cartons + 1,5"),
                                 QStringLiteral("Eau"), QStringLiteral("5"), QStringLiteral("Riz"), QStringLiteral("3"),
                                 QStringLiteral("Décharger à l'arrière"),
                                 QStringLiteral("Marchandise reçue en bon état et conforme, sauf réserves écrites ci-dessus."),
                                 QStringLiteral("Le livreur"), QStringLiteral("Le client (nom, date, signature)") });
        EXPECT_FALSE(content.contains(QStringLiteral("FCFA"))) << "no price column";
        EXPECT_FALSE(content.contains(QStringLiteral("Marché Sandaga"))) << "the note's address wins";
        EXPECT_TRUE(content.contains(language == AppLanguage::fr ? QStringLiteral("Désignation") : QStringLiteral("Description")))
            << content.toStdString();
        const auto image = DocumentReaders::run(QStringLiteral("pdftoppm"),
                                                { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), path,
                                                  artefactPath(QStringLiteral("delivery_note_") + suffix) });
        EXPECT_EQ(image.exitCode, 0) << image.err.toStdString();
    }
}

TEST_F(DeliveryNoteDocumentTest, BareNoteTakesTheCustomersAddressAndPlainQuantities)
{
    CustomersCompanion bare;
    bare.phone = std::optional<QString>();
    m_database->customers().update(bare, QStringLiteral("id = ?"), { m_reseller });
    const DeliveryNoteView view = note({ .saleId = m_order.sale.id, .lines = { { m_order.items[1].id, 5000 } },
                                         .deliveryDay = QStringLiteral("2026-03-12") });
    const QString content = text(pdf(view, QStringLiteral("bare.pdf")));
    expectInOrder(content, { QStringLiteral("CLIENT"), QStringLiteral("Boutique Diallo"), QStringLiteral("Marché Sandaga, Dakar") });
    expectInOrder(content, { QStringLiteral("TRANSPORT"), QStringLiteral("1 ligne(s)"), QStringLiteral("Désignation") });
    EXPECT_FALSE(content.contains(QStringLiteral("+221")));
    EXPECT_FALSE(content.contains(QStringLiteral("Livreur"))) << content.toStdString();
    EXPECT_FALSE(content.contains(QStringLiteral("Véhicule")));
    EXPECT_FALSE(content.contains(QStringLiteral("Notes")));

    // Five units, under one carton, show the plain quantity as the sub-line; rice has no
    // packaging and no sub-line.
    const BusinessDocument document = deliveryNoteDocument(view);
    ASSERT_EQ(document.lines.size(), 1);
    EXPECT_EQ(document.lines[0].detail, QStringLiteral("5"));
    const DeliveryNoteView rice = note({ .saleId = m_order.sale.id, .lines = { { m_order.items[2].id, 1000 } },
                                         .deliveryDay = QStringLiteral("2026-03-12") });
    EXPECT_FALSE(deliveryNoteDocument(rice).lines[0].detail);
    EXPECT_FALSE(deliveryNoteDocument(rice).showPrices);
}

} // namespace
