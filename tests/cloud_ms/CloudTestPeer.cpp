/*
 * Records each incoming request with its arrival time and answers it from a queue of replies kept
 * per method and path. An unmatched request goes to the fallback handler if one is set and
 * otherwise gets a 404. One mutex guards the queues, the fallback and the log, so a test can read
 * the log or change the script while the server answers.
 */
#include "CloudTestPeer.h"

#include <unistd.h>

namespace cloudtest
{
ScriptedPeer::ScriptedPeer()
    : server ([this] (const zeltest::HttpRequest& request) { return answer (request); })
{
}

void ScriptedPeer::script (const std::string& method, const std::string& path,
                           std::vector<zeltest::HttpResponse> replies)
{
    std::lock_guard<std::mutex> g (lock);
    // Replaces the whole queue of this route, so leftovers of an earlier script do not mix in. An
    // empty list of replies makes the route fall through to the fallback.
    scripts[method + " " + path] = std::deque<zeltest::HttpResponse> (replies.begin(), replies.end());
}

void ScriptedPeer::setFallback (std::function<zeltest::HttpResponse (const zeltest::HttpRequest&)> fallback)
{
    std::lock_guard<std::mutex> g (lock);
    fallbackHandler = std::move (fallback);
}

zeltest::HttpResponse ScriptedPeer::answer (const zeltest::HttpRequest& request)
{
    std::function<zeltest::HttpResponse (const zeltest::HttpRequest&)> fallback;
    {
        std::lock_guard<std::mutex> g (lock);
        log.push_back ({request, std::chrono::steady_clock::now()});
        auto it = scripts.find (request.method + " " + request.path());
        if (it != scripts.end() && !it->second.empty())
        {
            auto reply = it->second.front();
            // The last reply stays in the queue: 500, 200 answers 500, 200, 200 and so on.
            if (it->second.size() > 1)
                it->second.pop_front();
            return reply;
        }
        // Copied under the lock but called after it is released, so a fallback may itself call
        // script() or received() without deadlocking on the non-recursive mutex.
        fallback = fallbackHandler;
    }
    if (fallback)
        return fallback (request);
    return zeltest::httpStatus (404, "Not Found", "{\"error\":\"no route\"}", "application/json");
}

std::vector<Recorded> ScriptedPeer::received (const std::string& path) const
{
    std::lock_guard<std::mutex> g (lock);
    if (path.empty())
        return log;
    std::vector<Recorded> matching;
    for (const auto& r : log)
        if (r.request.path() == path)
            matching.push_back (r);
    return matching;
}

size_t ScriptedPeer::count (const std::string& path) const
{
    return received (path).size();
}

zeltest::HttpResponse json (int status, const std::string& body, int delayMs)
{
    auto reply = zeltest::httpStatus (status, status < 300 ? "OK" : "Error", body, "application/json");
    reply.delayMs = delayMs;
    return reply;
}

juce::MemoryBlock bytesOf (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

std::string textOf (const juce::MemoryBlock& data)
{
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

juce::String closedPortBase()
{
    return zeltest::closedPortBaseUrl();
}
} // namespace cloudtest
