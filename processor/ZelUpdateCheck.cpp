#include "processor/ZelUpdateCheck.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "platform/LinkLauncher.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
std::atomic<int> checksInFlight{0};

void stampPrompt (platform::SettingsFile& settings)
{
    settings.setValue (updatekeys::lastPromptMs, juce::String (juce::Time::currentTimeMillis()));
}
} // namespace

int updateChecksInFlight()
{
    return checksInFlight.load();
}

void startUpdateCheck (juce::Component* editor, const juce::String& baseUrl, const juce::String& productId)
{
    const auto base = baseUrl.isEmpty() ? updateServiceBaseUrl (updateBuildChannel()) : baseUrl;

    if (const auto settings = openUpdateCheckSettings();
        settings != nullptr && isUpdateCheckDisabled (*settings))
        return;
    if (wasPromptedRecently())
        return;

    auto request = std::make_unique<UpdateCheckRequest> (
        UpdateCheckRequest{editor, base, productId, installedReleaseVersion()});
    ++checksInFlight;
    try
    {
        // The thread counts as ended only once it has let go of every copy it held.
        std::thread (
            [owned = std::move (request)]() mutable
            {
                updateCheckThread (std::move (*owned));
                owned.reset();
                --checksInFlight;
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to run it on: the check is dropped and the request freed with it.
        --checksInFlight;
    }
}

void updateCheckThread (UpdateCheckRequest request)
{
    ReleaseInfo info;
    if (fetchLatestRelease (request.baseUrl, request.productId, info) &&
        isNewerRelease (request.installedVersion, info.version))
    {
        juce::MessageManager::callAsync ([editor = std::move (request.editor), info = std::move (info),
                                          installed = std::move (request.installedVersion)]
                                         { showUpdatePrompt (editor, info, installed); });
    }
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
