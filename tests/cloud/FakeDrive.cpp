/*
 * Answers the token and Drive requests of the cloud tests from an in-memory list of items, behind
 * a local HTTP server. Each request is parsed, offered to the test's intercept and, if that gives
 * no answer, passed to the token or the Drive handler. Access tokens issued by the first are
 * accepted by the second, next to those a test adds itself. One mutex guards the items, tokens,
 * clock and settings, since server threads and the test use them together. The gate at the end is
 * separate and holds a thread until another one opens it.
 */
#include "FakeDrive.h"

#include <algorithm>
#include <cctype>

namespace cloudtest
{
namespace
{
zeltest::HttpResponse json (int status, const std::string& body)
{
    auto r = zeltest::httpStatus (status, status < 300 ? "OK" : "Error", body, "application/json");
    return r;
}

// The message goes into the JSON text as it stands, so it must hold no quotes or backslashes.
zeltest::HttpResponse driveError (int status, const std::string& message)
{
    return json (status,
                 "{\"error\":{\"code\":" + std::to_string (status) + ",\"message\":\"" + message + "\"}}");
}

// Empty pieces are kept: "/a//b" gives "", "a", "" and "b", and an empty text gives one empty
// piece. Callers that don't want them drop them.
std::vector<std::string> split (const std::string& s, char c)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;)
    {
        const auto pos = s.find (c, start);
        out.push_back (s.substr (start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            return out;
        start = pos + 1;
    }
}

// A search expression of Drive's query language, as far as the provider uses it.
struct Search
{
    std::string parent;
    // An unset value means the search did not name that condition, which differs from asking for
    // an empty name.
    std::optional<std::string> name, mimeEquals, mimeDiffers;
    bool notTrashed = false;
    bool ok = true;
};

// Reads conditions joined by "and", and clears ok at the first form it does not know. "'root' in
// parents and trashed = false" sets parent to root and notTrashed to true. An empty expression is
// refused too, because a condition is expected first and again after each "and".
Search parseSearch (const std::string& q)
{
    Search s;
    size_t i = 0;
    auto skipSpaces = [&]
    {
        while (i < q.size() && q[i] == ' ')
            ++i;
    };
    // Expects i on the opening quote and leaves it just behind the closing one. A value without a
    // closing quote fails.
    auto quoted = [&] (std::string& out)
    {
        if (i >= q.size() || q[i] != '\'')
            return false;
        ++i;
        while (i < q.size() && q[i] != '\'')
        {
            // Steps over the backslash so that the next character is taken literally. An escaped
            // quote therefore joins the value instead of ending it.
            if (q[i] == '\\' && i + 1 < q.size())
                ++i;
            out += q[i++];
        }
        if (i >= q.size())
            return false;
        ++i;
        return true;
    };
    // Only a space ends a word, so operators need spaces around them: name='x' is read as one word
    // and the search is refused.
    auto word = [&]
    {
        std::string w;
        while (i < q.size() && q[i] != ' ')
            w += q[i++];
        return w;
    };
    for (;;)
    {
        skipSpaces();
        if (i < q.size() && q[i] == '\'')
        {
            std::string v;
            // The comma expression first clears ok and then returns s.
            if (!quoted (v))
                return s.ok = false, s;
            skipSpaces();
            if (word() != "in")
                return s.ok = false, s;
            skipSpaces();
            if (word() != "parents")
                return s.ok = false, s;
            s.parent = v;
        }
        else
        {
            const auto field = word();
            skipSpaces();
            const auto op = word();
            skipSpaces();
            std::string v;
            // The value of trashed has no quotes, so it is read as a word. "trashed = true" leaves
            // notTrashed false, which means no filter on it.
            if (field == "trashed" && op == "=")
                s.notTrashed = word() == "false";
            else if (!quoted (v))
                return s.ok = false, s;
            else if (field == "name" && op == "=")
                s.name = v;
            else if (field == "mimeType" && op == "=")
                s.mimeEquals = v;
            else if (field == "mimeType" && op == "!=")
                s.mimeDiffers = v;
            else
                return s.ok = false, s;
        }
        skipSpaces();
        if (i >= q.size())
            return s;
        if (word() != "and")
            return s.ok = false, s;
    }
}
} // namespace

std::string FakeDrive::percentDecode (const std::string& text, bool plusIsSpace)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A percent sign without two hex digits behind it is copied unchanged, so "100%" stays as
        // it is. The casts matter because isxdigit is undefined for negative char values.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit ((unsigned char)text[i + 1]) &&
            std::isxdigit ((unsigned char)text[i + 2]))
        {
            out += (char)std::stoi (text.substr (i + 1, 2), nullptr, 16);
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
        }
        else if (text[i] == '+' && plusIsSpace)
            out += ' ';
        else
            out += text[i];
    }
    return out;
}

std::map<std::string, std::string> FakeDrive::decodeForm (const std::string& text)
{
    std::map<std::string, std::string> out;
    if (text.empty())
        return out;
    // The text is split before it is decoded, so an escaped separator stays inside its value:
    // "q=a%26b" gives q the value "a&b".
    for (const auto& pair : split (text, '&'))
    {
        const auto eq = pair.find ('=');
        // The first = separates name and value, and later ones belong to the value. A name without
        // = gets an empty value, and a repeated name keeps its last one.
        out[percentDecode (pair.substr (0, eq), true)] =
            eq == std::string::npos ? std::string() : percentDecode (pair.substr (eq + 1), true);
    }
    return out;
}

ParsedRequest FakeDrive::parse (const zeltest::HttpRequest& r)
{
    ParsedRequest p;
    // Points at the caller's request instead of copying it, so the result must not be used after
    // that request is gone.
    p.raw = &r;
    p.method = r.method;
    const auto q = r.target.find ('?');
    const auto path = r.target.substr (0, q);
    // Segments are decoded after the split, so %2F inside a name does not create another segment.
    // A plus sign stays a plus in a path.
    for (const auto& seg : split (path, '/'))
        if (!seg.empty())
            p.segments.push_back (percentDecode (seg, false));
    if (q != std::string::npos)
        p.query = decodeForm (r.target.substr (q + 1));
    if (r.header ("Content-Type").find ("application/x-www-form-urlencoded") != std::string::npos)
        p.form = decodeForm (r.body);
    return p;
}

FakeDrive::FakeDrive() : server ([this] (const zeltest::HttpRequest& r) { return handle (r); }) {}

FakeDrive::~FakeDrive()
{
    std::lock_guard<std::mutex> g (lock);
    intercept = nullptr;
}

void FakeDrive::acceptToken (const std::string& t)
{
    std::lock_guard<std::mutex> g (lock);
    accessTokens.insert (t);
}

// The lifetime is kept with the token and sent as expires_in each time the token is used for a
// refresh.
void FakeDrive::acceptRefreshToken (const std::string& t, int expiresIn)
{
    std::lock_guard<std::mutex> g (lock);
    refreshTokens[t] = expiresIn;
}

std::string FakeDrive::lastIssuedToken() const
{
    std::lock_guard<std::mutex> g (lock);
    return issued;
}

// Takes no lock, so callers must hold it. The counter also numbers the issued access tokens.
std::string FakeDrive::newId()
{
    return "id" + std::to_string (nextId++);
}

// Returns the current clock and moves it on by one second, so successive changes get distinct,
// rising times: 5000, then 6000. The caller must hold the lock.
juce::int64 FakeDrive::tick()
{
    const auto t = clock;
    clock += 1000;
    return t;
}

std::string FakeDrive::addItem (DriveItem item)
{
    std::lock_guard<std::mutex> g (lock);
    if (item.id.empty())
        item.id = newId();
    // A time of 0 means "take it from the clock". Names are not checked, so a folder can hold two
    // items with the same name, as Drive allows.
    if (item.modifiedMs == 0)
        item.modifiedMs = tick();
    store.push_back (item);
    return item.id;
}

std::string FakeDrive::addFolder (const std::string& name, const std::string& parent)
{
    return addItem ({{}, name, "application/vnd.google-apps.folder", {parent}, false, {}, 0});
}

std::string FakeDrive::addFile (const std::string& name, const std::string& parent, const std::string& bytes,
                                juce::int64 modifiedMs)
{
    return addItem ({{}, name, "application/octet-stream", {parent}, false, bytes, modifiedMs});
}

std::vector<DriveItem> FakeDrive::items() const
{
    std::lock_guard<std::mutex> g (lock);
    return store;
}

// Trashed items are included, and matches come in the order they were stored.
std::vector<DriveItem> FakeDrive::findAll (const std::string& name, const std::string& parent) const
{
    std::lock_guard<std::mutex> g (lock);
    std::vector<DriveItem> out;
    for (const auto& it : store)
        if (it.name == name && std::find (it.parents.begin(), it.parents.end(), parent) != it.parents.end())
            out.push_back (it);
    return out;
}

std::optional<DriveItem> FakeDrive::find (const std::string& name, const std::string& parent) const
{
    // Called without holding the lock, because findAll takes it and a std::mutex can't be locked
    // twice by one thread.
    auto all = findAll (name, parent);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

void FakeDrive::setPageSize (int n)
{
    std::lock_guard<std::mutex> g (lock);
    pageSize = n;
}

void FakeDrive::setClock (juce::int64 ms)
{
    std::lock_guard<std::mutex> g (lock);
    clock = ms;
}

void FakeDrive::setIntercept (Intercept i)
{
    std::lock_guard<std::mutex> g (lock);
    intercept = std::move (i);
}

int FakeDrive::count (const std::string& method, const std::string& pathPrefix) const
{
    int n = 0;
    // A search for the prefix at position 0 alone is a "starts with" test. Counting GET on
    // /drive/v3/files therefore includes downloads of single files below it as well as listings.
    for (const auto& r : server.requests())
        if (r.method == method && percentDecode (r.path(), false).rfind (pathPrefix, 0) == 0)
            ++n;
    return n;
}

std::string FakeDrive::itemJson (const DriveItem& it)
{
    // The var built at the end takes over this reference-counted object, so it is not deleted
    // here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("id", juce::String (it.id));
    o->setProperty ("name", juce::String::fromUTF8 (it.name.c_str()));
    o->setProperty ("mimeType", juce::String (it.mimeType));
    o->setProperty ("modifiedTime", juce::Time (it.modifiedMs).toISO8601 (true));
    // The size is sent as a string, and folders have none.
    if (it.mimeType != "application/vnd.google-apps.folder")
        o->setProperty ("size", juce::String ((juce::int64)it.bytes.size()));
    return juce::JSON::toString (juce::var (o), true).toStdString();
}

zeltest::HttpResponse FakeDrive::handle (const zeltest::HttpRequest& r)
{
    const auto p = parse (r);
    Intercept i;
    {
        std::lock_guard<std::mutex> g (lock);
        // The intercept is copied under the lock and called without it. It may then block, or call
        // methods such as addFile that take the lock, without a deadlock.
        i = intercept;
    }
    // An answer from the intercept replaces the normal handling, even the token check. An empty
    // result lets the request go on.
    if (i)
        if (auto answer = i (p))
            return *answer;
    if (p.method == "POST" && p.segments == std::vector<std::string>{"token"})
        return handleToken (p);
    return handleDrive (p);
}

zeltest::HttpResponse FakeDrive::handleToken (const ParsedRequest& p)
{
    std::lock_guard<std::mutex> g (lock);
    // The count comes first because at throws for a missing key.
    const auto grant = p.form.count ("grant_type") ? p.form.at ("grant_type") : std::string();
    if (grant != "refresh_token")
        return json (400, "{\"error\":\"unsupported_grant_type\"}");
    const auto rt = p.form.count ("refresh_token") ? p.form.at ("refresh_token") : std::string();
    const auto it = refreshTokens.find (rt);
    if (it == refreshTokens.end())
        return json (
            400,
            "{\"error\":\"invalid_grant\",\"error_description\":\"Token has been expired or revoked.\"}");
    // Each refresh adds a new access token. Earlier ones and the refresh token itself stay valid.
    issued = "access-" + std::to_string (nextId++);
    accessTokens.insert (issued);
    return json (200, "{\"access_token\":\"" + issued + "\",\"expires_in\":" + std::to_string (it->second) +
                          ",\"token_type\":\"Bearer\"}");
}

zeltest::HttpResponse FakeDrive::handleDrive (const ParsedRequest& p)
{
    // Held for the whole request, so the pointers into store used below can't be invalidated by
    // another thread.
    std::lock_guard<std::mutex> g (lock);
    const auto auth = p.raw->header ("Authorization");
    // "Bearer " has seven characters, so the token starts at index 7.
    if (auth.rfind ("Bearer ", 0) != 0 || accessTokens.count (auth.substr (7)) == 0)
        return driveError (401, "Invalid Credentials");

    const auto& s = p.segments;
    auto findItem = [this] (const std::string& id) -> DriveItem*
    {
        for (auto& it : store)
            if (it.id == id)
                return &it;
        return nullptr;
    };

    // GET /drive/v3/files?q=...
    if (p.method == "GET" && s == std::vector<std::string>{"drive", "v3", "files"})
    {
        const auto search = parseSearch (p.query.count ("q") ? p.query.at ("q") : std::string());
        if (!search.ok)
            return driveError (400, "Invalid Value");
        std::vector<const DriveItem*> matches;
        for (const auto& it : store)
        {
            if (std::find (it.parents.begin(), it.parents.end(), search.parent) == it.parents.end())
                continue;
            if (search.notTrashed && it.trashed)
                continue;
            if (search.name && it.name != *search.name)
                continue;
            if (search.mimeEquals && it.mimeType != *search.mimeEquals)
                continue;
            if (search.mimeDiffers && it.mimeType == *search.mimeDiffers)
                continue;
            matches.push_back (&it);
        }
        // A page token holds the index of the next match. With five matches and a page size of 2,
        // the replies carry "page2", then "page4", then no token. The matches are gathered anew
        // for each page, so a change in between shifts the indexes.
        size_t start = 0;
        if (p.query.count ("pageToken"))
            start = (size_t)std::stoul (p.query.at ("pageToken").substr (4));
        std::string body = "{\"files\":[";
        const size_t end = std::min (matches.size(), start + (size_t)pageSize);
        for (size_t k = start; k < end; ++k)
            body += (k > start ? "," : "") + itemJson (*matches[k]);
        body += "]";
        if (end < matches.size())
            body += ",\"nextPageToken\":\"page" + std::to_string (end) + "\"";
        return json (200, body + "}");
    }

    // POST /drive/v3/files (folder)
    if (p.method == "POST" && s == std::vector<std::string>{"drive", "v3", "files"})
    {
        const auto meta = juce::JSON::parse (juce::String::fromUTF8 (p.raw->body.c_str()));
        // The content type must match exactly; one with a charset added is refused.
        if (!meta.isObject() || p.raw->header ("Content-Type") != "application/json")
            return driveError (400, "Bad folder");
        DriveItem it;
        it.id = newId();
        it.name = meta["name"].toString().toStdString();
        it.mimeType = meta["mimeType"].toString().toStdString();
        if (auto* a = meta["parents"].getArray())
            for (const auto& v : *a)
                it.parents.push_back (v.toString().toStdString());
        it.modifiedMs = tick();
        store.push_back (it);
        return json (200, itemJson (it));
    }

    // DELETE / GET alt=media on /drive/v3/files/<id>
    if (s.size() == 4 && s[0] == "drive" && s[1] == "v3" && s[2] == "files")
    {
        auto* it = findItem (s[3]);
        if (it == nullptr)
            return driveError (404, "File not found: " + s[3] + ".");
        if (p.method == "DELETE")
        {
            // Removes the item itself; items that name it as a parent stay in the store.
            store.erase (std::remove_if (store.begin(), store.end(),
                                         [&] (const DriveItem& d) { return d.id == s[3]; }),
                         store.end());
            return zeltest::httpStatus (204, "No Content");
        }
        if (p.method == "GET" && p.query.count ("alt") && p.query.at ("alt") == "media")
            return zeltest::httpStatus (200, "OK", it->bytes, "application/octet-stream");
    }

    // PATCH /upload/drive/v3/files/<id>?uploadType=media
    if (p.method == "PATCH" && s.size() == 5 && s[0] == "upload" && s[3] == "files")
    {
        auto* it = findItem (s[4]);
        if (it == nullptr)
            return driveError (404, "File not found: " + s[4] + ".");
        // Replaces the content and the time, while id, name and parents stay the same.
        it->bytes = p.raw->body;
        it->modifiedMs = tick();
        return json (200, itemJson (*it));
    }

    // POST /upload/drive/v3/files?uploadType=multipart
    if (p.method == "POST" && s == std::vector<std::string>{"upload", "drive", "v3", "files"})
    {
        const auto type = p.raw->header ("Content-Type");
        const std::string prefix = "multipart/related; boundary=";
        if (type.rfind (prefix, 0) != 0)
            return driveError (400, "Bad content type");
        const auto b = type.substr (prefix.size());
        const auto& body = p.raw->body;
        // The framing is compared byte for byte, so the part headers, their order and their line
        // ends have to be exactly these.
        const std::string head = "--" + b + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
        const std::string mid = "\r\n--" + b + "\r\nContent-Type: application/octet-stream\r\n\r\n";
        const std::string tail = "\r\n--" + b + "--\r\n";
        // The size is checked before the comparison at the end, so that its start position can't
        // fall below zero.
        if (body.rfind (head, 0) != 0 || body.size() < head.size() + tail.size() ||
            body.compare (body.size() - tail.size(), tail.size(), tail) != 0)
            return driveError (400, "Bad multipart framing");
        // The search starts behind the head and takes the first match, so the same text inside the
        // file content does not move the split.
        const auto midAt = body.find (mid, head.size());
        if (midAt == std::string::npos)
            return driveError (400, "Bad multipart framing");
        const auto meta = juce::JSON::parse (
            juce::String::fromUTF8 (body.substr (head.size(), midAt - head.size()).c_str()));
        DriveItem it;
        it.id = newId();
        it.name = meta["name"].toString().toStdString();
        it.mimeType = "application/octet-stream";
        if (auto* a = meta["parents"].getArray())
            for (const auto& v : *a)
                it.parents.push_back (v.toString().toStdString());
        const auto contentStart = midAt + mid.size();
        // The content is what lies between the middle and the tail: with 300 bytes in all, a tail
        // of 10 and a start at 250, it is 40 bytes long.
        it.bytes = body.substr (contentStart, body.size() - tail.size() - contentStart);
        it.modifiedMs = tick();
        store.push_back (it);
        return json (200, itemJson (it));
    }

    // Known paths with an unhandled method end here too, such as a GET of a single file without
    // alt=media.
    return driveError (404, "Not found");
}

void Gate::open()
{
    std::lock_guard<std::mutex> g (m);
    // Set under the mutex, so a thread between its check and its sleep can't miss the wake-up. The
    // gate never closes again, and later waits return at once.
    opened = true;
    cv.notify_all();
}

bool Gate::wait (int timeoutMs)
{
    std::unique_lock<std::mutex> g (m);
    ++waiters;
    // The mutex is released while waiting, so open and hasWaiter can get in. The condition covers
    // spurious wake-ups and a gate that is already open, and the result is false if the time runs
    // out first.
    const bool ok = cv.wait_for (g, std::chrono::milliseconds (timeoutMs), [this] { return opened; });
    --waiters;
    return ok;
}

// Lets a test see that another thread is being held at the gate before it goes on.
bool Gate::hasWaiter() const
{
    std::lock_guard<std::mutex> g (m);
    return waiters > 0;
}
} // namespace cloudtest
