#pragma once
// A Google Drive provider wired to the local stand-in, with its token file in the test home.
#include "CloudTestSupport.h"
#include "FakeDrive.h"

#include "nxjuce/cloud/NxGoogleDriveProvider.h"

namespace cloudtest
{
struct GoogleFixture : ::testing::Test
{
    FakeDrive drive;
    juce::File tokenFolder = zeltest::freshFolder ("tokens").getChildFile ("CloudDoc");
    std::shared_ptr<nxjuce::NxGoogleDriveProvider> provider = make ("client id", "client secret");

    std::shared_ptr<nxjuce::NxGoogleDriveProvider> make (const juce::String& id, const juce::String& secret,
                                                         juce::String base = {})
    {
        nxjuce::NxGoogleDriveProvider::Options options;
        if (base.isEmpty())
            base = drive.baseUrl();
        options.endpoints.googleOAuthBase = base;
        options.endpoints.googleDriveBase = base;
        options.tokenFolder = tokenFolder;
        return std::make_shared<nxjuce::NxGoogleDriveProvider> (id, secret, options);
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
