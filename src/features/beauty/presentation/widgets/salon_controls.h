#pragma once

// Small pieces the salon's pages share: the page's icon buttons and the locale of shown dates.

#include "shared/widgets/app_icons.h"

#include <QLocale>
#include <QString>

class QToolButton;
class QWidget;

// An icon button with a translated tooltip (`tooltip` is French).
QToolButton* salonIconButton(AppIconKind icon, const QString& tooltip, const QString& objectName, QWidget* parent);

// "en_US" when the interface is in English, else "fr_FR".
QLocale salonLocale();
