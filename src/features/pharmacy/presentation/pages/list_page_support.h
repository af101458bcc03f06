#pragma once

// What the pharmacy's list screens share: their rows and shown cells read from the table model
// of the moment (none before the first read), the failure line shown in place of a list, the
// model of a new search put in place of the old one, and how a row and the search are followed.

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/watched_table_model.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>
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

// Shows `freshModel`, which reads `fresh`, in `list` with stretched columns; a failure of `fresh`
// shows in the list. The former query goes, and with it the model it owns.
template <typename Row>
void showFreshModel(ListTable* list, QPointer<WatchedQuery>& query, WatchedTableModel<Row>*& model, WatchedQuery* fresh,
                    WatchedTableModel<Row>* freshModel)
{
    QObject::connect(fresh, &WatchedQuery::failed, list, [list, fresh] { showListFailure(list, fresh->errorText()); });
    list->setModel(freshModel);
    list->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    delete query;
    query = fresh;
    model = freshModel;
}

// An activated row of `list` is opened once its click is over; a search of `search` reads the
// list again.
inline void followListInput(QObject* page, ListTable* list, SearchField* search, std::function<void(int)> open,
                            std::function<void(const QString&)> reread)
{
    QObject::connect(list, &ListTable::activated, page, [page, open = std::move(open)](int row) {
        QMetaObject::invokeMethod(page, [open, row] { open(row); }, Qt::QueuedConnection);
    });
    QObject::connect(search, &SearchField::searched, page, std::move(reread));
}
