#include "shared/inputs/column_limits.h"

#include "core/database/table.h"
#include "core/utils/input_bounds.h"

#include <QLineEdit>

int columnLength(const Table& table, const char* column)
{
    const ColumnDeclaration* declared = table.declaration().column(column);
    Q_ASSERT_X(declared, "columnLength", column);
    if (declared && declared->maxLength)
        return *declared->maxLength;
    return static_cast<int>(Bounds::maxText);
}

void limitToColumn(QLineEdit* field, const Table& table, const char* column)
{
    field->setMaxLength(columnLength(table, column));
}
