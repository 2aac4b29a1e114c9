#include "processor/DamagedFiles.h"

#include "platform/KeptAside.h"
#include "processor/SafeXml.h"

#include <sys/stat.h>

namespace damagedfiles
{
namespace
{
/** Far above any settings file this system writes (the application's holds one program state). */
constexpr juce::int64 maxPropertyFileBytes = 16 * 1024 * 1024;
} // namespace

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
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || file.getSize() > maxPropertyFileBytes || !file.loadFileAsData (bytes) ||
        bytes.isEmpty())
        return false;
    const auto* data = static_cast<const char*> (bytes.getData());
    if (!isValidUtf8 (data, bytes.getSize()))
        return false;
    const auto root = parseOutsideXml (juce::String::fromUTF8 (data, static_cast<int> (bytes.getSize())));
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
