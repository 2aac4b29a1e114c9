// The update check from start to answer, against a local release service, with a plain component
// standing in for the editor and a recording link launcher in place of the browser.
#include "processor/ZelUpdateCheck.h"

#include "UpdateTestPeer.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "platform/LinkLauncher.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace updatetest;

// Returns the first alert among the editor's direct children, or null when there is none. The
// editor's child list is the only place searched, so a prompt put anywhere else counts as missing.
// The pointer goes stale once the alert closes, which is why the tests look it up again after an
// answer.
nxjuce::NxAlertComponent* findAlert (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
            return alert;
    return nullptr;
}

// findAlert cannot tell one prompt from two stacked ones; this count can.
int countAlerts (juce::Component& editor)
{
    int n = 0;
    for (auto* child : editor.getChildren())
        n += dynamic_cast<nxjuce::NxAlertComponent*> (child) != nullptr ? 1 : 0;
    return n;
}

// Runs the whole check against a local peer. Member order matters: recorder is declared last and
// so destroyed first, which keeps its callback from reaching opened after that vector has gone.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole folder goes, not just the file, so a prompt time stored by an earlier test
        // cannot keep this test's check from asking.
        settingsFile().getParentDirectory().deleteRecursively();
        editor = std::make_unique<juce::Component>();
        editor->setSize (1752, 960);
    }

    void TearDown() override
    {
        // The peer must outlive every request thread that may still talk to it.
        EXPECT_TRUE (zeltest::runUntil ([] { return updateChecksInFlight() == 0; }, 15000));
        // The count of checks drops when the threads end, but what they posted may still be
        // queued. It runs here, while the editor and the recorder still exist.
        zeltest::pumpFor (20);
    }

    /** Starts the check for editor and waits until its request thread has ended and what it
        posted has run. */
    void runCheck (juce::Component* forEditor)
    {
        startUpdateCheck (forEditor, peer.base(), "zel-subscription");
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own expectations.
        ASSERT_TRUE (zeltest::runUntil ([] { return updateChecksInFlight() == 0; }, 15000));
        zeltest::pumpFor (20);
    }
    void runCheck() { runCheck (editor.get()); }

    void serve (const std::string& body) { peer.setReply (zeltest::httpOk (body)); }

    // Unless a test sets another reply, the peer offers version 1.51.0 with both page addresses;
    // several tests below rely on that.
    ReleasePeer peer;
    std::unique_ptr<juce::Component> editor;
    std::vector<std::string> opened;
    // Takes the place of the browser for the life of the fixture. Returning true tells the
    // launcher that the link was opened.
    platform::ScopedLinkOpener recorder{[this] (const std::string& url)
                                        {
                                            opened.push_back (url);
                                            return true;
                                        }};
};

//==================================================================================================
TEST_F (UpdateCheck, NewerReleasePromptsOverTheEditorAndStampsTheFile)
{
    // Taken before the check starts, so the stored time must lie between this moment and the one
    // at which it is compared.
    const auto before = juce::Time::currentTimeMillis();
    runCheck();
    EXPECT_EQ (peer.requestCount(), 1u);

    auto* alert = findAlert (*editor);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (countAlerts (*editor), 1);
    EXPECT_EQ (alert->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (alert->getTitleLabel().getText(), "Update Available");
    EXPECT_EQ (alert->getMessageLabel().getText(),
               "A newer version of ZEL3 is available.\n\nInstalled: 1.50.91\nLatest: 1.51.0");
    // An ASSERT, because the lines below use the buttons. They are numbered from 1, and
    // EveryAnswerWritesTheFile clicks them by the same numbers.
    ASSERT_EQ (alert->getNumButtons(), 3);
    EXPECT_EQ (alert->getButton (1).getButtonText(), "Download");
    EXPECT_EQ (alert->getButton (2).getButtonText(), "Skip this version");
    EXPECT_EQ (alert->getButton (3).getButtonText(), "Close");
    EXPECT_EQ (alert->getProgressBar(), nullptr);

    // Shown and not answered yet: the time of the prompt is already on disk.
    const auto stamp = leadingInteger (storedValue ("lastUpdatePromptMs"));
    EXPECT_GE (stamp, before);
    EXPECT_LE (stamp, juce::Time::currentTimeMillis());
    // Showing the prompt stores only its time; a version is stored as skipped only by the answer
    // that asks for it.
    EXPECT_EQ (storedValue ("skippedUpdateVersion"), "<absent>");
}

TEST_F (UpdateCheck, AnUnsetServiceStartsNoThreadAndNoRequest)
{
    // The observer lambda captures nothing, so the counter has to be static for it to reach. It is
    // atomic because requests are made on another thread than the one reading it.
    static std::atomic<int> made{0};
    community::setRequestObserver ([] (const juce::String&) { made.fetch_add (1); });
    // The build's own channel address (a placeholder under .invalid), and addresses left empty.
    for (const auto& base : {juce::String(), updateServiceBaseUrl (updateBuildChannel()),
                             juce::String ("https://updates.zel3.invalid."), juce::String (" ")})
    {
        startUpdateCheck (editor.get(), base, "zel-subscription");
        EXPECT_EQ (updateChecksInFlight(), 0) << base; // skipped before a thread exists
    }
    // Gives a request that was started in spite of the count above time to reach the observer.
    zeltest::pumpFor (100);
    EXPECT_EQ (made.load(), 0);
    EXPECT_EQ (findAlert (*editor), nullptr);
    // The observer is not tied to this fixture; left in place it would go on counting the requests
    // of later tests.
    community::setRequestObserver (nullptr);
}

TEST_F (UpdateCheck, NoPromptUnlessTheServiceNamesANewerRelease)
{
    struct Case
    {
        const char* what;
        zeltest::HttpResponse reply;
    };
    // The 404 carries a valid document for 2.0, so only its status can rule it out. 1.50 counts as
    // older than the installed 1.50.91 because its absent third number is taken as 0, and 0 is
    // less than 91.
    const Case cases[] = {
        {"same version", zeltest::httpOk (releaseJson ("1.50.91"))},
        {"older version", zeltest::httpOk (releaseJson ("1.50"))},
        {"404", zeltest::httpStatus (404, "Not Found", releaseJson ("2.0"), "application/json")},
        {"non-object", zeltest::httpOk ("[\"2.0\"]")},
        {"no latest", zeltest::httpOk (R"({"productPageUrl":"https://zel.example/product"})")},
        {"windows release only", zeltest::httpOk (R"({"latest":{"windows":{"version":"2.0"}}})")},
    };
    for (const auto& c : cases)
    {
        peer.setReply (c.reply);
        runCheck();
        EXPECT_EQ (findAlert (*editor), nullptr) << c.what;
        // No prompt means no stored time. The loop depends on this: a stamp written by one case
        // would stop the next ones from asking, and the request count at the end would fall short.
        EXPECT_FALSE (settingsFile().existsAsFile()) << c.what;
    }
    EXPECT_EQ (peer.requestCount(), std::size (cases));
}

TEST_F (UpdateCheck, SlowReplyNeverHoldsTheMessageThread)
{
    auto slow = zeltest::httpOk (releaseJson ("1.51.0"));
    slow.delayMs = 1500;
    peer.setReply (slow);

    startUpdateCheck (editor.get(), peer.base(), "zel-subscription");
    // Back at once, with the request still out.
    EXPECT_EQ (updateChecksInFlight(), 1);
    EXPECT_EQ (findAlert (*editor), nullptr);
    // runUntil keeps the message loop turning, so the prompt can appear once the 1.5 s delay is
    // over.
    EXPECT_TRUE (zeltest::runUntil ([this] { return findAlert (*editor) != nullptr; }, 10000));
}

TEST_F (UpdateCheck, PromptIsDroppedWhenTheEditorHasGone)
{
    auto slow = zeltest::httpOk (releaseJson ("1.51.0"));
    slow.delayMs = 600;
    peer.setReply (slow);

    startUpdateCheck (editor.get(), peer.base(), "zel-subscription");
    // Waits until the peer has the request. The editor is then deleted during the 600 ms before
    // the reply, so the prompt finds its editor gone.
    ASSERT_TRUE (zeltest::runUntil ([this] { return peer.requestCount() == 1; }));
    editor.reset();
    ASSERT_TRUE (zeltest::runUntil ([] { return updateChecksInFlight() == 0; }, 15000));
    zeltest::pumpFor (50);
    // Nothing was shown, so nothing was stamped.
    EXPECT_EQ (storedValue ("lastUpdatePromptMs"), "<absent>");
}

//==================================================================================================
TEST_F (UpdateCheck, EveryAnswerWritesTheFile)
{
    struct Case
    {
        const char* what;
        int button; // 0: Escape
        const char* skipped;
        bool opens;
    };
    // Only Skip stores a version and only Download opens a page, but all four answers must store
    // the time again.
    const Case cases[] = {
        {"Download", 1, "<absent>", true},
        {"Skip this version", 2, "1.51.0", false},
        {"Close", 3, "<absent>", false},
        {"Escape", 0, "<absent>", false},
    };
    for (const auto& c : cases)
    {
        settingsFile().getParentDirectory().deleteRecursively();
        opened.clear();
        runCheck();
        auto* alert = findAlert (*editor);
        ASSERT_NE (alert, nullptr) << c.what;
        // Remove what the prompt wrote, so the file shows what the answer writes.
        ASSERT_TRUE (settingsFile().deleteFile());

        // Taken after the prompt's own file was deleted, so a time at or after it can only come
        // from the answer.
        const auto before = juce::Time::currentTimeMillis();
        if (c.button == 0)
            EXPECT_TRUE (zeltest::sendKey (*alert, zeltest::key (juce::KeyPress::escapeKey)));
        else
            EXPECT_TRUE (zeltest::clickButton (alert->getButton (c.button)));
        zeltest::pumpFor (20);

        EXPECT_EQ (findAlert (*editor), nullptr) << c.what;
        EXPECT_GE (leadingInteger (storedValue ("lastUpdatePromptMs")), before) << c.what;
        EXPECT_EQ (storedValue ("skippedUpdateVersion"), c.skipped) << c.what;
        EXPECT_EQ (opened, c.opens ? std::vector<std::string>{"https://zel.example/product"}
                                   : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F (UpdateCheck, DownloadOpensOnlyHttpsPages)
{
    struct Case
    {
        const char* what;
        std::string productPage, downloadPage; // JSON values
        const char* opens;                     // empty: nothing
    };
    // The page strings are raw JSON values with their own quotes, so null can be given bare. The
    // product page wins, and the download page is used only when the product page is empty, null
    // or the text "null". A product page that is refused is not replaced: with plain http there,
    // nothing opens although the download page is https. In "shell text" the escapes decode to an
    // address with double quotes and a space, which is refused; ; & $ ( ) are legal and pass
    // unchanged.
    const Case cases[] = {
        {"product page first", "\"https://zel.example/product\"", "\"https://zel.example/download\"",
         "https://zel.example/product"},
        {"download page when no product page", "\"\"", "\"https://zel.example/download\"",
         "https://zel.example/download"},
        {"null product page", "null", "\"https://zel.example/download\"", "https://zel.example/download"},
        {"both null", "\"\"", "null", ""},
        {"both the text null", "\"null\"", "\"null\"", ""},
        {"plain http", "\"http://zel.example/product\"", "\"https://zel.example/download\"", ""},
        {"local file", "\"file:///etc/passwd\"", "null", ""},
        {"script", "\"javascript:alert(1)\"", "null", ""},
        {"shell text", "\"https://zel.example/\\\"$(touch x)\\\"\"", "null", ""},
        {"legal shell-looking characters", "\"https://zel.example/a;b&c$(id)\"", "null",
         "https://zel.example/a;b&c$(id)"},
    };
    for (const auto& c : cases)
    {
        settingsFile().getParentDirectory().deleteRecursively();
        opened.clear();
        serve (releaseJson ("1.51.0", c.productPage, c.downloadPage));
        runCheck();
        auto* alert = findAlert (*editor);
        ASSERT_NE (alert, nullptr) << c.what;
        EXPECT_TRUE (zeltest::clickButton (alert->getButton (1)));
        zeltest::pumpFor (20);
        EXPECT_EQ (opened, std::string (c.opens).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.opens})
            << c.what;
    }
}

//==================================================================================================
TEST_F (UpdateCheck, SettingsDecideWhetherToAskAndWhetherToPrompt)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, juce::String>> settings;
        const char* latest;
        bool requests, prompts;
    };
    // Being disabled or prompted within the day is known before asking, so no request goes out. A
    // skipped version can only be compared once the reply names one, so that case asks but stays
    // silent. hoursAgo (-2) lies two hours ahead, and such a stamp does not hold the check back.
    const Case cases[] = {
        {"no file", {}, "1.51.0", true, true},
        {"disabled 1", {{"updateCheckDisabled", "1"}}, "1.51.0", false, false},
        {"disabled true", {{"updateCheckDisabled", "true"}}, "1.51.0", true, true},
        {"disabled 0", {{"updateCheckDisabled", "0"}}, "1.51.0", true, true},
        {"key in other case", {{"UPDATECHECKDISABLED", "1"}}, "1.51.0", false, false},
        {"prompted 23 h ago", {{"lastUpdatePromptMs", hoursAgo (23)}}, "1.51.0", false, false},
        {"prompted 25 h ago", {{"lastUpdatePromptMs", hoursAgo (25)}}, "1.51.0", true, true},
        {"stamp in the future", {{"lastUpdatePromptMs", hoursAgo (-2)}}, "1.51.0", true, true},
        {"skipped this version", {{"skippedUpdateVersion", "1.51.0"}}, "1.51.0", true, false},
        {"skipped an older one", {{"skippedUpdateVersion", "1.51.0"}}, "1.51.1", true, true},
        {"unreadable file", {}, "1.51.0", true, true},
    };
    for (const auto& c : cases)
    {
        settingsFile().getParentDirectory().deleteRecursively();
        // Has the same empty settings as "no file", so the case is told apart by its name.
        if (juce::String (c.what) == "unreadable file")
        {
            settingsFile().getParentDirectory().createDirectory();
            settingsFile().replaceWithText ("not xml at all");
        }
        else if (!c.settings.empty())
            writeSettings (c.settings);
        serve (releaseJson (c.latest));
        const auto sent = peer.requestCount();
        runCheck();
        // The peer counts over the whole test, so each case looks at the difference.
        EXPECT_EQ (peer.requestCount() - sent, c.requests ? 1u : 0u) << c.what;
        auto* alert = findAlert (*editor);
        EXPECT_EQ (alert != nullptr, c.prompts) << c.what;
        // 3 is the result of Close. An alert left open would be found by the next case, even one
        // that expects none.
        if (alert != nullptr)
            alert->closeWithResult (3);
    }
}

TEST_F (UpdateCheck, PromptReadsTheFileAgainWhenTheReplyArrives)
{
    // What another instance or the user writes while the request is out is seen by the prompt.
    struct Case
    {
        const char* what;
        const char* key;
        juce::String value;
    };
    // Three separate reasons to stay silent, none of them in the file when the check starts.
    // hoursAgo (0) is a prompt shown just now.
    const Case cases[] = {
        {"turned off", "updateCheckDisabled", "1"},
        {"prompted elsewhere", "lastUpdatePromptMs", hoursAgo (0)},
        {"skipped elsewhere", "skippedUpdateVersion", "1.51.0"},
    };
    for (const auto& c : cases)
    {
        settingsFile().getParentDirectory().deleteRecursively();
        auto slow = zeltest::httpOk (releaseJson ("1.51.0"));
        slow.delayMs = 400;
        peer.setReply (slow);
        startUpdateCheck (editor.get(), peer.base(), "zel-subscription");
        // Written right after the start, well inside the 400 ms before the reply, so the file has
        // changed by the time the prompt is due.
        writeSettings ({{c.key, c.value}});
        ASSERT_TRUE (zeltest::runUntil ([] { return updateChecksInFlight() == 0; }, 15000));
        zeltest::pumpFor (20);
        EXPECT_EQ (findAlert (*editor), nullptr) << c.what;
    }
}

TEST_F (UpdateCheck, SkippedVersionStaysSilentButTheNextReleaseIsOffered)
{
    runCheck();
    auto* alert = findAlert (*editor);
    ASSERT_NE (alert, nullptr);
    ASSERT_TRUE (zeltest::clickButton (alert->getButton (2)));

    // Within the day nothing is even asked.
    const auto sent = peer.requestCount();
    runCheck();
    EXPECT_EQ (peer.requestCount(), sent);

    // A day later the skipped release stays silent.
    writeSettings ({{"skippedUpdateVersion", storedValue ("skippedUpdateVersion")},
                    {"lastUpdatePromptMs", hoursAgo (25)}});
    runCheck();
    // The old stamp no longer holds the request back, so one is sent; it is the stored version
    // that silences the prompt.
    EXPECT_EQ (peer.requestCount(), sent + 1);
    EXPECT_EQ (findAlert (*editor), nullptr);

    // The next release is offered.
    serve (releaseJson ("1.51.1"));
    // The silent run before this one stored no new time, so the 25-hour-old stamp still stands and
    // the check asks again.
    runCheck();
    alert = findAlert (*editor);
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->getMessageLabel().getText().endsWith ("Latest: 1.51.1"));
}

TEST_F (UpdateCheck, NullEditorShowsNothing)
{
    runCheck (nullptr);
    // The request is made even without an editor. With nothing to show the prompt over, no time is
    // stored, so a later check is not held back.
    EXPECT_EQ (peer.requestCount(), 1u);
    EXPECT_EQ (storedValue ("lastUpdatePromptMs"), "<absent>");
}
} // namespace
