#include "processor/ZelUpdateCheck.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "platform/LinkLauncher.h"

#include <memory>
#include <system_error>
#include <thread>

namespace
{
// How long the framework's shutdown waits for running checks. An abandoned request ends at its
// next step (well within a second); this only bounds a check stuck inside the HTTP library.
constexpr int shutdownWaitMs = 3000;

/** Ends the update checks before the framework goes: made with the first check of a framework
    session and deleted by the framework's shutdown, before the message manager is. Message
    thread. */
class UpdateCheckShutdown final : private juce::DeletedAtShutdown
{
public:
    static void ensureExists()
    {
        if (instance == nullptr)
            instance = new UpdateCheckShutdown();
    }

    ~UpdateCheckShutdown() override
    {
        instance = nullptr;
        UpdateCheckRegistry::process().shutdown (shutdownWaitMs);
    }

private:
    UpdateCheckShutdown() { UpdateCheckRegistry::process().reopen(); }

    static inline UpdateCheckShutdown* instance = nullptr; // message thread
};

void stampPrompt (platform::SettingsFile& settings)
{
    settings.setValue (updatekeys::lastPromptMs, juce::String (juce::Time::currentTimeMillis()));
}
} // namespace

int updateChecksInFlight()
{
    return UpdateCheckRegistry::process().running();
}

void startUpdateCheck (juce::Component* editor, const juce::String& baseUrl, const juce::String& productId)
{
    const auto base = baseUrl.isEmpty() ? updateServiceBaseUrl (updateBuildChannel()) : baseUrl;
    // An unconfigured service (no address, or a placeholder under .invalid) is never asked, not
    // even by a name lookup: no thread, no request.
    if (community::isUnsetServiceAddress (base))
        return;

    if (const auto settings = openUpdateCheckSettings();
        settings != nullptr && isUpdateCheckDisabled (*settings))
        return;
    if (wasPromptedRecently())
        return;

    UpdateCheckShutdown::ensureExists();
    keepHttpLibraryLoaded();
    auto& registry = UpdateCheckRegistry::process();
    auto ticket = registry.enter();
    if (ticket == nullptr)
        return; // the framework is shutting down

    auto request = std::make_unique<UpdateCheckRequest> (
        UpdateCheckRequest{editor, base, productId, installedReleaseVersion()});
    auto* const entry = ticket.get();
    try
    {
        std::thread (
            [owned = std::move (request), ticket = std::move (ticket), &registry]() mutable
            {
                updateCheckThread (std::move (*owned), *ticket);
                // Leaving is the last step: from then on the thread holds nothing, and the
                // registry's copy of the ticket is the last one.
                owned.reset();
                auto* const self = ticket.get();
                ticket.reset();
                registry.leave (*self);
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to run it on: the check is dropped and the request freed with it.
        registry.leave (*entry);
    }
}

void updateCheckThread (UpdateCheckRequest request, UpdateCheckTicket& ticket)
{
    ReleaseInfo info;
    if (!fetchLatestRelease (request.baseUrl, request.productId, info, &ticket) ||
        !isNewerRelease (request.installedVersion, info.version))
        return;

    // Posted only while the framework is up; the prompt carries copies and a weak reference.
    UpdateCheckRegistry::process().deliver (
        ticket,
        [&]
        {
            juce::MessageManager::callAsync ([editor = std::move (request.editor), info = std::move (info),
                                              installed = std::move (request.installedVersion)]
                                             { showUpdatePrompt (editor, info, installed); });
        });
}

void showUpdatePrompt (juce::Component::SafePointer<juce::Component> editor, const ReleaseInfo& info,
                       const juce::String& installedVersion)
{
    auto* parent = editor.getComponent();
    if (parent == nullptr)
        return;

    if (const auto settings = openUpdateCheckSettings(); settings != nullptr)
    {
        if (isUpdateCheckDisabled (*settings) ||
            settings->getValue (updatekeys::skippedVersion) == info.version)
            return;
        if (wasPromptedRecently (*settings, juce::Time::currentTimeMillis()))
            return;
        // A prompt left unanswered counts too: the time is written when it is shown.
        stampPrompt (*settings);
    }

    const auto pageUrl = info.productPageUrl.isNotEmpty() ? info.productPageUrl : info.downloadPageUrl;
    const auto message = TRANS ("A newer version of ZEL3 is available.") + "\n\n" + TRANS ("Installed: ") +
                         installedVersion + "\n" + TRANS ("Latest: ") + info.version;

    // The alert adds itself over the whole editor and deletes itself after the answer.
    new nxjuce::NxAlertComponent (parent, TRANS ("Update Available"), message,
                                  {TRANS ("Download"), TRANS ("Skip this version"), TRANS ("Close")}, false,
                                  [version = info.version, pageUrl] (int answer)
                                  { handleUpdatePromptResult (answer, version, pageUrl); });
}

void handleUpdatePromptResult (int answer, const juce::String& version, const juce::String& pageUrl)
{
    if (const auto settings = openUpdateCheckSettings(); settings != nullptr)
    {
        stampPrompt (*settings);
        if (answer == 2)
            settings->setValue (updatekeys::skippedVersion, version);
        settings->saveIfNeeded();
    }

    // The address comes from the server: only a well-formed https: page is opened, through an
    // argument vector (never a shell); anything else opens nothing.
    if (answer == 1 && pageUrl.isNotEmpty())
        platform::openLink (pageUrl.toStdString());
}
