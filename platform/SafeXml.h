#pragma once
// The one way into the framework's XML parser for text that comes from outside: the host state,
// the bank file, program files, user presets, downloaded programs and the settings files. Any
// thread but the audio thread (it allocates and reads files); no shared state.
//
// The framework's parser trusts its input. Given a processing instruction followed by text inside
// an element it loops forever; it recurses once per level of nesting (a deep document overflows the
// stack); an '&' without a ';' after it makes it search the rest of the text each time (quadratic);
// a document type declaration has its entities expanded; broken UTF-8 makes its decoder read past
// the end of the text; and a character reference to a non-character (&#xD800;) puts text into a
// program that is not UTF-8, so that the state written with it would later be refused. Before the
// parser runs, the text is therefore checked in one linear pass that follows the parser's own
// reading of markup, and refused when it holds any of these. Program elements, banks and host
// states as this system (or any XML writer) writes them never contain them.
//
// Time and memory are bounded as well: a file is read only when it is a regular file of at most
// a size that fits its kind (platform/BoundedFile.h), and a document may hold only so many
// elements, and an element only so many attributes (the engine's reader of program text checks
// attributes one against another, quadratic in their number).
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>

/** Deepest element nesting accepted; a bank of program elements nests seven levels. */
constexpr int maxOutsideXmlDepth = 256;

/** What one kind of outside document may hold. Elements are counted over all levels (CDATA
    sections with them: each becomes a node); attributes per element. */
struct OutsideXmlLimits
{
    size_t maxBytes;   // of a file of this kind
    int maxElements;   // in the whole document
    int maxAttributes; // on one element
};

/** No element that this system writes has more than ten attributes: program elements have none,
    a settings value two, the framework's audio set-up element about ten. */
constexpr int maxOutsideXmlAttributes = 64;

/** One program element as a file (".zelprog", a user preset, a hand-over from a second launch).
    As written it is about 10 KB with some 260 elements (200 synth parameters, five effects); the
    comment is free text of any length. 4 MB leaves room for a comment of a few thousand pages,
    and 262,144 elements for a thousand times the elements of a complete program. */
constexpr OutsideXmlLimits programXmlLimits{size_t{4} << 20, 262144, maxOutsideXmlAttributes};

/** The bank file and any file of programs. The system writes 128 programs (the factory bank is
    1.3 MB); the format has no count, and a bank made from others can hold many more. 256 MB holds
    16,384 programs (128 banks of 128) of 16 KB each, and 8,388,608 elements 512 per program. */
constexpr OutsideXmlLimits bankXmlLimits{size_t{256} << 20, 8388608, maxOutsideXmlAttributes};

/** A settings file: a few dozen values, the largest the standalone's plug-in state in base64
    (4/3 of a host state, which is one program element and eighteen settings). 16 MB is twice a
    state with a program at its bound above; 65,536 elements are a thousand times what is written. */
constexpr OutsideXmlLimits settingsXmlLimits{size_t{16} << 20, 65536, maxOutsideXmlAttributes};

/** Text handed over whole (a host state, a download) where no kind is named: the largest kind. */
constexpr OutsideXmlLimits defaultOutsideXmlLimits = bankXmlLimits;

/** Strict UTF-8: every sequence complete and shortest, no surrogates, nothing above U+10FFFF. */
bool isValidUtf8 (const char* data, size_t size) noexcept;

/** The UTF-8 text of data up to its first zero byte (all of it when there is none), with every
    byte that does not begin a valid sequence replaced by U+FFFD, so that text with a stray byte
    (a name typed in another encoding, a damaged sector) still loads what it can. replaced, when
    given, tells whether any byte was replaced. */
juce::String textBeforeZeroWithReplacements (const void* data, size_t size, bool* replaced = nullptr);

/** Whether text may go to the framework's parser: valid UTF-8; no document type declaration and
    no processing instruction except one leading XML declaration; no element nested deeper than
    maxOutsideXmlDepth; every '&' one of the five named references or a character reference to a
    Unicode scalar value other than 0; only plain white space inside tags, every attribute value
    quoted; every comment, CDATA section and closing tag terminated; no more elements and
    attributes than limits allow. What follows the root element's end is not read (except for the
    processing instruction and DOCTYPE rules). */
bool isParseableXmlText (const juce::String& text, const OutsideXmlLimits& limits = defaultOutsideXmlLimits);

/** juce::parseXML of text, or null when it is not parseable as above or does not parse. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text,
                                                   const OutsideXmlLimits& limits = defaultOutsideXmlLimits);

/** The bytes of a file read with limits.maxBytes as its bound (platform::readRegularFile), or why
    they could not be read: not a regular file (a FIFO, a device), too large, or a read error. */
struct OutsideFileBytes
{
    bool ok = false;
    bool missing = false; // no such file
    std::string bytes;    // when ok
    juce::String problem; // when not ok: why, as a clause for a message
};
OutsideFileBytes readOutsideFile (const juce::File& file, const OutsideXmlLimits& limits);

/** The file's bytes (read as readOutsideFile does) through textBeforeZeroWithReplacements and
    parseOutsideXml; null when the file cannot be read or its text is refused or does not parse.
    problem, when given, receives why: a clause such as "it is not a regular file" or "it is not
    XML that can be read". */
std::unique_ptr<juce::XmlElement>
parseOutsideXmlFile (const juce::File& file, const OutsideXmlLimits& limits = defaultOutsideXmlLimits,
                     juce::String* problem = nullptr);
