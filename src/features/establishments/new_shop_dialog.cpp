/*
 * Builds a small form and runs it modally through the static ask, which hands the typed answers to
 * a caller's write function on each submission. Nothing is trimmed or checked on the way, so write
 * receives the raw texts and decides whether the dialog may close.
 */
#include "features/establishments/new_shop_dialog.h"

#include "core/i18n/translation.h"
#include "shared/widgets/field_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name gives each input a stable handle for lookups and style rules; the parent owns
// the returned widget.
QLineEdit* field(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

NewShopDialog::NewShopDialog(QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouvelle boutique")), parent)
    , m_name(field(QStringLiteral("shopNameField"), this))
    , m_city(field(QStringLiteral("shopCityField"), this))
    , m_phone(field(QStringLiteral("shopPhoneField"), this))
    , m_copyCatalog(new QCheckBox(::tr(QStringLiteral("Reprendre le catalogue de cette boutique")), this))
{
    setObjectName(QStringLiteral("newShopDialog"));
    setFixedWidth(420);
    // This hint only steers an on-screen keyboard; letters typed on a physical one still get in.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_copyCatalog->setObjectName(QStringLiteral("copyCatalogBox"));
    // Ticked at the start, in line with the default of NewShopAnswers::copyCatalog.
    m_copyCatalog->setChecked(true);

    auto* copyHint = new QLabel(::tr(QStringLiteral("Produits et familles, stock à zéro. Les prix restent modifiables.")), this);
    copyHint->setProperty("role", "secondary");
    copyHint->setWordWrap(true);
    copyHint->setContentsMargins(26, 0, 0, 0);
    auto* takenOver =
        new QLabel(::tr(QStringLiteral("Modules, moyens de paiement et réglages sont repris de la boutique actuelle.")), this);
    takenOver->setObjectName(QStringLiteral("takenOverNote"));
    takenOver->setProperty("role", "caption");
    takenOver->setWordWrap(true);

    QVBoxLayout* body = this->body();
    body->setSpacing(5);
    body->addWidget(fieldLabel(::tr(QStringLiteral("Nom de la boutique *")), m_name, this));
    body->addWidget(m_name);
    body->addSpacing(8);
    body->addWidget(fieldLabel(::tr(QStringLiteral("Ville")), m_city, this));
    body->addWidget(m_city);
    body->addSpacing(8);
    body->addWidget(fieldLabel(::tr(QStringLiteral("Téléphone")), m_phone, this));
    body->addWidget(m_phone);
    body->addSpacing(12);
    body->addWidget(m_copyCatalog);
    body->addWidget(copyHint);
    body->addSpacing(10);
    body->addWidget(takenOver);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* create = addButton(::tr(QStringLiteral("Créer")), "filled", QStringLiteral("createButton"));
    // As the default button, it is pressed by Enter from the text fields.
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &StandardDialog::submit);

    m_name->setFocus();
}

NewShopAnswers NewShopDialog::answers() const
{
    return { .name = m_name->text(),
             .city = m_city->text(),
             .phone = m_phone->text(),
             .copyCatalog = m_copyCatalog->isChecked() };
}

std::optional<NewShopAnswers> NewShopDialog::ask(
    QWidget* place, const std::function<bool(QWidget* dialog, const NewShopAnswers&)>& write)
{
    // The dialog attaches to the whole window around place, so it is modal over that window; a
    // null place gives a dialog without a parent.
    NewShopDialog dialog(place ? place->window() : nullptr);
    // The answers are read afresh at each attempt, so a correction made after a refusal reaches
    // write. Capturing by reference holds because exec returns before dialog and write go out of
    // scope.
    dialog.setSubmit([&] { return write(&dialog, dialog.answers()); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The closed dialog is only hidden and its fields live until this function returns, so they
    // can still be read here.
    return dialog.answers();
}
