/*
 * Builds, sends and reads one HTTP request, and runs background work on threads of its own. The
 * text helpers prepare addresses, headers and bodies; perform() checks the address, opens the
 * stream and reads the reply up to the request's bound, blocking its caller throughout. launchTask
 * supplies the thread for such blocking work and keeps a process-wide count of running tasks,
 * while postToMessageThread carries results back. Requests share no state; the two atomic counters
 * serve only the task functions.
 */
#include "nxjuce/cloud/NxCloudHttp.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>

namespace nxjuce::cloudhttp
{
namespace
{
std::atomic<int> runningTasks{0};
std::atomic<int> threadStartsToFail{0};

bool isAsciiAlnum (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Works on UTF-8 bytes, not characters: a space becomes %20 and "é", two bytes long, becomes
// %C3%A9. Three output bytes per input byte is the worst case, hence the preallocation.
juce::String escapeKeeping (const juce::String& text, const char* kept)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const char* utf8 = text.toRawUTF8();
    const auto n = text.getNumBytesAsUTF8();
    juce::String out;
    out.preallocateBytes (n * 3);
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = (unsigned char)utf8[i];
        // The zero test is needed because strchr also finds the terminator of kept and would let a
        // zero byte through unescaped.
        if (isAsciiAlnum (c) || (c != 0 && std::strchr (kept, (char)c) != nullptr))
            out << (char)c;
        else
            out << '%' << hex[c >> 4] << hex[c & 15];
    }
    return out;
}
// Reads the whole stream into block unless it holds more than bound bytes (then false, block empty).
bool readBounded (juce::InputStream& in, juce::int64 bound, juce::MemoryBlock& block)
{
    block.reset();
    bound = juce::jmax<juce::int64> (0, bound);
    // An early exit for streams that announce their length. An unknown length is reported as -1
    // and passes, so the loop below has to count as well.
    if (in.getTotalLength() > bound)
        return false;
    constexpr int chunk = 65536;
    juce::HeapBlock<char> buffer (chunk);
    bool fits = true;
    {
        juce::MemoryOutputStream out (block, false); // sets the block's size when it goes
        for (;;)
        {
            const int n = in.read (buffer.get(), chunk);
            if (n <= 0)
                break;
            // Checked before writing, so the block does not grow past the bound. With a bound of
            // 100000 and full chunks, 65536 bytes are stored, then 131072 would exceed it and
            // reading stops. A reply of exactly bound bytes fits.
            if ((juce::int64)out.getDataSize() + n > bound)
            {
                fits = false;
                break;
            }
            out.write (buffer.get(), (size_t)n);
        }
    }
    // Has to follow the closing of the scope above: the output stream sets the block's size on
    // destruction and would undo an earlier reset.
    if (!fits)
        block.reset();
    return fits;
}
} // namespace

void Request::setBody (const juce::MemoryBlock& data)
{
    if (data.isEmpty())
        body.reset();
    else
        body = data;
}

juce::String Response::text() const
{
    return juce::String::fromUTF8 ((const char*)body.getData(), (int)body.getSize());
}

bool verbCarriesBody (const juce::String& method)
{
    // The comparison is case-sensitive, so a lower-case "post" would be sent without its body.
    return method == "POST" || method == "PATCH" || method == "PUT";
}

bool isAllowedAddress (const juce::String& url)
{
    // Line breaks and spaces would break up the request line, and URL parsers disagree on how to
    // read a backslash.
    if (url.containsAnyOf (" \t\r\n\\"))
        return false;
    const auto lower = url.toLowerCase();
    if (lower.startsWith ("https://"))
        return lower.length() > 8;
    if (!lower.startsWith ("http://"))
        return false;
    // Isolates the host: "localhost:8080/x" is cut to the authority "localhost:8080" and then to
    // "localhost".
    auto rest = lower.substring (7);
    const auto end = rest.indexOfAnyOf ("/?#");
    auto authority = end < 0 ? rest : rest.substring (0, end);
    // Text before an "@" is user information, not the host. Without this test "localhost:1@other"
    // would pass as localhost while the connection went to other.
    if (authority.containsChar ('@'))
        return false;
    juce::String host;
    // An IPv6 host contains colons itself, so it is cut at the closing bracket, which is kept for
    // the comparison below.
    if (authority.startsWithChar ('['))
        host = authority.upToFirstOccurrenceOf ("]", true, false);
    else
        host = authority.upToFirstOccurrenceOf (":", false, false);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

void setHeader (juce::StringPairArray& headers, const juce::String& key, const juce::String& value)
{
    const auto& keys = headers.getAllKeys();
    for (int i = 0; i < keys.size(); ++i)
    {
        if (keys[i].equalsIgnoreCase (key))
        {
            // StringPairArray::set compares keys in its own case mode; rebuild to keep the order.
            juce::StringPairArray rebuilt (false);
            // keys refers into headers, so the new list is built separately and headers is
            // replaced only at the end, followed at once by the return. Further spellings of the
            // same key are dropped: setting "Accept" on "accept: a, X: b, ACCEPT: c" leaves Accept
            // first and X second.
            for (int j = 0; j < keys.size(); ++j)
            {
                if (j == i)
                    rebuilt.set (key, value);
                else if (!keys[j].equalsIgnoreCase (key))
                    rebuilt.set (keys[j], headers.getAllValues()[j]);
            }
            headers = rebuilt;
            return;
        }
    }
    headers.set (key, value);
}

juce::String headerText (const juce::StringPairArray& headers)
{
    juce::String text;
    for (int i = 0; i < headers.size(); ++i)
        text << headers.getAllKeys()[i] << ": " << headers.getAllValues()[i] << "\r\n";
    return text;
}

juce::String escapeValue (const juce::String& text)
{
    return escapeKeeping (text, ",$_-.*!'()");
}

juce::String escapePathSegment (const juce::String& text)
{
    return escapeKeeping (text, "_-.~()");
}

juce::String quoteSearchValue (const juce::String& text)
{
    // Backslashes are doubled first; in the reverse order the ones added before quotes would be
    // doubled too. For example, it's becomes 'it\'s'.
    return "'" + text.replace ("\\", "\\\\").replace ("'", "\\'") + "'";
}

juce::MemoryBlock utf8Bytes (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String formBody (const juce::StringPairArray& fields)
{
    juce::String body;
    for (int i = 0; i < fields.size(); ++i)
    {
        if (i > 0)
            body << '&';
        // Only values are escaped; keys go in as given, so they must not contain characters such
        // as "&" or "=".
        body << fields.getAllKeys()[i] << '=' << escapeValue (fields.getAllValues()[i]);
    }
    return body;
}

Response perform (const Request& request)
{
    Response response;
    if (!isAllowedAddress (request.url))
        return response;

    juce::URL url (request.url);
    if (verbCarriesBody (request.method) && !request.body.isEmpty())
        url = url.withPOSTData (request.body);

    // Filled in through the pointer given to the options while the stream is opened, so it must
    // outlive that call and is read only afterwards.
    int status = 0;
    const auto handling = request.parametersInPostData ? juce::URL::ParameterHandling::inPostData
                                                       : juce::URL::ParameterHandling::inAddress;
    auto options = juce::URL::InputStreamOptions (handling)
                       .withConnectionTimeoutMs (request.connectTimeoutMs)
                       .withHttpRequestCmd (request.method)
                       .withExtraHeaders (headerText (request.headers))
                       .withNumRedirectsToFollow (0)
                       .withStatusCode (&status);

    auto stream = url.createInputStream (options);
    if (stream == nullptr)
        return response;

    response.opened = true;
    response.status = status;

    // An oversized reply keeps its status code, but isSuccess() still reports false for it.
    response.tooLarge = !readBounded (*stream, request.maxReplyBytes, response.body);
    return response;
}
} // namespace nxjuce::cloudhttp

namespace nxjuce::cloudhttp
{
bool launchTask (std::function<void()> task)
{
    // Uses up one requested failure per call, even with several threads calling. A failed exchange
    // reloads n and tries again until it succeeds or n reaches 0. With a count of 2, the first two
    // calls fail and the third starts a thread.
    for (int n = threadStartsToFail.load(); n > 0;)
        if (threadStartsToFail.compare_exchange_weak (n, n - 1))
            return false; // (task goes here, on the calling thread)

    // Counted before the launch, since a short task could otherwise finish and decrement first,
    // and tasksInFlight() would miss it or go negative.
    ++runningTasks;
    const bool started = juce::Thread::launch (
        [t = std::move (task)]() mutable
        {
            t();
            t = nullptr; // releases what the task holds (a provider's owner) while still counted
            --runningTasks;
        });
    // The lambda has not run in this case, so its own decrement is made up for here.
    if (!started)
        --runningTasks;
    return started;
}

void launchTaskOrPost (std::function<void()> task, std::function<void()> onFailure)
{
    // The failure is posted, not called directly, so the caller is not re-entered before this
    // function returns.
    if (!launchTask (std::move (task)) && onFailure)
        postToMessageThread (std::move (onFailure));
}

void failThreadStartsForTesting (int count) noexcept
{
    // Replaces the outstanding count instead of adding to it; 0 or a negative value switches the
    // failures off.
    threadStartsToFail = juce::jmax (0, count);
}

int tasksInFlight() noexcept
{
    return runningTasks.load();
}

void postToMessageThread (std::function<void()> fn)
{
    juce::MessageManager::callAsync (std::move (fn));
}
} // namespace nxjuce::cloudhttp
