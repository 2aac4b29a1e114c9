#include "processor/ZelUpdateService.h"

#include "platform/Folders.h"

#include <limits>

// The release-service addresses are settings of the build (see processor/CMakeLists.txt).
#ifndef ZEL_UPDATE_URL_DEV
#define ZEL_UPDATE_URL_DEV "https://updates-dev.zel3.invalid"
#endif
#ifndef ZEL_UPDATE_URL_BETA
#define ZEL_UPDATE_URL_BETA "https://updates-beta.zel3.invalid"
#endif
#ifndef ZEL_UPDATE_URL_PRODUCTION
#define ZEL_UPDATE_URL_PRODUCTION "https://updates.zel3.invalid"
#endif
#ifndef ZEL_UPDATE_CHANNEL
#define ZEL_UPDATE_CHANNEL "beta"
#endif

namespace
{
constexpr juce::int64 promptSilenceMs = 86'400'000; // 24 hours
constexpr int connectionTimeoutMs = 8000;
} // namespace

juce::String installedReleaseVersion()
{
#ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
#else
    return "1.50.91";
#endif
}

juce::String updateBuildChannel()
{
    return ZEL_UPDATE_CHANNEL;
}

juce::String updateServiceBaseUrl (const juce::String& channel)
{
    if (channel == "dev")
        return ZEL_UPDATE_URL_DEV;
    if (channel == "beta")
        return ZEL_UPDATE_URL_BETA;
    return ZEL_UPDATE_URL_PRODUCTION;
}

std::unique_ptr<platform::SettingsFile> openUpdateCheckSettings()
{
    const auto appData = platform::appDataFolder();
    if (appData.empty())
        return nullptr;
    const auto folder = juce::File (juce::String::fromUTF8 (appData.c_str())).getChildFile ("ZEL3");
    // A folder that cannot be made leaves a file that reads empty and whose saves fail (logged).
    folder.createDirectory();

    platform::SettingsFile::Options options;
    options.millisecondsBeforeSaving = 0;
    options.ignoreCaseOfKeyNames = true;
    return std::make_unique<platform::SettingsFile> (folder.getChildFile ("ZEL3UpdateCheck.settings"),
                                                     options);
}

juce::int64 leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    constexpr auto limit = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int digit = (int)(*p - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

bool isUpdateCheckDisabled (const juce::PropertySet& settings)
{
    return leadingInteger (settings.getValue (updatekeys::disabled)) != 0;
}

bool wasPromptedRecently (const juce::PropertySet& settings, juce::int64 nowMs)
{
    const auto stamp = leadingInteger (settings.getValue (updatekeys::lastPromptMs));
    if (stamp <= 0)
        return false;
    const auto elapsed = (juce::uint64)nowMs - (juce::uint64)stamp;
    return elapsed < (juce::uint64)promptSilenceMs;
}

bool wasPromptedRecently()
{
    const auto settings = openUpdateCheckSettings();
    return settings != nullptr && wasPromptedRecently (*settings, juce::Time::currentTimeMillis());
}

bool isNewerRelease (const juce::String& installed, const juce::String& latest)
{
    const auto a = juce::StringArray::fromTokens (installed.trim(), ".", "");
    const auto b = juce::StringArray::fromTokens (latest.trim(), ".", "");
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const auto x = i < a.size() ? leadingInteger (a[i]) : 0;
        const auto y = i < b.size() ? leadingInteger (b[i]) : 0;
        if (x != y)
            return x < y;
    }
    return false;
}

const char* releasePlatformMember()
{
#if JUCE_WINDOWS
    return "windows";
#else
    return "linux";
#endif
}

bool parseReleaseDocument (const juce::String& body, ReleaseInfo& out)
{
    juce::var root;
    if (juce::JSON::parse (body, root).failed() || root.getDynamicObject() == nullptr)
        return false;

    const auto text = [&root] (const char* member)
    {
        const auto value = root.getProperty (member, {}).toString();
        return value == "null" ? juce::String() : value;
    };
    out.productPageUrl = text ("productPageUrl");
    out.downloadPageUrl = text ("downloadPageUrl");

    const auto latest = root.getProperty ("latest", {});
    if (latest.getDynamicObject() != nullptr)
    {
        const auto platform = latest.getProperty (releasePlatformMember(), {});
        if (platform.getDynamicObject() != nullptr)
            out.version = platform.getProperty ("version", {}).toString();
    }
    return out.version.isNotEmpty();
}

bool isAllowedServiceAddress (const juce::String& url)
{
    const auto scheme = url.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    if (!url.containsChar (':') || !url.fromFirstOccurrenceOf (":", false, false).startsWith ("//"))
        return false;
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;

    auto authority = url.fromFirstOccurrenceOf ("//", false, false).upToFirstOccurrenceOf ("/", false, false);
    authority = authority.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    if (authority.containsChar ('@'))
        return false;
    juce::String host;
    if (authority.startsWithChar ('['))
        host = authority.upToFirstOccurrenceOf ("]", true, false);
    else
        host = authority.upToFirstOccurrenceOf (":", false, false);
    host = host.toLowerCase();
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

juce::String releaseRequestUrl (const juce::String& baseUrl, const juce::String& productId)
{
    auto base = baseUrl;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base + "/products/" + productId + "/release";
}

bool fetchLatestRelease (const juce::String& baseUrl, const juce::String& productId, ReleaseInfo& out)
{
    const auto address = releaseRequestUrl (baseUrl, productId);
    if (!isAllowedServiceAddress (address))
        return false;

    int status = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withStatusCode (&status);
    const auto stream = juce::URL (address).createInputStream (options);
    if (stream == nullptr || status < 200 || status > 299)
        return false;
    return parseReleaseDocument (stream->readEntireStreamAsString(), out);
}
