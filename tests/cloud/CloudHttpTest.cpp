// The text rules of the cloud layer's requests and the shared path split.
#include "CloudTestSupport.h"

#include "nxjuce/cloud/NxCloudPath.h"
#include "nxjuce/cloud/NxTokenFile.h"
#include "nxjuce/cloud/NxWriteThroughQueue.h"

using namespace cloudtest;
namespace http = nxjuce::cloudhttp;

TEST (CloudHttp, AddressRuleAllowsHttpsAndLoopbackOnly)
{
    struct Case
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.example.com/x", true},
        {"HTTPS://Example.com", true},
        {"http://127.0.0.1:8080/token", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://example.com/x", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://user@127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/", false},
        {"https://", false},
        {" https://x.com", false},
        {"https://x.com/a b", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (http::isAllowedAddress (c.url), c.allowed) << c.url;
}

TEST (CloudHttp, EscapingsKeepTheirOwnCharacterSets)
{
    const auto u = juce::String (juce::CharPointer_UTF8 ("a Z9,$_-.*!'()~/?#%&=+\xc3\xbc"));
    EXPECT_EQ (http::escapeValue (u), "a%20Z9,$_-.*!'()%7E%2F%3F%23%25%26%3D%2B%C3%BC");
    EXPECT_EQ (http::escapePathSegment (u), "a%20Z9%2C%24_-.%2A%21%27()~%2F%3F%23%25%26%3D%2B%C3%BC");
    EXPECT_EQ (http::quoteSearchValue ("it's a \\ test"), "'it\\'s a \\\\ test'");

    juce::StringPairArray h;
    h.set ("Accept", "x");
    h.set ("authorization", "old");
    h.set ("X-After", "y");
    http::setHeader (h, "Authorization", "Bearer t");
    EXPECT_EQ (http::headerText (h), "Accept: x\r\nAuthorization: Bearer t\r\nX-After: y\r\n");
    http::setHeader (h, "New", "1");
    EXPECT_TRUE (http::headerText (h).endsWith ("New: 1\r\n"));
}

TEST (CloudHttp, DocumentPathsDropEmptyAndBlankComponents)
{
    struct Case
    {
        const char* path;
        const char* joined;
    } cases[] = {{"/a//b/", "a|b"}, {"Docs/ /f", "Docs|f"}, {" x /y", " x |y"}, {"///", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ (nxjuce::splitDocumentPath (c.path).joinIntoString ("|"), c.joined) << c.path;
}

TEST (CloudHttp, WellFormedUtf8IsRecognised)
{
    struct Case
    {
        const char* bytes;
        bool wellFormed;
    } cases[] = {{"plain", true},         {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x8e\xb9", true},
                 {"\xdd\xdd", false},     {"\xc0\xaf", false}, // overlong "/"
                 {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
                 {"\x94", false},         {"\xe2\x82", false}};
    for (const auto& c : cases)
        EXPECT_EQ (nxjuce::isWellFormedUtf8 (juce::String::fromUTF8 (c.bytes, (int)std::strlen (c.bytes))),
                   c.wellFormed)
            << c.bytes;
}

TEST (CloudTokenFile, FailsWithoutAUsableFolder)
{
    // A regular file where the folder must be (permission bits do not stop root).
    const auto blocker = zeltest::freshFolder ("tokfail").getChildFile ("file");
    blocker.replaceWithText ("x");
    nxjuce::NxTokenFile file ("t.json", blocker.getChildFile ("CloudDoc"));
    EXPECT_FALSE (file.save ({"a", "r", 1}));

    nxjuce::NxTokenFile good ("t.json", zeltest::freshFolder ("tokok").getChildFile ("CloudDoc"));
    ASSERT_TRUE (good.save ({"a", "r", 1}));
    ASSERT_TRUE (good.getFile().getParentDirectory().getChildFile ("t.json").existsAsFile());
    const auto back = good.load();
    ASSERT_TRUE (back);
    EXPECT_EQ (back->accessToken, "a");
    EXPECT_EQ (back->tokenExpiry, 1);
    EXPECT_TRUE (good.remove());
    EXPECT_FALSE (good.load());
}

TEST (WriteThroughQueue, DroppedCompletionReleasesTheWorker)
{
    std::mutex m;
    std::vector<juce::String> seen;
    auto keep = std::make_shared<int> (0);
    nxjuce::NxWriteThroughQueue queue (
        [] (const juce::String& p) { return bytes (p.toStdString()); },
        [] (const juce::String&, const juce::MemoryBlock&, Provider::ResultCallback done)
        {
            // The result is lost on its way (as a posted message is when no loop runs).
            done = nullptr;
        },
        [&] (Provider::SyncStatus s, const juce::String& msg)
        {
            std::lock_guard<std::mutex> g (m);
            seen.push_back (juce::String ((int)s) + ":" + msg);
        });
    queue.queue ("a", keep);
    queue.queue ("b", keep);
    ASSERT_TRUE (zeltest::runUntil ([&] { return !queue.isRunning(); }));
    ASSERT_TRUE (zeltest::runUntil ([&] { return nxjuce::cloudhttp::tasksInFlight() == 0; }));
    std::lock_guard<std::mutex> g (m);
    const juce::StringArray reports (seen.data(), (int)seen.size());
    EXPECT_TRUE (reports.contains ("1:Uploading a"));
    EXPECT_TRUE (reports.contains ("1:Uploading b"));
    EXPECT_EQ (reports.joinIntoString (",").indexOf ("Synced"), -1) << "a lost result is no success";
    EXPECT_EQ (reports[reports.size() - 1], "0:");
}
