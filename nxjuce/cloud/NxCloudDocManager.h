#pragma once
// The owner-side front of the cloud layer: holds one provider of each kind (local storage, Google
// Drive, OneDrive), knows which one is current, follows its sign-in and background-sync state, turns
// that state into one status line, and reports every change to one listener.
//
// It never shows the device-flow sign-in itself: when the current provider answers that one is
// needed, needsDeviceFlow is raised and the owner runs the sign-in, hands the tokens to the provider
// and calls deviceFlowCompleted.
//
// Message thread only. Answers and sync reports that arrive on other threads are posted to the
// message thread first, and dropped when the manager is gone by then.
#include "nxjuce/cloud/NxCloudStorageProvider.h"

#include <atomic>
#include <memory>

namespace nxjuce
{
class NxCloudDocManager
{
public:
    struct CloudStatus
    {
        int providerType = NxCloudStorageProvider::local;
        int authStatus = NxCloudStorageProvider::notAuthenticated;
        int syncStatus = NxCloudStorageProvider::idle;
        juce::String statusText;
        bool isSignedIn = false;            // a cloud provider is current and authenticated
        bool isReady = false;               // documents can be read and written
        bool canStartAuthentication = true; // no sign-in running and no device-flow sign-in pending
        bool needsDeviceFlow = false;       // the last authenticate answer asked for a device-flow sign-in
    };

    using TextCallback = std::function<void (bool success, juce::String text, juce::String error)>;

    NxCloudDocManager();
    ~NxCloudDocManager();

    /** Called at the end of every status update with the manager's status. */
    std::function<void (const CloudStatus&)> onStatusChanged;

    /** The providers. A cloud provider's sync reports are taken over here (its onSyncStatusChanged is
        set), so hand it over before its first operation. */
    void setLocalProvider (std::shared_ptr<NxCloudStorageProvider> provider);
    void setGoogleDriveProvider (std::shared_ptr<NxCloudStorageProvider> provider);
    void setOneDriveProvider (std::shared_ptr<NxCloudStorageProvider> provider);

    /** Makes the provider of that type current (0 local, 2 Google Drive, 3 OneDrive; any other value
        uses the local provider) and updates the status. A change of type forgets the sign-in state
        of the one before (needsDeviceFlow, the shown auth status, an authenticate answer still on
        its way): the new provider is asked for its own. */
    void setCurrentProviderType (int providerType);

    /** The provider for the current type (may be empty when that provider was never set). */
    std::shared_ptr<NxCloudStorageProvider> getCurrentProvider() const;

    const CloudStatus& getStatus() const noexcept { return status; }

    /** Recomputes the status from the current provider and calls onStatusChanged. */
    void updateStatusText();

    /** Asks the current provider to authenticate; its answer updates the status on the message thread. */
    void authenticateCurrentProvider();

    /** The owner has handed the device-flow tokens to the provider (or given up): clears
        needsDeviceFlow, asks the provider for its status again and updates. */
    void deviceFlowCompleted();

    /** Reads the document at path from the current provider as text (a UTF-8 or UTF-16 byte-order
        mark is honoured). A provider with a cache may answer twice (cached, then newer). */
    void loadDocument (const juce::String& path, TextCallback callback);

    /** The answer of the provider's authenticate, from any thread while the manager exists (the
        manager's own authenticate continuation also copes with answers after it is gone). */
    void handleAuthenticateResult (bool success, juce::String message);

private:
    void adoptSyncReports (NxCloudStorageProvider& provider);
    /** Posts the answer to the message thread; it is applied there only while weakAlive lives, so
        this may run on any thread, even after the manager is gone. */
    static void postAuthenticateResult (NxCloudDocManager* manager, std::weak_ptr<bool> weakAlive,
                                        juce::uint32 providerEpoch, bool success, juce::String message);
    void applyAuthenticateResult (bool success, const juce::String& message);

    // Message thread, all of them.
    CloudStatus status;
    std::shared_ptr<NxCloudStorageProvider> localProvider;
    std::shared_ptr<NxCloudStorageProvider> googleDriveProvider;
    std::shared_ptr<NxCloudStorageProvider> oneDriveProvider;
    std::shared_ptr<bool> alive;                // posted actions hold it weakly and run only while it exists
    std::atomic<juce::uint32> providerEpoch{0}; // counts changes of the current provider type
};
} // namespace nxjuce
