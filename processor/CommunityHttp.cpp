/*
 * Sends a request over a web stream and reads the reply within bounds on size and time.
 * parseOrigin is the common base of the address rules: the https-or-loopback, unset-service and
 * same-origin tests compare its lower-cased parts. performRequest applies the first two before
 * each hop and the third before it follows a redirect. It lends its stream to the RequestCanceller
 * while the stream exists, so that another thread can abort it. The text functions stand apart
 * from this and bring outside text into a form fit for a path, a header or JSON.
 */
#include "processor/CommunityHttp.h"

#include "platform/SafeXml.h"

namespace community
{
namespace
{
// Hops count from 0, so one call makes at most six requests; a 3xx reply to the sixth is returned
// as the answer.
constexpr int maxRedirects = 5;
constexpr int readChunk = 512; // small, so the time bound is checked often on a slow reply

struct Origin
{
    juce::String scheme, host;
    int port = 0;
    bool hasUserInfo = false;
    bool valid = false;
};

// Atomic because the observer may be set on one thread while a request reads it on another.
std::atomic<RequestObserver> requestObserver{nullptr};

// Splits an address into the parts that decide where it leads. An early return leaves valid false,
// though fields read so far stay filled. The authority "Host:8443" after "HTTPS" gives scheme
// "https", host "host" and port 8443.
Origin parseOrigin (const juce::String& url)
{
    Origin o;
    const int schemeEnd = url.indexOf ("://");
    if (schemeEnd <= 0)
        return o;
    o.scheme = url.substring (0, schemeEnd).toLowerCase();
    auto rest = url.substring (schemeEnd + 3);
    int authorityEnd = rest.length();
    // The authority ends at whichever delimiter comes first. Without this cut, an "@" or ":" in a
    // path or query would be read as user information or a port.
    for (auto c : {'/', '?', '#'})
    {
        const int i = rest.indexOfChar (c);
        if (i >= 0 && i < authorityEnd)
            authorityEnd = i;
    }
    auto authority = rest.substring (0, authorityEnd);
    // Noted before the next line cuts the user information off, since the host alone no longer
    // shows it.
    o.hasUserInfo = authority.containsChar ('@');
    authority = authority.fromLastOccurrenceOf ("@", false, false);
    juce::String portText;
    if (authority.startsWithChar ('['))
    {
        // An IPv6 host has colons of its own, so the port is looked for after the bracket. The
        // brackets stay part of the host, which is why the loopback test compares with "[::1]".
        const int close = authority.indexOfChar (']');
        if (close < 0)
            return o;
        o.host = authority.substring (0, close + 1);
        if (authority[close + 1] == ':')
            portText = authority.substring (close + 2);
    }
    else
    {
        o.host = authority.upToFirstOccurrenceOf (":", false, false);
        if (authority.containsChar (':'))
            portText = authority.fromFirstOccurrenceOf (":", false, false);
    }
    o.host = o.host.toLowerCase();
    if (portText.isNotEmpty() && !portText.containsOnly ("0123456789"))
        return o;
    // With the default filled in, an https address without a port equals one that writes 443.
    // Other schemes without a port get 0.
    o.port = portText.isNotEmpty() ? portText.getIntValue()
                                   : (o.scheme == "https"  ? 443
                                      : o.scheme == "http" ? 80
                                                           : 0);
    o.valid = o.host.isNotEmpty();
    return o;
}

// Turns a Location value into a full address: one with a scheme is kept, "//host/x" takes the
// base's scheme, "/x" takes its origin, and anything else replaces the last part of its path. With
// a base path of "/a/b?q=1", "c" leads to "/a/c".
juce::String resolveLocation (const juce::String& base, const juce::String& location)
{
    if (location.containsIgnoreCase ("://"))
        return location;
    const auto o = parseOrigin (base);
    if (location.startsWith ("//"))
        return o.scheme + ":" + location;
    const auto originText =
        base.substring (0, base.indexOf ("://") + 3) +
        base.substring (base.indexOf ("://") + 3).upToFirstOccurrenceOf ("/", false, false);
    if (location.startsWithChar ('/'))
        return originText + location;
    auto path = base.substring (originText.length()).upToFirstOccurrenceOf ("?", false, false);
    return originText + path.upToLastOccurrenceOf ("/", true, false) + location;
}

// Other 3xx codes, such as 304, do not ask for a new request to a Location and so count as final
// replies.
bool isRedirectStatus (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isUnreservedByte (unsigned char c, const char* extra)
{
    // strchr also finds the terminating zero of extra, so a zero byte has to be excluded first.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr (extra, c) != nullptr);
}

juce::String percentEscape (const juce::String& text, const char* keep)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // The byte must be unsigned: it is shifted to index hex, and a negative char would index
        // outside the table. "é" is the bytes C3 A9 and becomes "%C3%A9". A "%" is escaped too
        // unless keep lists it, so escaping twice changes the text again.
        const auto c = (unsigned char)*p;
        if (isUnreservedByte (c, keep))
        {
            out += (char)c;
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return juce::String (out);
}
} // namespace

//==================================================================================================
void RequestCanceller::cancel()
{
    // The lock is held during stream->cancel(), so detach() has to wait and the stream cannot be
    // destroyed in the middle of the call.
    std::lock_guard<std::mutex> g (lock);
    cancelled = true;
    if (stream != nullptr)
        stream->cancel();
}

bool RequestCanceller::attach (juce::WebInputStream& s)
{
    // Flag and pointer are handled under one lock: either cancel() finds the stream registered
    // here, or this call finds the flag set. No cancellation falls between the two.
    std::lock_guard<std::mutex> g (lock);
    if (cancelled)
        return false;
    stream = &s;
    return true;
}

void RequestCanceller::detach()
{
    std::lock_guard<std::mutex> g (lock);
    stream = nullptr;
}

//==================================================================================================
Reply performRequest (const Request& request, RequestCanceller* canceller)
{
    Reply reply;
    // Taken once, before the first hop, so redirects use up the same time allowance.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto elapsedMs = [startMs] { return juce::Time::getMillisecondCounterHiRes() - startMs; };
    auto address = request.url;

    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        // Checked on each hop, so a redirect target meets the same rules as the first address. The
        // empty reply has outcome noStream and status 0.
        if (!isAllowedServiceAddress (address) || isUnsetServiceAddress (address) ||
            (canceller != nullptr && canceller->isCancelled()))
            return {};

        if (auto* observer = requestObserver.load())
            observer (address);
        juce::URL url (address);
        if (request.sendBody)
            url = url.withPOSTData (request.body);
        juce::WebInputStream stream (url, request.sendBody);
        // The framework must not follow redirects itself, or their targets would skip the checks
        // of this loop.
        stream.withCustomRequestCommand (request.method)
            .withConnectionTimeout (request.connectTimeoutMs)
            .withNumRedirectsToFollow (0);
        if (request.headers.isNotEmpty())
            stream.withExtraHeaders (request.headers);

        // Registered before connect(), so that cancel() can also reach a connection still being
        // made.
        if (canceller != nullptr && !canceller->attach (stream))
            return {};
        // Declared after stream and therefore destroyed before it: on a return as well as on
        // continue, the canceller lets go of the pointer while the stream is still alive.
        struct Detach
        {
            RequestCanceller* c;
            ~Detach()
            {
                if (c != nullptr)
                    c->detach();
            }
        } detach{canceller};

        if (!stream.connect (nullptr) || stream.isError())
            return {};

        // From here on an early return reports a reply that arrived but was not read to its end;
        // its status stays usable.
        reply.outcome = Reply::Outcome::incomplete;
        reply.status = stream.getStatusCode();
        reply.body.reset();

        if (request.redirects == Redirects::sameOrigin && isRedirectStatus (reply.status) &&
            hop < maxRedirects)
        {
            const auto location = stream.getResponseHeaders().getValue ("Location", {}).trim();
            const auto target = location.isNotEmpty() ? resolveLocation (address, location) : juce::String();
            if (target.isNotEmpty() && isSameOrigin (address, target))
            {
                address = target;
                continue;
            }
            // A redirect elsewhere is not followed: the 3xx reply is the answer.
        }

        char buffer[readChunk];
        for (;;)
        {
            if (canceller != nullptr && canceller->isCancelled())
            {
                reply.problem = "the request was cancelled";
                return reply;
            }
            if (elapsedMs() > request.totalTimeMs)
            {
                reply.problem =
                    "the reply took longer than " + juce::String (request.totalTimeMs / 1000) + " s";
                return reply;
            }
            // Zero or less means there is nothing more to read; isError() then separates a normal
            // end from a broken connection.
            const int n = stream.read (buffer, readChunk);
            if (n <= 0)
            {
                if (stream.isError())
                {
                    reply.problem = "the connection broke off";
                    return reply;
                }
                reply.outcome = Reply::Outcome::complete;
                return reply;
            }
            // Tested before appending, so the body does not grow past maxBytes; one of exactly
            // maxBytes is still accepted.
            if (reply.body.getSize() + (size_t)n > request.maxBytes)
            {
                reply.problem =
                    "the reply is larger than " + juce::String ((juce::int64)request.maxBytes) + " bytes";
                return reply;
            }
            reply.body.append (buffer, (size_t)n);
        }
    }
    return reply;
}

//==================================================================================================
bool Reply::isText() const noexcept
{
    return isValidUtf8 (static_cast<const char*> (body.getData()), body.getSize());
}

juce::String Reply::bodyText() const
{
    if (!isText())
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int)body.getSize());
}

bool isAllowedServiceAddress (const juce::String& url)
{
    const auto o = parseOrigin (url);
    // A backslash is refused because some address parsers treat it as "/", which could make them
    // see another host than parseOrigin does.
    if (!o.valid || o.hasUserInfo || hasControlCharacters (url) || url.containsAnyOf (" \\"))
        return false;
    if (o.scheme == "https")
        return true;
    // The host is compared whole and already in lower case: "LOCALHOST" passes,
    // "localhost.example" does not.
    return o.scheme == "http" && (o.host == "127.0.0.1" || o.host == "localhost" || o.host == "[::1]");
}

bool isUnsetServiceAddress (const juce::String& url)
{
    if (url.trim().isEmpty())
        return true;
    auto host = parseOrigin (url).host;
    while (host.endsWithChar ('.'))
        host = host.dropLastCharacters (1); // "zel3.invalid." names the same host
    // The dot matters: "zel3.invalid" matches, "notinvalid" does not. Text without a scheme has no
    // host here and gives false; isAllowedServiceAddress refuses it.
    return host == "invalid" || host.endsWith (".invalid");
}

void setRequestObserver (RequestObserver observer) noexcept
{
    requestObserver.store (observer);
}

bool isSameOrigin (const juce::String& a, const juce::String& b)
{
    const auto x = parseOrigin (a), y = parseOrigin (b);
    // Both must be valid, or two unreadable addresses with equal empty parts would count as the
    // same origin.
    return x.valid && y.valid && x.scheme == y.scheme && x.host == y.host && x.port == y.port;
}

juce::String escapePathSegment (const juce::String& text)
{
    // "/" is not kept, so "a/b" becomes "a%2Fb" and stays one segment; ".." becomes "%2E%2E".
    return percentEscape (text, "-_~");
}

bool isSafeStoragePath (const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('/') || path.contains ("://") || path.contains ("..") ||
        path.containsAnyOf ("?#\\") || hasControlCharacters (path))
        return false;
    for (auto p = path.getCharPointer(); !p.isEmpty(); ++p)
        if (juce::CharacterFunctions::isWhitespace (*p))
            return false;
    // A scheme is letters, digits, "+", "-", "." before the first ":" that comes before any "/".
    const int colon = path.indexOfChar (':');
    const int slash = path.indexOfChar ('/');
    // "a/b:c" passes because its colon follows a slash; "x:y/z" and "x:y" fail because "x" would
    // read as a scheme.
    return colon < 0 || (slash >= 0 && slash < colon);
}

bool hasControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        // Compared as unsigned, since the character type is signed on some platforms.
        const auto c = (juce::uint32)*p;
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029)
            return true;
    }
    return false;
}

juce::String escapeHeaderValue (const juce::String& text)
{
    // Carriage return and line feed become "%0D" and "%0A", so a value cannot begin another header
    // line.
    return percentEscape (text, "_-.~()");
}

juce::String jsonQuoted (const juce::String& text)
{
    juce::String out ("\"");
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        switch (c)
        {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        case '\b':
            out << "\\b";
            break;
        case '\f':
            out << "\\f";
            break;
        default:
            if (c < 0x20)
                out << "\\u" << juce::String::toHexString ((int)c).paddedLeft ('0', 4);
            else
                out += juce::String::charToString (c);
        }
    }
    return out + "\"";
}

juce::String httpStatusMessage (int status)
{
    // The number is put in after the translation lookup, so one entry serves every status.
    return TRANS ("Server returned HTTP status %1.").replace ("%1", juce::String (status));
}
} // namespace community
