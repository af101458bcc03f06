/*
 * Reports an unanswered code in a brief notice, then selects the field's whole text so that the
 * next input overwrites it.
 */
#include "features/catalog/presentation/widgets/no_product_notice.h"

#include "core/i18n/translation.h"
#include "shared/widgets/notices.h"

#include <QLineEdit>

#include <chrono>

void sayNoProductFor(QWidget* place, QLineEdit* field, const QString& typed)
{
    showNotice(place, ::tr(QStringLiteral("Aucun article pour « {a} »."), { { QStringLiteral("a"), typed } }),
               { .kind = NoticeKind::info, .duration = std::chrono::milliseconds(2000) });
    field->selectAll();
}
