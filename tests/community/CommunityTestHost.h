#pragma once
// A recording stand-in for the processor side of the community client.
#include "processor/ZelCommunityClient.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace communitytest
{
struct Alert
{
    juce::String title, message;
};

class RecordingHost : public ZelCommunityClient::Host
{
public:
    juce::String userName = "Tester", tripKey = "secret-trip-key";
    juce::String programName = "Warm Lead", programComment = "A comment";
    juce::String programText; // the element prepareUploadProgram returns; empty: none
    juce::String authorSeen;  // what prepareUploadProgram was told

    std::vector<Alert> alerts;
    std::vector<juce::String> loadedPrograms;
    int listChanged = 0;
    std::vector<int> downloaded;
    std::vector<std::pair<int, juce::String>> downloadFailed;
    std::vector<juce::String> deleted;
    std::vector<std::pair<juce::String, juce::String>> deleteFailed;

    RecordingHost()
    {
        programText = "<ZELState><CurrentProgram><ZELProgram><Name>Warm Lead</Name><Author/>"
                      "<Comment>A comment</Comment><PatchMD5>0123456789abcdef0123456789abcdef</PatchMD5>"
                      "</ZELProgram></CurrentProgram></ZELState>";
    }

    juce::String getUserName() override { return userName; }
    juce::String getTripKey() override { return tripKey; }
    void loadProgram (const juce::XmlElement& program) override
    {
        loadedPrograms.push_back (program.toString());
    }
    UploadProgram prepareUploadProgram (const juce::String& author) override
    {
        authorSeen = author;
        UploadProgram p;
        if (programText.isNotEmpty())
            p.element = juce::parseXML (programText);
        p.patchMd5 = "0123456789abcdef0123456789abcdef";
        p.name = programName;
        p.comment = programComment;
        return p;
    }
    void showAlert (const juce::String& title, const juce::String& message) override
    {
        alerts.push_back ({title, message});
    }
    void notifyPatchListChanged() override { ++listChanged; }
    void notifyPatchDownloaded (int index) override { downloaded.push_back (index); }
    void notifyPatchDownloadFailed (int index, const juce::String& m) override
    {
        downloadFailed.emplace_back (index, m);
    }
    void notifyPatchDeleted (const juce::String& uuid) override { deleted.push_back (uuid); }
    void notifyPatchDeleteFailed (const juce::String& uuid, const juce::String& m) override
    {
        deleteFailed.emplace_back (uuid, m);
    }
};

/** Collects what goes to the framework's logger while it lives. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        std::lock_guard<std::mutex> g (lock);
        text << message << "\n";
    }
    juce::String get()
    {
        std::lock_guard<std::mutex> g (lock);
        return text;
    }

private:
    std::mutex lock;
    juce::String text;
};

/** Runs the upload of a client or a processor on a thread of its own, as the upload window does,
    while this (the message) thread keeps its loop running; returns onResult's value once the
    alerts have arrived. onResult must be called exactly once. */
template <typename Uploader> bool uploadOnItsOwnThread (Uploader& uploader)
{
    std::atomic<int> result{-1}, calls{0};
    std::thread t (
        [&]
        {
            uploader.uploadPatch (
                [&] (bool ok)
                {
                    result = ok ? 1 : 0;
                    ++calls;
                });
        });
    zeltest::runUntil ([&] { return result.load() >= 0; }, 30000);
    t.join();
    zeltest::pumpFor (50);
    EXPECT_EQ (calls.load(), 1);
    return result.load() == 1;
}
} // namespace communitytest

namespace juce
{
inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << "{" << a.joinIntoString ("|") << "}";
}
inline void PrintTo (const String& s, std::ostream* os)
{
    *os << s.quoted();
}
} // namespace juce
