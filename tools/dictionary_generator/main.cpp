// dictionary_generator: turns the French-to-English dictionary into a C++ source.
//
//   dictionary_generator <dictionary.tsv> <output .cpp>
//
// The dictionary is UTF-8 text, one entry a line: the French text, one tab, the English text,
// and, for a French text that has more than one English rendering, one more tab and the name of
// the context the entry belongs to (letters only, such as "stockRegister"; see TextContext).
// Inside a text, "\n" stands for a line break, "\t" for a tab and "\\" for a backslash; any
// other backslash sequence, a raw control character, an empty line and an empty side are
// refused, so a text's own characters can never be taken for the format's. A trailing "\r"
// (a checkout with Windows line ends) is dropped.
//
// The build fails, naming the line, when two entries have the same French text in the same
// context (the plain entry has none), or when an
// English text does not carry exactly its French text's placeholders ("{a}", "{path}": a name
// in braces) in the same order: `tr` fills the placeholders after the lookup, so a lost or
// reordered one would show a wrong or half-filled text in English only.
//
// The output defines dictionaryEntries() (core/i18n/dictionary.h) over one constant array of
// UTF-16 literals, in the order of the file.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string french;
    std::string english;
    std::string context;
    int line = 0;
};

class DictionaryError : public std::runtime_error
{
public:
    DictionaryError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message)
    {
    }
};

// The text of one side with its escapes resolved.
std::string unescape(const std::string& raw, int line)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw DictionaryError(line, "raw control character (write line breaks as \\n)");
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i + 1 == raw.size())
            throw DictionaryError(line, "lone backslash at the end of a text (write \\\\)");
        switch (raw[++i]) {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            throw DictionaryError(line, std::string("unknown escape \\") + raw[i] + " (write a backslash as \\\\)");
        }
    }
    return text;
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isContextName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// The placeholders of a text in their order: "{", a name, "}". Other braces are plain text.
std::vector<std::string> placeholders(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        if (end >= text.size() || !isNameStart(text[end]))
            continue;
        while (end < text.size() && isNameChar(text[end]))
            ++end;
        if (end < text.size() && text[end] == '}')
            found.push_back(text.substr(open, end - open + 1));
    }
    return found;
}

std::string joined(const std::vector<std::string>& names)
{
    if (names.empty())
        return "none";
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// UTF-8 to UTF-16 code units; refuses malformed input.
std::u16string utf16(const std::string& text, int line)
{
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            code = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            code = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            code = lead & 0x07;
        } else {
            throw DictionaryError(line, "invalid UTF-8");
        }
        if (i + length > text.size())
            throw DictionaryError(line, "invalid UTF-8 (truncated sequence)");
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                throw DictionaryError(line, "invalid UTF-8");
            code = (code << 6) | (next & 0x3f);
        }
        static constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            throw DictionaryError(line, "invalid UTF-8");
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16_t>(0xd800 + (code >> 10));
            units += static_cast<char16_t>(0xdc00 + (code & 0x3ff));
        } else {
            units += static_cast<char16_t>(code);
        }
        i += length;
    }
    return units;
}

// A u"" literal of the text and its length in UTF-16 units. Every character outside printable
// ASCII is written as a universal character name, so the generated source is plain ASCII.
std::string literal(const std::string& text, int line)
{
    const std::u16string units = utf16(text, line);
    std::ostringstream out;
    out << "QStringView(u\"";
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == u'"' || unit == u'\\') {
            out << '\\' << static_cast<char>(unit);
        } else if (unit == u'\n') {
            out << "\\n";
        } else if (unit == u'\t') {
            out << "\\t";
        } else if (unit >= 0x20 && unit < 0x7f) {
            out << static_cast<char>(unit);
        } else if (unit >= 0xd800 && unit <= 0xdbff) {
            const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) + (units[i + 1] - 0xdc00);
            ++i;
            out << "\\U";
            for (int shift = 28; shift >= 0; shift -= 4)
                out << hex[(code >> shift) & 0xf];
        } else {
            out << "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out << hex[(unit >> shift) & 0xf];
        }
    }
    out << "\", " << units.size() << ")";
    return out.str();
}

std::vector<Entry> readDictionary(std::istream& input)
{
    std::vector<Entry> entries;
    std::map<std::string, int> lineOfKey;
    std::string raw;
    int line = 0;
    while (std::getline(input, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (raw.empty())
            throw DictionaryError(line, "empty line");
        const std::size_t tab = raw.find('\t');
        if (tab == std::string::npos)
            throw DictionaryError(line, "no tab between the French and the English text");
        const std::size_t contextTab = raw.find('\t', tab + 1);
        if (contextTab != std::string::npos && raw.find('\t', contextTab + 1) != std::string::npos)
            throw DictionaryError(line, "more than two tabs (write a tab inside a text as \\t)");
        Entry entry { unescape(raw.substr(0, tab), line), unescape(raw.substr(tab + 1, contextTab - tab - 1), line), {},
                      line };
        if (contextTab != std::string::npos) {
            entry.context = raw.substr(contextTab + 1);
            if (!isContextName(entry.context))
                throw DictionaryError(line, "a context is a name of letters only, not \"" + entry.context + "\"");
        }
        if (entry.french.empty() || entry.english.empty())
            throw DictionaryError(line, "empty French or English text");
        utf16(entry.french, line);
        utf16(entry.english, line);
        const auto [known, inserted] = lineOfKey.emplace(entry.context + '\t' + entry.french, line);
        if (!inserted)
            throw DictionaryError(line, "duplicate French text (first at line " + std::to_string(known->second)
                                            + "): \"" + raw.substr(0, tab) + "\""
                                            + (entry.context.empty() ? "" : " in the context " + entry.context));
        const std::vector<std::string> french = placeholders(entry.french);
        const std::vector<std::string> english = placeholders(entry.english);
        if (french != english)
            throw DictionaryError(line, "placeholders differ: French " + joined(french) + ", English " + joined(english)
                                            + " (same ones, same order expected)");
        entries.push_back(std::move(entry));
    }
    if (input.bad())
        throw std::runtime_error("read error");
    return entries;
}

std::string source(const std::vector<Entry>& entries, const std::string& inputName)
{
    std::ostringstream out;
    out << "// Generated by dictionary_generator from " << inputName << ". Do not edit: change the dictionary.\n\n"
        << "#include \"core/i18n/dictionary.h\"\n\n"
        << "namespace {\n\n"
        << "constexpr DictionaryEntry entries[] = {\n";
    for (const Entry& entry : entries)
        out << "    { " << literal(entry.french, entry.line) << ",\n      " << literal(entry.english, entry.line) << ",\n      "
            << literal(entry.context, entry.line) << " },\n";
    out << "};\n\n"
        << "} // namespace\n\n"
        << "std::span<const DictionaryEntry> dictionaryEntries()\n"
        << "{\n"
        << "    return entries;\n"
        << "}\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <dictionary.tsv> <output .cpp>\n";
        return 2;
    }
    const std::string inputName = argv[1];
    try {
        std::ifstream input(inputName, std::ios::binary);
        if (!input)
            throw std::runtime_error("cannot open the dictionary");
        const std::vector<Entry> entries = readDictionary(input);
        if (entries.empty())
            throw std::runtime_error("the dictionary is empty");
        const std::string content = source(entries, inputName.substr(inputName.find_last_of("/\\") + 1));
        std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
        output << content;
        output.close();
        if (!output)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << inputName << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
