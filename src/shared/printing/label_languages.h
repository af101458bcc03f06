#pragma once

// Tag labels (a title, a few short lines and a Code 128 of a code) in the command languages of
// label printers: TSPL and ZPL. The geometry is in printer dots from the label size in
// millimetres and the printer's resolution; long titles and lines are shortened with "…", a
// code never is. Both return UTF-8 command text; neither has a failure of its own.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TagLabel {
    QString code;
    QString title;
    QStringList lines;

    bool operator==(const TagLabel&) const = default;
};

struct LabelSize {
    int widthMm = 50;
    int heightMm = 30;

    // "50x30".
    QString key() const;
    bool operator==(const LabelSize&) const = default;

    // Digits, "x", digits, as the whole text; anything else (an empty text included) is 50x30.
    static LabelSize parse(const QString& key);
};

QByteArray tsplLabels(const QList<TagLabel>& labels, int dpi, const LabelSize& size);
QByteArray zplLabels(const QList<TagLabel>& labels, int dpi, const LabelSize& size);
