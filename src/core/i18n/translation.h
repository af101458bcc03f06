#pragma once

// Every text shown to users is written in French and passed through `tr`, which gives it in the
// interface language (I18n::current()), then fills its placeholders ("{a}", "{path}"…) from
// `args` in the order given.

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

using TrArgs = QList<std::pair<QString, QVariant>>;

QString tr(const QString& french, const TrArgs& args = {});
