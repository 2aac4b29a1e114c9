#pragma once
// The one way into the framework's XML parser for text that comes from outside: the host state,
// the bank file, program files, user presets and downloaded programs. Any thread but the audio
// thread (it allocates and reads files); no shared state.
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
#include <juce_core/juce_core.h>

#include <memory>

/** Deepest element nesting accepted; a bank of program elements nests seven levels. */
constexpr int maxOutsideXmlDepth = 256;

/** Strict UTF-8: every sequence complete and shortest, no surrogates, nothing above U+10FFFF. */
bool isValidUtf8 (const char* data, size_t size) noexcept;

/** The UTF-8 text of data up to its first zero byte (all of it when there is none), with every
    byte that does not begin a valid sequence replaced by U+FFFD, so that text with a stray byte
    (a name typed in another encoding, a damaged sector) still loads what it can. */
juce::String textBeforeZeroWithReplacements (const void* data, size_t size);

/** Whether text may go to the framework's parser: valid UTF-8; no document type declaration and
    no processing instruction except one leading XML declaration; no element nested deeper than
    maxOutsideXmlDepth; every '&' one of the five named references or a character reference to a
    Unicode scalar value other than 0; only plain white space inside tags, every attribute value
    quoted; every comment, CDATA section and closing tag terminated. What follows the root
    element's end is not read (except for the processing instruction and DOCTYPE rules). */
bool isParseableXmlText (const juce::String& text);

/** juce::parseXML of text, or null when it is not parseable as above or does not parse. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);

/** The file's bytes through textBeforeZeroWithReplacements and parseOutsideXml; null when the file
    cannot be read or its text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file);
