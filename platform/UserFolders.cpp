#include "platform/UserFolders.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <mutex>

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

void removeStaleTemporaryFilesOnce()
{
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        const std::string data = platform::appDataFolder();
                        if (data.empty() || data[0] != '/')
                            return;
                        // The wave cache writer makes its temporary file as the atomic writer does.
                        for (const char* folder : {"/ZEL", "/KORVANTE", "/KORVANTE/CloudDoc", "/ZEL3"})
                            platform::removeStaleTemporaryFiles (data + folder);
                    });
}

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
