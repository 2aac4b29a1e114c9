#pragma once
// The background write-through of a cloud provider with a local cache: paths saved to the cache
// are queued and one worker thread uploads them, one after the other, reporting its progress.
//
// - The queue is an ordered list of distinct paths: queueing a path that is already waiting keeps
//   its place (its upload reads the newest cached bytes anyway); a different path is never dropped.
// - The worker waits for each upload to end before it takes the next path, so two uploads of one
//   document cannot overtake each other and a new file is not created twice. It waits at most the
//   upload time limit: an upload that has not ended by then is reported as failed
//   ("Sync Error: Upload timed out."), its late end is not reported, and the worker goes on.
// - When no worker thread can be started, the paths stay queued, the failure is reported
//   ("Sync Error: Could not start a worker thread.") and the next queue() tries again.
// - Reports per path: (syncing, "Uploading " + path) on the worker thread; then (synced,
//   "Synced: " + path) or (syncError, "Sync Error: " + reason) where the upload ends (the message
//   thread for the providers), or (syncError, "Sync Error: Could not read from cache for upload.")
//   on the worker when the cache has no bytes for it. (idle, "") on the worker, under the queue's
//   lock, when nothing is left. The lock is re-entrant: a report handler may queue again.
//
// Thread safety: queue() and stop() from any thread. The owner keeps the queue alive while the
// worker runs by handing queue() an owner of itself (the provider), which the worker holds.
#include "nxjuce/cloud/NxCloudStorageProvider.h"

#include <deque>

namespace nxjuce
{
class NxWriteThroughQueue
{
public:
    /** The cached bytes of a path; an empty block when the cache has none (or there is no cache). */
    using ReadCache = std::function<juce::MemoryBlock (const juce::String& path)>;

    /** Starts the upload of bytes to path; done(success, message) is called once when it ends, on any
        thread. If done is destroyed without being called (a result dropped on its way), the worker
        goes on as after a failure without a report. */
    using Upload = std::function<void (const juce::String& path, const juce::MemoryBlock& data,
                                       NxCloudStorageProvider::ResultCallback done)>;

    using Report =
        std::function<void (NxCloudStorageProvider::SyncStatus status, const juce::String& message)>;

    /** The longest wait for one upload (ten minutes). */
    static constexpr int defaultUploadTimeLimitMs = 10 * 60 * 1000;

    NxWriteThroughQueue (ReadCache readCache, Upload upload, Report report,
                         int uploadTimeLimitMs = defaultUploadTimeLimitMs);

    /** A provider's read step: the bytes cache answers for path (a local storage provider answers
        synchronously); an empty block when cache is null or has no bytes for path. */
    static juce::MemoryBlock readFrom (const std::shared_ptr<NxCloudStorageProvider>& cache,
                                       const juce::String& path);

    /** A provider's report step: hands each report to provider.onSyncStatusChanged when one is set
        at the time of the report. The provider must outlive the queue. */
    static Report reportTo (NxCloudStorageProvider& provider);

    /** Stops the worker at its next pass (without a report). */
    ~NxWriteThroughQueue();

    /** Appends path unless it is already waiting; starts the worker when none runs. keepAlive is held
        by the worker thread until it ends. */
    void queue (const juce::String& path, std::shared_ptr<void> keepAlive);

    /** A worker is running (for tests and status). */
    bool isRunning() const;

    /** Paths waiting, in upload order (for tests and status). */
    juce::StringArray waitingPaths() const;

    /** Makes a running worker end at its next pass without a report; later queue() calls start a new
        one again. */
    void stop();

    static constexpr const char* cacheReadErrorMessage = "Sync Error: Could not read from cache for upload.";
    static constexpr const char* timedOutMessage = "Sync Error: Upload timed out.";

private:
    void processPendingUploads (juce::uint32 myGeneration);
    void uploadAndWait (const juce::String& path, const juce::MemoryBlock& data);

    const ReadCache readCache;
    const Upload upload;
    const Report report;
    const int uploadTimeLimitMs;

    juce::CriticalSection lock;       // guards everything below
    std::deque<juce::String> pending; // distinct paths, oldest first
    bool isUploading = false;
    juce::uint32 generation = 0; // a worker from an earlier generation ends at its next pass
};
} // namespace nxjuce
