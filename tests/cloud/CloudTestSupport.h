#pragma once
// Shared pieces of the cloud layer tests: waiting for asynchronous answers on the message loop,
// recording them, and draining the provider threads before a test ends.
#include "support/TestSupport.h"

#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/NxCloudStorageProvider.h"
#include "platform/DataProtection.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace cloudtest
{
using Provider = nxjuce::NxCloudStorageProvider;

/** One recorded answer and where it arrived. */
struct Answer
{
    bool success = false;
    juce::String message;
    juce::MemoryBlock data;
    juce::Array<Provider::FileInfo> files;
    bool onMessageThread = false;
};

/** Collects the answers of one call; make the callback with result(), data() or list(). */
struct Recorder
{
    std::shared_ptr<std::vector<Answer>> answers = std::make_shared<std::vector<Answer>>();

    Provider::ResultCallback result() const
    {
        auto a = answers;
        return [a] (bool ok, juce::String m) {
            a->push_back ({ok, m, {}, {}, juce::MessageManager::existsAndIsCurrentThread()});
        };
    }
    Provider::DataCallback data() const
    {
        auto a = answers;
        return [a] (bool ok, juce::MemoryBlock d, juce::String m) {
            a->push_back ({ok, m, d, {}, juce::MessageManager::existsAndIsCurrentThread()});
        };
    }
    Provider::ListCallback list() const
    {
        auto a = answers;
        return [a] (bool ok, juce::Array<Provider::FileInfo> f, juce::String m) {
            a->push_back ({ok, m, {}, f, juce::MessageManager::existsAndIsCurrentThread()});
        };
    }

    size_t size() const { return answers->size(); }
    const Answer& operator[] (size_t i) const { return answers->at (i); }
    const Answer& last() const { return answers->back(); }

    /** Pumps the message loop until n answers are in. */
    bool waitFor (size_t n = 1, int timeoutMs = 10000) const
    {
        return zeltest::runUntil ([this, n] { return answers->size() >= n; }, timeoutMs);
    }
};

inline juce::MemoryBlock bytes (const std::string& s)
{
    return juce::MemoryBlock (s.data(), s.size());
}

inline std::string str (const juce::MemoryBlock& b)
{
    return std::string ((const char*)b.getData(), b.getSize());
}

/** A token file's record, read back through the data protection with the key in keyFile (void
    when the file is missing or holds no protected value that key opens). */
inline juce::var storedTokens (const juce::File& file,
                               const std::string& keyFile = platform::DataProtection::defaultKeyFile())
{
    juce::MemoryBlock raw;
    if (!file.loadFileAsData (raw))
        return {};
    const auto clear = platform::DataProtection (keyFile).unprotect (
        std::string_view ((const char*)raw.getData(), raw.getSize()));
    if (clear.status != platform::DataProtection::Status::unlocked)
        return {};
    return juce::JSON::parse (juce::String (clear.text));
}

/** Waits until no provider thread runs and everything posted to the message thread up to then has
    run, again while that work starts new threads: after it, no answer of earlier calls is still on
    its way (an event to wait for instead of a guessed pause). */
inline bool settle (int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    auto left = [deadline]
    { return (int)juce::jmax<juce::int64> (1, (juce::int64)deadline - juce::Time::getMillisecondCounter()); };
    for (;;)
    {
        if (!zeltest::runUntil ([] { return nxjuce::cloudhttp::tasksInFlight() == 0; }, left()))
            return false;
        auto marker = std::make_shared<std::atomic<bool>> (false);
        nxjuce::cloudhttp::postToMessageThread ([marker] { *marker = true; });
        if (!zeltest::runUntil ([marker] { return marker->load(); }, left()))
            return false;
        if (nxjuce::cloudhttp::tasksInFlight() == 0)
            return true;
    }
}

/** Waits until every provider thread has ended and the provider (given weakly) is gone. */
inline bool drain (std::weak_ptr<Provider> provider = {}, int timeoutMs = 10000)
{
    return zeltest::runUntil ([&] { return provider.expired() && nxjuce::cloudhttp::tasksInFlight() == 0; },
                              timeoutMs);
}
} // namespace cloudtest
