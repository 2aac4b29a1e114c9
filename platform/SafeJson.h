#pragma once
// The one way into the framework's JSON parser for text that comes from a server: the community
// service's list, upload and delete replies and the release service's document. Any thread but the
// audio thread (it allocates); no shared state.
//
// The framework's parser trusts its input. It recurses once per level of nesting, so a reply of a
// few hundred kilobytes of "[" overflows the stack; and its text type decodes broken UTF-8 by
// reading past the end of the bytes (two bytes "[\xfc" are enough). Before a reply becomes text,
// its bytes are therefore checked in one linear pass: strict UTF-8, no zero byte, and arrays and
// objects nested at most maxOutsideJsonDepth levels, counted outside strings as the parser reads
// them (both quote characters, a backslash escaping the character after it). The replies of our
// services nest three levels. The parser also gathers a number's digits in fixed-size integers
// without a check, so a number with more digits than they hold is refused in the same pass.
#include <juce_core/juce_core.h>

/** Deepest nesting of arrays and objects accepted in a server reply. */
constexpr int maxOutsideJsonDepth = 64;
/** Most digits accepted before a number's decimal point or exponent (any 18-digit integer fits
    in 64 bits), and in its exponent, leading zeros aside (a double's exponent has at most 3). */
constexpr size_t maxOutsideJsonDigits = 18;
constexpr size_t maxOutsideJsonExponentDigits = 4;

struct OutsideJson
{
    enum class Outcome
    {
        parsed,  // value holds the root object or array
        notJson, // well-formed text that the parser does not read as an object or array
        refused  // bytes that must not reach the parser: problem says why
    };
    Outcome outcome = Outcome::refused;
    juce::var value;
    juce::String problem; // for refused and notJson replies, in words fit for a message

    bool isParsed() const noexcept { return outcome == Outcome::parsed; }
    bool isRefused() const noexcept { return outcome == Outcome::refused; }
};

/** Why these bytes may not go to the parser (not UTF-8, a zero byte, too deep, a number too long
    to read), or empty text
    when they may. Linear in size. */
juce::String checkOutsideJsonBytes (const char* data, size_t size);

/** The reply's bytes through checkOutsideJsonBytes and then the framework's parser. */
OutsideJson parseOutsideJson (const void* data, size_t size);

/** The same for text that is already a juce::String (its UTF-8 form is checked). */
OutsideJson parseOutsideJson (const juce::String& text);
