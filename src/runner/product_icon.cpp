/*
 * Builds one QIcon from the resource images, each registered under its size.
 */
#include "runner/product_icon.h"

#include <QString>

QIcon productIcon()
{
    QIcon icon;
    for (const int size : productIconSizes)
        icon.addFile(QStringLiteral(":/icons/ostrel-%1.png").arg(size), QSize(size, size));
    return icon;
}
