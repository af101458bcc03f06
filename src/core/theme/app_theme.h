#pragma once

// The look of every screen: the colours, the palette and the one application stylesheet, built
// from a brightness by one builder so that the light and the dark theme never drift apart. Only
// the light theme is ever shown; the dark one exists so that both stay buildable.
//
// Widgets pick their variant of a control with a dynamic property that the stylesheet matches:
//   QPushButton  "variant": "filled" (accent), "tonal", "text", "chip" (a rounded choice, filled
//                when checked); none is the outlined button;
//   QFrame       "role": "card" (flat surface with a thin border);
//   QLabel       "role": "title", "heading", "secondary", "caption", "error".
// Set them before the widget is first shown; the stylesheet is matched when a widget is polished.

#include <QColor>
#include <QMargins>
#include <QPalette>
#include <QString>

class QApplication;

class AppTheme final
{
public:
    enum class Brightness { light, dark };

    static AppTheme light();
    static AppTheme dark();
    static AppTheme of(Brightness brightness);

    Brightness brightness() const { return m_brightness; }

    // The brand orange, the seed of the scheme and the fixed accent of the product mark.
    static QColor brandOrange() { return QColor::fromRgba(0xFFFF8A00); }
    // The product's dark surfaces (the sidebar, the sign-in panel, the wizard's steps pane) and
    // the mark drawn on a light surface. Like the orange, fixed whatever the brightness.
    static QColor brandBlack() { return QColor::fromRgba(0xFF0B0B0B); }
    // Where the sign-in panel's gradient ends: brandBlack warmed towards the orange.
    static QColor brandBlackWarm() { return QColor::fromRgba(0xFF16120E); }
    // Text, the wordmark and drawn marks on the dark surfaces.
    static QColor onBrandBlack() { return QColor::fromRgba(0xFFFFFFFF); }
    // Letters and marks drawn on a coloured fill: the PDF badge of an icon, a switch's knob.
    static QColor onColour() { return QColor::fromRgba(0xFFFFFFFF); }
    // Black at `alpha` (0 … 255): the veil under a modal notice and the shadows under raised shapes.
    static QColor shade(int alpha) { return QColor(0, 0, 0, alpha); }
    // Behind a picture in the image viewer.
    static QColor imageBackdrop() { return QColor::fromRgba(0xFFF0EEEB); }
    // A change for the better, and for the worse, in the trend chips.
    static QColor trendGood() { return QColor::fromRgba(0xFF2E7D32); }
    static QColor trendBad() { return QColor::fromRgba(0xFFC62828); }

    // The chips of the sale statuses; `draft` also serves a status the program does not know.
    struct SaleStatusColours {
        QColor draft;
        QColor validated;      // sold on credit, nothing paid yet
        QColor partiallyPaid;  // a light amber: its chip text takes a deeper shade
        QColor paid;
        QColor cancelled;
        QColor refunded;
    };
    static SaleStatusColours saleStatuses();

    // The accents of figure tiles and alerts (a tile's icon tint, an alert's count).
    struct AccentColours {
        QColor orange;
        QColor blue;
        QColor green;
        QColor red;
        QColor amber;
        QColor deepOrange;
    };
    static AccentColours accents();

    // The frame around the pages (the dark sidebar, the top bar, the lock screen) and the
    // database recovery screen shown before any page. They keep their own fixed values, near the
    // roles below but not equal to them, whatever the brightness.
    struct FrameColours {
        QColor sidebarHover;        // a sidebar tile under the pointer, on brandBlack
        QColor sidebarSelected;     // the selected tile: brandOrange at 20 %
        QColor sidebarHeading;      // the section headings
        QColor sidebarText;         // the tiles not selected (the selected one: onBrandBlack)
        QColor sidebarIcon;         // their icons (the selected one: brandOrange)
        QColor sidebarFooter;       // the version line under the tiles
        QColor sidebarFooterHover;  // the same under the pointer
        QColor title;               // titles on the light frame: shop name, lock card, recovery screen
        QColor text;                // the computer chip's text, the shop icon, the locked user's name
        QColor quietText;           // the role under the account's name, the offline icon
        QColor icon;                // the lock button's icon
        QColor topBarBorder;        // the line under the top bar
        QColor chip;                // the computer chip, and a top-bar button under the pointer
        QColor fieldLabel;          // the recovery screen's field label
        QColor fieldBorder;         // the recovery key's field
        QColor fineText;            // the recovery screen's folder line
        QColor actionDisabled;      // the recovery screen's unlock button while it is disabled
        QColor lockVeil;            // opaque, over the whole window and every covered one while locked
    };
    static FrameColours frame();

    QColor primary() const { return m_primary; }
    QColor onPrimary() const { return m_onPrimary; }
    QColor primaryContainer() const { return m_primaryContainer; }
    // Text and icons on primaryContainer, and the accent of a chosen card, chip or row.
    QColor onPrimaryContainer() const { return m_onPrimaryContainer; }
    QColor secondary() const { return m_secondary; }
    QColor tertiary() const { return m_tertiary; }
    QColor error() const { return m_error; }
    QColor surface() const { return m_surface; }
    // A surface a step away from `surface`: input fills, hovered rows, tracks.
    QColor surfaceContainer() const { return m_surfaceContainer; }
    QColor pageBackground() const { return m_pageBackground; }
    // Text and icons on surfaces, and their quieter form for secondary text.
    QColor onSurface() const { return m_onSurface; }
    QColor secondaryText() const { return m_secondaryText; }
    QColor outline() const { return m_outline; }
    QColor outlineVariant() const { return m_outlineVariant; }
    // The green of success notices.
    // The inner margins of a card: a form or settings card, and a figure or chart card.
    static QMargins cardPadding() { return QMargins(20, 18, 20, 18); }
    static QMargins compactCardPadding() { return QMargins(16, 14, 16, 14); }

    static QColor success() { return QColor::fromRgba(0xFF43A047); }

    QPalette palette() const;
    QString styleSheet() const;

private:
    explicit AppTheme(Brightness brightness);

    Brightness m_brightness;
    QColor m_primary;
    QColor m_onPrimary;
    QColor m_primaryContainer;
    QColor m_onPrimaryContainer;
    QColor m_secondary;
    QColor m_tertiary;
    QColor m_error;
    QColor m_surface;
    QColor m_surfaceContainer;
    QColor m_pageBackground;
    QColor m_onSurface;
    QColor m_secondaryText;
    QColor m_outline;
    QColor m_outlineVariant;
};

// "#RRGGBB", or "rgba(r, g, b, a)" when the colour is not opaque: the forms a stylesheet reads.
QString cssColor(const QColor& color);

// `color` laid over `base` with the given opacity (0 … 1): the tints of chips and icon boxes.
QColor blend(const QColor& base, const QColor& color, qreal opacity);

// Loads the Roboto files found in `fontsFolder` (the assets' fonts folder) into the font
// database. Returns the family to use: "Roboto" when it is loaded or already installed on the
// system, else the platform's default family.
QString loadApplicationFonts(const QString& fontsFolder);

// The assets' fonts folder of this run: data/assets/fonts beside the executable.
QString defaultFontsFolder();

// Sets the Fusion style, the light palette, the application font and the stylesheet on `app`,
// whatever the system's own colour scheme. `fontsFolder` defaults to defaultFontsFolder().
void applyLightTheme(QApplication& app, const QString& fontsFolder = {});
