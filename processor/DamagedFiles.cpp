#include "processor/DamagedFiles.h"

#include "platform/KeptAside.h"
#include "platform/SafeXml.h"

#include <sys/stat.h>

namespace damagedfiles
{
bool isReadablePropertyFile (const juce::File& file, juce::StringRef rootTag)
{
    if (!file.exists())
    {
        // A dangling link, or nothing at all: a new file will be made there.
        struct stat st
        {
        };
        return ::lstat (file.getFullPathName().toRawUTF8(), &st) != 0 || S_ISLNK (st.st_mode);
    }
    // Only a regular file within the settings bound is read: a FIFO in its place would block.
    const auto read = readOutsideFile (file, settingsXmlLimits);
    if (!read.ok || read.bytes.empty())
        return false;
    const auto* data = read.bytes.data();
    if (!isValidUtf8 (data, read.bytes.size()))
        return false;
    const auto root = parseOutsideXml (juce::String::fromUTF8 (data, static_cast<int> (read.bytes.size())),
                                       settingsXmlLimits);
    return root != nullptr && root->hasTagName (rootTag);
}

Outcome keepAsideIfUnreadable (const juce::File& file, juce::StringRef rootTag)
{
    Outcome outcome;
    if (file == juce::File() || isReadablePropertyFile (file, rootTag))
        return outcome;
    outcome.damaged = true;
    outcome.keptAs = platform::moveAside (file);
    return outcome;
}
} // namespace damagedfiles
