/*
 * Turns percent-encoded text back into plain bytes and splits form or query text into a map of
 * decoded fields. decodeForm cuts at '&' and at the first '=' before it decodes, so an encoded %26
 * or %3D inside a value can't split it.
 */
#include "UrlDecoding.h"

#include <cctype>

namespace cloudtest
{
std::string percentDecode (const std::string& text, bool plusIsSpace)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A cut-off or malformed escape such as "%4" or "%zz" fails this test and is copied as it
        // stands; stoi thus sees two hex digits and can't throw.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit ((unsigned char)text[i + 1]) &&
            std::isxdigit ((unsigned char)text[i + 2]))
        {
            out += (char)std::stoi (text.substr (i + 1, 2), nullptr, 16);
            i += 2;
        }
        else if (text[i] == '+' && plusIsSpace)
            out += ' ';
        else
            out += text[i];
    }
    return out;
}

std::map<std::string, std::string> decodeForm (const std::string& text)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find ('&', start);
        if (end == std::string::npos)
            end = text.size();
        const auto pair = text.substr (start, end - start);
        const auto eq = pair.find ('=');
        // A repeated name keeps its last value; a field without '=' gets an empty one.
        fields[percentDecode (pair.substr (0, eq), true)] =
            eq == std::string::npos ? std::string() : percentDecode (pair.substr (eq + 1), true);
        start = end + 1;
    }
    return fields;
}
} // namespace cloudtest
