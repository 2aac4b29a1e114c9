/*
 * Asks a release service for the newest version, decides whether it beats the installed one, and
 * tracks the threads that do the asking. The build channel picks a base address,
 * fetchLatestRelease makes one bounded request from it, and the JSON reply is reduced to a version
 * and two page addresses for isNewerRelease to compare. A small settings file holds the off switch
 * and the time of the last prompt. UpdateCheckRegistry shares one locked ticket list between
 * threads: enter comes before a thread starts, deliver while it runs, leave last, and shutdown
 * closes the list until reopen.
 */
#include "processor/ZelUpdateService.h"

#include "platform/Folders.h"

#include <chrono>
#include <limits>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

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
constexpr int exchangeTimeoutMs = 16000; // the connection and the body together
constexpr size_t maxBodyBytes = 1 << 20; // a release document is a few hundred bytes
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

// The match is exact and case-sensitive; any text other than "dev" or "beta", an empty one
// included, selects the production address.
juce::String updateServiceBaseUrl (const juce::String& channel)
{
    if (channel == "dev")
        return ZEL_UPDATE_URL_DEV;
    if (channel == "beta")
        return ZEL_UPDATE_URL_BETA;
    return ZEL_UPDATE_URL_PRODUCTION;
}

// Every call opens the file anew and hands ownership to the caller. Null means there is no
// application data folder; callers then go on as if nothing had been stored, so the check is
// neither off nor recently prompted.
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

// Skips leading white space, takes one optional sign and stops at the first non-digit, so "
// 51beta" gives 51 and text without leading digits gives 0.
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
        // Tests before multiplying, because signed overflow is undefined. Once the limit is
        // reached, every further digit keeps it there, and negating the limit still fits.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

bool isUpdateCheckDisabled (const juce::PropertySet& settings)
{
    // A missing value or a word such as "true" reads as 0 and leaves the check on; only a non-zero
    // number turns it off.
    return leadingInteger (settings.getValue (updatekeys::disabled)) != 0;
}

bool wasPromptedRecently (const juce::PropertySet& settings, juce::int64 nowMs)
{
    const auto stamp = leadingInteger (settings.getValue (updatekeys::lastPromptMs));
    // Zero stands for a missing or unreadable time, which counts as never prompted.
    if (stamp <= 0)
        return false;
    // Unsigned subtraction makes a clock set back to before the stamp wrap to a huge elapsed time,
    // so a stamp in the future cannot silence prompts. A stamp of 1,000 silences up to 86,400,999
    // and no longer at 86,401,000.
    const auto elapsed = (juce::uint64)nowMs - (juce::uint64)stamp;
    return elapsed < (juce::uint64)promptSilenceMs;
}

bool wasPromptedRecently()
{
    const auto settings = openUpdateCheckSettings();
    return settings != nullptr && wasPromptedRecently (*settings, juce::Time::currentTimeMillis());
}

// Compares number by number, not as text: 1.9 is older than 1.10. Missing parts count as 0, so
// 1.50 equals 1.50.0, and equal versions are not newer.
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

namespace
{
// Succeeds only when a version for this platform was found; the page addresses may stay empty. The
// version is written only if its enclosing objects exist, so out should arrive empty, or an old
// version would pass for a new one.
bool readReleaseDocument (const OutsideJson& json, ReleaseInfo& out)
{
    const auto& root = json.value;
    if (!json.isParsed() || root.getDynamicObject() == nullptr)
        return false;

    const auto text = [&root] (const char* member)
    {
        const auto value = root.getProperty (member, {}).toString();
        // The literal text "null" counts as no address, so that the prompt can fall back from the
        // product page to the download page.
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

} // namespace

bool parseReleaseDocument (const void* body, size_t size, ReleaseInfo& out)
{
    return readReleaseDocument (parseOutsideJson (body, size), out);
}

bool parseReleaseDocument (const juce::String& body, ReleaseInfo& out)
{
    return readReleaseDocument (parseOutsideJson (body), out);
}

bool isAllowedServiceAddress (const juce::String& url)
{
    return community::isAllowedServiceAddress (url);
}

juce::String releaseRequestUrl (const juce::String& baseUrl, const juce::String& productId)
{
    // Strips every trailing slash so that the path joins with exactly one: base "b//" and product
    // "p" give "b/products/p/release".
    auto base = baseUrl;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base + "/products/" + productId + "/release";
}

//==================================================================================================
UpdateCheckRegistry& UpdateCheckRegistry::process()
{
    // Deliberately never destroyed: a thread that outlives the bounded wait at shutdown still
    // leaves through it while the process's static objects are being destroyed.
    static auto* const registry = new UpdateCheckRegistry();
    return *registry;
}

std::shared_ptr<UpdateCheckTicket> UpdateCheckRegistry::enter()
{
    const std::lock_guard<std::mutex> sl (lock);
    // Tested under the lock that shutdown holds while closing, so a ticket is either refused here
    // or already listed when shutdown abandons them all.
    if (closed)
        return nullptr;
    auto ticket = std::make_shared<UpdateCheckTicket>();
    tickets.push_back (ticket);
    return ticket;
}

// Matches by address. The list may hold the last reference, so the caller must not use the ticket
// afterwards.
void UpdateCheckRegistry::leave (const UpdateCheckTicket& ticket)
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        std::erase_if (tickets, [&ticket] (const auto& t) { return t.get() == &ticket; });
    }
    someoneLeft.notify_all();
}

bool UpdateCheckRegistry::deliver (const UpdateCheckTicket& ticket, const std::function<void()>& post)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Both tests matter: after reopen the registry is no longer closed, but a late thread from the
    // earlier session still holds an abandoned ticket.
    if (closed || ticket.isAbandoned())
        return false;
    // Runs under the lock so that shutdown cannot slip in between the test and the post. The
    // callback must therefore not call the registry, whose mutex is not recursive.
    post();
    return true;
}

int UpdateCheckRegistry::shutdown (int timeoutMs)
{
    std::unique_lock<std::mutex> sl (lock);
    closed = true;
    for (const auto& t : tickets)
        t->abandon();
    // Waiting releases the lock, which lets threads get into leave. The result is the number still
    // running when the time is up, 0 if all have left.
    someoneLeft.wait_for (sl, std::chrono::milliseconds (timeoutMs), [this] { return tickets.empty(); });
    return (int)tickets.size();
}

// Tickets of threads that outlived the last shutdown stay listed and keep counting in running().
void UpdateCheckRegistry::reopen()
{
    const std::lock_guard<std::mutex> sl (lock);
    closed = false;
}

int UpdateCheckRegistry::running() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return (int)tickets.size();
}

//==================================================================================================
void keepHttpLibraryLoaded()
{
#if JUCE_LINUX
    // The framework opens libcurl on first use and closes it when its static objects are
    // destroyed at exit. One more reference that is never released keeps it mapped, so a request
    // thread still inside it then does not jump into unloaded code. The names are tried in the
    // framework's own order, so that this is the library it uses.
    static const bool pinned = []
    {
        for (const char* name :
             {"libcurl.so", "libcurl.so.4", "libcurl.so.3", "libcurl-gnutls.so.4", "libcurl-gnutls.so.3"})
            if (::dlopen (name, RTLD_LAZY | RTLD_NODELETE) != nullptr)
                return true;
        return false;
    }();
    juce::ignoreUnused (pinned);
#endif
}

//==================================================================================================
bool fetchLatestRelease (const juce::String& baseUrl, const juce::String& productId, ReleaseInfo& out,
                         UpdateCheckTicket* ticket)
{
    community::Request request;
    request.method = "GET";
    request.url = releaseRequestUrl (baseUrl, productId);
    // The service may move the document on its own host; a redirect anywhere else is the answer,
    // and as a 3xx status a failure.
    request.redirects = community::Redirects::sameOrigin;
    request.maxBytes = maxBodyBytes;
    request.connectTimeoutMs = connectionTimeoutMs;
    request.totalTimeMs = exchangeTimeoutMs;
    const auto reply =
        community::performRequest (request, ticket != nullptr ? &ticket->requestCanceller() : nullptr);
    // The ticket is tested again because it may be abandoned just after a complete reply has
    // arrived. Without a ticket the request cannot be cancelled and only its time limits end it.
    if (!reply.isComplete() || !reply.isSuccessStatus() || (ticket != nullptr && ticket->isAbandoned()))
        return false;
    return parseReleaseDocument (reply.body.getData(), reply.body.getSize(), out);
}
