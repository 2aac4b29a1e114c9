/*
 * Saves the processor's settings into a host state block and gets them back. On the way out,
 * appendSettingElements adds one text element per setting to the program's XML and writeBlock
 * wraps that tree in a header and a final zero byte. On the way in, readBlock checks the wrapper
 * before it parses the text, and readSettingElements turns the elements into optionals. Absent or
 * empty text stays nullopt, so a caller can tell a setting that was not stored from a stored zero.
 */
#include "processor/HostState.h"

#include "platform/SafeXml.h"
#include "processor/PatchDigest.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace hoststate
{
const char* const fxBypassTags[numFxUnits] = {"FxBypassPhaser", "FxBypassChorus", "FxBypassDelay1",
                                              "FxBypassDelay2", "FxBypassReverb"};

namespace
{
constexpr uint32_t magic = 0x21324356; // "VC2!" read as a little-endian word

void appendSetting (juce::XmlElement& root, const char* tag, const juce::String& text)
{
    root.createNewChildElement (tag)->addTextElement (text);
}

/** The text of the first child element with the tag; empty when missing or without text. */
juce::String settingText (const juce::XmlElement& root, const char* tag)
{
    const auto* element = root.getChildByName (tag);
    return element != nullptr ? getOwnText (*element) : juce::String();
}

// Text without digits does not count as missing: "abc" yields 0 through parseIntegerPrefix, and
// only an absent or empty element yields nullopt.
std::optional<int> readInteger (const juce::XmlElement& root, const char* tag)
{
    const juce::String text = settingText (root, tag);
    if (text.isEmpty())
        return std::nullopt;
    return parseIntegerPrefix (text);
}

std::optional<bool> readFlag (const juce::XmlElement& root, const char* tag)
{
    if (const auto value = readInteger (root, tag))
        return *value != 0;
    return std::nullopt;
}

/** A decimal floating-point prefix ("C" locale); 0 without one; nothing when it is not finite. */
std::optional<double> readTuning (const juce::XmlElement& root)
{
    const std::string text = settingText (root, "Tuning").toStdString();
    if (text.empty())
        return std::nullopt;
    const char* p = text.c_str();
    const char* const end = p + text.size();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand first.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double value = 0.0;
    const auto result = std::from_chars (p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    // A number too large for a double, such as "1e999", is reported as out of range, whereas "inf"
    // and "nan" parse successfully and are caught by isfinite.
    if (result.ec != std::errc() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

/** Negative sizes all mean "none"; the upper bound keeps a crafted state from asking for an
    editor whose image cannot be allocated. */
std::optional<int> readEditorExtent (const juce::XmlElement& root, const char* tag, int maximum)
{
    // For the width, -20 becomes -1, 800 stays and 9000 becomes 7008.
    if (const auto value = readInteger (root, tag))
        return *value < 0 ? -1 : std::min (*value, maximum);
    return std::nullopt;
}
} // namespace

int parseIntegerPrefix (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (!p.isEmpty() && p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Capping at INT_MAX + 1 after each digit keeps the next multiplication far inside long
        // long, however many digits follow. The cap lies one above INT_MAX so that "-2147483648"
        // survives the negation, while "2147483648" is cut to 2147483647 by jlimit below.
        value = value * 10 + (*p - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    return (int)juce::jlimit ((long long)INT_MIN, (long long)INT_MAX, value);
}

juce::String formatGeneral (double value)
{
    char text[32];
    // to_chars writes no terminating zero, so the length goes to the String explicitly. 440.0
    // gives "440" and 442.12345 gives "442.123".
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6);
    return juce::String (text, (size_t)(result.ptr - text));
}

void appendSettingElements (juce::XmlElement& root, const Settings& s)
{
    appendSetting (root, "ProgramIndex", juce::String (s.programIndex));
    appendSetting (root, "Tuning", formatGeneral (s.tuningHz));
    appendSetting (root, "MidiProgramChangeFilter", s.midiProgramChangeFilter ? "1" : "0");
    appendSetting (root, "MobileEditor", s.mobileEditor ? "1" : "0");
    appendSetting (root, "MobileEditorSize", juce::String (s.mobileEditorSize));
    appendSetting (root, "DesktopEditorSize", juce::String (s.desktopEditorSize));
    appendSetting (root, "EditorWidth", juce::String (s.editorWidth));
    appendSetting (root, "EditorHeight", juce::String (s.editorHeight));
    appendSetting (root, "KnobMode", juce::String (s.knobMode));
    appendSetting (root, "BackgroundAudio", s.backgroundAudio ? "1" : "0");
    appendSetting (root, "BreathCC", juce::String (s.breathCC));
    appendSetting (root, "VibratoCC", juce::String (s.vibratoCC));
    appendSetting (root, "GlideCC", juce::String (s.glideCC));
    for (int u = 0; u < numFxUnits; ++u)
        appendSetting (root, fxBypassTags[u], s.fxBypass[(size_t)u] ? "1" : "0");
}

RestoredSettings readSettingElements (const juce::XmlElement& root)
{
    RestoredSettings r;
    r.programIndex = readInteger (root, "ProgramIndex");
    if (const auto mode = readInteger (root, "KnobMode"))
        r.knobMode = (*mode == 0 || *mode == 1) ? *mode : 0;
    r.breathCC = readInteger (root, "BreathCC");
    r.vibratoCC = readInteger (root, "VibratoCC");
    r.glideCC = readInteger (root, "GlideCC");
    r.backgroundAudio = readFlag (root, "BackgroundAudio");
    r.tuningHz = readTuning (root);
    r.midiProgramChangeFilter = readFlag (root, "MidiProgramChangeFilter");
    r.mobileEditor = readFlag (root, "MobileEditor");
    if (const auto size = readInteger (root, "MobileEditorSize"))
        r.mobileEditorSize = juce::jlimit (1, 2, *size);
    if (const auto size = readInteger (root, "DesktopEditorSize"))
        r.desktopEditorSize = juce::jlimit (1, 5, *size);
    r.editorWidth = readEditorExtent (root, "EditorWidth", maxEditorWidth);
    r.editorHeight = readEditorExtent (root, "EditorHeight", maxEditorHeight);
    for (int u = 0; u < numFxUnits; ++u)
        r.fxBypass[(size_t)u] = readFlag (root, fxBypassTags[u]);
    return r;
}

void writeBlock (const juce::XmlElement& root, juce::MemoryBlock& dest)
{
    dest.reset();
    {
        // The stream's destructor trims dest to the bytes written, so the inner scope must close
        // before getSize is used below.
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int)magic);
        out.writeInt (0);
        root.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }
    // The 9 is the magic, the length word and the final zero byte: a block of 109 bytes stores
    // 100.
    const auto length = (uint32_t)(dest.getSize() - 9);
    static_cast<uint32_t*> (dest.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
}

std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;
    const uint32_t length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap round and
    // pass. The zero byte is tested last because its index is known to lie within the data only
    // after the size test; extra bytes behind it are accepted.
    if (length == 0 || (uint64_t)length + 9 > (uint64_t)sizeInBytes || bytes[8 + length] != 0)
        return nullptr;

    const char* text = bytes + 8;
    if (std::memchr (text, 0, length) != nullptr || !isValidUtf8 (text, length))
        return nullptr;

    return parseOutsideXml (juce::String::fromUTF8 (text, (int)length));
}
} // namespace hoststate
