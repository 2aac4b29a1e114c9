#pragma once
// The transport of the outside services (the community client and the update check): one HTTP
// request through the framework's web streams, with the status code, bounded reading (size and
// total time), redirects handled here (none, or only to the same scheme, host and port) and
// cancellation from another thread. Every address, a redirect's target included, must pass the
// https-or-loopback rule, and a service whose address is unset or lies under the reserved
// .invalid domain is never contacted: no request object is made, so no name is looked up. Also the
// text rules for what goes into a request: path segments from the server, storage paths, header
// escaping and the JSON string form.
//
// Any thread; nothing here keeps shared state except a RequestCanceller.
#include "platform/SafeJson.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace community
{
/** Lets another thread abort a request: cancel() is sticky and cancels the stream in flight.
    Any thread. */
class RequestCanceller
{
public:
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** The request registers its stream while it is open; false when already cancelled. */
    bool attach (juce::WebInputStream& stream);
    void detach();

private:
    std::mutex lock;
    juce::WebInputStream* stream = nullptr; // guarded by lock
    std::atomic<bool> cancelled{false};
};

enum class Redirects
{
    none,      // a 3xx reply is the final reply
    sameOrigin // up to 5 redirects, each to the same scheme, host and port
};

struct Request
{
    juce::String method = "GET";
    juce::String url;
    juce::String headers; // extra header lines joined by "\r\n"
    juce::MemoryBlock body;
    bool sendBody = false;
    Redirects redirects = Redirects::none;
    size_t maxBytes = 1 << 20;
    int connectTimeoutMs = 5000;
    int totalTimeMs = 20000; // the whole exchange, redirects included
};

struct Reply
{
    enum class Outcome
    {
        noStream,   // refused address, no connection, time-out before the reply, cancelled early
        incomplete, // a reply arrived but its body could not be read in full within the bounds
        complete
    };
    Outcome outcome = Outcome::noStream;
    int status = 0;
    juce::MemoryBlock body;
    juce::String problem; // why the body is incomplete (for messages)

    bool isComplete() const noexcept { return outcome == Outcome::complete; }
    bool isSuccessStatus() const noexcept { return status >= 200 && status <= 299; }
    /** Whether the body is UTF-8 text (the framework's text type over-reads anything else). */
    bool isText() const noexcept;
    /** The body as text; empty when it is not UTF-8 text. */
    juce::String bodyText() const;
    /** The body through the safe JSON reader. */
    OutsideJson bodyJson() const { return parseOutsideJson (body.getData(), body.getSize()); }
};

/** Blocks the calling thread for one request. */
Reply performRequest (const Request& request, RequestCanceller* canceller = nullptr);

/** An https: address, or an http: address whose host is loopback (127.0.0.1, ::1, localhost);
    never one with user information before the host. */
bool isAllowedServiceAddress (const juce::String& url);

/** No address at all, or one whose host is "invalid" or ends with ".invalid" (the placeholders
    of an unconfigured build): such a service is never contacted. */
bool isUnsetServiceAddress (const juce::String& url);

/** For tests: called on the requesting thread with every address for which a request object is
    about to be made, which is where a name lookup could begin. Null (the default): nothing. */
using RequestObserver = void (*) (const juce::String& address);
void setRequestObserver (RequestObserver observer) noexcept;

/** Same scheme, host and port (a missing port reads as the scheme's default). */
bool isSameOrigin (const juce::String& a, const juce::String& b);

/** The text as one path segment: every byte of its UTF-8 form other than ASCII letters, digits,
    "-", "_" and "~" becomes "%" and two upper-case hex digits ("." too, so no dot segment can
    form). Identifiers of hex digits and dashes stay as they are. */
juce::String escapePathSegment (const juce::String& text);

/** A storage path from the server that may be appended to the file host's address: not empty,
    no scheme, no leading "/", no "..", "?", "#", "\", white space or control characters. */
bool isSafeStoragePath (const juce::String& path);

/** True when the text holds a control character (below U+0020, U+007F..U+009F, U+2028, U+2029). */
bool hasControlCharacters (const juce::String& text);

/** The escaping of header values: every byte of the UTF-8 text other than the ASCII letters, the
    digits, "_-.~" and the round brackets becomes "%" and two upper-case hex digits. */
juce::String escapeHeaderValue (const juce::String& text);

/** The text as a JSON string literal with its quotes; '"', '\' and control characters escaped,
    every other character as it stands (UTF-8). */
juce::String jsonQuoted (const juce::String& text);

/** "Server returned HTTP status <status>." */
juce::String httpStatusMessage (int status);
} // namespace community
