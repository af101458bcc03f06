#include "shared/inputs/business_inputs.h"

#include "core/i18n/translation.h"
#include "core/utils/money.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace {

// Takes what unsignedFigureRefusal takes, and says beside the field why anything else was refused.
class UnsignedFigureValidator final : public QValidator
{
public:
    explicit UnsignedFigureValidator(QLineEdit* field)
        : QValidator(field)
        , m_field(field)
    {
    }

    State validate(QString& input, int&) const override
    {
        const QString refusal = unsignedFigureRefusal(input);
        // A minus sign stays in the field, which reads as refused until it is taken out: the
        // figure is never turned into its opposite. Anything else is not taken at all.
        const State state = refusal.isEmpty() ? Acceptable : negative(input) ? Intermediate : Invalid;
        if (!refusal.isEmpty() && refusal != m_said) {
            // After the field has taken or put back its text: a notice is never shown from
            // inside an edit.
            QTimer::singleShot(0, m_field, [field = m_field, refusal] {
                if (field)
                    showNotice(field, refusal, { .kind = NoticeKind::error });
            });
        }
        // Said once while the text keeps the same fault.
        m_said = state == Intermediate ? refusal : QString();
        return state;
    }

    static bool negative(const QString& text) { return text.contains(u'-') || text.contains(QChar(0x2212)); }

private:
    QPointer<QLineEdit> m_field;
    mutable QString m_said;
};

} // namespace


QString moneyInput(const AppSession* session, qint64 amountMinor)
{
    const int decimals = currentCurrency(session).decimals;
    // Unsigned magnitude, so that the lowest 64-bit value has one too.
    const quint64 magnitude = amountMinor < 0 ? quint64(0) - quint64(amountMinor) : quint64(amountMinor);
    QString digits = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    if (decimals > 0)
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return amountMinor < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<qint64> parseMoney(const AppSession* session, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return currentCurrency(session).parse(trimmed);
}

QString percentInput(qint64 rateBp)
{
    const quint64 magnitude = rateBp < 0 ? quint64(0) - quint64(rateBp) : quint64(rateBp);
    const QString sign = rateBp < 0 ? QStringLiteral("-") : QString();
    const QString whole = QString::number(magnitude / 100);
    if (magnitude % 100 == 0)
        return sign + whole;
    return sign + whole + QLatin1Char(',') + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
}

QString unsignedFigureRefusal(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral("^[0-9\\s]*([.,][0-9\\s]*)?$"));
    if (figure.match(text).hasMatch())
        return {};
    if (text.contains(u'-') || text.contains(QChar(0x2212)))
        return tr(QStringLiteral("Une quantité ne peut pas être négative : saisissez-la sans signe moins."));
    static const QRegularExpression marks(QStringLiteral("[.,].*[.,]"));
    if (marks.match(text).hasMatch())
        return tr(QStringLiteral("Un seul séparateur décimal est accepté (une virgule ou un point)."));
    return tr(QStringLiteral("Saisissez un nombre : des chiffres et au plus une virgule."));
}

void acceptUnsignedFigure(QLineEdit* field)
{
    field->setValidator(new UnsignedFigureValidator(field));
}
