#pragma once
// Parsing XML text that comes from outside (host state, files, the community service) with the
// framework's parser, after refusing the two constructs it cannot be trusted with: a document
// type declaration (its entities are expanded) and a processing instruction after the XML
// declaration (one that follows text inside an element sends the parser into an endless loop).
// Program elements and banks never contain either. Any thread.
#include <juce_core/juce_core.h>

#include <memory>

/** Strict UTF-8: every sequence complete and shortest, no surrogates, nothing above U+10FFFF.
    (The framework's own check lets broken sequences through, and its decoder then reads past the
    end of the text.) */
bool isValidUtf8 (const char* data, size_t size) noexcept;

/** Whether text is free of the constructs above (the leading XML declaration is allowed). */
bool isParseableXmlText (const juce::String& text);

/** juce::parseXML of text, or null when it is not parseable as above or does not parse. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
