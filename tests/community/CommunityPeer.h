#pragma once
// A local stand-in for the community service on 127.0.0.1: the list, the file host, uploads and
// deletions, with fault modes. A second loopback server plays the foreign host that a redirect
// points at and records whatever reaches it.
#include "support/LocalHttpServer.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zeltest
{
class CommunityPeer
{
public:
    enum class Fault
    {
        none,
        serverError500Html,   // every request: 500 with an HTML page
        emptyBody200,         // every request: 200 with nothing in it
        objectInsteadOfArray, // list: a JSON object
        nonObjectElements,    // list: numbers, strings and null between the objects
        slowerThanTimeout,    // every request: the reply comes after 30 s
        redirectElsewhere,    // every request: 302 to the second loopback port
        redirectSameOrigin,   // list and download: 302 to the same path below /moved
        xmlErrorDocument,     // download: 200 with an XML error document instead of a program
        forbiddenDelete,      // delete: 403 with an error object
        bareOkText,           // upload and delete: 200 with the text OK
        customBody            // every request: 200 with the bytes given to setCustomBody
    };

    struct Patch
    {
        std::string programName, authorName, tripKeyMD5, comment, uuid, uploadDate, patchMD5, s3Path;
        std::string body; // the program text the file host serves
    };

    CommunityPeer();

    void setFault (Fault f);
    /** Every request from now on: 200 with exactly these bytes (Fault::customBody). */
    void setCustomBody (std::string body);
    void addPatch (const Patch& p);
    /** The list reply as the peer would send it now. */
    std::string listJson() const;

    std::string apiBase() const { return server.baseUrl() + "/api"; }
    std::string fileBase() const { return server.baseUrl() + "/files/"; }
    std::vector<HttpRequest> requests() const { return server.requests(); }
    size_t requestCount() const { return server.requestCount(); }
    /** What reached the foreign host of redirectElsewhere. */
    std::vector<HttpRequest> foreignRequests() const { return foreign.requests(); }

    static std::string md5Hex (const std::string& text);

private:
    HttpResponse handle (const HttpRequest& r);
    HttpResponse handleUpload (const HttpRequest& r);
    HttpResponse handleDelete (const HttpRequest& r);

    mutable std::mutex lock;
    Fault fault = Fault::none;
    std::string customBody;
    std::vector<Patch> patches;
    LocalHttpServer foreign;
    LocalHttpServer server; // last: stops first
};
} // namespace zeltest
