/*
 * Builds one set of colours for a brightness and turns it into two forms that must agree: a
 * QPalette for what Qt draws from palette roles, and a stylesheet made by filling the "{name}"
 * slots of a template. The constructor picks the base colours, and palette() and styleSheet()
 * derive hover, disabled and tint shades from them on each call. The sale status, accent and frame
 * colours are fixed tables that ignore the brightness. applyLightTheme() ties it together at
 * start-up: style, palette, font, then stylesheet. It needs a live QApplication, as do the font
 * functions.
 */
#include "core/theme/app_theme.h"

#include "core/theme/theme_images.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStyleFactory>

#include <utility>
#include <vector>

namespace {

// Goes through fromRgba because the QColor(QRgb) constructor drops the alpha byte. The top byte
// must therefore be written out: FF for opaque, while 0x66000000 in palette() is black at alpha
// 102.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// The stylesheet with "{name}" standing for the theme's colours. Sizes are logical pixels; the
// application font sets the body text.
constexpr const char* styleTemplate = R"css(
QMainWindow, QStackedWidget#pageStack { background: {pageBackground}; }
QDialog { background: {surface}; }
QToolTip {
    background: {tooltip}; color: {onTooltip}; border: none; border-radius: 6px; padding: 6px 8px;
}

QLabel[role="title"] { font-size: 22px; font-weight: 700; color: {onSurface}; }
QLabel[role="heading"] { font-size: 16px; font-weight: 600; color: {onSurface}; }
QLabel[role="secondary"] { color: {secondaryText}; }
QLabel[role="caption"] { color: {secondaryText}; font-size: 12px; }
QLabel[role="error"] { color: {error}; font-size: 12px; }
QLabel[role="fieldLabel"] { color: {secondaryText}; font-size: 12px; font-weight: 600; }

QFrame[role="card"] {
    background: {surface}; border: 1px solid {outlineVariant}; border-radius: 12px;
}
QFrame[role="card"] QLabel { background: transparent; border: none; }

QPushButton {
    background: {surface}; color: {primary}; border: 1px solid {outline};
    border-radius: 8px; padding: 7px 16px; font-weight: 600; min-height: 20px;
}
QPushButton:hover { background: {primaryHover}; }
QPushButton:pressed { background: {primaryPressed}; }
QPushButton:focus { border-color: {primary}; }
QPushButton:disabled { color: {disabledText}; border-color: {outlineVariant}; background: {surface}; }
QPushButton[variant="filled"] { background: {primary}; color: {onPrimary}; border: 1px solid {primary}; }
QPushButton[variant="filled"]:hover { background: {primaryStrong}; border-color: {primaryStrong}; }
QPushButton[variant="filled"]:pressed { background: {primaryStronger}; }
QPushButton[variant="filled"]:focus { border-color: {primaryStronger}; }
QPushButton[variant="filled"]:disabled {
    background: {disabledFill}; color: {disabledText}; border-color: {disabledFill};
}
QPushButton[variant="tonal"] {
    background: {primaryContainer}; color: {onPrimaryContainer}; border: 1px solid {primaryContainer};
}
QPushButton[variant="chip"] {
    background: {surface}; color: {onSurface}; border: 1px solid {outline}; border-radius: 16px;
    padding: 5px 14px; font-weight: 500;
}
QPushButton[variant="chip"]:hover { background: {primaryHover}; }
QPushButton[variant="chip"]:checked {
    background: {primaryContainer}; color: {onPrimaryContainer}; border-color: {primary}; font-weight: 600;
}
QPushButton[variant="text"] { background: transparent; border: 1px solid transparent; padding: 7px 12px; }
QPushButton[variant="text"]:hover { background: {primaryHover}; }
QPushButton[variant="text"]:focus { border-color: {primaryFocus}; }
QPushButton[variant="text"]:disabled { background: transparent; border-color: transparent; }

QToolButton { background: transparent; border: none; border-radius: 6px; padding: 4px; }
QToolButton:hover { background: {hover}; }
QToolButton:pressed { background: {pressed}; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
    background: {surface}; color: {onSurface}; border: 1px solid {outline}; border-radius: 8px;
    padding: 7px 10px; selection-background-color: {primarySelection}; selection-color: {onSurface};
}
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover,
QComboBox:hover { border-color: {onSurfaceSoft}; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QComboBox:focus { border: 1px solid {primary}; }
QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled {
    color: {disabledText}; border-color: {outlineVariant}; background: {surfaceContainer};
}
QLineEdit { lineedit-password-character: 8226; }
/* The list opens under the field, which stays in sight with its chevron. */
QComboBox { padding-right: 30px; combobox-popup: 0; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 28px;
}
QComboBox::down-arrow { image: url({chevronImage}); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled { image: url({chevronDisabledImage}); }
/* One square frame around the open list: the list's own, with none from its container, so no
   rounded list sits in a second frame. */
QComboBoxPrivateContainer { background: {surface}; border: none; padding: 0px; margin: 0px; }
QComboBox QAbstractItemView {
    background: {surface}; border: 1px solid {outline}; border-radius: 0px; padding: 4px;
    selection-background-color: {primaryHover}; selection-color: {onSurface}; outline: none;
}
QComboBox QAbstractItemView::item { padding: 5px 8px; min-height: 20px; }
QToolButton[popupMode="2"] { padding-right: 22px; }
QToolButton::menu-indicator {
    image: url({chevronImage}); subcontrol-origin: padding; subcontrol-position: center right;
    width: 12px; height: 12px; right: 6px;
}

QMenu {
    background: {surface}; border: 1px solid {outlineVariant}; border-radius: 10px; padding: 6px;
}
QMenu::item { padding: 7px 24px 7px 12px; border-radius: 6px; color: {onSurface}; }
QMenu::item:selected { background: {hover}; }
QMenu::item:disabled { color: {secondaryText}; }
QMenu::separator { height: 1px; background: {outlineVariant}; margin: 6px 4px; }

QProgressBar {
    background: {primaryContainer}; border: none; border-radius: 2px; max-height: 4px; min-height: 4px;
}
QProgressBar::chunk { background: {primary}; border-radius: 2px; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: {scrollHandle}; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover { background: {secondaryText}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QTableView, QListView, QTreeView {
    background: {surface}; border: 1px solid {outlineVariant}; border-radius: 10px;
    gridline-color: {outlineVariant}; selection-background-color: {primaryHover};
    selection-color: {onSurface}; alternate-background-color: {surfaceContainer};
}
QHeaderView::section {
    background: {surface}; color: {secondaryText}; border: none;
    border-bottom: 1px solid {outlineVariant}; padding: 8px 10px; font-weight: 600;
}

QTabBar::tab {
    background: transparent; color: {secondaryText}; padding: 8px 16px; border: none;
    border-bottom: 2px solid transparent; font-weight: 600;
}
QTabBar::tab:selected { color: {primary}; border-bottom-color: {primary}; }
QTabBar::tab:hover { color: {onSurface}; }
QTabWidget::pane { border: none; }

QCheckBox, QRadioButton { spacing: 8px; color: {onSurface}; }
QCheckBox:disabled, QRadioButton:disabled { color: {disabledText}; }
QCheckBox::indicator {
    width: 16px; height: 16px; border: 1px solid {outline}; border-radius: 4px; background: {surface};
}
QCheckBox::indicator:hover { border-color: {primary}; }
QCheckBox::indicator:checked { background: {primary}; border-color: {primary}; image: url({checkImage}); }
/* A box that cannot be changed (a mandatory choice) must not look editable. */
QCheckBox::indicator:disabled { background: {surfaceContainer}; border-color: {outlineVariant}; }
QCheckBox::indicator:checked:disabled {
    background: {disabledFill}; border-color: {outlineVariant}; image: url({checkDisabledImage});
}

QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surface}; }
QCalendarWidget QToolButton { color: {onSurface}; font-weight: 600; padding: 6px 10px; }
QCalendarWidget QToolButton::menu-indicator { image: none; }
QCalendarWidget QAbstractItemView {
    border: none; selection-background-color: {primary}; selection-color: {onPrimary};
}
)css";

} // namespace

QString cssColor(const QColor& color)
{
    // The short form has no place for alpha, so it serves opaque colours only.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // Alpha is written as a whole number from 0 to 255, not as the 0 to 1 fraction of web CSS. The
    // light theme's onSurface at 0.06 gives "rgba(31, 27, 23, 15)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor blend(const QColor& base, const QColor& color, qreal opacity)
{
    // The two weights add up to 1, so an opacity within 0 to 1 keeps each channel between those of
    // the two colours. At 0.08 over white, the light primary's red 230 gives 255 × 0.92 + 230 ×
    // 0.08 = 253.
    const qreal keep = 1.0 - opacity;
    // No alpha is passed, so the result is opaque and the alpha of both inputs is ignored. A
    // translucent colour given here counts at its full strength, weighted by the opacity alone.
    return QColor::fromRgbF(static_cast<float>(base.redF() * keep + color.redF() * opacity),
                            static_cast<float>(base.greenF() * keep + color.greenF() * opacity),
                            static_cast<float>(base.blueF() * keep + color.blueF() * opacity));
}

AppTheme AppTheme::light() { return AppTheme(Brightness::light); }

AppTheme AppTheme::dark() { return AppTheme(Brightness::dark); }

// For a brightness known only at run time. The constructor is private, so a theme is built through
// this function, light() or dark().
AppTheme AppTheme::of(Brightness brightness) { return AppTheme(brightness); }

// The fixed colours are those of the brand; the neutral ones are warm greys in the family of the
// brand orange, kept as constants: Qt has no generator of colour schemes from a seed colour.
AppTheme::AppTheme(Brightness brightness)
    : m_brightness(brightness)
{
    // Each pair below reads light first, dark second. A colour given without a pair is the same in
    // both themes.
    const bool light = brightness == Brightness::light;
    m_primary = light ? argb(0xFFE67700) : argb(0xFFFFB400);
    // Moves against the primary: white on the deeper orange of the light theme, dark brown on the
    // brighter amber of the dark one. Change the two together, or text on filled buttons and the
    // check mark lose their contrast.
    m_onPrimary = light ? argb(0xFFFFFFFF) : argb(0xFF452B00);
    m_primaryContainer = light ? argb(0xFFFFE8D2) : argb(0xFF5C3A00);
    m_onPrimaryContainer = light ? argb(0xFF6B3500) : argb(0xFFFFDDB3);
    m_secondary = light ? argb(0xFF0B0B0B) : argb(0xFFFFFFFF);
    m_tertiary = argb(0xFF0A7CFF);
    m_error = argb(0xFFF2231F);
    m_surface = light ? argb(0xFFFFFFFF) : argb(0xFF1C1C1C);
    // One step away from the surface in the direction that shows: darker than white in the light
    // theme, lighter than 1C1C1C in the dark one.
    m_surfaceContainer = light ? argb(0xFFF4F2EF) : argb(0xFF262626);
    // Slightly darker than the surface in both themes, so that cards stand out from the page.
    m_pageBackground = light ? argb(0xFFF6F6F4) : argb(0xFF121212);
    m_onSurface = light ? argb(0xFF1F1B17) : argb(0xFFECE4DE);
    m_secondaryText = light ? argb(0xFF5F5750) : argb(0xFFC9BFB7);
    m_outline = light ? argb(0xFFCFC7C0) : argb(0xFF5E5650);
    m_outlineVariant = light ? argb(0xFFE7E2DC) : argb(0xFF3A3531);
}

AppTheme::SaleStatusColours AppTheme::saleStatuses()
{
    // Designated initialisers must follow the order of the struct's fields. A field left out still
    // compiles and becomes an invalid QColor, so a new status colour has to be added in both
    // places.
    return {
        .draft = argb(0xFF9E9E9E),
        .validated = argb(0xFFFF5722),
        .partiallyPaid = argb(0xFFFFC107),
        .paid = argb(0xFF4CAF50),
        .cancelled = argb(0xFFF44336),
        .refunded = argb(0xFF9C27B0),
    };
}

AppTheme::AccentColours AppTheme::accents()
{
    // Several values equal those of saleStatuses(), such as the green of paid and the red of
    // cancelled, but the tables are separate: a change in one does not reach the other.
    return {
        .orange = argb(0xFFFF9800),
        .blue = argb(0xFF2196F3),
        .green = argb(0xFF4CAF50),
        .red = argb(0xFFF44336),
        .amber = argb(0xFFFFC107),
        .deepOrange = argb(0xFFFF5722),
    };
}

AppTheme::FrameColours AppTheme::frame()
{
    QColor selected = brandOrange();
    // Works on a copy, so brandOrange() stays opaque. An alpha of 0.20 is 51 of 255, and the
    // sidebar's own colour shows through the tile.
    selected.setAlphaF(0.20f);
    return {
        .sidebarHover = argb(0xFF1C1C1C),
        .sidebarSelected = selected,
        .sidebarHeading = argb(0xFF8A8A8A),
        .sidebarText = argb(0xFFC9C9C9),
        .sidebarIcon = argb(0xFFA3A3A3),
        .sidebarFooter = argb(0xFF7A7A7A),
        .sidebarFooterHover = argb(0xFFBDBDBD),
        .title = argb(0xFF1B1B1B),
        .text = argb(0xFF5A5A5A),
        .quietText = argb(0xFF6B6B6B),
        .icon = argb(0xFF3A3A3A),
        .topBarBorder = argb(0xFFE7E3DD),
        .chip = argb(0xFFF2EFEA),
        .fieldLabel = argb(0xFF4A4A4A),
        .fieldBorder = argb(0xFFD8D3CC),
        .fineText = argb(0xFF7A7A7A),
        .actionDisabled = argb(0xFFF2C28F),
        .lockVeil = QColor(10, 10, 10),
    };
}

QPalette AppTheme::palette() const
{
    QPalette palette;
    // QPalette::All writes the active, inactive and disabled groups at once. Any override for the
    // disabled group must come after these calls, or it would be overwritten.
    const auto setAll = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, m_pageBackground);
    setAll(QPalette::WindowText, m_onSurface);
    setAll(QPalette::Base, m_surface);
    setAll(QPalette::AlternateBase, m_surfaceContainer);
    setAll(QPalette::Text, m_onSurface);
    setAll(QPalette::Button, m_surface);
    setAll(QPalette::ButtonText, m_onSurface);
    setAll(QPalette::BrightText, m_error);
    setAll(QPalette::Highlight, m_primary);
    setAll(QPalette::HighlightedText, m_onPrimary);
    setAll(QPalette::Link, m_primary);
    setAll(QPalette::LinkVisited, m_primary);
    setAll(QPalette::PlaceholderText, m_secondaryText);
    // The tooltip pair repeats the "tooltip" and "onTooltip" values in styleSheet(). Change both
    // places, or a tooltip drawn from the palette differs from one drawn by the stylesheet.
    setAll(QPalette::ToolTipBase, m_brightness == Brightness::light ? argb(0xFF2B2622) : argb(0xFFECE4DE));
    setAll(QPalette::ToolTipText, m_brightness == Brightness::light ? argb(0xFFFFFFFF) : argb(0xFF1F1B17));
    // The bevel roles run from the surface towards stronger contrast, not from bright to dark. In
    // the dark theme Light is thus the darkest of the four and Dark the brightest.
    setAll(QPalette::Light, m_surface);
    setAll(QPalette::Midlight, m_outlineVariant);
    setAll(QPalette::Mid, m_outline);
    setAll(QPalette::Dark, m_secondaryText);
    setAll(QPalette::Shadow, argb(0x66000000));

    // The same 0.38 as "disabledText" in styleSheet(), so disabled text matches whether the
    // palette or the stylesheet colours it.
    QColor disabledText = m_onSurface;
    disabledText.setAlphaF(0.38f);
    // Only the text roles are faded; the other roles of a disabled widget keep the values set
    // above.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

QString AppTheme::styleSheet() const
{
    const bool light = m_brightness == Brightness::light;
    // Takes the colour by value, so the theme's members are never altered.
    const auto withAlpha = [](QColor color, qreal alpha) {
        color.setAlphaF(static_cast<float>(alpha));
        return color;
    };
    // Each name must match a template slot exactly, without its braces. A slot with no entry here
    // stays in the text as "{name}" and spoils its rule. Shades made with blend() are opaque mixes
    // over a known base, while those made with withAlpha() let whatever lies beneath show through.
    const std::vector<std::pair<QString, QColor>> colours = {
        { QStringLiteral("pageBackground"), m_pageBackground },
        { QStringLiteral("surface"), m_surface },
        { QStringLiteral("surfaceContainer"), m_surfaceContainer },
        { QStringLiteral("onSurface"), m_onSurface },
        { QStringLiteral("onSurfaceSoft"), blend(m_outline, m_onSurface, 0.35) },
        { QStringLiteral("secondaryText"), m_secondaryText },
        { QStringLiteral("outline"), m_outline },
        { QStringLiteral("outlineVariant"), m_outlineVariant },
        { QStringLiteral("primary"), m_primary },
        { QStringLiteral("onPrimary"), m_onPrimary },
        { QStringLiteral("primaryContainer"), m_primaryContainer },
        { QStringLiteral("onPrimaryContainer"), m_onPrimaryContainer },
        { QStringLiteral("primaryStrong"), light ? argb(0xFFD56D00) : argb(0xFFFFC233) },
        { QStringLiteral("primaryStronger"), light ? argb(0xFFC26300) : argb(0xFFFFCC55) },
        { QStringLiteral("primaryHover"), blend(m_surface, m_primary, 0.08) },
        { QStringLiteral("primaryPressed"), blend(m_surface, m_primary, 0.14) },
        { QStringLiteral("primaryFocus"), blend(m_surface, m_primary, 0.4) },
        { QStringLiteral("primarySelection"), blend(m_surface, m_primary, 0.25) },
        { QStringLiteral("hover"), withAlpha(m_onSurface, 0.06) },
        { QStringLiteral("pressed"), withAlpha(m_onSurface, 0.11) },
        { QStringLiteral("scrollHandle"), withAlpha(m_onSurface, 0.22) },
        { QStringLiteral("disabledText"), withAlpha(m_onSurface, 0.38) },
        { QStringLiteral("disabledFill"), withAlpha(m_onSurface, 0.10) },
        { QStringLiteral("error"), m_error },
        { QStringLiteral("tooltip"), light ? argb(0xFF2B2622) : argb(0xFFECE4DE) },
        { QStringLiteral("onTooltip"), light ? argb(0xFFFFFFFF) : argb(0xFF1F1B17) },
    };
    // A fresh copy of the template for each call, since the replacements below change it in place.
    QString sheet = QString::fromUtf8(styleTemplate);
    // A stylesheet cannot tint a picture, so each state that needs another colour has its own
    // image. The check mark takes onPrimary because a checked box is filled with the primary.
    const std::vector<std::pair<QString, QString>> images {
        { QStringLiteral("chevronImage"), themeImagePath(ThemeImage::chevronDown, m_secondaryText) },
        { QStringLiteral("chevronDisabledImage"), themeImagePath(ThemeImage::chevronDown, withAlpha(m_onSurface, 0.38)) },
        { QStringLiteral("checkImage"), themeImagePath(ThemeImage::checkMark, m_onPrimary) },
        { QStringLiteral("checkDisabledImage"), themeImagePath(ThemeImage::checkMark, withAlpha(m_onSurface, 0.45)) },
    };
    // Fills the url(...) slots. These names differ from all the colour names, so neither loop
    // takes a slot of the other.
    for (const auto& [name, path] : images)
        sheet.replace(QLatin1Char('{') + name + QLatin1Char('}'), path);
    // The braces are part of the search text, so "{primary}" leaves "{primaryHover}" alone. The
    // braces of the CSS rules are followed by a space or a line break and never match.
    for (const auto& [name, colour] : colours)
        sheet.replace(QLatin1Char('{') + name + QLatin1Char('}'), cssColor(colour));
    return sheet;
}

QString loadApplicationFonts(const QString& fontsFolder)
{
    const QString roboto = QStringLiteral("Roboto");
    // Two faces of one family: the regular one for body text, the bold one for the heavier weights
    // the stylesheet asks for.
    for (const QString& fileName : { QStringLiteral("Roboto-Regular.ttf"), QStringLiteral("Roboto-Bold.ttf") }) {
        const QString path = QDir(fontsFolder).filePath(fileName);
        // A missing file is passed over without an error, and the result of a load is not kept:
        // the family list below decides.
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    if (QFontDatabase::families().contains(roboto))
        return roboto;
    // Still a usable family name, so callers need no failure path.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString defaultFontsFolder()
{
    // Starts from the executable's folder, not the working directory, so the way the program is
    // launched does not matter. Whether the folder exists is not checked here.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/fonts"));
}

void applyLightTheme(QApplication& app, const QString& fontsFolder)
{
    // create() returns null for a style it does not know, and the current style then stays.
    // QApplication takes ownership of the one it is given.
    const AppTheme theme = AppTheme::light();
    // Fusion draws the same on every platform and follows the palette, so Windows' dark mode
    // cannot leak into the controls.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Follows the style, so that the theme's colours are the ones in force rather than the style's
    // standard palette.
    QApplication::setPalette(theme.palette());

    QFont font(loadApplicationFonts(fontsFolder.isEmpty() ? defaultFontsFolder() : fontsFolder));
    // Pixels, like the sizes in the stylesheet, so body text keeps its proportion to the 12, 16
    // and 22 px labels.
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);

    // Comes last, when style, palette and font are in place for the widgets it polishes. Rules
    // that name no font size keep the 14 px set above.
    app.setStyleSheet(theme.styleSheet());
}
