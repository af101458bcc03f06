#pragma once

// A round avatar: the first letter of a name, in capitals and bold, on a disc.

#include <QColor>
#include <QPixmap>
#include <QString>

QPixmap initialAvatar(const QString& name, int size, const QColor& disc, const QColor& letter);
