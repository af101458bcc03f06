#include "shared/inputs/column_limits.h"

#include "core/database/table.h"
#include "core/utils/input_bounds.h"
#include "shared/widgets/cut_text_notice.h"

#include <QLineEdit>
#include <QRegularExpression>

int columnLength(const Table& table, const char* column)
{
    const ColumnDeclaration* declared = table.declaration().column(column);
    Q_ASSERT_X(declared, "columnLength", column);
    if (declared && declared->maxLength)
        return *declared->maxLength;
    return static_cast<int>(Bounds::maxText);
}

void keepOnOneLine(QLineEdit* field)
{
    // A one-line field pasted with several lines (an address copied from a message) would store
    // line breaks and tabs that cut lists, receipts and exports: each run of them becomes a space.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\x{2028}\\x{2029}]+"));
        if (!text.contains(breaks))
            return;
        const int cursor = field->cursorPosition();
        const QString before = text.left(cursor);
        QString joined = before;
        joined.replace(breaks, QStringLiteral(" "));
        QString whole = text;
        whole.replace(breaks, QStringLiteral(" "));
        field->setText(whole);
        field->setCursorPosition(static_cast<int>(joined.size()));
    });
}

void limitToColumn(QLineEdit* field, const Table& table, const char* column)
{
    field->setMaxLength(columnLength(table, column));
    keepOnOneLine(field);
    sayWhenCut(field);
}
