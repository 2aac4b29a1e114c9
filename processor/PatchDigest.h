#pragma once
// Texts and the sound digest of a program element ("ZELState" / "CurrentProgram" / "ZELProgram"
// with its "FXProgram"). Free functions on juce::XmlElement trees; any thread, no shared state.
//
// The digest (PatchMD5) is the MD5 of the UTF-8 bytes of one string, written as 32 lower-case
// hexadecimal digits: the texts of the synth parameter elements (tags containing "Dummy" and empty
// texts left out), then for every Fx0..Fx4 of the first FXProgram its FxName text followed by its
// parameter texts (the same two omissions). Name, author, comment and PatchMD5 take no part.
#include <juce_core/juce_core.h>

/** The element's own text: its text children joined (nested elements left out). */
juce::String getOwnText (const juce::XmlElement& element);

/** The text of the first child (a text node) of the first child element with that tag; empty when
    there is none. */
juce::String getChildElementText (const juce::XmlElement& element, juce::StringRef tag);

/** The text of the first child of CurrentProgram/ZELProgram/tag; "(Error: Invalid Data)" when one
    of these elements is missing, empty when the element has no text. */
juce::String getProgramElementText (const juce::XmlElement& program, juce::StringRef tag);

/** The text getProgramElementText gives for a program without the asked element. */
extern const char* const invalidProgramDataText;

/** The digest with every parameter text trimmed of white space (FxName texts as they are). Needs
    CurrentProgram/ZELProgram (Parameters may be missing); empty when that is missing. */
juce::String computePatchMd5 (const juce::XmlElement& program);

/** The digest over the texts as they are. Needs CurrentProgram/ZELProgram with Parameters and
    Comment, else returns an empty text and changes nothing; otherwise replaces the program's
    PatchMD5 with one new element right after Comment and returns the digest. */
juce::String updatePatchMd5 (juce::XmlElement& program);

/** The text of the program's PatchMD5 element; empty when there is none. */
juce::String getPatchMd5 (const juce::XmlElement& program);

/** The processor's text form of an element: the framework's default XML writer (declaration,
    empty line, two-blank indent, "\r\n" line ends). */
juce::String programElementToText (const juce::XmlElement& element);
