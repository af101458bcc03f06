#pragma once

// What the pharmacy's list screens share: their rows and shown cells read from the table model
// of the moment (none before the first read), and the failure line shown in place of a list.

#include "core/i18n/translation.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/watched_table_model.h"

#include <QString>
#include <QStringList>

#include <vector>

template <typename Row>
const std::vector<Row>& modelRows(const WatchedTableModel<Row>* model)
{
    static const std::vector<Row> none;
    return model ? model->lines() : none;
}

// The texts of row `row` as its cells show them, in column order.
template <typename Row>
QStringList modelCellTexts(const WatchedTableModel<Row>* model, int row)
{
    QStringList texts;
    if (!model)
        return texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->data(model->index(row, column)).toString();
    return texts;
}

// "Erreur : {a}" in place of the list.
inline void showListFailure(ListTable* list, const QString& failure)
{
    list->showFailure(tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failure } }));
}
