#include "nxjuce/cloud/NxLocalStorageProvider.h"

#include "nxjuce/cloud/NxCloudPath.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Folders.h"
#include "platform/KeptAside.h"

namespace nxjuce
{
namespace
{
/** The most a document read from the local store may hold. */
constexpr size_t maxDocumentBytes = size_t{256} << 20;

// Writes bytes to a temporary file next to the target and moves it over the target only when
// every byte reached the disk, so a failed write leaves an existing file as it was; what is not a
// regular file at the target (a FIFO, device or socket, or a link to one) is never replaced.
bool replaceFileChecked (const juce::File& target, const juce::MemoryBlock& data)
{
    return platform::writeFileAtomically (
        target.getFullPathName().toStdString(),
        std::string_view (static_cast<const char*> (data.getData()), data.getSize()));
}
} // namespace

NxLocalStorageProvider::NxLocalStorageProvider (juce::File root) : customRoot (std::move (root)) {}

void NxLocalStorageProvider::authenticate (ResultCallback callback)
{
    if (callback)
        callback (true, {});
}

void NxLocalStorageProvider::signOut() {}

int NxLocalStorageProvider::getAuthStatus()
{
    return authenticated;
}

juce::String NxLocalStorageProvider::getProviderName()
{
    return "Local";
}

int NxLocalStorageProvider::getProviderType()
{
    return local;
}

juce::File NxLocalStorageProvider::getLocalRoot() const
{
    // A root given at construction wins over the application data folder. An empty juce::File
    // means that no root is known, and callers must test for it before building paths.
    if (customRoot != juce::File())
        return customRoot;
    const auto appData = platform::appDataFolder();
    if (appData.empty())
        return {};
    return juce::File (juce::String::fromUTF8 (appData.c_str())).getChildFile (defaultFolderName);
}

std::optional<juce::File> NxLocalStorageProvider::getDocumentFile (const juce::String& path) const
{
    const auto root = getLocalRoot();
    if (root == juce::File())
        return std::nullopt;
    // Text made from broken UTF-8 bytes confuses the framework's path handling (a parent of such a
    // path can be the path itself, and folder creation then never ends): refuse it.
    if (!isWellFormedUtf8 (path))
        return std::nullopt;
    // Rebuilds the path from its parts, taking both slash kinds as separators. Empty parts and "."
    // vanish, so "/a//./b\c.txt" becomes "a/b/c.txt". A ".." is refused wherever it stands, even
    // in "a/../b", which would stay inside the root.
    juce::StringArray parts;
    parts.addTokens (path, "/\\", "");
    juce::String relative;
    for (const auto& part : parts)
    {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == ".." || part == "~")
            return std::nullopt;
        relative << (relative.isEmpty() ? "" : "/") << part;
    }
    // An empty path, or one such as "/", names the root folder itself; saving and loading then
    // fail because it is not a file.
    if (relative.isEmpty())
        return root;
    // Joined by hand: getChildFile would treat a leading "~" or "/" specially.
    return juce::File (root.getFullPathName() + "/" + relative);
}

void NxLocalStorageProvider::saveFile (const juce::String& path, const juce::MemoryBlock& data,
                                       ResultCallback callback)
{
    auto report = [&callback] (bool ok, const juce::String& message)
    {
        if (callback)
            callback (ok, message);
    };

    const auto root = getLocalRoot();
    if (root == juce::File() || !root.createDirectory())
        return report (false, "Failed to create local storage directory.");

    const auto document = getDocumentFile (path);
    if (!document)
        return report (false, invalidPathMessage);

    const auto parent = document->getParentDirectory();
    if (!parent.createDirectory())
        return report (false, "Could not create directory: " + parent.getFullPathName());

    bool written = false;
    if (data.isEmpty())
        written = platform::mayReplace (document->getFullPathName().toStdString()) && !document->isDirectory() &&
                  document->deleteFile();
    else
        written = !document->isDirectory() && replaceFileChecked (*document, data);

    if (written)
        report (true, {});
    else
        report (false, "Failed to write to local file.");
}

void NxLocalStorageProvider::loadFile (const juce::String& path, DataCallback callback)
{
    auto report = [&callback] (bool ok, juce::MemoryBlock data, const juce::String& message)
    {
        if (callback)
            callback (ok, std::move (data), message);
    };

    const auto document = getDocumentFile (path);
    if (!document)
        return report (false, {}, invalidPathMessage);
    // Only a regular file within the bound is read: a FIFO in its place would block the read.
    const auto read = platform::readRegularFile (document->getFullPathName().toStdString(), maxDocumentBytes);
    if (read.status == platform::BoundedRead::Status::missing || document->isDirectory())
        return report (false, {}, "File not found."); // a folder is no document
    if (read.status != platform::BoundedRead::Status::ok)
        return report (false, {}, "Failed to read from local file.");
    report (true, juce::MemoryBlock (read.bytes.data(), read.bytes.size()), {});
}

void NxLocalStorageProvider::listFiles (const juce::String&, ListCallback callback)
{
    if (callback)
        callback (false, {}, notImplementedMessage);
}

void NxLocalStorageProvider::uploadFile (const juce::String& name, const juce::MemoryBlock& data,
                                         const juce::String& parent, ResultCallback callback)
{
    // Joins parent and name with exactly one separator: "docs" and "docs/" both give "docs/a.txt"
    // for the name "a.txt". The result goes through the same path checks as any other save.
    juce::String path;
    if (parent.isEmpty())
        path = name;
    else if (parent.endsWithChar ('/') || parent.endsWithChar ('\\'))
        path = parent + name;
    else
        path = parent + "/" + name;
    saveFile (path, data, std::move (callback));
}

void NxLocalStorageProvider::downloadFile (const juce::String& fileId, DataCallback callback)
{
    loadFile (fileId, std::move (callback));
}

void NxLocalStorageProvider::deleteFile (const juce::String&, ResultCallback callback)
{
    if (callback)
        callback (false, notImplementedMessage);
}

void NxLocalStorageProvider::createFolderPath (const juce::String&, const juce::String&,
                                               ResultCallback callback)
{
    if (callback)
        callback (false, notImplementedMessage);
}
} // namespace nxjuce
