#pragma once
// The addresses the cloud providers talk to. Every one is an owner setting; the defaults lie under
// the reserved ".invalid" domain, so that a provider nobody configured never contacts a service.
// Only https: addresses are used, except loopback hosts (see cloudhttp::isAllowedAddress).
#include <juce_core/juce_core.h>

namespace nxjuce
{
struct NxCloudEndpoints
{
    juce::String googleOAuthBase = "https://oauth.google-drive.invalid"; // "/token", "/device/code"
    juce::String googleDriveBase =
        "https://api.google-drive.invalid"; // "/drive/v3/...", "/upload/drive/v3/..."
    juce::String microsoftLoginBase = "https://login.onedrive.invalid";    // "/consumers/oauth2/v2.0/..."
    juce::String graphBase = "https://graph.onedrive.invalid";             // "/v1.0/me/drive/..."
    juce::String googleDevicePage = "https://device.google-drive.invalid"; // shown to the user only
    juce::String microsoftDevicePage = "https://device.onedrive.invalid";  // shown to the user only

    /** A base address without its trailing slashes, so that "base + /path" has one slash. */
    static juce::String trimmed (const juce::String& base)
    {
        auto b = base.trim();
        while (b.endsWithChar ('/'))
            b = b.dropLastCharacters (1);
        return b;
    }
};
} // namespace nxjuce
