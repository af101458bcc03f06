/*
 * Asks for the recovery key and hands a key that opens the database to the rest of start-up.
 * submit is the one path for both the button and Enter: it parses the text, finds the form in
 * which the key opens the database file, stores key and form, then runs the continuation. A step
 * runs only when the one before succeeded, and a failure ends as text in the error label with the
 * field usable for another try. The second class wraps the page in a window with its title and
 * locale.
 */
#include "features/backup/presentation/database_recovery_page.h"

#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/theme/fixed_pitch_font.h"
#include "shared/widgets/ostrel_logo.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QFont keyFont()
{
    return fixedPitchFont({ QStringLiteral("Consolas"), QStringLiteral("Courier New") });
}

} // namespace

DatabaseRecoveryPage::DatabaseRecoveryPage(AppDirectories directories, StartupContinuation continuation, QWidget* parent)
    : QWidget(parent), m_directories(std::move(directories)), m_continuation(std::move(continuation))
{
    setObjectName(QStringLiteral("databaseRecovery"));

    // One width for the column, centred between stretches rather than by alignment: an aligned
    // item is asked its height for the whole width of the page, so the wrapped explanation got
    // the height of fewer lines than it has at the column's width, and was cut.
    auto* column = new QWidget;
    column->setFixedWidth(520);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(14);

    auto* logo = new OstrelLogo(56, AppTheme::brandBlack(), column);
    layout->addWidget(logo, 0, Qt::AlignHCenter);

    auto* title = new QLabel(::tr(QStringLiteral("Base de données verrouillée")), column);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* explanation = new QLabel(::tr(QStringLiteral("Les données de OStrel sont chiffrées. La clé de ce poste est introuvable : "
                                                     "saisissez la clé de secours notée par l'administrateur (Paramètres → Sauvegardes).")),
                                   column);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    layout->addWidget(explanation);

    auto* label = new QLabel(::tr(QStringLiteral("Clé de secours")), column);
    label->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(label);
    m_keyField = new QPlainTextEdit(column);
    m_keyField->setObjectName(QStringLiteral("recoveryKey"));
    m_keyField->setFont(keyFont());
    m_keyField->setTabChangesFocus(true);
    m_keyField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_keyField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The height follows the font: a line spacing of 15 gives 2 * 15 + 22 = 52 pixels, room for
    // two lines plus the style sheet's padding and border. Longer text scrolls without showing a
    // bar.
    const int lineHeight = QFontMetrics(m_keyField->font()).lineSpacing();
    m_keyField->setFixedHeight(2 * lineHeight + 22);
    // The multi-line editor would take Enter as a new line; eventFilter sees the key press first.
    m_keyField->installEventFilter(this);
    label->setBuddy(m_keyField);
    layout->addWidget(m_keyField);

    m_error = new QLabel(column);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    // Caps a long failure message at three lines, 3 * 15 + 4 = 49 pixels with a line spacing of
    // 15, so that it can't push the button far down.
    m_error->setMaximumHeight(3 * m_error->fontMetrics().lineSpacing() + 4);
    m_error->hide();
    layout->addWidget(m_error);

    m_unlock = new QPushButton(::tr(QStringLiteral("Déverrouiller")), column);
    m_unlock->setObjectName(QStringLiteral("unlock"));
    m_unlock->setDefault(true);
    layout->addWidget(m_unlock);
    connect(m_unlock, &QPushButton::clicked, this, &DatabaseRecoveryPage::submit);

    auto* folder = new QLabel(::tr(QStringLiteral("Dossier des données : {a}"),
                                 {{QStringLiteral("a"), QDir::toNativeSeparators(m_directories.root())}}),
                              column);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setWordWrap(true);
    folder->setAlignment(Qt::AlignCenter);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder);

    auto* content = new QWidget;
    auto* centred = new QVBoxLayout(content);
    centred->setContentsMargins(24, 32, 24, 32);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    centred->addStretch(1);
    centred->addLayout(row);
    centred->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    // The content grows with the viewport, which gives the stretches the space to centre the
    // column; in a smaller window it keeps its minimum size and the area scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    const AppTheme theme = AppTheme::light();
    const AppTheme::FrameColours colours = AppTheme::frame();
    // One arg call fills the nine places, with %6 used for both the focused border and the button.
    // The disabled rule is a string of its own, so its %1 is a different colour.
    setStyleSheet(QStringLiteral(
        "#databaseRecovery, #databaseRecovery QScrollArea, #databaseRecovery QScrollArea > QWidget > QWidget { background: %1; }"
        "#title { font-size: 22px; font-weight: 700; color: %2; }"
        "#fieldLabel { color: %3; font-weight: 600; }"
        "#recoveryKey { background: %4; border: 1px solid %5; border-radius: 8px; padding: 6px; }"
        "#recoveryKey:focus { border: 2px solid %6; }"
        "#error { color: %7; }"
        "#folder { color: %8; font-size: 11px; }"
        "#unlock { background: %6; color: %9; border: none; border-radius: 8px; padding: 9px 18px; font-weight: 600; }")
                      .arg(cssColor(theme.pageBackground()), cssColor(colours.title), cssColor(colours.fieldLabel),
                           cssColor(theme.surface()), cssColor(colours.fieldBorder), cssColor(theme.primary()),
                           cssColor(theme.error()), cssColor(colours.fineText), cssColor(theme.onPrimary()))
                  + QStringLiteral("#unlock:disabled { background: %1; }").arg(cssColor(colours.actionDisabled)));

    m_keyField->setFocus();
}

QString DatabaseRecoveryPage::errorText() const
{
    // isHidden tells whether the label itself was hidden, so the text is reported even while the
    // window isn't on screen yet; isVisible would then be false.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool DatabaseRecoveryPage::eventFilter(QObject* watched, QEvent* event)
{
    // Enter submits; Shift+Enter is a line break, which the key's reading ignores.
    if (watched == m_keyField && event->type() == QEvent::KeyPress) {
        // Key_Return is the main key and Key_Enter the keypad's. Returning true keeps the press
        // from the editor, so no line break lands in the key.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the flag and both controls in step; submit tests the flag as well, because a direct call
// doesn't pass through the disabled button.
void DatabaseRecoveryPage::setBusy(bool busy)
{
    m_busy = busy;
    m_keyField->setEnabled(!busy);
    m_unlock->setEnabled(!busy);
}

void DatabaseRecoveryPage::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void DatabaseRecoveryPage::submit()
{
    if (m_busy)
        return;
    // A text that can't be read as a key stops here, before the page turns busy and before the
    // database file is touched.
    const std::optional<QString> key = DatabaseKeyStore::parseRecovery(m_keyField->toPlainText());
    if (!key) {
        showError(::tr(QStringLiteral("La clé compte 64 caractères (chiffres 0-9 et lettres A-F), tirets facultatifs.")));
        return;
    }
    setBusy(true);
    showError(QString());
    try {
        // The lost key file said how the database takes its key: the file itself tells it again.
        const KeyForm form = keyFormOpening(m_directories.databaseFile(), *key);
        // Comes after the key has opened the database: when keyFormOpening throws, write is not
        // reached and nothing is stored. The continuation comes last, so when it throws, the key
        // stays written.
        DatabaseKeyStore(m_directories).write(*key, form);
        m_continuation(*key);
    } catch (const WrongDatabaseKey&) {
        showError(::tr(QStringLiteral("Cette clé n'ouvre pas la base de données de ce poste.")));
    } catch (...) {
        showError(failureText(std::current_exception()));
    }
    // Reached after success too, since no handler above returns or rethrows; the continuation must
    // therefore leave this page alive until it returns.
    setBusy(false);
}

DatabaseRecoveryApp::DatabaseRecoveryApp(AppDirectories directories, StartupContinuation continuation, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(::tr(QStringLiteral("OStrel")));
    // Child widgets without a locale of their own inherit this one, so it reaches the page and its
    // fields.
    setLocale(QLocale(QStringLiteral("fr_FR")));
    m_page = new DatabaseRecoveryPage(std::move(directories), std::move(continuation), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}
