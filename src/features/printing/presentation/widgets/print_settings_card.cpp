/*
 * Builds the form for one establishment's print settings and edits them in memory. The constructor
 * loads m_settings, fills the controls from it and only then connects their signals; from there a
 * user's change passes through change(), which writes one field of m_settings and enables the save
 * button. save() hands the whole of m_settings to PrintSettingsService, so nothing is stored
 * before it runs. A session must be open both when the card is built and when it saves. Without
 * "settings.update" the controls are disabled and m_save stays null, which both methods allow for.
 */
#include "features/printing/presentation/widgets/print_settings_card.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/field_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order here is the order of the combo box items: item i stands for autoPrintChoices[i], both
// when the stored value is shown and when the user picks one. An added choice also needs the upper
// bound of the clamp in the activated slot raised.
constexpr AutoPrint autoPrintChoices[] = { AutoPrint::none, AutoPrint::receipt, AutoPrint::invoice };

} // namespace

PrintSettingsCard::PrintSettingsCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_width(new SegmentedControl({ receiptWidthLabel(ReceiptWidth::mm80), receiptWidthLabel(ReceiptWidth::mm58) }, 0, this))
    , m_autoPrint(new QComboBox(this))
    , m_logo(new QCheckBox(::tr(QStringLiteral("Logo sur le ticket")), this))
    , m_receiptFooter(new QLineEdit(this))
    , m_invoiceFooter(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("printSettingsCard"));
    setProperty("role", "card");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const AppSession& session = context.requireSession();
    const bool editable = session.can(QStringLiteral("settings.update"));
    m_settings = context.service<PrintSettingsService>().load(session.establishment.id);

    // The leading :: matters: inside a QObject subclass a plain tr would find QObject::tr, which
    // takes a const char*, before the application's own function.
    auto* title = new QLabel(::tr(QStringLiteral("Impression")), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
#ifdef Q_OS_WIN
    const QString viewerSentence = QStringLiteral("Tickets pour imprimante thermique et factures A4, avec le logo. Sans "
                                                  "imprimante de tickets raccordée (carte ci-dessous), les documents "
                                                  "s'ouvrent dans la visionneuse PDF de Windows.");
#else
    const QString viewerSentence = QStringLiteral("Tickets pour imprimante thermique et factures A4, avec le logo. Sans "
                                                  "imprimante de tickets raccordée (carte ci-dessous), les documents "
                                                  "s'ouvrent dans le lecteur PDF du système.");
#endif
    auto* explanation = new QLabel(::tr(viewerSentence), this);
    explanation->setObjectName(QStringLiteral("cardExplanation"));
    explanation->setProperty("role", "secondary");
    explanation->setWordWrap(true);

    m_width->setObjectName(QStringLiteral("receiptWidthChoice"));
    m_autoPrint->setObjectName(QStringLiteral("autoPrintChoice"));
    for (AutoPrint choice : autoPrintChoices)
        m_autoPrint->addItem(autoPrintLabel(choice));
    m_logo->setObjectName(QStringLiteral("receiptLogoSwitch"));
    m_receiptFooter->setObjectName(QStringLiteral("receiptFooterField"));
    m_invoiceFooter->setObjectName(QStringLiteral("invoiceFooterField"));
    m_invoiceFooter->setPlaceholderText(
        ::tr(QStringLiteral("Conditions de paiement, coordonnées bancaires, numéro Mobile Money…")));
    // Tab moves on to the next control instead of inserting a tab character into the footer.
    m_invoiceFooter->setTabChangesFocus(true);
    const QFontMetrics metrics(m_invoiceFooter->font());
    // Two lines of text, the document margin above and below, and 8 more pixels: a line spacing of
    // 16 and a margin of 4 give 32 + 8 + 8 = 48.
    m_invoiceFooter->setFixedHeight(2 * metrics.lineSpacing() + 2 * int(m_invoiceFooter->document()->documentMargin()) + 8);

    // Segment 0 is 80 mm and segment 1 is 58 mm, as in the label list given to the control; the
    // selectedChanged slot maps them back the same way.
    m_width->setSelected(m_settings.receiptWidth == ReceiptWidth::mm58 ? 1 : 0);
    m_autoPrint->setCurrentIndex(int(std::find(std::begin(autoPrintChoices), std::end(autoPrintChoices), m_settings.autoPrint)
                                     - std::begin(autoPrintChoices)));
    m_logo->setChecked(m_settings.showLogoOnReceipt);
    m_receiptFooter->setText(m_settings.receiptFooter);
    m_invoiceFooter->setPlainText(m_settings.invoiceFooter.value_or(QString()));

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    controls->addWidget(new QLabel(::tr(QStringLiteral("Rouleau : ")), this));
    controls->addWidget(m_width);
    controls->addSpacing(16);
    controls->addWidget(fieldLabel(::tr(QStringLiteral("Après un encaissement, imprimer")), m_autoPrint, this));
    controls->addWidget(m_autoPrint);
    controls->addSpacing(16);
    controls->addWidget(m_logo);
    controls->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(explanation);
    layout->addSpacing(4);
    layout->addLayout(controls);
    layout->addWidget(fieldLabel(::tr(QStringLiteral("Message en bas du ticket")), m_receiptFooter, this));
    layout->addWidget(m_receiptFooter);
    layout->addWidget(fieldLabel(::tr(QStringLiteral("Mentions en bas des factures")), m_invoiceFooter, this));
    layout->addWidget(m_invoiceFooter);

    // The element type is spelled out because the five pointers have different classes and no
    // common type could be deduced from them.
    for (QWidget* control : std::initializer_list<QWidget*> { m_width, m_autoPrint, m_logo, m_receiptFooter, m_invoiceFooter })
        control->setEnabled(editable);
    if (editable) {
        m_save = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
        m_save->setObjectName(QStringLiteral("savePrintSettingsButton"));
        m_save->setProperty("variant", "filled");
        m_save->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_save);
        layout->addLayout(buttons);
        connect(m_save, &QPushButton::clicked, this, &PrintSettingsCard::save);
    }

    connect(m_width, &SegmentedControl::selectedChanged, this, [this](int index) {
        change([index](PrintSettings& s) { s.receiptWidth = index == 1 ? ReceiptWidth::mm58 : ReceiptWidth::mm80; });
    });
    // activated comes from a user's choice only, not from setCurrentIndex(). The clamp keeps the
    // array lookup within its three entries.
    connect(m_autoPrint, &QComboBox::activated, this, [this](int index) {
        change([index](PrintSettings& s) { s.autoPrint = autoPrintChoices[std::clamp(index, 0, 2)]; });
    });
    connect(m_logo, &QCheckBox::toggled, this, [this](bool on) { change([on](PrintSettings& s) { s.showLogoOnReceipt = on; }); });
    connect(m_receiptFooter, &QLineEdit::textEdited, this,
            [this](const QString& text) { change([&text](PrintSettings& s) { s.receiptFooter = text; }); });
    // textChanged also follows changes made by code, hence the test. An absent footer stays absent
    // while the text is empty; typing "A" stores "A", and deleting it again stores an empty
    // string, not an absent value.
    connect(m_invoiceFooter, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_invoiceFooter->toPlainText();
        if (text != m_settings.invoiceFooter.value_or(QString()) || m_settings.invoiceFooter)
            change([&text](PrintSettings& s) { s.invoiceFooter = text; });
    });
}

void PrintSettingsCard::change(const std::function<void(PrintSettings&)>& edit)
{
    // The edit runs before change() returns, which is why the slots may capture their text by
    // reference.
    edit(m_settings);
    if (m_save)
        m_save->setEnabled(true);
}

void PrintSettingsCard::save()
{
    const AppSession& session = m_context.requireSession();
    // On failure m_settings keeps the edits and the button stays enabled, so the user can try
    // again.
    const bool saved = runGuarded(this, [&] { m_context.service<PrintSettingsService>().save(session, m_settings); },
                                  ::tr(QStringLiteral("Réglages d'impression enregistrés.")));
    if (saved && m_save)
        m_save->setEnabled(false);
}
