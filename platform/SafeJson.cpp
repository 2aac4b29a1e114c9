#include "platform/SafeJson.h"

#include "platform/SafeXml.h"

#include <cstring>

namespace
{
/** The length of the number that starts at data[i] (a digit), and whether the framework's reader
    can hold it: it gathers the digits before a decimal point or exponent in a 64-bit integer and
    the digits of an exponent in an int, both without a check, so more than maxOutsideJsonDigits
    integer digits or maxOutsideJsonExponentDigits exponent digits (leading zeros aside, which it
    skips) would overflow them. */
size_t scanNumber (const char* data, size_t size, size_t i, bool& holdable) noexcept
{
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    size_t integerDigits = 0;
    for (; i < size && isDigit (data[i]); ++i)
        ++integerDigits;
    if (i < size && data[i] == '.')
        for (++i; i < size && isDigit (data[i]); ++i)
        {
        }
    size_t exponentDigits = 0;
    if (i < size && (data[i] == 'e' || data[i] == 'E'))
    {
        ++i;
        if (i < size && (data[i] == '+' || data[i] == '-'))
            ++i;
        for (; i < size && isDigit (data[i]); ++i)
            if (exponentDigits > 0 || data[i] != '0')
                ++exponentDigits;
    }
    holdable = integerDigits <= maxOutsideJsonDigits && exponentDigits <= maxOutsideJsonExponentDigits;
    return i;
}

/** In one pass: the nesting the parser will recurse into, and the numbers it will read. A bracket
    or quote that the parser would not read as one makes it stop with an error there, so the count
    never falls behind the parser's up to the point where it stops. What follows the root is
    counted too, which can only refuse more. */
juce::String structureProblem (const char* data, size_t size)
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
                return "the reply nests deeper than " + juce::String (maxOutsideJsonDepth) + " levels";
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            if (c >= '0' && c <= '9')
            {
                bool holdable = true;
                i = scanNumber (data, size, i, holdable) - 1;
                if (!holdable)
                    return "the reply holds a number with more digits than it can be read with";
            }
            break;
        }
    }
    return {};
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
    return structureProblem (data, size);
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
