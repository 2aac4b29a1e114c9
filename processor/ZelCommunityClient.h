#pragma once
// The community client: the list of programs shared on the community service, fetched on a
// background thread, filtered and sorted for the community browsers; the download and load of one
// program; the deletion of the user's own patches and the upload of the current program.
//
// Threads:
// - message thread: construction, destruction and every operation except uploadPatch and
//   showMessageAsync; the lists and the search text belong to it alone. The fetch thread parses
//   into an array of its own and posts it here, where it is swapped in, filtered, stamped and
//   announced.
// - fetch thread ("FetchPatchDataThread"): the list request and its parse only.
// - upload thread (the caller's): uploadPatch. Everything it touches after its preparation on the
//   message thread lives in a shared block, so an upload that outlives the client is harmless.
//
// Every request is bounded in size and time; the fetch and the uploads in flight are cancelled
// by destruction, so quitting never hangs on a stalled server. Posted results carry the patch's
// uuid and are checked when they arrive.
#include "processor/CommunityHttp.h"
#include "processor/PatchData.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZelCommunityClient;

/** The thread that reads the community list once per start. */
class FetchPatchDataThread : public juce::Thread
{
public:
    explicit FetchPatchDataThread (ZelCommunityClient& client);
    ~FetchPatchDataThread() override;

    void run() override;

    /** Message thread, while the thread is not running: the addresses for the next fetch. */
    void prepare (const juce::String& apiBase, const juce::String& listToken);

    /** Any thread: asks the thread to exit and aborts its request in flight. */
    void cancel();

private:
    ZelCommunityClient& client;
    juce::String apiBase, listToken; // written before the thread starts, read by it
    community::RequestCanceller canceller;
};

class ZelCommunityClient
{
public:
    /** The service addresses and the list token (build settings, replaceable at run time). */
    struct Config
    {
        juce::String apiBase;   // REST gateway, https, without trailing "/"
        juce::String fileBase;  // static file host, https, ending with "/"
        juce::String listToken; // bearer token of the list request

        /** The build's values; unconfigured builds point at the reserved .invalid domain. */
        static Config buildDefaults();
    };

    /** What the client needs of the processor. Message thread. */
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual juce::String getUserName() = 0;
        virtual juce::String getTripKey() = 0;
        /** Loads a program element as the current sound, telling the host and the listeners. */
        virtual void loadProgram (const juce::XmlElement& program) = 0;

        struct UploadProgram
        {
            std::unique_ptr<juce::XmlElement> element; // null: there is no program to upload
            juce::String patchMd5;                     // the element's fresh digest
            juce::String name, comment;
        };
        /** Makes author the engine program's author, then the current program element with a
            freshly written digest, and the current program's name and comment. */
        virtual UploadProgram prepareUploadProgram (const juce::String& author) = 0;

        /** A one-button alert over the editor's main view; nothing when no editor is open. */
        virtual void showAlert (const juce::String& title, const juce::String& message) = 0;

        // The community notifications, each called on every listener.
        virtual void notifyPatchListChanged() = 0;
        virtual void notifyPatchDownloaded (int index) = 0;
        virtual void notifyPatchDownloadFailed (int index, const juce::String& message) = 0;
        virtual void notifyPatchDeleted (const juce::String& uuid) = 0;
        virtual void notifyPatchDeleteFailed (const juce::String& uuid, const juce::String& message) = 0;
    };

    static constexpr juce::int64 staleAfterMs = 300000;
    static constexpr size_t maxListBytes = 16u << 20;
    static constexpr size_t maxProgramBytes = 1u << 20;
    static constexpr size_t maxReplyBytes = 64u << 10;
    static constexpr int connectTimeoutMs = 5000;
    static constexpr int requestTimeMs = 20000;
    /** How long destruction waits for an upload in flight (it is cancelled first). */
    static constexpr int uploadQuitWaitMs = 2000;

    explicit ZelCommunityClient (Host& host, Config config = Config::buildDefaults());
    ~ZelCommunityClient();

    void setConfig (const Config& c) { config = c; }
    const Config& getConfig() const noexcept { return config; }

    //==============================================================================================
    // The list (message thread)
    const juce::Array<PatchData>& getAllPatches() const noexcept { return allPatches; }
    const juce::Array<PatchData>& getShownPatches() const noexcept { return shownPatches; }
    const juce::String& getPatchSearchText() const noexcept { return patchSearchText; }
    /** Milliseconds since 1970 at the last fetch that left entries; 0 before. Any thread. */
    juce::int64 getLastFetchMs() const noexcept;
    void setLastFetchMs (juce::int64 ms) noexcept;

    /** A new fetch is due when now - last, taken as an unsigned number, is at least 300,000 ms
        (so a clock that moved back fetches too). */
    static bool isFetchDue (juce::int64 nowMs, juce::int64 lastFetchMs) noexcept;
    /** Starts the fetch thread when a fetch is due, none is running and the service is configured
        (an address under .invalid is not). */
    void refreshPatchListIfStale();
    bool isFetchRunning() const { return fetchThread.isThreadRunning(); }

    /** The list request; the reply text, or empty when no stream opened, the status was not 2xx
        or the reply could not be read in full. Any thread; touches no list. */
    juce::String fetchPatchListJson (community::RequestCanceller* canceller = nullptr) const;
    static juce::String fetchPatchListJson (const juce::String& apiBase, const juce::String& listToken,
                                            community::RequestCanceller* canceller);
    /** The text of a list reply: empty unless it is complete, 2xx and UTF-8 text (which is logged
        when it is not). */
    static juce::String listReplyText (const community::Reply& reply);

    /** Any thread: the entries of a list reply, read by the safe JSON reader. False when the text
        is not a JSON array; refusal (when given) then says why the reader refused the text (not
        UTF-8, nested too deep), or is empty when it is merely something other than an array. */
    static bool parsePatchArray (const juce::String& json, juce::Array<PatchData>& out,
                                 juce::String* refusal = nullptr);
    /** Message thread: parses the reply into the lists and stamps them (no notification). A reply
        the reader refuses changes nothing and is logged, as a failed fetch. */
    void parsePatchList (const juce::String& json);
    /** Any thread: logs why a list reply was refused. */
    static void logListRefusal (const juce::String& problem);

    /** Message thread: shownPatches = the entries of allPatches whose name, author or comment
        contains text, ignoring case (all of them for an empty text), in reply order. */
    void setPatchSearchText (const juce::String& text);
    /** Message thread: sorts shownPatches by one column, then posts patchListChanged. */
    void sortPatchList (const juce::String& column, bool ascending);
    static juce::String getPatchSortKey (const PatchData& patch, const juce::String& column);
    static void sortPatches (juce::Array<PatchData>& patches, const juce::String& column, bool ascending);
    static void filterPatches (const juce::Array<PatchData>& all, const juce::String& text,
                               juce::Array<PatchData>& out);

    //==============================================================================================
    // One patch (message thread; the requests block it)
    void downloadPatch (int index);
    bool loadDownloadedPatch (int index);
    void deletePatch (int index);
    static void removePatchByUuid (juce::Array<PatchData>& patches, const juce::String& uuid);

    //==============================================================================================
    /** The caller's thread (the upload window's); blocks. onResult is called once, on this
        thread, before the return, with true only on success. */
    void uploadPatch (std::function<void (bool)> onResult);
    /** Any thread: an alert over the editor, shown later on the message thread. */
    void showMessageAsync (const juce::String& title, const juce::String& message);

    //==============================================================================================
    /** The request texts, exposed for checks. */
    static juce::String listHeaders (const juce::String& listToken);
    static juce::String uploadHeaders (const juce::String& fileId, const juce::String& name,
                                       const juce::String& author, const juce::String& tripKey,
                                       const juce::String& comment, const juce::String& patchMd5);
    static juce::String deleteBody (const juce::String& tripKey);
    /** A new file identifier: 32 lower-case hex digits. */
    static juce::String newFileId();

private:
    friend class FetchPatchDataThread;
    struct Shared;
    struct PreparedUpload;

    /** Fetch thread: hands a parsed reply to the message thread. */
    void deliverFetchedList (bool isArray, juce::Array<PatchData> patches);
    /** Message thread. */
    void applyFetchedList (bool isArray, juce::Array<PatchData>& patches);
    void postPatchListChanged();
    void postPatchDownloaded (int index, const juce::String& uuid);
    /** Message thread: the checks and texts of an upload. */
    PreparedUpload prepareUpload();

    Host& host;
    Config config;                     // message thread
    std::shared_ptr<Shared> shared;    // fixed after construction
    juce::Array<PatchData> allPatches; // message thread
    juce::Array<PatchData> shownPatches;
    juce::String patchSearchText;
    FetchPatchDataThread fetchThread;

    JUCE_DECLARE_NON_COPYABLE (ZelCommunityClient)
};
