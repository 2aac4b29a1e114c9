#pragma once
// The release-service side of the update check: the service addresses of the build channels, the
// check's own settings file, the version comparison and the request for the latest release. No
// user interface here; ZelUpdateCheck builds the check and its prompt on top of these.
#include "platform/SettingsFile.h"
#include "processor/CommunityHttp.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** What the release service says about the latest release; every text empty at start. */
struct ReleaseInfo
{
    juce::String version;
    juce::String productPageUrl;
    juce::String downloadPageUrl;
};

/** The version of this build, the one the check compares against ("1.50.91"). */
juce::String installedReleaseVersion();

/** The channel this build belongs to ("beta" unless the build configures another). */
juce::String updateBuildChannel();

/** The release service's base address for a channel: "dev" the development address, "beta" the
    beta address, anything else the production address. The addresses are build settings whose
    defaults lie under the reserved .invalid domain, so an unconfigured build contacts nobody. */
juce::String updateServiceBaseUrl (const juce::String& channel);

/** Message thread. The update check's settings file, <app data>/ZEL3/ZEL3UpdateCheck.settings
    (folder created when missing), read afresh; key names compare without regard to case and every
    change is saved at once. Null when the application data folder is unknown; callers treat that
    as a file without entries. */
std::unique_ptr<platform::SettingsFile> openUpdateCheckSettings();

/** The settings keys. */
namespace updatekeys
{
inline constexpr const char* disabled = "updateCheckDisabled";
inline constexpr const char* skippedVersion = "skippedUpdateVersion";
inline constexpr const char* lastPromptMs = "lastUpdatePromptMs";
} // namespace updatekeys

/** The leading decimal integer of text (after leading white space, with an optional sign), 0 when
    there is none; saturates instead of overflowing. */
juce::int64 leadingInteger (const juce::String& text);

/** updateCheckDisabled is present with a leading integer other than 0 ("1" is, "true" is not). */
bool isUpdateCheckDisabled (const juce::PropertySet& settings);

/** The last prompt lies less than 24 hours back: the stored stamp is above 0 and now minus it,
    taken as an unsigned number, is below 86,400,000 ms, so a stamp in the future is not recent.
    nowMs is milliseconds since 1970-01-01 UTC. */
bool wasPromptedRecently (const juce::PropertySet& settings, juce::int64 nowMs);

/** The same, read from a freshly opened settings file; false when the file cannot be opened. */
bool wasPromptedRecently();

/** True when latest is a newer release than installed: both trimmed, split at every "." (empty
    components count), compared component by component as leading integers, a missing component
    reading 0. */
bool isNewerRelease (const juce::String& installed, const juce::String& latest);

/** The member of latest that names this platform's release ("linux" here, "windows" on Windows). */
const char* releasePlatformMember();

/** Reads a release document, the reply's bytes as they came, through the safe JSON reader into
    out: productPageUrl and downloadPageUrl as text ("null" and missing give empty text), the
    version from latest.<platform>.version. True when the bytes are a JSON object and a version
    was found; bytes that are not UTF-8 or nest too deep are no document. */
bool parseReleaseDocument (const void* body, size_t size, ReleaseInfo& out);
bool parseReleaseDocument (const juce::String& body, ReleaseInfo& out);

/** True for an https: address, and for an http: address whose host is loopback (127.0.0.1, ::1,
    localhost), which local test peers use (community::isAllowedServiceAddress). */
bool isAllowedServiceAddress (const juce::String& url);

/** One update-check thread as the registry sees it. Abandoning it cancels the request it is
    making, so the request ends at the next step and fails, and it may deliver nothing any more.
    Any thread. */
class UpdateCheckTicket
{
public:
    bool isAbandoned() const noexcept { return canceller.isCancelled(); }

    /** Marks the check abandoned and cancels its request in flight, if any. */
    void abandon() { canceller.cancel(); }

    /** What the request thread hands to the transport, so that abandon reaches its stream. */
    community::RequestCanceller& requestCanceller() noexcept { return canceller; }

private:
    community::RequestCanceller canceller;
};

/** The update-check threads that have not ended yet. A thread enters before it starts and leaves
    as its last step; at shutdown every running check is abandoned and waited for, up to a bound.
    A result reaches the message thread only through deliver, which refuses once the check is
    abandoned or shutdown has begun, so nothing is posted to a message thread that is going away.
    Any thread, internally locked. */
class UpdateCheckRegistry
{
public:
    /** The registry of the process. It is never destroyed, so that a thread still running when the
        process ends can always reach it. */
    static UpdateCheckRegistry& process();

    /** A ticket for a new check, or null when shutdown has begun (the check is then dropped). */
    std::shared_ptr<UpdateCheckTicket> enter();

    /** The thread's last step: it holds nothing of the framework any more. */
    void leave (const UpdateCheckTicket& ticket);

    /** Runs post (which hands the result to the message thread) unless the check was abandoned or
        shutdown has begun; true when it ran. Shutdown waits while post runs. */
    bool deliver (const UpdateCheckTicket& ticket, const std::function<void()>& post);

    /** Refuses new checks, abandons every running one and waits up to timeoutMs for them to leave.
        Returns how many are still running; they can deliver nothing. */
    int shutdown (int timeoutMs);

    /** Takes new checks again, after a shutdown (a new framework session). Abandoned checks stay
        abandoned. */
    void reopen();

    /** Checks that have entered and not left yet. */
    int running() const;

private:
    mutable std::mutex lock;
    std::condition_variable someoneLeft;
    std::vector<std::shared_ptr<UpdateCheckTicket>> tickets; // guarded by lock
    bool closed = false;                                     // guarded by lock
};

/** Any thread; blocks. GETs <baseUrl without trailing "/">/products/<productId>/release with a
    connection time-out of 8000 ms and reads the reply with parseReleaseDocument. The whole
    exchange must end within 16 s and the body hold at most 1 MiB. Redirects are followed only
    to the same scheme, host and port, each target passing the address rule. An unset address or
    one under .invalid is refused before any request object exists. When a ticket is given,
    abandoning it cancels the request at once. False on a refused address, no connection, a status
    outside 200..299, a reply too slow or too large, an abandoned check or an unusable document. */
bool fetchLatestRelease (const juce::String& baseUrl, const juce::String& productId, ReleaseInfo& out,
                         UpdateCheckTicket* ticket = nullptr);

/** Keeps the HTTP library the framework loads at run time mapped for the rest of the process, so
    that a request thread that has not ended when the process goes never runs code that has been
    unloaded. Message thread, before the first request thread starts; cheap after the first call. */
void keepHttpLibraryLoaded();

/** The request address that fetchLatestRelease uses. */
juce::String releaseRequestUrl (const juce::String& baseUrl, const juce::String& productId);
