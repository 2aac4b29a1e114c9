/*
 * Checks raw bytes for strict UTF-8 and screens decoded XML text before the framework parses it.
 * The XML functions do not run the byte check themselves.
 */
#include "processor/SafeXml.h"

#include <cstdint>

bool isValidUtf8 (const char* data, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    const auto* const end = p + size;
    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;
        int extra;
        uint32_t code;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            code = lead & 0x1f;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            code = lead & 0x0f;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            code = lead & 0x07;
        }
        else
            return false;
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            // Bytes e2 82 ac give 2, then 0x82, then 0x20ac.
            code = (code << 6) | (p[i] & 0x3fu);
        }
        p += extra;
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and codes past Unicode's end: c0 af decodes to 0x2f,
        // below the two-byte minimum 0x80.
        if (code < smallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

bool isParseableXmlText (const juce::String& text)
{
    auto body = text.trimStart();
    if (body.startsWith ("<?xml"))
    {
        const int end = body.indexOf ("?>");
        if (end < 0)
            return false;
        // The declaration's own opening must go, or the search below would refuse every text that
        // has one.
        body = body.substring (end + 2);
    }
    // A plain search, so a match inside a comment or CDATA section also refuses the text.
    return !body.contains ("<?") && !body.containsIgnoreCase ("<!DOCTYPE");
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    return isParseableXmlText (text) ? juce::parseXML (text) : nullptr;
}
