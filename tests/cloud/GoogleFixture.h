#pragma once
// A Google Drive provider wired to the local stand-in, with its token file in the test home.
#include "CloudTestSupport.h"
#include "FakeGoogleDrive.h"

#include "nxjuce/cloud/NxGoogleDriveProvider.h"

namespace cloudtest
{
struct GoogleFixture : ::testing::Test
{
    FakeGoogleDrive drive;
    juce::File tokenFolder = zeltest::freshFolder ("tokens").getChildFile ("CloudDoc");
    std::shared_ptr<nxjuce::NxGoogleDriveProvider> provider = make ("client id", "client secret");

    using Options = nxjuce::NxGoogleDriveProvider::Options;

    /** A provider on the stand-in (or on base); adjust changes its options first. */
    std::shared_ptr<nxjuce::NxGoogleDriveProvider> make (const juce::String& id, const juce::String& secret,
                                                         juce::String base = {},
                                                         const std::function<void (Options&)>& adjust = {})
    {
        Options options;
        if (base.isEmpty())
            base = drive.baseUrl();
        options.endpoints.googleOAuthBase = base;
        options.endpoints.googleDriveBase = base;
        options.tokenFolder = tokenFolder;
        if (adjust)
            adjust (options);
        return std::make_shared<nxjuce::NxGoogleDriveProvider> (id, secret, options);
    }

    /** Replaces the fixture's provider by one made with adjusted options (signed out). */
    void remake (const std::function<void (Options&)>& adjust)
    {
        std::weak_ptr<Provider> weak = provider;
        provider.reset();
        EXPECT_TRUE (drain (weak));
        provider = make ("client id", "client secret", {}, adjust);
    }

    /** Hands the provider a token response, as the device-flow sign-in would. */
    void signIn (const std::string& access = "A", const std::string& refresh = "R", int expiresIn = 3600)
    {
        drive.acceptToken (access);
        provider->handleTokenResponse ("{\"access_token\":\"" + access + "\",\"refresh_token\":\"" + refresh +
                                           "\",\"expires_in\":" + std::to_string (expiresIn) + "}",
                                       {});
    }

    void TearDown() override
    {
        std::weak_ptr<Provider> weak = provider;
        provider.reset();
        EXPECT_TRUE (drain (weak)) << "provider threads still running at the end of the test";
    }
};
} // namespace cloudtest
