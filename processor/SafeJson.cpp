#include "processor/SafeJson.h"

#include "platform/SafeXml.h"

#include <cstring>

namespace
{
/** The nesting the parser will recurse into, counted in one pass. A bracket or quote that the
    parser would not read as one makes it stop with an error there, so the count never falls
    behind the parser's up to the point where it stops. What follows the root is counted too,
    which can only refuse more. */
bool nestsWithinBound (const char* data, size_t size) noexcept
{
    int depth = 0;
    char quote = 0; // the quote character of the string being read, 0 outside strings
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (quote != 0)
        {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == quote)
                quote = 0;
            continue;
        }
        switch (c)
        {
        case '"':
        case '\'':
            quote = c;
            break;
        case '[':
        case '{':
            if (++depth > maxOutsideJsonDepth)
                return false;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

OutsideJson parseCheckedText (const juce::String& text)
{
    OutsideJson out;
    const auto result = juce::JSON::parse (text, out.value);
    if (result.failed() || !(out.value.isObject() || out.value.isArray()))
    {
        out.outcome = OutsideJson::Outcome::notJson;
        out.value = juce::var();
        out.problem = "the reply is not JSON";
        return out;
    }
    out.outcome = OutsideJson::Outcome::parsed;
    return out;
}
} // namespace

juce::String checkOutsideJsonBytes (const char* data, size_t size)
{
    if (size > 0 && data == nullptr)
        return "the reply is missing";
    if (!isValidUtf8 (data, size))
        return "the reply is not UTF-8 text";
    if (size > 0 && std::memchr (data, 0, size) != nullptr)
        return "the reply holds a zero byte";
    if (!nestsWithinBound (data, size))
        return "the reply nests deeper than " + juce::String (maxOutsideJsonDepth) + " levels";
    return {};
}

OutsideJson parseOutsideJson (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    if (auto problem = checkOutsideJsonBytes (bytes, size); problem.isNotEmpty())
    {
        OutsideJson out;
        out.problem = std::move (problem);
        return out;
    }
    // Checked: the text type reads exactly these bytes.
    return parseCheckedText (juce::String::fromUTF8 (bytes, (int)size));
}

OutsideJson parseOutsideJson (const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    if (auto problem = checkOutsideJsonBytes (utf8, size); problem.isNotEmpty())
    {
        OutsideJson out;
        out.problem = std::move (problem);
        return out;
    }
    return parseCheckedText (text);
}
