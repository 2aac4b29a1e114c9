/*
 * Keeps a list of patches fetched from a web service, filters and sorts it for display, and
 * downloads, deletes and uploads single patches. The fetch thread requests and parses the list,
 * then posts it to the message thread, where it replaces allPatches and shownPatches is built from
 * it. Downloads and deletes block their caller during the request and change the lists directly.
 * An upload may run on another thread and reaches the client through posts to the message thread,
 * which do nothing once the client is gone. Results go to the Host.
 */
#include "processor/ZelCommunityClient.h"

#include "platform/SafeXml.h"

#include <algorithm>

#ifndef ZEL_COMMUNITY_API_BASE
// A build can define these three values itself; buildDefaults() picks them up. Requests add their
// own slash to this base, as in "/patches".
#define ZEL_COMMUNITY_API_BASE "https://community.zel3.invalid/api"
#endif
#ifndef ZEL_COMMUNITY_FILE_BASE
// Ends with a slash, because the storage path of a patch is appended to it directly.
#define ZEL_COMMUNITY_FILE_BASE "https://files.zel3.invalid/"
#endif
#ifndef ZEL_COMMUNITY_LIST_TOKEN
#define ZEL_COMMUNITY_LIST_TOKEN "pqx-demo-bearer"
#endif

using community::Reply;
using community::Request;

// What outlives the client: the stamp the upload thread writes, the shutdown flag, the uploads in
// flight and the way back to the client, which the message thread alone reads and clears.
struct ZelCommunityClient::Shared
{
    ZelCommunityClient* owner = nullptr; // message thread only; null once the client is gone
    // 0 stands for no fetch yet, which isFetchDue treats as overdue.
    std::atomic<juce::int64> lastFetchMs{0};
    std::atomic<bool> closing{false};

    std::mutex lock; // guards the two below
    std::condition_variable uploadsDone;
    // The pointers lead to objects on the stacks of running uploadPatch calls. Each must be taken
    // out, under the lock, before its call returns.
    std::vector<community::RequestCanceller*> uploads;

    /** Runs fn with the client on the message thread, later; nothing once the client is gone. */
    static void post (const std::shared_ptr<Shared>& self, std::function<void (ZelCommunityClient&)> fn)
    {
        // The message holds a share of the block, so the owner pointer can still be read after the
        // client is gone. The test runs on the message thread, which is also where the destructor
        // clears the pointer, so no lock is needed.
        juce::MessageManager::callAsync (
            [self, fn = std::move (fn)]
            {
                if (self->owner != nullptr)
                    fn (*self->owner);
            });
    }

    static void postAlert (const std::shared_ptr<Shared>& self, const juce::String& title,
                           const juce::String& message)
    {
        post (self, [title, message] (ZelCommunityClient& c) { c.host.showAlert (title, message); });
    }
};

// Carries the outcome of prepareUpload to the uploading thread as plain values, so that the
// request needs nothing more from the client or its host.
struct ZelCommunityClient::PreparedUpload
{
    bool ready = false;
    juce::String alertTitle, alertMessage; // when not ready
    juce::String url, headers;
    juce::MemoryBlock body;
};

//==================================================================================================
FetchPatchDataThread::FetchPatchDataThread (ZelCommunityClient& c)
    : juce::Thread ("FetchPatchDataThread"), client (c)
{
}

FetchPatchDataThread::~FetchPatchDataThread()
{
    // The thread uses a reference to the client, so it has to end before this object goes; -1
    // waits without a time limit.
    cancel();
    waitForThreadToExit (-1);
}

// Call this only while the thread is not running: run() reads both strings without a lock.
void FetchPatchDataThread::prepare (const juce::String& api, const juce::String& token)
{
    apiBase = api;
    listToken = token;
}

void FetchPatchDataThread::cancel()
{
    // The flag goes up first, so that when the aborted request returns, run() already sees it and
    // delivers nothing. The canceller is needed as well, since the flag alone does not interrupt a
    // blocked request.
    signalThreadShouldExit();
    canceller.cancel();
}

void FetchPatchDataThread::run()
{
    // An empty text covers the various ways the request can fail, and the lists and the fetch
    // stamp then stay untouched. Parsing also happens here, which keeps a long list from holding
    // up the message thread.
    const auto text = ZelCommunityClient::fetchPatchListJson (apiBase, listToken, &canceller);
    if (text.isEmpty() || threadShouldExit())
        return;
    juce::Array<PatchData> patches;
    juce::String refusal;
    const bool isArray = ZelCommunityClient::parsePatchArray (text, patches, &refusal);
    // A refused reply is a failed fetch: the lists stay as they are and the next browser asks again.
    if (refusal.isNotEmpty())
        return ZelCommunityClient::logListRefusal (refusal);
    client.deliverFetchedList (isArray, std::move (patches));
}

//==================================================================================================
ZelCommunityClient::Config ZelCommunityClient::Config::buildDefaults()
{
    return {ZEL_COMMUNITY_API_BASE, ZEL_COMMUNITY_FILE_BASE, ZEL_COMMUNITY_LIST_TOKEN};
}

ZelCommunityClient::ZelCommunityClient (Host& h, Config c)
    : host (h), config (std::move (c)), shared (std::make_shared<Shared>()), fetchThread (*this)
{
    shared->owner = this;
}

ZelCommunityClient::~ZelCommunityClient()
{
    JUCE_ASSERT_MESSAGE_THREAD
    shared->owner = nullptr; // posts still queued find no client
    // Set before the lock is taken below. An upload that registers later finds the flag under that
    // lock and leaves; one that registered earlier is in the list and gets cancelled.
    shared->closing = true;

    // Every read is bounded, and the request in flight is aborted, so these waits are short.
    fetchThread.cancel();
    // Waiting here cannot deadlock with the message thread, because the fetch thread posts its
    // result and does not wait for it to be handled.
    fetchThread.waitForThreadToExit (-1);

    // An upload still waiting for prepareUpload cannot be served while this thread blocks here. It
    // polls the closing flag every 50 ms and gives up by itself.
    std::unique_lock<std::mutex> g (shared->lock);
    for (auto* canceller : shared->uploads)
        canceller->cancel();
    // An upload that has not ended by then touches only the shared block, which it co-owns.
    shared->uploadsDone.wait_for (g, std::chrono::milliseconds (uploadQuitWaitMs),
                                  [this] { return shared->uploads.empty(); });
}

//==================================================================================================
juce::int64 ZelCommunityClient::getLastFetchMs() const noexcept
{
    return shared->lastFetchMs.load();
}

void ZelCommunityClient::setLastFetchMs (juce::int64 ms) noexcept
{
    shared->lastFetchMs.store (ms);
}

bool ZelCommunityClient::isFetchDue (juce::int64 nowMs, juce::int64 lastFetchMs) noexcept
{
    // The unsigned difference also makes a stamp in the future overdue: now 1000 and last 5000
    // wrap round to a huge number, so a clock that was set back does not hold off the next fetch.
    return (juce::uint64)nowMs - (juce::uint64)lastFetchMs >= (juce::uint64)staleAfterMs;
}

void ZelCommunityClient::refreshPatchListIfStale()
{
    // The check for a running thread also protects prepare(), which would otherwise replace
    // strings that run() is reading.
    if (!isFetchDue (juce::Time::currentTimeMillis(), getLastFetchMs()) || fetchThread.isThreadRunning())
        return;
    // An unconfigured service is never contacted, not even by a name lookup.
    if (community::isUnsetServiceAddress (config.apiBase))
        return;
    fetchThread.prepare (config.apiBase, config.listToken);
    fetchThread.startThread();
}

juce::String ZelCommunityClient::listHeaders (const juce::String& listToken)
{
    return "Content-Type: application/json\r\nAuthorization: Bearer " + listToken;
}

juce::String ZelCommunityClient::fetchPatchListJson (community::RequestCanceller* canceller) const
{
    return fetchPatchListJson (config.apiBase, config.listToken, canceller);
}

// Static and fed with copies, so the fetch thread needs no member of the client for it.
juce::String ZelCommunityClient::fetchPatchListJson (const juce::String& apiBase,
                                                     const juce::String& listToken,
                                                     community::RequestCanceller* canceller)
{
    Request request;
    request.method = "GET";
    request.url = apiBase + "/patches";
    request.headers = listHeaders (listToken);
    // The request carries the bearer token, so redirects may not lead to another origin.
    request.redirects = community::Redirects::sameOrigin;
    request.maxBytes = maxListBytes;
    request.connectTimeoutMs = connectTimeoutMs;
    request.totalTimeMs = requestTimeMs;
    // This runs on the fetch thread too, where an exception leaving run() would end the process.
    // It becomes the same empty text as other failures.
    try
    {
        return listReplyText (community::performRequest (request, canceller));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

juce::String ZelCommunityClient::listReplyText (const community::Reply& reply)
{
    // An error page is no list: the lists stay as they are and the next browser fetches again.
    if (!reply.isComplete() || !reply.isSuccessStatus())
        return {};
    if (!reply.isText())
    {
        logListRefusal ("the reply is not UTF-8 text");
        return {};
    }
    return reply.bodyText();
}

void ZelCommunityClient::logListRefusal (const juce::String& problem)
{
    juce::Logger::writeToLog ("The community list was refused: " + problem + ".");
}

// Returns true only for a top-level array, even an empty one. The refusal text tells input the
// reader rejected from readable JSON of another shape. For [{"uuid":"a"}, 5, null] the result is
// one entry with just its uuid filled.
bool ZelCommunityClient::parsePatchArray (const juce::String& json, juce::Array<PatchData>& out,
                                          juce::String* refusal)
{
    out.clearQuick();
    const auto reply = parseOutsideJson (json);
    if (refusal != nullptr)
        *refusal = reply.isRefused() ? reply.problem : juce::String();
    const auto* array = reply.value.getArray();
    if (array == nullptr)
        return false;
    out.ensureStorageAllocated (array->size());
    for (const auto& element : *array)
    {
        if (element.getDynamicObject() == nullptr) // arrays, texts, numbers and null are skipped
            continue;
        // A missing property yields a void value, whose text is empty, so incomplete entries are
        // kept.
        const auto text = [&element] (const char* name) { return element.getProperty (name, {}).toString(); };
        // The values go in by position, so their order must match the fields of PatchData. The
        // last one starts empty.
        out.add ({text ("programName"),
                  text ("authorName"),
                  text ("tripKeyMD5"),
                  text ("comment"),
                  text ("uuid"),
                  text ("uploadDate"),
                  text ("patchMD5"),
                  text ("s3Path"),
                  {}});
    }
    return true;
}

// Does the fetch thread's parsing and applying directly on the calling thread. The host is not
// notified here, unlike in deliverFetchedList.
void ZelCommunityClient::parsePatchList (const juce::String& json)
{
    juce::Array<PatchData> patches;
    juce::String refusal;
    const bool isArray = parsePatchArray (json, patches, &refusal);
    if (refusal.isNotEmpty())
        return logListRefusal (refusal);
    applyFetchedList (isArray, patches);
}

void ZelCommunityClient::deliverFetchedList (bool isArray, juce::Array<PatchData> patches)
{
    // The lambda is mutable because applyFetchedList swaps the list out of the captured array. The
    // host is notified after that, so it reads the new entries.
    Shared::post (shared,
                  [isArray, patches = std::move (patches)] (ZelCommunityClient& c) mutable
                  {
                      c.applyFetchedList (isArray, patches);
                      c.host.notifyPatchListChanged();
                  });
}

void ZelCommunityClient::applyFetchedList (bool isArray, juce::Array<PatchData>& patches)
{
    allPatches.clear();
    if (!isArray)
    {
        juce::Logger::writeToLog ("JSON data is not an array.");
    }
    else
    {
        // The swap takes the new entries over without copying them. Applying the current search
        // text again then rebuilds shownPatches, so an active search survives a refresh.
        allPatches.swapWith (patches);
        setPatchSearchText (patchSearchText);
    }
    // An empty result leaves the old stamp, so the list stays due and the next refresh asks again.
    if (!allPatches.isEmpty())
        setLastFetchMs (juce::Time::currentTimeMillis());
}

//==================================================================================================
void ZelCommunityClient::filterPatches (const juce::Array<PatchData>& all, const juce::String& text,
                                        juce::Array<PatchData>& out)
{
    // Clearing comes first, so out must not be the same array as all. Matching ignores case and
    // looks at name, author and comment; one hit is enough, and an empty text lets each patch
    // through.
    out.clearQuick();
    for (const auto& patch : all)
        if (text.isEmpty() || patch.programName.containsIgnoreCase (text) ||
            patch.authorName.containsIgnoreCase (text) || patch.comment.containsIgnoreCase (text))
            out.add (patch);
}

void ZelCommunityClient::setPatchSearchText (const juce::String& text)
{
    patchSearchText = text;
    // Rebuilds from the full list, so the shown entries return to fetched order and an earlier
    // sort has to be applied again.
    filterPatches (allPatches, text, shownPatches);
}

juce::String ZelCommunityClient::getPatchSortKey (const PatchData& patch, const juce::String& column)
{
    const juce::String* field = column == "programName"  ? &patch.programName
                                : column == "authorName" ? &patch.authorName
                                : column == "comment"    ? &patch.comment
                                : column == "uploadDate" ? &patch.uploadDate
                                                         : nullptr;
    if (field == nullptr)
        return {};
    // "  Pad " becomes "pad", so blanks and case do not affect the order. A blank field becomes
    // "zzz" and thus lands behind ordinary names when ascending, and in front of them when
    // descending.
    const auto key = field->trim().toLowerCase();
    return key.isEmpty() ? juce::String ("zzz") : key;
}

void ZelCommunityClient::sortPatches (juce::Array<PatchData>& patches, const juce::String& column,
                                      bool ascending)
{
    // The keys are made once; juce::String compares by code points.
    std::vector<std::pair<juce::String, int>> keys;
    keys.reserve ((size_t)patches.size());
    for (int i = 0; i < patches.size(); ++i)
        keys.emplace_back (getPatchSortKey (patches.getReference (i), column), i);
    // Descending swaps the operands instead of negating the result: a negated "less" would be true
    // for equal keys, which std::sort does not allow. Patches with equal keys may change places.
    std::sort (keys.begin(), keys.end(),
               [ascending] (const auto& a, const auto& b)
               { return ascending ? a.first < b.first : b.first < a.first; });
    juce::Array<PatchData> sorted;
    sorted.ensureStorageAllocated (patches.size());
    // Follows the sorted positions: keys b, a, c give the positions 1, 0, 2. Moving empties the
    // old entries, which the swap below then replaces.
    for (const auto& k : keys)
        sorted.add (std::move (patches.getReference (k.second)));
    patches.swapWith (sorted);
}

void ZelCommunityClient::sortPatchList (const juce::String& column, bool ascending)
{
    // Only the shown list is sorted; allPatches keeps the order in which it was fetched.
    sortPatches (shownPatches, column, ascending);
    postPatchListChanged();
}

void ZelCommunityClient::postPatchListChanged()
{
    Shared::post (shared, [] (ZelCommunityClient& c) { c.host.notifyPatchListChanged(); });
}

void ZelCommunityClient::postPatchDownloaded (int index, const juce::String& uuid)
{
    // The list may be rebuilt before this arrives: only the same patch at the same place counts.
    Shared::post (shared,
                  [index, uuid] (ZelCommunityClient& c)
                  {
                      if (juce::isPositiveAndBelow (index, c.shownPatches.size()) &&
                          c.shownPatches.getReference (index).uuid == uuid)
                          c.host.notifyPatchDownloaded (index);
                  });
}

//==================================================================================================
void ZelCommunityClient::downloadPatch (int index)
{
    if (!juce::isPositiveAndBelow (index, shownPatches.size()))
        return;
    // A copy, because its uuid and path are needed after the request, when the entry at this index
    // may be a different one.
    const auto patch = shownPatches.getReference (index);
    if (patch.programData.isNotEmpty())
    {
        // The text is already there, so no second request is made. The answer is posted all the
        // same, so it arrives after this call returns, as it does after a real download.
        postPatchDownloaded (index, patch.uuid);
        return;
    }
    // The path comes from the fetched list and becomes part of the address, so it is checked
    // before the request is built.
    if (!community::isSafeStoragePath (patch.s3Path))
    {
        host.notifyPatchDownloadFailed (index, "The patch has an invalid storage path.");
        return;
    }

    Request request;
    request.method = "GET";
    request.url = config.fileBase + patch.s3Path;
    request.redirects = community::Redirects::sameOrigin;
    request.maxBytes = maxProgramBytes;
    request.connectTimeoutMs = connectTimeoutMs;
    request.totalTimeMs = requestTimeMs;
    // No canceller is passed, so the caller is blocked until the request ends or runs out of time.
    const auto reply = community::performRequest (request);

    // The order matters: an error page has a body too, so the status is judged before the content,
    // and an incomplete reply before its status.
    if (reply.outcome == Reply::Outcome::noStream)
        host.notifyPatchDownloadFailed (index, "Could not create an inputstream.");
    else if (!reply.isComplete())
        host.notifyPatchDownloadFailed (index, TRANS ("Download failed: %1.").replace ("%1", reply.problem));
    else if (!reply.isSuccessStatus())
        host.notifyPatchDownloadFailed (index, community::httpStatusMessage (reply.status));
    else if (reply.body.getSize() == 0)
        host.notifyPatchDownloadFailed (index, "Downloaded size was 0.");
    else if (!reply.isText())
        host.notifyPatchDownloadFailed (index, TRANS ("Download failed: the reply is not UTF-8 text."));
    else if (juce::isPositiveAndBelow (index, shownPatches.size()) &&
             shownPatches.getReference (index).uuid == patch.uuid)
    {
        // Only the shown entry keeps the text. After a new search or a new list the entry comes
        // from allPatches again, without it, and is downloaded anew.
        shownPatches.getReference (index).programData = reply.bodyText();
        postPatchDownloaded (index, patch.uuid);
    }
}

// Checks the nesting ZELState, CurrentProgram, ZELProgram before the host sees anything, then
// hands over the whole root element. True means it was handed over, not that the host accepted it.
bool ZelCommunityClient::loadDownloadedPatch (int index)
{
    if (!juce::isPositiveAndBelow (index, shownPatches.size()))
        return false;
    const auto xml = parseOutsideXml (shownPatches.getReference (index).programData);
    if (xml == nullptr || !xml->hasTagName ("ZELState"))
        return false;
    const auto* current = xml->getChildByName ("CurrentProgram");
    if (current == nullptr || current->getChildByName ("ZELProgram") == nullptr)
        return false;
    host.loadProgram (*xml);
    return true;
}

juce::String ZelCommunityClient::deleteBody (const juce::String& tripKey)
{
    return "{\"tripKey\": " + community::jsonQuoted (tripKey) + "}";
}

void ZelCommunityClient::deletePatch (int index)
{
    if (!juce::isPositiveAndBelow (index, shownPatches.size()))
        return;
    // Copied, since the uuid names the patch in each callback below and the entry it came from is
    // removed on success.
    const auto uuid = shownPatches.getReference (index).uuid;
    const auto tripKey = host.getTripKey();
    if (community::hasControlCharacters (tripKey))
    {
        host.notifyPatchDeleteFailed (uuid, TRANS ("The trip key holds characters that cannot be sent."));
        return;
    }

    Request request;
    request.method = "DELETE";
    // The uuid comes from the fetched list; escaping keeps it a single path segment, so a slash
    // inside it cannot change the address.
    request.url = config.apiBase + "/delete/" + community::escapePathSegment (uuid);
    request.headers = "Content-Type: application/json\r\n";
    const auto body = deleteBody (tripKey);
    request.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    request.sendBody = true;
    request.redirects = community::Redirects::none; // the trip key goes to this address only
    request.maxBytes = maxReplyBytes;
    request.connectTimeoutMs = connectTimeoutMs;
    request.totalTimeMs = requestTimeMs;

    const auto reply = community::performRequest (request);
    if (reply.outcome == Reply::Outcome::noStream)
    {
        host.notifyPatchDeleteFailed (uuid, "No response stream received.");
        return;
    }
    // The failures thrown below end in the one handler at the bottom, which reports them as a
    // response that could not be read.
    try
    {
        if (!reply.isComplete())
            throw std::runtime_error (reply.problem.toStdString());
        // A delete counts as done only when the server says something: an empty body is a failure
        // even with a success status.
        if (reply.body.isEmpty())
        {
            host.notifyPatchDeleteFailed (uuid, reply.isSuccessStatus()
                                                    ? juce::String ("Empty response received")
                                                    : community::httpStatusMessage (reply.status));
            return;
        }
        // Text that is not JSON counts as an answer; bytes the reader refuses do not.
        const auto json = reply.bodyJson();
        if (json.isRefused())
            throw std::runtime_error (json.problem.toStdString());
        const auto& parsed = json.value;
        // Looked at before the status, so the server's own words win over the general status
        // message. {"error":"forbidden","reason":"wrong key"} is shown as "forbidden: wrong key".
        if (parsed.isObject() && parsed.hasProperty ("error"))
        {
            host.notifyPatchDeleteFailed (uuid,
                                          parsed["error"].toString() + ": " + parsed["reason"].toString());
            return;
        }
        if (!reply.isSuccessStatus())
        {
            host.notifyPatchDeleteFailed (uuid, community::httpStatusMessage (reply.status));
            return;
        }
        // Both lists have to lose the patch, or the next search would bring it back from
        // allPatches.
        removePatchByUuid (shownPatches, uuid);
        removePatchByUuid (allPatches, uuid);
        host.notifyPatchDeleted (uuid);
    }
    catch (const std::exception& e)
    {
        host.notifyPatchDeleteFailed (uuid, "Error reading response: " + juce::String (e.what()));
    }
}

void ZelCommunityClient::removePatchByUuid (juce::Array<PatchData>& patches, const juce::String& uuid)
{
    // Runs backwards so that a removal does not shift entries still to be visited: with a, b, b
    // and uuid b, positions 2 and 1 go and 0 stays. The uuid must not refer to an entry of this
    // array, as removing that entry would destroy it.
    for (int i = patches.size(); --i >= 0;)
        if (patches.getReference (i).uuid == uuid)
            patches.remove (i);
}

//==================================================================================================
juce::String ZelCommunityClient::newFileId()
{
    return juce::Uuid().toString();
}

juce::String ZelCommunityClient::uploadHeaders (const juce::String& fileId, const juce::String& name,
                                                const juce::String& author, const juce::String& tripKey,
                                                const juce::String& comment, const juce::String& patchMd5)
{
    using community::escapeHeaderValue;
    // One header per element, joined by line breaks with none at the end. The trip key goes in
    // unescaped, which is why prepareUpload turns away keys with control characters. The file name
    // and the uuid header share one id.
    const juce::String lines[] = {"Content-Type: application/xml",
                                  "file-name: " + fileId + ".zelprog",
                                  "file-uuid: " + fileId,
                                  "program-name: " + escapeHeaderValue (name),
                                  "author-name: " + escapeHeaderValue (author),
                                  "trip-key: " + tripKey,
                                  "comment: " + escapeHeaderValue (comment),
                                  "patch-md5: " + patchMd5};
    return juce::StringArray (lines, (int)std::size (lines)).joinIntoString ("\r\n");
}

// Must run on the message thread, because it asks the host for the user's details and the program.
// Each failed check returns early with an alert text and ready still false.
ZelCommunityClient::PreparedUpload ZelCommunityClient::prepareUpload()
{
    PreparedUpload p;
    const auto userName = host.getUserName();
    const auto tripKey = host.getTripKey();
    // A key with a line break would end the trip-key header and start another: it is unusable.
    if (userName.isEmpty() || tripKey.isEmpty() || community::hasControlCharacters (tripKey))
    {
        p.alertTitle = TRANS ("Error");
        p.alertMessage =
            TRANS ("Cannot upload without your name and trip key. You need to specify your name and "
                   "trip key in settings to upload your patch.");
        return p;
    }
    auto program = host.prepareUploadProgram (userName);
    if (program.element == nullptr)
    {
        p.alertTitle = TRANS ("Error");
        p.alertMessage = TRANS ("No data to upload.");
        return p;
    }
    // A name of blanks is no name.
    if (program.name.trim().isEmpty())
    {
        p.alertTitle = "Error";
        p.alertMessage = "Cannot upload without program name.";
        return p;
    }
    const auto xmlText = program.element->toString();
    // The byte count leaves out the terminating zero, so the body ends with the last character of
    // the XML.
    p.body.append (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    p.headers =
        uploadHeaders (newFileId(), program.name, userName, tripKey, program.comment, program.patchMd5);
    p.url = config.apiBase + "/upload";
    p.ready = true;
    return p;
}

void ZelCommunityClient::uploadPatch (std::function<void (bool)> onResult)
{
    // Calling an empty std::function would throw, so a missing callback is replaced by one that
    // does nothing.
    if (!onResult)
        onResult = [] (bool) {};
    auto self = shared; // the client may go away while this runs; the shared block stays
    community::RequestCanceller canceller;
    {
        std::lock_guard<std::mutex> g (self->lock);
        if (self->closing)
        {
            onResult (false);
            return;
        }
        self->uploads.push_back (&canceller);
    }
    // Takes the canceller out of the list on whichever path the function is left and wakes the
    // client's destructor, which may be waiting for the list to empty. Declared after the
    // canceller, it is destroyed before it.
    struct Leave
    {
        Shared& s;
        community::RequestCanceller* c;
        ~Leave()
        {
            std::lock_guard<std::mutex> g (s.lock);
            s.uploads.erase (std::find (s.uploads.begin(), s.uploads.end(), c));
            s.uploadsDone.notify_all();
        }
    } leave{*self, &canceller};

    // Run on a framework thread (the upload window's), the upload stops as soon as that thread is
    // asked to exit: the window's Cancel must not wait out the request and then kill the thread,
    // which would leave this function's canceller registered after its stack is gone.
    struct CancelOnThreadExit : juce::Thread::Listener
    {
        community::RequestCanceller& canceller;
        // Null on a thread the framework did not start, such as the message thread; then there is
        // no exit signal to listen for.
        juce::Thread* const thread = juce::Thread::getCurrentThread();
        explicit CancelOnThreadExit (community::RequestCanceller& c) : canceller (c)
        {
            if (thread != nullptr)
            {
                // The listener is added before the flag is read. The other way round, an exit
                // signal arriving between the two steps would be missed.
                thread->addListener (this);
                if (thread->threadShouldExit())
                    canceller.cancel();
            }
        }
        ~CancelOnThreadExit() override
        {
            if (thread != nullptr)
                thread->removeListener (this);
        }
        void exitSignalSent() override { canceller.cancel(); }
        bool stopped() const { return thread != nullptr && thread->threadShouldExit(); }
    } threadExit{canceller};

    // The checks, the author and the program element belong to the message thread.
    PreparedUpload prepared;
    // On the message thread the call is made directly: posting it and then waiting would block the
    // very thread that has to run it.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        prepared = prepareUpload();
    }
    else
    {
        struct Handoff
        {
            juce::WaitableEvent done;
            PreparedUpload result;
        };
        // Shared with the posted message, because this function may give up waiting and return
        // before the message runs and writes its result.
        auto handoff = std::make_shared<Handoff>();
        Shared::post (self,
                      [handoff] (ZelCommunityClient& c)
                      {
                          handoff->result = c.prepareUpload();
                          handoff->done.signal();
                      });
        // Waits in steps of 50 ms, since the event may never be signalled: once the client is
        // gone, the posted call does nothing.
        while (!handoff->done.wait (50))
            if (self->closing || threadExit.stopped())
            {
                onResult (false);
                return;
            }
        prepared = std::move (handoff->result);
    }

    if (!prepared.ready)
    {
        Shared::postAlert (self, prepared.alertTitle, prepared.alertMessage);
        onResult (false);
        return;
    }

    Request request;
    request.method = "POST";
    request.url = prepared.url;
    request.headers = prepared.headers;
    request.body = prepared.body;
    request.sendBody = true;
    request.redirects = community::Redirects::none; // the trip key goes to this address only
    request.maxBytes = maxReplyBytes;
    request.connectTimeoutMs = connectTimeoutMs;
    request.totalTimeMs = requestTimeMs;
    // With the canceller passed in, the client's destructor or an exit signal to this thread can
    // end the request early.
    const auto reply = community::performRequest (request, &canceller);
    if (threadExit.stopped())
    {
        onResult (false); // cancelled by the user: no error to report
        return;
    }

    // Captures by reference, so it may be used only inside this function. The alert is posted,
    // while onResult runs right here on the uploading thread.
    const auto fail = [&] (const juce::String& title, const juce::String& message)
    {
        Shared::postAlert (self, title, message);
        onResult (false);
    };
    if (reply.outcome == Reply::Outcome::noStream)
        return fail ("Upload Error", "Unable to connect to server. Please check your network.");
    try
    {
        if (!reply.isComplete())
            throw std::runtime_error (reply.problem.toStdString());
        if (reply.body.isEmpty())
            return reply.isSuccessStatus()
                       ? fail (TRANS ("Upload Error"), TRANS ("No response from server."))
                       : fail ("Upload Error", community::httpStatusMessage (reply.status));
        // Text that is not JSON counts as an answer; bytes the reader refuses do not.
        const auto json = reply.bodyJson();
        if (json.isRefused())
            throw std::runtime_error (json.problem.toStdString());
        const auto& parsed = json.value;
        // Only an error given as text counts here, and it comes before the status check. An object
        // without one, or plain text such as "OK" with a success status, passes as a successful
        // upload.
        const auto error = parsed.isObject() ? parsed["error"] : juce::var();
        if (error.isString())
        {
            auto message = error.toString();
            const auto details = parsed["details"];
            // The matching patch is named only if both of its fields are texts; otherwise the
            // error stands alone.
            if (details.isObject() && details["existingProgramName"].isString() &&
                details["existingAuthorName"].isString())
                message << TRANS ("\nThis patch matches the following existing patch:\n")
                        << "Program Name: " << details["existingProgramName"].toString() << "\n"
                        << "Author: " << details["existingAuthorName"].toString();
            return fail ("Upload Error", message);
        }
        if (!reply.isSuccessStatus())
            return fail ("Upload Error", community::httpStatusMessage (reply.status));
    }
    catch (const std::exception& e)
    {
        return fail ("Upload Error", TRANS ("Failed to parse server response.\nDetails: %1").replace ("%1", juce::String (e.what())));
    }
    // The next community browser fetches the list again, which then holds the new patch.
    self->lastFetchMs = 0;
    onResult (true);
}

void ZelCommunityClient::showMessageAsync (const juce::String& title, const juce::String& message)
{
    Shared::postAlert (shared, title, message);
}
