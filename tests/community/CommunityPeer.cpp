/*
 * Answers list, file, upload and delete requests over local HTTP from a list of patches in memory,
 * and can spoil its replies on demand. Each request enters through handle, which takes the lock,
 * applies the fault in force and then routes by method and path. Uploads and deletes change the
 * same patches that later list and file replies are built from. A second server gives redirects a
 * target on another origin. A fault stays in force until another is set, and tests may switch it
 * while requests are being served.
 */
#include "CommunityPeer.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

namespace zeltest
{
namespace
{
// Written on one line, so an array's first element begins directly after the bracket; handle
// relies on this when it inserts elements.
std::string json (const juce::var& v)
{
    return juce::JSON::toString (v, true).toStdString();
}

// The returned var holds a counted reference to the new object, which is freed with the last var
// that uses it.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [k, v] : members)
        o->setProperty (k, v);
    return juce::var (o);
}
} // namespace

// The foreign server answers everything with success, so a client that wrongly followed a redirect
// there would notice nothing.
CommunityPeer::CommunityPeer()
    : foreign ([] (const HttpRequest&) { return httpOk ("{\"ok\":true}"); }),
      server ([this] (const HttpRequest& r) { return handle (r); })
{
}

void CommunityPeer::setFault (Fault f)
{
    std::lock_guard<std::mutex> g (lock);
    fault = f;
}

// Fault and text change under one lock, so no request can see the new fault with the old text.
void CommunityPeer::setCustomBody (std::string body)
{
    std::lock_guard<std::mutex> g (lock);
    fault = Fault::customBody;
    customBody = std::move (body);
}

void CommunityPeer::addPatch (const Patch& p)
{
    std::lock_guard<std::mutex> g (lock);
    patches.push_back (p);
}

std::string CommunityPeer::md5Hex (const std::string& text)
{
    return juce::MD5 (text.data(), text.size()).toHexString().toStdString();
}

// Takes no lock, because handle calls it with the mutex held and a std::mutex can't be locked
// twice by one thread. The bodies are left out, so a client has to fetch them by s3Path.
std::string CommunityPeer::listJson() const
{
    juce::Array<juce::var> list;
    for (const auto& p : patches)
        list.add (object ({{"programName", p.programName.c_str()},
                           {"authorName", p.authorName.c_str()},
                           {"tripKeyMD5", p.tripKeyMD5.c_str()},
                           {"comment", p.comment.c_str()},
                           {"uuid", p.uuid.c_str()},
                           {"uploadDate", p.uploadDate.c_str()},
                           {"patchMD5", p.patchMD5.c_str()},
                           {"s3Path", p.s3Path.c_str()}}));
    return json (list);
}

// Faults in the switch answer before routing, whatever the request asks for. Those tied to one
// route are tested further down, and other routes behave normally under them.
HttpResponse CommunityPeer::handle (const HttpRequest& r)
{
    std::lock_guard<std::mutex> g (lock);
    const auto path = r.path();
    switch (fault)
    {
    case Fault::serverError500Html:
        return httpStatus (500, "Internal Server Error",
                           "<html><body><h1>500</h1>Internal error</body></html>");
    case Fault::emptyBody200:
        return httpOk ("");
    case Fault::customBody:
        return httpOk (customBody);
    case Fault::slowerThanTimeout:
    {
        auto reply = httpOk ("[]");
        // The delay is only noted in the reply, so the lock is released before the wait and the
        // tests can go on using the peer.
        reply.delayMs = 30000;
        return reply;
    }
    case Fault::redirectElsewhere:
        return httpRedirect ("http://127.0.0.1:" + std::to_string (foreign.port()) + path);
    case Fault::redirectSameOrigin:
        // A path already under /moved is not redirected again, or the client would go round in
        // circles. Requests other than GET are served where they arrive.
        if (r.method == "GET" && path.rfind ("/moved", 0) != 0)
            return httpRedirect ("/moved" + path);
        break;
    default:
        break;
    }
    // Cuts the six characters of the prefix: /moved/api/patches is served as /api/patches.
    const auto served = path.rfind ("/moved", 0) == 0 ? path.substr (6) : path;

    if (r.method == "GET" && served == "/api/patches")
    {
        if (fault == Fault::objectInsteadOfArray)
            return httpOk ("{\"patches\": []}");
        if (fault == Fault::nonObjectElements)
        {
            auto list = listJson();
            // Goes in right after the opening bracket, giving [1, "text", null, [], {...}]. The
            // text ends in a comma, so at least one patch must follow.
            list.insert (1, "1, \"text\", null, [], ");
            return httpOk (list);
        }
        return httpOk (listJson());
    }
    if (r.method == "GET" && served.rfind ("/files/", 0) == 0)
    {
        if (fault == Fault::xmlErrorDocument)
            return httpOk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
                           "<Message>Access Denied</Message></Error>",
                           "application/xml");
        // Seven characters are "/files/". The rest must equal a stored path exactly, as nothing is
        // unescaped here.
        const auto s3Path = served.substr (7);
        for (const auto& p : patches)
            if (p.s3Path == s3Path)
                return httpOk (p.body, "application/xml");
        return httpStatus (404, "Not Found", "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code></Error>",
                           "application/xml");
    }
    // The bare reply stores nothing; the fault changes the effect of an upload as well as its
    // answer.
    if (r.method == "POST" && served == "/api/upload")
        return fault == Fault::bareOkText ? httpOk ("OK", "text/plain") : handleUpload (r);
    if (r.method == "DELETE" && served.rfind ("/api/delete/", 0) == 0)
    {
        if (fault == Fault::forbiddenDelete)
            return httpStatus (403, "Forbidden", "{\"error\": \"Forbidden\", \"reason\": \"bad key\"}",
                               "application/json");
        return fault == Fault::bareOkText ? httpOk ("OK", "text/plain") : handleDelete (r);
    }
    return httpStatus (404, "Not Found", "<html>not found</html>");
}

// Runs under the lock taken by handle. Duplicates are found by the hash the client sent, which is
// not compared with the body.
HttpResponse CommunityPeer::handleUpload (const HttpRequest& r)
{
    const auto md5 = r.header ("patch-md5");
    for (const auto& p : patches)
        if (p.patchMD5 == md5)
            return httpStatus (
                409, "Conflict",
                json (object ({{"error", "Duplicate"},
                               {"details", object ({{"existingProgramName", p.programName.c_str()},
                                                    {"existingAuthorName", p.authorName.c_str()}})}})),
                "application/json");
    Patch p;
    const auto unescape = [] (const std::string& s)
    { return juce::URL::removeEscapeChars (juce::String::fromUTF8 (s.c_str())).toStdString(); };
    // These three headers arrive percent-encoded and are stored decoded. The trip key is hashed
    // exactly as received.
    p.programName = unescape (r.header ("program-name"));
    p.authorName = unescape (r.header ("author-name"));
    p.comment = unescape (r.header ("comment"));
    p.tripKeyMD5 = md5Hex (r.header ("trip-key"));
    p.uuid = r.header ("file-uuid");
    p.uploadDate = "2026-12-21T19:00:00Z";
    p.patchMD5 = md5;
    p.s3Path = "patches/" + p.uuid + ".zelprog";
    p.body = r.body;
    patches.push_back (p);
    return httpOk (json (object ({{"message", "stored"}, {"uuid", p.uuid.c_str()}})));
}

HttpResponse CommunityPeer::handleDelete (const HttpRequest& r)
{
    // Twelve characters are "/api/delete/"; what follows is the escaped uuid.
    const auto uuid = juce::URL::removeEscapeChars (juce::String (r.path().substr (12))).toStdString();
    const auto body = juce::JSON::parse (juce::String::fromUTF8 (r.body.c_str()));
    // Text that isn't JSON parses to a void value and ends here too, as does a key given as a
    // number.
    if (!body.isObject() || !body["tripKey"].isString())
        return httpStatus (400, "Bad Request", "{\"error\": \"Bad Request\", \"reason\": \"no trip key\"}",
                           "application/json");
    const auto key = body["tripKey"].toString().toStdString();
    for (auto it = patches.begin(); it != patches.end(); ++it)
        if (it->uuid == uuid)
        {
            if (it->tripKeyMD5 != md5Hex (key))
                return httpStatus (403, "Forbidden", "{\"error\": \"Forbidden\", \"reason\": \"bad key\"}",
                                   "application/json");
            // Erasing invalidates the iterator, so the loop has to be left at once.
            patches.erase (it);
            return httpOk ("{\"message\": \"deleted\"}");
        }
    return httpStatus (404, "Not Found", json (object ({{"error", "Not found"}, {"reason", uuid.c_str()}})),
                       "application/json");
}
} // namespace zeltest
