#pragma once
// A OneDrive provider wired to a local peer that plays Microsoft's token endpoint and a small
// Graph drive: items by path with content, modification time and download address.
#include "../cloud/CloudTestSupport.h"
#include "CloudTestPeer.h"
#include "support/TestSupport.h"

#include "nxjuce/cloud/NxLocalStorageProvider.h"
#include "nxjuce/cloud/NxOneDriveProvider.h"
#include "platform/DataProtection.h"

#include <gtest/gtest.h>

#include <atomic>

namespace cloudtest
{
/** The items of the drive, by decoded path below the root ("docs/a.txt"). */
class FakeGraphDrive
{
public:
    struct Item
    {
        std::string content;
        std::string modified = "2020-01-01T00:00:00Z";
        bool folder = false;
        std::string downloadUrl; // empty: the peer's own download route
    };

    explicit FakeGraphDrive (std::string base) : baseUrl (std::move (base)) {}

    void put (const std::string& path, Item item);
    std::optional<Item> get (const std::string& path) const;
    void setDownloadStatus (int status) { downloadStatus = status; }

    /** Answers Graph item lookups, content PUTs and downloads; nullopt for other routes. */
    std::optional<zeltest::HttpResponse> handle (const zeltest::HttpRequest& request);

    static constexpr const char* itemPrefix = "/v1.0/me/drive/root:/";

private:
    mutable std::mutex lock;
    std::map<std::string, Item> items;
    std::string baseUrl;
    std::atomic<int> downloadStatus{200};
};

/** What an authorised request answered, and how often. */
struct Response
{
    int calls = 0;
    bool success = false;
    int status = -1;
    juce::var json;
};

inline nxjuce::NxOneDriveProvider::ResponseCallback responder (Response& r)
{
    return [&r] (bool ok, int status, const juce::var& json)
    {
        ++r.calls;
        r.success = ok;
        r.status = status;
        r.json = json;
    };
}

class OneDriveTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    using Options = nxjuce::NxOneDriveProvider::Options;

    /** A provider on the peer, with the clock of the test; adjust changes its options first. */
    std::shared_ptr<nxjuce::NxOneDriveProvider>
    makeProvider (juce::String loginBase = {}, const std::function<void (Options&)>& adjust = {});

    /** The token file's JSON, read back through the data protection (void when unreadable). */
    juce::var storedTokens() const;

    /** Waits until the provider made by makeProvider has been destroyed and posted work is done. */
    void releaseAndDrain();

    /** Tokens that count as valid now. */
    void signIn (const juce::String& access = "access-1", const juce::String& refresh = "refresh-1");

    /** Tokens whose access token has expired. */
    void signInExpired (const juce::String& refresh = "refresh-1");

    std::atomic<juce::int64> clockMs{juce::Time::currentTimeMillis()};
    ScriptedPeer peer;
    FakeGraphDrive drive{peer.baseUrl()};
    juce::File tokenFolder, cacheRoot;
    std::string keyFile;
    std::shared_ptr<nxjuce::NxOneDriveProvider> provider;
    std::weak_ptr<nxjuce::NxCloudStorageProvider> watched;

    static constexpr const char* tokenPath = "/consumers/oauth2/v2.0/token";
};
} // namespace cloudtest
