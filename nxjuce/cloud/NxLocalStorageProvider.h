#pragma once
// The provider that keeps documents as plain files below a folder on the local disk; also the
// cache of the cloud providers. No sign-in, no remote side: every operation runs on the calling
// thread and calls back before it returns. It holds no state besides its root, so any thread may
// use it.
//
// Document paths are relative to the root. They are split at "/" and "\", empty and "." components
// are dropped, and a path with a ".." or "~" component is refused ("Invalid file path"), so that
// nothing outside the root is ever read or written. Text that is not valid UTF-8 is refused too.
#include "nxjuce/cloud/NxCloudStorageProvider.h"

#include <optional>

namespace nxjuce
{
class NxLocalStorageProvider : public NxCloudStorageProvider
{
public:
    /** customRoot: the root folder; the empty file selects <appdata>/CloudDocLocal. */
    explicit NxLocalStorageProvider (juce::File customRoot = {});

    void authenticate (ResultCallback callback) override;
    void signOut() override;
    int getAuthStatus() override;
    juce::String getProviderName() override;
    int getProviderType() override;
    void saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) override;
    void loadFile (const juce::String& path, DataCallback callback) override;
    void listFiles (const juce::String& folderId, ListCallback callback) override;
    void uploadFile (const juce::String& nameOrPath, const juce::MemoryBlock& data,
                     const juce::String& parentFolderId, ResultCallback callback) override;
    void downloadFile (const juce::String& fileId, DataCallback callback) override;
    void deleteFile (const juce::String& fileId, ResultCallback callback) override;
    void createFolderPath (const juce::String& folderName, const juce::String& parentFolderId,
                           ResultCallback callback) override;

    /** The root folder (not created here; saveFile creates it on first use). */
    juce::File getLocalRoot() const;

    /** The file that holds the document at path below the root, or nothing for a refused path. The
        root itself for a path without components. */
    std::optional<juce::File> getDocumentFile (const juce::String& path) const;

    static constexpr const char* defaultFolderName = "CloudDocLocal";
    static constexpr const char* invalidPathMessage = "Invalid file path";

private:
    const juce::File customRoot;
};
} // namespace nxjuce
