/*
 * Both ends of the hand-over of a program file: one builds a single line from a launch's
 * arguments, the other reads the whole line back as one path.
 */
#include "app/CommandLine.h"

namespace commandline
{
juce::File programFileFrom (const juce::String& commandLine)
{
    const auto path = commandLine.replaceCharacter ('"', ' ').trim();
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return {};
    juce::File file (path);
    return file.existsAsFile() ? file : juce::File();
}

juce::String forHandOver (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    juce::StringArray parts;
    for (auto argument : arguments)
    {
        const auto bare = argument.unquoted();
        // Options such as "-x" stay as they are. Started in /tmp, the argument a b.x becomes
        // "/tmp/a b.x" in quotes.
        if (bare.isNotEmpty() && !juce::File::isAbsolutePath (bare) && !bare.startsWithChar ('-'))
            argument = workingDirectory.getChildFile (bare).getFullPathName();
        parts.add (argument.containsChar (' ') && !argument.isQuotedString() ? argument.quoted ('"')
                                                                             : argument);
    }
    return parts.joinIntoString (" ").trim();
}
} // namespace commandline
