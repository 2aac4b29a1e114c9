#pragma once
// The check a settings file in the framework's property-file format passes before it is opened,
// and keeping one aside that fails it: a damaged file is never read by a parser that trusts its
// input, and never silently replaced by the defaults the next save would write.
//
// Any thread but the audio thread; no shared state.
#include <juce_core/juce_core.h>

namespace damagedfiles
{
/** True when nothing stands at file's path (a dangling link included), or when it is a regular
    file holding UTF-8 text that the outside-XML reader (platform/SafeXml.h) parses to an element
    with the tag rootTag. An empty file, one above 16 MB, a folder, a file that cannot be read and
    anything else fails. */
bool isReadablePropertyFile (const juce::File& file, juce::StringRef rootTag = "PROPERTIES");

struct Outcome
{
    bool damaged = false; // the file failed the check
    juce::File keptAs;    // where it went; empty when it could not be moved (it is then in place)
};

/** Checks file and moves it aside (platform/KeptAside.h) when it fails. */
Outcome keepAsideIfUnreadable (const juce::File& file, juce::StringRef rootTag = "PROPERTIES");
} // namespace damagedfiles
