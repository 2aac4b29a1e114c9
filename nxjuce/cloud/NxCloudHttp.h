#pragma once
// One HTTP exchange of the cloud layer through the framework's web streams, and the text rules for
// what goes into a request: the escapings of values, path segments and search strings, the header
// text, and the address rule (https, or http on a loopback host only).
//
// Any thread; nothing here keeps state. A request never follows a redirect: every request of the
// cloud layer carries a token or a client secret. Every reply is read up to a size bound: a longer
// one is a failure of its own (tooLarge), never a truncated text that gets parsed.
#include <juce_core/juce_core.h>

#include <functional>

namespace nxjuce::cloudhttp
{
/** The bound of a JSON reply (metadata, listings, tokens, errors): the services send a few KiB. */
constexpr juce::int64 maxJsonReplyBytes = 4 * 1024 * 1024;
/** The default bound of one document's content (a bank of programs is well below a MiB). */
constexpr juce::int64 maxDocumentBytes = 64 * 1024 * 1024;

constexpr const char* replyTooLargeMessage = "The server's reply is too large.";
constexpr const char* threadStartFailedMessage = "Could not start a worker thread.";

struct Request
{
    juce::String url;
    juce::String method = "GET";
    juce::StringPairArray headers; // in order; sent as "key: value\r\n" lines
    juce::MemoryBlock body;        // sent when not empty and the verb is one that carries a body
    int connectTimeoutMs = 30000;
    juce::int64 maxReplyBytes = maxJsonReplyBytes;

    /** Parameters move out of the address into the body (the framework's inPostData handling);
        otherwise they stay in the address. */
    bool parametersInPostData = false;

    /** Sets the body; an empty block leaves it empty (the framework's block assignment would copy
        from a null pointer). */
    void setBody (const juce::MemoryBlock& data);
};

struct Response
{
    bool opened = false;   // a response stream was opened (the status may still be an error)
    bool tooLarge = false; // the reply was longer than the request's bound (body left empty)
    int status = 0;
    juce::MemoryBlock body;

    juce::String text() const;
    bool isSuccess() const noexcept { return opened && !tooLarge && status >= 200 && status <= 299; }
};

/** Blocks the calling thread for one request. A refused address gives opened = false. */
Response perform (const Request& request);

/** Verbs that send a body when one is given. */
bool verbCarriesBody (const juce::String& method);

/** An https: address, or an http: address whose host is 127.0.0.1, ::1 or localhost. */
bool isAllowedAddress (const juce::String& url);

/** Sets key to value, replacing a key of any letter case in place, else appending it. */
void setHeader (juce::StringPairArray& headers, const juce::String& key, const juce::String& value);

/** "key: value\r\n" for every pair, in order. */
juce::String headerText (const juce::StringPairArray& headers);

/** Form and query value escaping: ASCII letters, digits and , $ _ - . * ! ' ( ) stay; every other
    byte of the UTF-8 form becomes "%" and two upper-case hex digits. */
juce::String escapeValue (const juce::String& text);

/** One path segment: ASCII letters, digits and _ - . ~ ( ) stay, every other byte is escaped as
    above, so "/", "?", "#" and "%" can never split or end the segment. */
juce::String escapePathSegment (const juce::String& text);

/** A string value of a search expression: in single quotes, with a backslash before every
    backslash and every single quote. */
juce::String quoteSearchValue (const juce::String& text);

/** The text as UTF-8 bytes without a terminator. */
juce::MemoryBlock utf8Bytes (const juce::String& text);

/** A form body "k1=E(v1)&k2=E(v2)..." in the given order. */
juce::String formBody (const juce::StringPairArray& fields);

/** Runs task on a new thread of its own (juce::Thread::launch). The task object, with everything
    it captured, is destroyed on that thread before the task counts as finished. False when no
    thread could be started: the task has not run and is already destroyed, and the caller reports
    the failure (threadStartFailedMessage). */
[[nodiscard]] bool launchTask (std::function<void()> task);

/** launchTask, and when no thread could be started, onFailure (when set) posted to the message
    thread instead: where a worker's caller waits for an answer, it gets one either way. */
void launchTaskOrPost (std::function<void()> task, std::function<void()> onFailure);

/** Tests: the next count launchTask calls fail as if no thread could be started. */
void failThreadStartsForTesting (int count) noexcept;

/** Tasks started by launchTask that have not finished yet (tests wait for 0 before they end). */
int tasksInFlight() noexcept;

/** Hands fn to the message thread (juce::MessageManager::callAsync); dropped when no message
    manager exists. */
void postToMessageThread (std::function<void()> fn);
} // namespace nxjuce::cloudhttp
