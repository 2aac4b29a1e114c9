#pragma once
// A local peer that plays the sign-in service (device code and token endpoints), Microsoft's token
// endpoint for refreshes and the Graph drive API of these tests. Each route answers from a script:
// a queue of replies (the last one repeats), and every request is recorded with its arrival time.
#include "../cloud/UrlDecoding.h"
#include "support/LocalHttpServer.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cloudtest
{
struct Recorded
{
    zeltest::HttpRequest request;
    std::chrono::steady_clock::time_point arrival;
};

class ScriptedPeer
{
public:
    ScriptedPeer();

    /** Replies for requests whose path (without query) equals path, in order; the last repeats. */
    void script (const std::string& method, const std::string& path,
                 std::vector<zeltest::HttpResponse> replies);

    /** Answers requests that no script matches (404 by default). */
    void setFallback (std::function<zeltest::HttpResponse (const zeltest::HttpRequest&)> fallback);

    std::vector<Recorded> received (const std::string& path = {}) const;
    size_t count (const std::string& path) const;

    std::string baseUrl() const { return server.baseUrl(); }
    juce::String base() const { return juce::String (server.baseUrl()); }

private:
    zeltest::HttpResponse answer (const zeltest::HttpRequest& request);

    mutable std::mutex lock;
    std::map<std::string, std::deque<zeltest::HttpResponse>> scripts; // "METHOD path"
    std::function<zeltest::HttpResponse (const zeltest::HttpRequest&)> fallbackHandler;
    std::vector<Recorded> log;
    zeltest::LocalHttpServer server; // last: it stops before the script goes
};

/** JSON reply with a status. */
zeltest::HttpResponse json (int status, const std::string& body, int delayMs = 0);

/** The bytes of text. */
juce::MemoryBlock bytesOf (const std::string& text);

/** The text of bytes. */
std::string textOf (const juce::MemoryBlock& data);

/** A loopback address on which nothing listens (connections are refused at once). */
juce::String closedPortBase();
} // namespace cloudtest
