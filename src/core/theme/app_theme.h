#pragma once

// The look of every screen: the colours, the palette and the one application stylesheet, built
// from a brightness by one builder so that the light and the dark theme never drift apart. Only
// the light theme is ever shown; the dark one exists so that both stay buildable.
//
// Widgets pick their variant of a control with a dynamic property that the stylesheet matches:
//   QPushButton  "variant": "filled" (accent), "tonal", "text"; none is the outlined button;
//   QFrame       "role": "card" (flat surface with a thin border);
//   QLabel       "role": "title", "heading", "secondary", "caption", "error".
// Set them before the widget is first shown; the stylesheet is matched when a widget is polished.

#include <QColor>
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

    QColor primary() const { return m_primary; }
    QColor onPrimary() const { return m_onPrimary; }
    QColor primaryContainer() const { return m_primaryContainer; }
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
    static QColor success() { return QColor::fromRgba(0xFF43A047); }

    QPalette palette() const;
    QString styleSheet() const;

private:
    explicit AppTheme(Brightness brightness);

    Brightness m_brightness;
    QColor m_primary;
    QColor m_onPrimary;
    QColor m_primaryContainer;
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
