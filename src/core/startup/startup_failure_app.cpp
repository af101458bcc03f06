/*
 * Lays out one centred card from a recorded failure: title, hint, log path when there is one,
 * details, buttons and support line. Everything is built once in the constructor from the kept
 * failure, and nothing is refreshed afterwards. The window does not close itself: the close button
 * only emits closeRequested, and whoever listens decides what follows.
 */
#include "core/startup/startup_failure_app.h"

#include "core/constants/app_info.h"
#include "core/i18n/translation.h"
#include "core/theme/fixed_pitch_font.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>


// The parameter is moved into m_failure, so the body must read the member; `failure` is left in a
// moved-from state.
StartupFailureApp::StartupFailureApp(StartupFailure failure, QWidget* parent)
    : QWidget(parent), m_failure(std::move(failure))
{
    setObjectName(QStringLiteral("startupFailure"));
    // The leading :: picks the translation function of core/i18n. Inside a QObject class a bare tr
    // would find QObject's own, which does not take a QString.
    setWindowTitle(::tr(QStringLiteral("OStrel")));

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("card"));
    card->setMaximumWidth(720);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 28, 32, 24);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(36, 36));
    auto* title = new QLabel(::tr(QStringLiteral("OStrel n'a pas pu démarrer")), card);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(icon);
    titleRow->addSpacing(8);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* hint = new QLabel(m_failure.hint(), card);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Without a log file the line is left out, rather than showing a label with an empty path.
    if (m_failure.logFile) {
        auto* log = new QLabel(::tr(QStringLiteral("Journal : {path}"), {{QStringLiteral("path"), QDir::toNativeSeparators(*m_failure.logFile)}}),
                               card);
        log->setObjectName(QStringLiteral("logPath"));
        log->setWordWrap(true);
        // Labels are not selectable by default; this lets the user copy the path.
        log->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(log);
    }

    auto* details = new QPlainTextEdit(m_failure.details(), card);
    details->setObjectName(QStringLiteral("details"));
    details->setReadOnly(true);
    details->setFont(fixedPitchFont());
    details->setMaximumHeight(180);
    column->addWidget(details);

    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), ::tr(QStringLiteral("Copier le détail")), card);
    copy->setObjectName(QStringLiteral("copyDetails"));
    auto* close = new QPushButton(::tr(QStringLiteral("Fermer")), card);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    column->addLayout(buttons);

    auto* support = new QLabel(::tr(QStringLiteral("Pour joindre le support : WhatsApp {a}."), {{QStringLiteral("a"), AppInfo::supportPhone()}}), card);
    support->setObjectName(QStringLiteral("support"));
    column->addWidget(support);

    // The text is composed again from m_failure at each click, so the clipboard gets the whole
    // details even if only a part is selected in the box. Passing `this` as the context ends the
    // connection with the window.
    connect(copy, &QPushButton::clicked, this, [this] {
        if (QClipboard* clipboard = QApplication::clipboard())
            clipboard->setText(m_failure.details());
    });
    connect(close, &QPushButton::clicked, this, &StartupFailureApp::closeRequested);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // The stretches 1, 4 and 1 give the card about two thirds of the width: near 600 of 900
    // pixels. Beyond its maximum of 720 the card stops growing and the side stretches take the
    // rest.
    centre->addWidget(card, 4);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    // The rules find widgets by the object names set above, so renaming a widget without its rule
    // here drops its style. The rule for #close is more specific than the general button rule, so
    // it wins for the colours and the border.
    setStyleSheet(QStringLiteral(
        "#startupFailure { background: #F6F6F4; }"
        "#card { background: white; border: 1px solid #E2DED8; border-radius: 14px; }"
        "#title { font-size: 20px; font-weight: 700; color: #1B1B1B; }"
        "#hint { font-size: 14px; color: #2B2B2B; }"
        "#logPath, #support { color: #6B6B6B; }"
        "#details { background: #FAFAF8; border: 1px solid #E2DED8; border-radius: 8px; padding: 6px; }"
        "QPushButton { padding: 7px 16px; border-radius: 8px; border: 1px solid #D8D3CC; background: white; }"
        "QPushButton#close { background: #E67700; color: white; border: none; font-weight: 600; }"));
}
