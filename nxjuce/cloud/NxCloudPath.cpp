/*
 * Splits document paths into components and checks text for well-formed UTF-8, in two stateless
 * functions that share no data.
 */
#include "nxjuce/cloud/NxCloudPath.h"

namespace nxjuce
{
juce::StringArray splitDocumentPath (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path, "/", "");
    juce::StringArray kept;
    for (const auto& p : parts)
        if (p.trim().isNotEmpty())
            kept.add (p);
    return kept;
}

bool isWellFormedUtf8 (const juce::String& text)
{
    const auto* p = (const unsigned char*)text.toRawUTF8();
    while (*p != 0)
    {
        const unsigned c = *p++;
        if (c < 0x80)
            continue;
        int extra = 0;
        unsigned code = 0;
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1, code = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef)
            extra = 2, code = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4)
            extra = 3, code = c & 0x07;
        else
            return false;
        // The smallest value that needs this many bytes. The bytes e0 80 80 decode to 0, below
        // 0x800, and are rejected as overlong.
        const unsigned minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        for (int i = 0; i < extra; ++i, ++p)
        {
            // The terminating zero fails this test too, so a sequence cut short never reads past
            // the end.
            if ((*p & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3f);
        }
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}
} // namespace nxjuce
