#include "platform/UserFolders.h"

#include "platform/Folders.h"

namespace
{
juce::File fromPath (const std::string& path)
{
    // Only absolute paths name a folder; anything else would be taken relative to the working folder.
    return path.empty() || path[0] != '/' ? juce::File() : juce::File (juce::String::fromUTF8 (path.c_str()));
}

juce::File madeFolder (const juce::File& folder)
{
    if (folder != juce::File() && !folder.isDirectory())
        folder.createDirectory(); // a failure shows in the file operations that follow
    return folder;
}
} // namespace

juce::File getAppDataFolder()
{
    return fromPath (platform::appDataFolder());
}

juce::URL getAppFolder()
{
    const juce::File data = getAppDataFolder();
    if (data == juce::File())
        return {};
    return juce::URL (madeFolder (data.getChildFile ("ZEL")));
}

juce::File getUserSoundsFolder()
{
    const juce::File documents = fromPath (platform::documentsFolder());
    if (documents == juce::File())
        return {};
    return madeFolder (documents.getChildFile ("ZEL").getChildFile ("Sounds")); // makes ZEL too
}
