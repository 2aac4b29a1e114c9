/*
 * Uploads queued paths one at a time from a single background worker, which lives only while there
 * is work. Queueing a path starts the worker if none runs; each pass takes the oldest path, reads
 * its bytes from the cache, starts the upload and waits for its end or the time limit. The lock
 * guards the list, the running flag and the generation number, and is not held while bytes are
 * read or uploaded. Stopping only marks the worker as outdated, so an upload already under way is
 * not interrupted.
 */
#include "nxjuce/cloud/NxWriteThroughQueue.h"

#include "nxjuce/cloud/NxCloudHttp.h"

#include <algorithm>
#include <atomic>

namespace nxjuce
{
namespace
{
// One upload's end as the worker waits for it. Signals its event when the last copy of the
// upload's completion goes, called or not. Whoever settles it first (the completion or the
// worker's time limit) reports; the other stays silent.
struct CompletionSignal
{
    CompletionSignal() = default;
    ~CompletionSignal() { event->signal(); }
    bool settle() noexcept { return !settled->exchange (true); }

    // A manual-reset event stays signalled, so an upload that ends before the worker starts
    // waiting is not missed.
    std::shared_ptr<juce::WaitableEvent> event = std::make_shared<juce::WaitableEvent> (true);
    std::shared_ptr<std::atomic<bool>> settled = std::make_shared<std::atomic<bool>> (false);
};
} // namespace

// The limit is at least 1 ms because WaitableEvent::wait() takes a negative time as "wait for
// ever".
NxWriteThroughQueue::NxWriteThroughQueue (ReadCache r, Upload u, Report rep, int timeLimitMs)
    : readCache (std::move (r)), upload (std::move (u)), report (std::move (rep)),
      uploadTimeLimitMs (juce::jmax (1, timeLimitMs))
{
}

juce::MemoryBlock NxWriteThroughQueue::readFrom (const std::shared_ptr<NxCloudStorageProvider>& cache,
                                                 const juce::String& path)
{
    // The callback writes to this local by reference, so the cache has to answer before loadFile()
    // returns.
    juce::MemoryBlock data;
    if (cache != nullptr)
        cache->loadFile (path,
                         [&data] (bool ok, juce::MemoryBlock content, juce::String)
                         {
                             if (ok)
                                 data = std::move (content);
                         });
    return data;
}

NxWriteThroughQueue::Report NxWriteThroughQueue::reportTo (NxCloudStorageProvider& provider)
{
    return [&provider] (NxCloudStorageProvider::SyncStatus status, const juce::String& message)
    {
        if (provider.onSyncStatusChanged)
            provider.onSyncStatusChanged (status, message);
    };
}

NxWriteThroughQueue::~NxWriteThroughQueue()
{
    stop();
}

void NxWriteThroughQueue::queue (const juce::String& path, std::shared_ptr<void> keepAlive)
{
    {
        const juce::ScopedLock sl (lock);
        // A path whose upload is under way has already left the list, so saving it again then
        // queues a second upload with the newer bytes.
        if (std::find (pending.begin(), pending.end(), path) == pending.end())
            pending.push_back (path);
        if (isUploading)
            return;
        // Set before the launch and under the lock: the new worker's first step takes the same
        // lock and ends at once if the flag is false.
        isUploading = true;
        const auto myGeneration = generation;
        if (cloudhttp::launchTask ([this, myGeneration, keepAlive = std::move (keepAlive)]
                                   { processPendingUploads (myGeneration); }))
            return;
        isUploading = false; // the paths stay queued; the next queue() starts a worker again
    }
    if (report)
        report (NxCloudStorageProvider::syncError,
                juce::String ("Sync Error: ") + cloudhttp::threadStartFailedMessage);
}

bool NxWriteThroughQueue::isRunning() const
{
    const juce::ScopedLock sl (lock);
    return isUploading;
}

juce::StringArray NxWriteThroughQueue::waitingPaths() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray paths;
    for (const auto& p : pending)
        paths.add (p);
    return paths;
}

void NxWriteThroughQueue::stop()
{
    const juce::ScopedLock sl (lock);
    if (isUploading)
    {
        isUploading = false;
        // The flag alone would not do: a queue() call soon after sets it again while the old
        // worker still waits for its upload. With the number raised from 0 to 1, the old worker
        // sees 1 instead of its own 0 and ends, and the new one carries on with the waiting paths.
        ++generation;
    }
}

void NxWriteThroughQueue::processPendingUploads (juce::uint32 myGeneration)
{
    for (;;)
    {
        juce::String path;
        {
            const juce::ScopedLock sl (lock);
            if (!isUploading || generation != myGeneration)
                return;
            // The empty test and the cleared flag share one lock, so a path queued at this moment
            // is either seen here or starts a new worker.
            if (pending.empty())
            {
                isUploading = false;
                if (report)
                    report (NxCloudStorageProvider::idle, {});
                return;
            }
            path = pending.front();
            pending.pop_front();
        }

        if (report)
            report (NxCloudStorageProvider::syncing, "Uploading " + path);

        const auto data = readCache ? readCache (path) : juce::MemoryBlock();
        // The path has already been taken off the list, so it is not tried again until it is
        // queued anew.
        if (data.isEmpty())
        {
            if (report)
                report (NxCloudStorageProvider::syncError, cacheReadErrorMessage);
            continue;
        }
        uploadAndWait (path, data);
    }
}

void NxWriteThroughQueue::uploadAndWait (const juce::String& path, const juce::MemoryBlock& data)
{
    std::shared_ptr<juce::WaitableEvent> finished;
    std::shared_ptr<std::atomic<bool>> settled;
    {
        // This reference must go at the end of the block. If the worker kept it while waiting, a
        // completion dropped without a call could not signal, and the wait would last the full
        // time limit.
        auto signal = std::make_shared<CompletionSignal>();
        finished = signal->event;
        settled = signal->settled;
        auto reportFn = report;
        upload (path, data,
                [signal, reportFn, path] (bool ok, juce::String message)
                {
                    if (reportFn && signal->settle())
                    {
                        if (ok)
                            reportFn (NxCloudStorageProvider::synced, "Synced: " + path);
                        else
                            reportFn (NxCloudStorageProvider::syncError, "Sync Error: " + message);
                    }
                    // Signalled after the report, so the worker's report for the next path cannot
                    // come before this one.
                    signal->event->signal();
                });
    }
    if (!finished->wait (uploadTimeLimitMs) && !settled->exchange (true) && report)
        report (NxCloudStorageProvider::syncError, timedOutMessage);
}
} // namespace nxjuce
