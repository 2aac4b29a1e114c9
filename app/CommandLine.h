#pragma once
// The command line that a second launch hands to the running copy, on both ends.
#include <juce_core/juce_core.h>

namespace commandline
{
/** Running copy: the program file that a second launch's command line names. Every double quote
    becomes a blank and white space is trimmed at both ends; the result counts only when it is an
    absolute path of an existing file that is not a folder. Otherwise an invalid File. */
juce::File programFileFrom (const juce::String& commandLine);

/** Second copy: its command line as it is handed over. An argument that is a relative path is
    made absolute against workingDirectory, because the running copy has a working directory of
    its own. Arguments with a blank are quoted, as the framework quotes them. */
juce::String forHandOver (const juce::StringArray& arguments, const juce::File& workingDirectory);
} // namespace commandline
