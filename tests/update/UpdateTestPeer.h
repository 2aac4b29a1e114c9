#pragma once
// A local release service for the update-check tests, and helpers for the check's settings file.
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace updatetest
{
constexpr juce::int64 hourMs = 3'600'000;

/** A release document as the service sends it; pages are JSON values ("null" or a quoted text). */
inline std::string releaseJson (const std::string& version,
                                const std::string& productPage = "\"https://zel.example/product\"",
                                const std::string& downloadPage = "\"https://zel.example/download\"")
{
    return "{\"productPageUrl\":" + productPage + ",\"downloadPageUrl\":" + downloadPage +
           ",\"latest\":{\"windows\":{\"version\":\"9.9.9\"},\"linux\":{\"version\":\"" + version + "\"}}}";
}

/** Serves one settable reply to every request (read on the server's thread). */
class ReleasePeer
{
public:
    ReleasePeer() = default;
    void setReply (zeltest::HttpResponse r)
    {
        const std::lock_guard<std::mutex> sl (lock);
        reply = std::move (r);
    }
    juce::String base() const { return server.baseUrl(); }
    size_t requestCount() const { return server.requestCount(); }
    std::vector<zeltest::HttpRequest> requests() const { return server.requests(); }

private:
    mutable std::mutex lock;
    zeltest::HttpResponse reply = zeltest::httpOk (releaseJson ("1.51.0"));
    zeltest::LocalHttpServer server{[this] (const zeltest::HttpRequest&)
                                    {
                                        const std::lock_guard<std::mutex> sl (lock);
                                        return reply;
                                    }};
};

inline juce::File settingsFile()
{
    return zeltest::configHome().getChildFile ("ZEL3/ZEL3UpdateCheck.settings");
}

/** The value stored under key in the settings file as it is on disk; "<absent>" when missing. */
inline juce::String storedValue (const juce::String& key)
{
    const auto xml = juce::parseXML (settingsFile());
    if (xml == nullptr)
        return "<absent>";
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name").equalsIgnoreCase (key))
            return e->getStringAttribute ("val");
    return "<absent>";
}

/** Replaces the settings file by one holding exactly these values, as the user might write it. */
inline void writeSettings (const std::vector<std::pair<const char*, juce::String>>& values)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [key, value] : values)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    }
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText (root.toString());
}

inline juce::String hoursAgo (double hours)
{
    return juce::String (juce::Time::currentTimeMillis() - (juce::int64) (hours * (double)hourMs));
}
} // namespace updatetest
