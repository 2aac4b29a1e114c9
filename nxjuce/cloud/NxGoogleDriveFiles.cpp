// The Google Drive provider's remote operations on items by id: listing, folder walk, upload
// (replace or create), download and delete.
//
// Every continuation runs on the message thread and holds an owner of the provider until its chain
// ends. A response outside 200..299 is a failure: a lookup that fails is never taken for "no match"
// (which would create a second item of the same name), and an error body is never taken for a
// file's content.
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

// An empty folder id stands for the top of the drive; Drive accepts "root" as an alias for that
// folder's id.
juce::String rootIfEmpty (const juce::String& id)
{
    return id.isEmpty() ? juce::String ("root") : id;
}

// The "id" of the first element of the "files" array of an answer; empty when there is none.
juce::String firstFileId (const juce::var& answer)
{
    // On text that is not a JSON object getProperty gives the void default, whose getArray is
    // null, so such an answer ends in an empty id. Callers test the status first, because the id
    // alone cannot tell a failed request from an empty result.
    const auto* files = answer.getProperty ("files", {}).getArray();
    if (files == nullptr || files->isEmpty() || !files->getReference (0).isObject())
        return {};
    return files->getReference (0).getProperty ("id", {}).toString();
}

// Upload replies describe the stored item, so an object with an "id" serves as proof that Drive
// accepted the content.
bool hasId (const juce::var& answer)
{
    return answer.getDynamicObject() != nullptr && answer.getDynamicObject()->hasProperty ("id");
}

juce::String boundaryText()
{
    // A juce::Random must not be shared between threads without a lock, so each thread seeds its
    // own generator on first use.
    thread_local juce::Random random = []
    {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();
    // The data is not searched for the boundary; 64 random bits make an accidental match inside a
    // document very unlikely.
    return "---nxjuce-boundary-" + juce::String::toHexString (random.nextInt64());
}

void appendText (juce::MemoryBlock& block, const juce::String& text)
{
    // getNumBytesAsUTF8 leaves out the terminating zero, so no stray zero byte lands between the
    // parts of a body.
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

// pathAndQuery starts with a slash and is appended as it stands; ids and values in it must be
// escaped by the caller beforehand.
juce::String NxGoogleDriveProvider::driveUrl (const juce::String& pathAndQuery) const
{
    return NxCloudEndpoints::trimmed (options.endpoints.googleDriveBase) + pathAndQuery;
}

// Only the expression is escaped. fields goes into the address unchanged, which suits the literal
// field lists the callers pass.
juce::String NxGoogleDriveProvider::searchUrl (const juce::String& expression,
                                               const juce::String& fields) const
{
    return driveUrl ("/drive/v3/files?q=" + cloudhttp::escapeValue (expression) + "&fields=" + fields);
}

// Drive allows a file and a folder of the same name under one parent, so the mimeType test keeps
// them apart: folder true compares with "=", false with "!=". Trashed items are left out, so a
// deleted document is not found and overwritten in the trash.
juce::String NxGoogleDriveProvider::fileLookupExpression (const juce::String& parentId,
                                                          const juce::String& name, bool folder)
{
    return cloudhttp::quoteSearchValue (parentId) +
           " in parents and name = " + cloudhttp::quoteSearchValue (name) + " and mimeType " +
           (folder ? "=" : "!=") + " '" + folderMimeType + "' and trashed = false";
}

// item must be a JSON object, because the size test uses its object pointer directly; listPage
// filters out other entries before calling. Missing text fields become empty strings, and a folder
// is recognised by its MIME type alone.
NxCloudStorageProvider::FileInfo NxGoogleDriveProvider::fileInfoFromJson (const juce::var& item)
{
    FileInfo info;
    info.id = item.getProperty ("id", {}).toString();
    info.name = item.getProperty ("name", {}).toString();
    info.mimeType = item.getProperty ("mimeType", {}).toString();
    info.isFolder = info.mimeType == folderMimeType;
    info.modified = juce::Time::fromISO8601 (item.getProperty ("modifiedTime", {}).toString());
    if (item.getDynamicObject()->hasProperty ("size"))
    {
        // Drive sends the size as text: the decimal integer at its start, else 0.
        const auto text = item.getProperty ("size", {}).toString().trimStart();
        // "120" gives 120 and "12x" gives 12, while "-5" has no digit at its start and gives 0.
        const auto digits = text.initialSectionContainingOnly ("0123456789");
        info.size = digits.isEmpty() ? 0 : digits.getLargeIntValue();
    }
    return info;
}

// ---- listing ----

void NxGoogleDriveProvider::listFiles (const juce::String& folderId, ListCallback callback)
{
    // The page budget is at least 1, so a setting of 0 or less still fetches the first page.
    listPage (rootIfEmpty (folderId), {}, {}, juce::jmax (1, options.maxListPages), std::move (callback));
}

void NxGoogleDriveProvider::listPage (const juce::String& folderId, const juce::String& pageToken,
                                      juce::Array<FileInfo> soFar, int pagesLeft, ListCallback callback)
{
    auto url = searchUrl (cloudhttp::quoteSearchValue (folderId) + " in parents and trashed = false",
                          "nextPageToken,files(id,name,mimeType,modifiedTime,size)");
    if (pageToken.isNotEmpty())
        url << "&pageToken=" << cloudhttp::escapeValue (pageToken);

    request (url, "GET", {}, {},
             [provider = self(), folderId, soFar = std::move (soFar), pagesLeft,
              callback = std::move (callback)] (bool opened, int status, juce::String text) mutable
             {
                 auto report = [&callback] (bool ok, juce::Array<FileInfo> files, const juce::String& message)
                 {
                     if (callback)
                         callback (ok, std::move (files), message);
                 };
                 if (!opened)
                     return report (false, {}, "API request to list files failed: " + text);
                 const auto answer = parseOutsideJson (text).value;
                 const auto* files = answer.getProperty ("files", {}).getArray();
                 if (!isSuccessStatus (status) || files == nullptr)
                     return report (false, {}, "Failed to parse list files response.");
                 for (const auto& item : *files)
                     if (item.isObject())
                         soFar.add (fileInfoFromJson (item));

                 const auto next = answer.getProperty ("nextPageToken", {}).toString();
                 if (next.isEmpty())
                     return report (true, std::move (soFar), {});
                 if (pagesLeft <= 1)
                     return report (false, {}, "Failed to parse list files response.");
                 provider->listPage (folderId, next, std::move (soFar), pagesLeft - 1, std::move (callback));
             });
}

// ---- folders ----

void NxGoogleDriveProvider::findOrCreateFolderPath (const juce::StringArray& folderNames,
                                                    const juce::String& parentId, int index,
                                                    FolderCallback callback)
{
    if (index >= folderNames.size())
    {
        if (callback)
            cloudhttp::postToMessageThread ([callback, parentId] { callback (true, parentId, {}); });
        return;
    }

    const auto name = folderNames[index];
    auto report = [callback] (bool ok, const juce::String& id, const juce::String& message)
    {
        if (callback)
            callback (ok, id, message);
    };

    request (searchUrl (fileLookupExpression (parentId, name, true), "files(id)"), "GET", {}, {},
             [provider = self(), folderNames, parentId, index, name, callback,
              report] (bool opened, int status, juce::String text)
             {
                 if (!opened || !isSuccessStatus (status))
                     return report (false, {}, "API connection failed while checking for folder.");
                 const auto found = firstFileId (parseOutsideJson (text).value);
                 if (found.isNotEmpty())
                     return provider->findOrCreateFolderPath (folderNames, found, index + 1, callback);

                 auto* meta = new juce::DynamicObject();
                 meta->setProperty ("name", name);
                 meta->setProperty ("mimeType", folderMimeType);
                 meta->setProperty ("parents", juce::Array<juce::var>{parentId});
                 juce::StringPairArray headers;
                 headers.set ("Content-Type", "application/json");
                 provider->request (provider->driveUrl ("/drive/v3/files"), "POST", headers,
                                    cloudhttp::utf8Bytes (juce::JSON::toString (juce::var (meta))),
                                    [provider, folderNames, index, callback,
                                     report] (bool created, int createStatus, juce::String answer)
                                    {
                                        if (!created)
                                            return report (false, {}, "Failed to create folder: " + answer);
                                        const auto parsed = parseOutsideJson (answer).value;
                                        const auto newId = parsed.getProperty ("id", {}).toString();
                                        if (!isSuccessStatus (createStatus))
                                            return report (false, {}, "Failed to create folder: " + answer);
                                        if (newId.isEmpty())
                                            return report (false, {}, "Failed to parse created folder ID.");
                                        provider->findOrCreateFolderPath (folderNames, newId, index + 1,
                                                                          callback);
                                    });
             });
}

// The name is taken as one component and not split at "/", so "A/B" asks for a single folder of
// that name. An existing folder counts as success, and its id is not passed on.
void NxGoogleDriveProvider::createFolderPath (const juce::String& folderName,
                                              const juce::String& parentFolderId, ResultCallback callback)
{
    findOrCreateFolderPath (juce::StringArray (folderName), rootIfEmpty (parentFolderId), 0,
                            [callback = std::move (callback)] (bool ok, juce::String, juce::String message)
                            {
                                if (callback)
                                    callback (ok, message);
                            });
}

// ---- delete and download ----

void NxGoogleDriveProvider::deleteFile (const juce::String& fileId, ResultCallback callback)
{
    // Drive's DELETE removes the item permanently instead of moving it to the trash.
    request (driveUrl ("/drive/v3/files/" + cloudhttp::escapePathSegment (fileId)), "DELETE", {}, {},
             [callback = std::move (callback)] (bool opened, int status, juce::String text)
             {
                 if (!callback)
                     return;
                 // Drive answers a successful delete with an empty body, so any text counts as a
                 // failure and goes into the message.
                 if (opened && isSuccessStatus (status) && text.isEmpty())
                     callback (true, "File deleted.");
                 else
                     callback (false, "Delete failed: " + text);
             });
}

void NxGoogleDriveProvider::downloadFile (const juce::String& fileId, DataCallback callback)
{
    // Without alt=media Drive would answer with the file's metadata instead of its content.
    const auto address = driveUrl ("/drive/v3/files/" + cloudhttp::escapePathSegment (fileId) + "?alt=media");
    if (isTokenValid())
        return startDownload (address, std::move (callback));

    // One refresh is attempted, and the token is tested again afterwards because the download uses
    // the stored token and not the refresh result. If either test fails, no download request is
    // sent.
    refreshAccessToken (
        [provider = self(), address, callback = std::move (callback)] (bool ok)
        {
            if (ok && provider->isTokenValid())
                return provider->startDownload (address, callback);
            if (callback)
                cloudhttp::postToMessageThread ([callback]
                                                { callback (false, {}, "Authentication required."); });
        });
}

// Does not go through request(), whose continuations receive text: a document is arbitrary bytes
// and has to stay a MemoryBlock. It therefore sets its own authorization header and size limit.
// The second function answers when the task cannot be started.
void NxGoogleDriveProvider::startDownload (const juce::String& address, DataCallback callback)
{
    cloudhttp::launchTaskOrPost (
        [provider = self(), address, callback]
        {
            cloudhttp::Request req;
            req.url = address;
            req.method = "GET";
            // The token is read when the task runs, not when the download was asked for.
            req.headers.set ("Authorization", "Bearer " + provider->tokens().accessToken);
            req.connectTimeoutMs = 60000;
            req.maxReplyBytes = provider->options.maxDocumentBytes;
            const auto response = cloudhttp::perform (req);
            if (!callback)
                return;
            // The order matters: a connection that never opened has no status to judge, and an
            // oversized reply is refused before its status is looked at, so a cut-off body is not
            // delivered as a document.
            if (!response.opened)
                cloudhttp::postToMessageThread (
                    [callback] { callback (false, {}, "Failed to create download stream."); });
            else if (response.tooLarge)
                cloudhttp::postToMessageThread (
                    [callback] {
                        callback (false, {},
                                  juce::String ("Download failed: ") + cloudhttp::replyTooLargeMessage);
                    });
            else if (!response.isSuccess())
                cloudhttp::postToMessageThread ([callback, text = response.text()]
                                                { callback (false, {}, "Download failed: " + text); });
            else
                cloudhttp::postToMessageThread ([callback, body = response.body]
                                                { callback (true, body, {}); });
        },
        [callback]
        {
            if (callback)
                callback (false, {}, cloudhttp::threadStartFailedMessage);
        });
}

// ---- upload ----

juce::MemoryBlock NxGoogleDriveProvider::multipartBody (const juce::String& name,
                                                        const juce::String& parentId,
                                                        const juce::MemoryBlock& data,
                                                        juce::String& contentType)
{
    // The same boundary goes into the body and into contentType, so the caller must send both from
    // one call; a header from another call would leave the body unreadable to the server.
    const auto boundary = boundaryText();
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("name", name);
    // Without "parents" Drive puts the new file into the top folder.
    if (parentId.isNotEmpty())
        meta->setProperty ("parents", juce::Array<juce::var>{parentId});

    juce::MemoryBlock body;
    // Each part opens with "--" and the boundary, and a blank line separates its headers from its
    // content. Drive expects the metadata part first and the file content second.
    appendText (body, "--" + boundary + "\r\n");
    appendText (body, "Content-Type: application/json; charset=UTF-8\r\n\r\n");
    appendText (body, juce::JSON::toString (juce::var (meta)));
    appendText (body, "\r\n--" + boundary + "\r\n");
    appendText (body, "Content-Type: application/octet-stream\r\n\r\n");
    body.append (data.getData(), data.getSize());
    // The line break before the closing delimiter belongs to the delimiter, so the stored file
    // holds exactly the bytes of data. The two extra dashes mark the end of the body.
    appendText (body, "\r\n--" + boundary + "--\r\n");
    contentType = "multipart/related; boundary=" + boundary;
    return body;
}

// The parent value "path" is a marker, not an id: nameOrPath is then a path from the root whose
// missing folders are created. With any other value, nameOrPath is used unsplit as the file name
// inside that folder.
void NxGoogleDriveProvider::uploadFile (const juce::String& nameOrPath, const juce::MemoryBlock& data,
                                        const juce::String& parentFolderId, ResultCallback callback)
{
    if (parentFolderId != "path")
        return uploadToFolder (nameOrPath, data, parentFolderId, std::move (callback));

    auto parts = splitDocumentPath (nameOrPath);
    if (parts.size() > 1)
    {
        const auto fileName = parts[parts.size() - 1];
        parts.remove (parts.size() - 1);
        // "Docs/Sub/f" leaves Docs and Sub to walk, and f is uploaded into the folder id the walk
        // returns. data is copied into the continuation because the caller's block may be gone by
        // then.
        findOrCreateFolderPath (parts, "root", 0,
                                [provider = self(), fileName, data, callback = std::move (callback)] (
                                    bool ok, juce::String folderId, juce::String message)
                                {
                                    if (ok)
                                        return provider->uploadToFolder (fileName, data, folderId, callback);
                                    if (callback)
                                        cloudhttp::postToMessageThread (
                                            [callback, message] {
                                                callback (false, "Failed to create folder path: " + message);
                                            });
                                });
        return;
    }
    // A path with a single component, such as "/f", goes to the root as "f" without a folder walk.
    uploadToFolder (parts.size() == 1 ? parts[0] : nameOrPath, data, "root", std::move (callback));
}

void NxGoogleDriveProvider::uploadToFolder (const juce::String& name, const juce::MemoryBlock& data,
                                            const juce::String& parentId, ResultCallback callback)
{
    const auto parent = rootIfEmpty (parentId);
    request (searchUrl (fileLookupExpression (parent, name, false), "files(id)"), "GET", {}, {},
             [provider = self(), name, data, parent,
              callback = std::move (callback)] (bool opened, int status, juce::String text)
             {
                 if (!opened || !isSuccessStatus (status))
                 {
                     if (callback)
                         callback (false, "API connection failed while checking for existing file.");
                     return;
                 }
                 const auto fileId = firstFileId (parseOutsideJson (text).value);
                 if (fileId.isNotEmpty())
                     provider->updateFileContent (fileId, data, callback);
                 else
                     provider->uploadNewFile (name, data, parent, callback);
             });
}

void NxGoogleDriveProvider::updateFileContent (const juce::String& fileId, const juce::MemoryBlock& data,
                                               ResultCallback callback)
{
    juce::StringPairArray headers;
    headers.set ("Content-Type", "application/octet-stream");
    request (
        driveUrl ("/upload/drive/v3/files/" + cloudhttp::escapePathSegment (fileId) + "?uploadType=media"),
        "PATCH", headers, data,
        [callback = std::move (callback)] (bool opened, int status, juce::String text)
        {
            if (!callback)
                return;
            if (opened && isSuccessStatus (status) && hasId (parseOutsideJson (text).value))
                callback (true, "File updated successfully");
            else
                callback (false, "Update failed: " + text);
        });
}

void NxGoogleDriveProvider::uploadNewFile (const juce::String& name, const juce::MemoryBlock& data,
                                           const juce::String& parentId, ResultCallback callback)
{
    juce::String contentType;
    const auto body = multipartBody (name, parentId, data, contentType);
    juce::StringPairArray headers;
    headers.set ("Content-Type", contentType);
    request (driveUrl ("/upload/drive/v3/files?uploadType=multipart"), "POST", headers, body,
             [callback = std::move (callback)] (bool opened, int status, juce::String text)
             {
                 if (!callback)
                     return;
                 if (opened && isSuccessStatus (status) && hasId (parseOutsideJson (text).value))
                     callback (true, "File uploaded successfully");
                 else
                     callback (false, "Upload failed: " + text);
             });
}
} // namespace nxjuce
