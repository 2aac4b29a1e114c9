#pragma once
// The one rule by which the cloud layer splits a document path into components.
#include <juce_core/juce_core.h>

namespace nxjuce
{
/** Splits at "/" and drops components that are empty or consist of white space only, so that
    "/Docs//Sub/f" and "Docs/ /Sub/f" both give Docs, Sub, f. Components are otherwise kept as they
    are (no trimming). */
juce::StringArray splitDocumentPath (const juce::String& path);

/** True when the text's bytes are well-formed UTF-8 (no stray continuation bytes, overlong forms,
    surrogates or code points above U+10FFFF). Text made from raw bytes of a file or a server need
    not be, and the framework's path functions misbehave on it. */
bool isWellFormedUtf8 (const juce::String& text);
} // namespace nxjuce
