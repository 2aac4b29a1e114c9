/*
 * Tracks the sign-in and sync state of the current provider and publishes it as one status object.
 * Authenticate answers and sync reports arrive through callbacks, are posted to the message
 * thread, change a field or two there and end in updateStatusText, which derives the remaining
 * fields and calls the listener. Two guards protect posted work: a weak handle on alive drops it
 * once the manager is destroyed, and providerEpoch drops authenticate answers that belong to a
 * provider type no longer current.
 */
#include "nxjuce/cloud/NxCloudDocManager.h"

#include <juce_events/juce_events.h>

namespace nxjuce
{
// The value behind alive is not read; what counts is whether the object still exists, which the
// weak handles can test without touching the manager.
NxCloudDocManager::NxCloudDocManager() : alive (std::make_shared<bool> (true)) {}

NxCloudDocManager::~NxCloudDocManager()
{
    onStatusChanged = nullptr;
    alive.reset(); // posted actions and sync reports of providers that outlive us find it gone
}

void NxCloudDocManager::setLocalProvider (std::shared_ptr<NxCloudStorageProvider> provider)
{
    // Setting a provider does not refresh the status; the new one shows at the next
    // updateStatusText. The same holds for the two cloud setters.
    localProvider = std::move (provider);
}

void NxCloudDocManager::setGoogleDriveProvider (std::shared_ptr<NxCloudStorageProvider> provider)
{
    googleDriveProvider = std::move (provider);
    if (googleDriveProvider != nullptr)
        adoptSyncReports (*googleDriveProvider);
}

void NxCloudDocManager::setOneDriveProvider (std::shared_ptr<NxCloudStorageProvider> provider)
{
    oneDriveProvider = std::move (provider);
    if (oneDriveProvider != nullptr)
        adoptSyncReports (*oneDriveProvider);
}

void NxCloudDocManager::adoptSyncReports (NxCloudStorageProvider& provider)
{
    // Reports come from the upload worker and from the message thread; the status belongs to the
    // message thread, so every report is posted there (the handler itself never waits for anything).
    std::weak_ptr<bool> weakAlive = alive;
    // The handler captures the handle weakly, since the provider may outlive the manager; a strong
    // copy would keep alive from expiring and defeat the test below.
    provider.onSyncStatusChanged =
        [this, weakAlive] (NxCloudStorageProvider::SyncStatus syncStatus, const juce::String&)
    {
        juce::MessageManager::callAsync (
            [this, weakAlive, syncStatus]
            {
                // Tested inside the posted action, not when posting: the manager is used and
                // destroyed on the message thread, so it cannot disappear between this test and
                // the lines after it.
                if (weakAlive.expired())
                    return;
                status.syncStatus = syncStatus;
                updateStatusText();
            });
    };
}

void NxCloudDocManager::setCurrentProviderType (int providerType)
{
    // Selecting the type that is already current keeps a pending device flow and lets an
    // authenticate answer on its way still apply; only a real change resets them.
    if (providerType != status.providerType)
    {
        ++providerEpoch; // an authenticate answer of the provider before is dropped
        status.needsDeviceFlow = false;
        status.authStatus = NxCloudStorageProvider::notAuthenticated;
    }
    status.providerType = providerType;
    updateStatusText();
}

std::shared_ptr<NxCloudStorageProvider> NxCloudDocManager::getCurrentProvider() const
{
    // Every type other than the two cloud ones falls back to the local provider, so the result is
    // null only when the matching setter was not called or was given null.
    switch (status.providerType)
    {
    case NxCloudStorageProvider::googleDrive:
        return googleDriveProvider;
    case NxCloudStorageProvider::oneDrive:
        return oneDriveProvider;
    default:
        return localProvider;
    }
}

void NxCloudDocManager::updateStatusText()
{
    const auto provider = getCurrentProvider();

    if (provider == nullptr)
    {
        status.authStatus = NxCloudStorageProvider::authenticationError;
        status.statusText = "Error: Provider not found";
        status.isSignedIn = false;
        status.isReady = false;
    }
    else
    {
        // While a sign-in is running or a device flow is pending, the provider is not asked,
        // because its answer would overwrite that state. Otherwise its report is reduced to three
        // values: anything but authenticated or authenticationError becomes notAuthenticated.
        if (status.authStatus != NxCloudStorageProvider::authenticating && !status.needsDeviceFlow)
        {
            const int reported = provider->getAuthStatus();
            status.authStatus = (reported == NxCloudStorageProvider::authenticated ||
                                 reported == NxCloudStorageProvider::authenticationError)
                                    ? reported
                                    : NxCloudStorageProvider::notAuthenticated;
        }

        switch (status.providerType)
        {
        case NxCloudStorageProvider::local:
            status.statusText = "Local Storage";
            status.isSignedIn = false;
            status.isReady = true;
            break;
        case NxCloudStorageProvider::googleDrive:
        case NxCloudStorageProvider::oneDrive:
        {
            status.isSignedIn = status.isReady = (status.authStatus == NxCloudStorageProvider::authenticated);
            // Indexed by authStatus, so the order must follow the numeric values of the auth
            // constants: 2 picks " (Authenticated)". The clamp keeps an unexpected value inside
            // the array, for example 7 becomes 3.
            static const char* const suffixes[] = {" (Not Authenticated)", " (Authenticating...)",
                                                   " (Authenticated)", " (Authentication Error)"};
            status.statusText =
                provider->getProviderName() + suffixes[juce::jlimit (0, 3, status.authStatus)];
            break;
        }
        default:
            status.statusText = {};
            break;
        }

        // Sync state is shown only for a provider with a local cache. An idle state adds nothing
        // to the line.
        if (provider->hasLocalCacheProvider())
        {
            switch (status.syncStatus)
            {
            case NxCloudStorageProvider::syncing:
                status.statusText << " - Syncing...";
                break;
            case NxCloudStorageProvider::synced:
                status.statusText << " - Synced";
                break;
            case NxCloudStorageProvider::syncError:
                status.statusText << " - Sync Error";
                break;
            default:
                break;
            }
        }
    }

    // Computed after the branches above, because both of them can change authStatus.
    status.canStartAuthentication =
        !(status.authStatus == NxCloudStorageProvider::authenticating || status.needsDeviceFlow);

    // Kept last so that the listener sees a status whose fields agree with each other.
    if (onStatusChanged)
        onStatusChanged (status);
}

void NxCloudDocManager::authenticateCurrentProvider()
{
    // The local shared pointer keeps the provider alive during the call, even if a setter replaces
    // it meanwhile.
    auto provider = getCurrentProvider();
    if (provider == nullptr)
    {
        updateStatusText();
        return;
    }
    // The epoch is captured with the request. If it is 4 now and the type changes before the
    // answer, the counter reads 5 and the answer carrying 4 is dropped.
    std::weak_ptr<bool> weakAlive = alive;
    // The answer may come after the manager is gone: it only touches the weak handle it holds.
    provider->authenticate (
        [this, weakAlive, epoch = providerEpoch.load()] (bool success, juce::String message)
        { postAuthenticateResult (this, weakAlive, epoch, success, std::move (message)); });
}

void NxCloudDocManager::handleAuthenticateResult (bool success, juce::String message)
{
    // Takes the epoch at the time of this call, so the answer is credited to whichever provider
    // type is current now.
    postAuthenticateResult (this, alive, providerEpoch.load(), success, std::move (message));
}

void NxCloudDocManager::postAuthenticateResult (NxCloudDocManager* manager, std::weak_ptr<bool> weakAlive,
                                                juce::uint32 epoch, bool success, juce::String message)
{
    juce::MessageManager::callAsync (
        [manager, weakAlive = std::move (weakAlive), epoch, success, message = std::move (message)]
        {
            // The order matters: manager may dangle, so it is dereferenced only after the handle
            // proves it still exists.
            if (!weakAlive.expired() && manager->providerEpoch == epoch)
                manager->applyAuthenticateResult (success, message);
        });
}

void NxCloudDocManager::applyAuthenticateResult (bool success, const juce::String& message)
{
    // updateStatusText asks the provider again unless a device flow is pending, so the auth status
    // set here normally gives way to the provider's own report. The "device flow" match is
    // case-sensitive, which makes that wording part of the agreement with the providers.
    if (success)
        status.authStatus = NxCloudStorageProvider::authenticated;
    else if (message.contains ("device flow"))
        status.needsDeviceFlow = true;
    else
        status.authStatus = NxCloudStorageProvider::authenticationError;
    updateStatusText();
}

void NxCloudDocManager::deviceFlowCompleted()
{
    // Must be cleared before the update, which skips asking the provider while the flag is set. An
    // authenticating state is reset below for the same reason.
    status.needsDeviceFlow = false;
    if (status.authStatus == NxCloudStorageProvider::authenticating)
        status.authStatus = NxCloudStorageProvider::notAuthenticated;
    updateStatusText();
}

void NxCloudDocManager::loadDocument (const juce::String& path, TextCallback callback)
{
    auto provider = getCurrentProvider();
    if (provider == nullptr)
    {
        if (callback)
            callback (false, {}, "Error: Provider not found");
        return;
    }
    // The callback is captured without the manager, so an answer can arrive after the manager is
    // gone. It runs on whatever thread the provider answers on and is not moved from, since there
    // may be a second answer.
    provider->loadFile (
        path,
        [callback] (bool success, juce::MemoryBlock data, juce::String message)
        {
            if (!callback)
                return;
            if (success)
                callback (true, juce::String::createStringFromData (data.getData(), (int)data.getSize()), {});
            else
                callback (false, {}, message);
        });
}
} // namespace nxjuce
