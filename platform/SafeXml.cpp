#include "platform/SafeXml.h"

#include "platform/BoundedFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
/** Length of the valid UTF-8 sequence at p (n > 0 bytes available), 0 when there is none. */
size_t sequenceLength (const unsigned char* p, size_t n) noexcept
{
    const unsigned lead = p[0];
    if (lead < 0x80)
        return 1;
    size_t length;
    uint32_t code;
    if ((lead & 0xe0) == 0xc0)
        length = 2, code = lead & 0x1fu;
    else if ((lead & 0xf0) == 0xe0)
        length = 3, code = lead & 0x0fu;
    else if ((lead & 0xf8) == 0xf0)
        length = 4, code = lead & 0x07u;
    else
        return 0;
    if (length > n)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((p[k] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3fu);
    }
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

bool isScalarValue (uint64_t code) noexcept
{
    return code != 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
}

/** The white space and name characters of the framework's parser, ASCII only: a name or a gap
    that the parser would read differently is refused rather than guessed at. */
bool isSpace (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

char lower (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/** One pass over the text that reads markup where the framework's parser reads it (prolog, start
    tags with their attributes, content with references, comments, CDATA and closing tags) and
    counts the nesting it will recurse into. Anything it does not read the same way is refused, so
    that the count can never fall behind the parser's. Ends with the root element, after which the
    parser reads nothing. */
class MarkupCheck
{
public:
    MarkupCheck (const char* text, const char* textEnd, const OutsideXmlLimits& l) noexcept
        : p (text), end (textEnd), limits (l)
    {
    }

    bool run() noexcept
    {
        skipSpace();
        if (at ("<?xml") && !skipPast ("?>"))
            return false;
        for (;;)
        {
            skipSpace();
            if (!at ("<!--"))
                break;
            p += 4;
            if (!skipPast ("-->"))
                return false;
        }
        if (p == end || *p != '<')
            return false; // no root element

        int depth = 0;
        for (;;)
        {
            // p is at the '<' of a start tag.
            if (++elements > limits.maxElements)
                return false;
            switch (startTag())
            {
            case Tag::refused:
                return false;
            case Tag::empty:
                if (depth == 0)
                    return true;
                break;
            case Tag::open:
                if (++depth > maxOutsideXmlDepth)
                    return false;
                break;
            }

            // Content up to the next start tag.
            for (;;)
            {
                if (p == end)
                    return false; // an element that never ends
                if (*p == '&')
                {
                    if (!reference())
                        return false;
                    continue;
                }
                if (*p != '<')
                {
                    ++p;
                    continue;
                }
                if (at ("<!--"))
                {
                    p += 4;
                    if (!skipPast ("-->"))
                        return false;
                    continue;
                }
                if (at ("<![CDATA["))
                {
                    if (++elements > limits.maxElements)
                        return false;
                    p += 9;
                    if (!skipPast ("]]>"))
                        return false;
                    continue;
                }
                if (at ("</"))
                {
                    // The parser does not compare the closing tag's name: it skips to its '>'.
                    if (!skipPast (">"))
                        return false;
                    if (--depth == 0)
                        return true;
                    continue;
                }
                break; // a start tag, or "<?", "<!", "< " that startTag refuses
            }
        }
    }

private:
    enum class Tag
    {
        refused,
        empty,
        open
    };

    bool at (std::string_view literal) const noexcept
    {
        return (size_t)(end - p) >= literal.size() && std::memcmp (p, literal.data(), literal.size()) == 0;
    }

    bool atIgnoringCase (std::string_view literal) const noexcept
    {
        if ((size_t)(end - p) < literal.size())
            return false;
        for (size_t i = 0; i < literal.size(); ++i)
            if (lower (p[i]) != literal[i])
                return false;
        return true;
    }

    /** Moves past the next terminator; false when there is none. */
    bool skipPast (std::string_view terminator) noexcept
    {
        const size_t found = std::string_view (p, (size_t)(end - p)).find (terminator);
        if (found == std::string_view::npos)
            return false;
        p += found + terminator.size();
        return true;
    }

    void skipSpace() noexcept
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    void skipName() noexcept
    {
        while (p < end && isNameChar (*p))
            ++p;
    }

    /** At '&': one of the five named references (in any letter case, as the parser reads them) or
        a character reference to a Unicode scalar value. The parser searches the rest of the text
        for the ';' of anything else, once per '&'. */
    bool reference() noexcept
    {
        ++p;
        for (std::string_view name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            if (atIgnoringCase (name))
            {
                p += name.size();
                return true;
            }
        if (p == end || *p != '#')
            return false;
        ++p;
        uint64_t code = 0;
        int digits = 0;
        if (p < end && (*p == 'x' || *p == 'X'))
        {
            for (++p; p < end; ++p)
            {
                const int value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)*p);
                if (value < 0)
                    break;
                if (++digits > 8)
                    return false;
                code = (code << 4) | (uint64_t)value;
            }
        }
        else
        {
            for (; p < end && *p >= '0' && *p <= '9'; ++p)
            {
                if (++digits > 12)
                    return false;
                code = code * 10 + (uint64_t)(*p - '0');
            }
        }
        if (digits == 0 || p == end || *p != ';')
            return false;
        ++p;
        return isScalarValue (code);
    }

    /** At '<': a name, then attributes name="value" or name='value' separated by white space only,
        then "/>" or ">". */
    Tag startTag() noexcept
    {
        ++p;
        if (p == end || !isNameChar (*p))
            return Tag::refused;
        skipName();
        for (int attributes = 0;; ++attributes)
        {
            skipSpace();
            if (at ("/>"))
            {
                p += 2;
                return Tag::empty;
            }
            if (p < end && *p == '>')
            {
                ++p;
                return Tag::open;
            }
            if (p == end || !isNameChar (*p) || attributes == limits.maxAttributes)
                return Tag::refused;
            skipName();
            skipSpace();
            if (p == end || *p != '=')
                return Tag::refused;
            ++p;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return Tag::refused;
            const char quote = *p++;
            for (;;)
            {
                if (p == end)
                    return Tag::refused;
                if (*p == quote)
                {
                    ++p;
                    break;
                }
                if (*p != '&')
                    ++p;
                else if (!reference())
                    return Tag::refused;
            }
        }
    }

    const char* p;
    const char* const end;
    const OutsideXmlLimits& limits;
    int elements = 0;
};

bool containsDoctype (std::string_view text) noexcept
{
    constexpr std::string_view doctype = "<!doctype";
    for (size_t i = text.find ("<!"); i != std::string_view::npos; i = text.find ("<!", i + 2))
    {
        if (text.size() - i < doctype.size())
            return false;
        size_t k = 2;
        while (k < doctype.size() && lower (text[i + k]) == doctype[k])
            ++k;
        if (k == doctype.size())
            return true;
    }
    return false;
}
} // namespace

bool isValidUtf8 (const char* data, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size;)
    {
        const size_t n = sequenceLength (p + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String textBeforeZeroWithReplacements (const void* data, size_t size, bool* replaced)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    const void* zero = size > 0 ? std::memchr (bytes, 0, size) : nullptr;
    const size_t length = zero != nullptr ? (size_t)(static_cast<const unsigned char*> (zero) - bytes) : size;
    const bool valid = isValidUtf8 (reinterpret_cast<const char*> (bytes), length);
    if (replaced != nullptr)
        *replaced = !valid;
    if (valid)
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int)length);

    std::string clean;
    clean.reserve (length);
    for (size_t i = 0; i < length;)
    {
        const size_t n = sequenceLength (bytes + i, length - i);
        if (n == 0)
        {
            clean += "\xef\xbf\xbd";
            ++i;
        }
        else
        {
            clean.append (reinterpret_cast<const char*> (bytes + i), n);
            i += n;
        }
    }
    return juce::String::fromUTF8 (clean.data(), (int)clean.size());
}

bool isParseableXmlText (const juce::String& text, const OutsideXmlLimits& limits)
{
    // The bytes as stored: a string made from unchecked bytes may hold broken sequences, which
    // the framework's decoder would read past the end of.
    const char* const start = text.toRawUTF8();
    const size_t size = std::strlen (start);
    if (!isValidUtf8 (start, size))
        return false;
    const std::string_view all (start, size);

    size_t body = 0;
    while (body < size && isSpace (all[body]))
        ++body;
    if (all.substr (body).starts_with ("<?xml"))
    {
        const size_t declarationEnd = all.find ("?>", body);
        if (declarationEnd == std::string_view::npos)
            return false;
        body = declarationEnd + 2;
    }
    if (all.find ("<?", body) != std::string_view::npos || containsDoctype (all))
        return false;

    return MarkupCheck (start, start + size, limits).run();
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, const OutsideXmlLimits& limits)
{
    return isParseableXmlText (text, limits) ? juce::parseXML (text) : nullptr;
}

OutsideFileBytes readOutsideFile (const juce::File& file, const OutsideXmlLimits& limits)
{
    OutsideFileBytes result;
    if (file == juce::File())
    {
        result.missing = true;
        result.problem = "there is no such file";
        return result;
    }
    auto read = platform::readRegularFile (file.getFullPathName().toStdString(), limits.maxBytes);
    if (read.status != platform::BoundedRead::Status::ok)
    {
        result.missing = read.status == platform::BoundedRead::Status::missing;
        result.problem = juce::String::fromUTF8 (read.reason.c_str());
        return result;
    }
    result.ok = true;
    result.bytes = std::move (read.bytes);
    return result;
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file, const OutsideXmlLimits& limits,
                                                       juce::String* problem)
{
    const auto read = readOutsideFile (file, limits);
    if (!read.ok)
    {
        if (problem != nullptr)
            *problem = read.problem;
        return nullptr;
    }
    auto root =
        parseOutsideXml (textBeforeZeroWithReplacements (read.bytes.data(), read.bytes.size()), limits);
    if (root == nullptr && problem != nullptr)
        *problem = "it is not XML that can be read";
    return root;
}
