/*
 * Turns the server's JSON into an AppRelease and orders version texts. fromJson() reads each key
 * through textField(), which separates absent from wrongly typed. compareVersions() cuts both
 * texts into three digit strings and lets the first difference decide, without converting to
 * integers.
 */
#include "features/updates/domain/app_release.h"

#include "features/updates/domain/update_exception.h"

#include "core/constants/app_info.h"
#include "core/i18n/translation.h"

#include <QStringList>

#include <array>

namespace {

// Absent and null both give nothing; a number or a list throws, so a malformed answer is not
// mistaken for an empty one.
std::optional<QString> textField(const nlohmann::ordered_json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw UpdateException(tr(QStringLiteral("Réponse de mise à jour illisible : « {a} » n'est pas un texte."),
                                 { { QStringLiteral("a"), QString::fromLatin1(key) } }));
    return QString::fromStdString(it->get<std::string>());
}

// The digits of one piece, without leading zeros ("" for 0), so that pieces of any length
// compare without overflow: first by length, then digit by digit.
QString numberOf(const QString& piece)
{
    QString digits;
    for (const QChar character : piece)
        if (character >= u'0' && character <= u'9')
            digits += character;
    // "007" becomes "7" and "000" becomes "", the same as a missing piece.
    qsizetype start = 0;
    while (start < digits.size() && digits.at(start) == u'0')
        ++start;
    return digits.mid(start);
}

std::array<QString, 3> piecesOf(const QString& version)
{
    // "1.10.0+5" loses "+5" and gives "1", "10" and "".
    const QStringList pieces = version.section(u'+', 0, 0).split(u'.');
    std::array<QString, 3> numbers;
    for (qsizetype i = 0; i < qsizetype(numbers.size()) && i < pieces.size(); ++i)
        numbers[size_t(i)] = numberOf(pieces.at(i));
    return numbers;
}

int compareNumbers(const QString& a, const QString& b)
{
    // With leading zeros gone, more digits means a larger number: "10" beats "9", which plain text
    // order would reverse.
    if (a.size() != b.size())
        return a.size() > b.size() ? 1 : -1;
    const int order = QString::compare(a, b);
    return order > 0 ? 1 : order < 0 ? -1 : 0;
}

} // namespace

AppRelease AppRelease::fromJson(const nlohmann::ordered_json& json)
{
    AppRelease release;
    // An answer that is not an object gives an empty release, which UpdateService::check() treats
    // as no update.
    if (!json.is_object())
        return release;
    release.version = textField(json, "version").value_or(QString()).trimmed();
    release.url = textField(json, "url").value_or(QString()).trimmed();
    if (const std::optional<QString> digest = textField(json, "sha256"))
        release.sha256 = digest->toLower();
    release.notes = textField(json, "notes").value_or(QString());
    return release;
}

int compareVersions(const QString& version)
{
    return compareVersions(version, AppInfo::version());
}

int compareVersions(const QString& version, const QString& installed)
{
    const std::array<QString, 3> given = piecesOf(version);
    const std::array<QString, 3> current = piecesOf(installed);
    // 1.10.0 against 1.9.3: the first pieces tie, 10 beats 9, and the third is not looked at.
    for (size_t i = 0; i < given.size(); ++i)
        if (const int order = compareNumbers(given[i], current[i]); order != 0)
            return order;
    return 0;
}
