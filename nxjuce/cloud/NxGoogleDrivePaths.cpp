// The Google Drive provider's path walks (folder listings from "root" down to a file) and the
// blocking upload by path.
#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/NxCloudPath.h"
#include "nxjuce/cloud/NxGoogleDriveProvider.h"
#include "platform/SafeJson.h"

namespace nxjuce
{
namespace
{
bool isSuccessStatus (int status)
{
    return status >= 200 && status <= 299;
}

// Packs an item into JSON so that it can travel through the message argument of a DataCallback;
// getFileInfo unpacks it. isFolder is not written because the reader derives it again from the
// MIME type.
juce::String metadataText (const NxCloudStorageProvider::FileInfo& item)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", item.id);
    object->setProperty ("name", item.name);
    object->setProperty ("mimeType", item.mimeType);
    object->setProperty ("modifiedTime", item.modified.toISO8601 (true));
    object->setProperty ("size", item.size);
    return juce::JSON::toString (juce::var (object), true);
}
} // namespace

// Lists one folder per call and descends by recursion. For Docs, f it lists parentId to find the
// folder Docs, then lists Docs to find the file f. The end is either a download or, with
// metadataOnly, success with empty data and the item's JSON as the message.
void NxGoogleDriveProvider::resolvePathComponent (const juce::StringArray& components,
                                                  const juce::String& parentId, int index,
                                                  DataCallback callback, bool metadataOnly)
{
    // Also catches an empty component list, where index 0 is already out of range. Nothing was
    // requested, so the answer is posted.
    if (index < 0 || index >= components.size())
    {
        if (callback)
            cloudhttp::postToMessageThread ([callback] { callback (false, {}, "Invalid path index."); });
        return;
    }

    const auto name = components[index];
    const bool last = index + 1 == components.size();
    listFiles (parentId,
               [provider = self(), components, index, name, last, metadataOnly,
                callback = std::move (callback)] (bool ok, juce::Array<FileInfo> items, juce::String message)
               {
                   if (!ok)
                   {
                       if (callback)
                           callback (false, {}, "Failed to list files: " + message);
                       return;
                   }
                   for (const auto& item : items)
                   {
                       // Names must match exactly, including case. The second test drops the wrong
                       // kind: before the last component isFolder must be true, at the last it
                       // must be false, so a file called Docs does not block the way into a folder
                       // called Docs.
                       if (item.name != name || item.isFolder == last)
                           continue;
                       // Only the first matching folder is entered; if the rest of the path is
                       // missing there, a second folder of the same name is not tried.
                       if (!last)
                           return provider->resolvePathComponent (components, item.id, index + 1, callback,
                                                                  metadataOnly);
                       if (!metadataOnly)
                           return provider->downloadFile (item.id, callback);
                       if (callback)
                           callback (true, {}, metadataText (item));
                       return;
                   }
                   if (callback)
                       callback (false, {}, "File or folder not found: " + name);
               });
}

void NxGoogleDriveProvider::getFileInfo (const juce::String& path,
                                         std::function<void (bool success, const FileInfo& info)> callback)
{
    const auto components = splitDocumentPath (path);
    if (components.isEmpty())
    {
        if (callback)
            cloudhttp::postToMessageThread ([callback] { callback (false, FileInfo()); });
        return;
    }
    resolvePathComponent (
        components, "root", 0,
        [callback = std::move (callback)] (bool ok, juce::MemoryBlock, juce::String text)
        {
            if (!callback)
                return;
            const auto parsed = ok ? parseOutsideJson (text).value : juce::var();
            auto* object = parsed.getDynamicObject();
            if (object == nullptr)
                return callback (false, FileInfo());
            FileInfo info;
            info.id = object->getProperty ("id").toString();
            info.name = object->getProperty ("name").toString();
            info.mimeType = object->getProperty ("mimeType").toString();
            info.isFolder = info.mimeType == folderMimeType;
            info.modified = juce::Time::fromISO8601 (object->getProperty ("modifiedTime").toString());
            if (object->hasProperty ("size"))
                info.size = object->getProperty ("size").toString().getLargeIntValue();
            callback (true, info);
        },
        true);
}

// ---- blocking upload ----

juce::String NxGoogleDriveProvider::findIdSync (const juce::String& parentId, const juce::String& name,
                                                bool folder, bool& ok)
{
    // ok tells the two empty results apart: false means the lookup failed, true means nothing
    // matched. Callers must test it before creating anything, or a failed request could lead to a
    // duplicate.
    int status = 0;
    const auto answer = sendRequest (searchUrl (fileLookupExpression (parentId, name, folder), "files(id)"),
                                     "GET", {}, {}, status);
    ok = isSuccessStatus (status);
    if (!ok)
        return {};
    const auto* files = answer.getProperty ("files", {}).getArray();
    if (files == nullptr || files->isEmpty() || !files->getReference (0).isObject())
        return {};
    return files->getReference (0).getProperty ("id", {}).toString();
}

// Does in sequence on the calling thread what uploadFile with "path" does through continuations.
// An invalid token is not refreshed here; the call returns false before sending anything. Folders
// created before a later step fails stay on the drive, and the next attempt finds and reuses them.
bool NxGoogleDriveProvider::uploadFileSync (const juce::String& path, const juce::MemoryBlock& content)
{
    if (!isTokenValid())
        return false;
    auto parts = splitDocumentPath (path);
    if (parts.isEmpty())
        return false;
    const auto fileName = parts[parts.size() - 1];
    parts.remove (parts.size() - 1);

    // Holds the id of the deepest folder reached. Each pass replaces it with a found or newly
    // created folder, so after the loop it is the file's parent; a path with one component leaves
    // it at "root".
    juce::String parentId = "root";
    for (const auto& folderName : parts)
    {
        bool ok = false;
        const auto folderId = findIdSync (parentId, folderName, true, ok);
        if (!ok)
            return false;
        if (folderId.isNotEmpty())
        {
            parentId = folderId;
            continue;
        }
        auto* meta = new juce::DynamicObject();
        meta->setProperty ("name", folderName);
        meta->setProperty ("mimeType", folderMimeType);
        meta->setProperty ("parents", juce::Array<juce::var>{parentId});
        juce::StringPairArray headers;
        headers.set ("Content-Type", "application/json");
        int status = 0;
        const auto created =
            sendRequest (driveUrl ("/drive/v3/files"), "POST", headers,
                         cloudhttp::utf8Bytes (juce::JSON::toString (juce::var (meta))), status);
        const auto newId = created.getProperty ("id", {}).toString();
        // A folder made without an id cannot be written into: stop here rather than write elsewhere.
        if (!isSuccessStatus (status) || !created.isObject() || newId.isEmpty())
            return false;
        parentId = newId;
    }

    bool ok = false;
    const auto fileId = findIdSync (parentId, fileName, false, ok);
    if (!ok)
        return false;

    int status = 0;
    // Replacing the content of the existing item keeps its id and avoids a second file of the same
    // name.
    if (fileId.isNotEmpty())
    {
        juce::StringPairArray headers;
        headers.set ("Content-Type", "application/octet-stream");
        sendRequest (driveUrl ("/upload/drive/v3/files/" + cloudhttp::escapePathSegment (fileId) +
                               "?uploadType=media"),
                     "PATCH", headers, content, status);
        return isSuccessStatus (status);
    }

    juce::String contentType;
    // Fills contentType with the boundary used in this body, so it has to come before the header
    // is set.
    const auto body = multipartBody (fileName, parentId, content, contentType);
    juce::StringPairArray headers;
    headers.set ("Content-Type", contentType);
    sendRequest (driveUrl ("/upload/drive/v3/files?uploadType=multipart"), "POST", headers, body, status);
    return isSuccessStatus (status);
}
} // namespace nxjuce
