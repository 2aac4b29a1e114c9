/*
 * Answers HTTP requests from an in-memory list of items, so that client code can run against it
 * without the real service. Each request is parsed, offered to the test's intercept, then routed
 * by method and path to the token or the Drive handler. The free functions above the class turn
 * query, field selection and multipart text into plain structures, or report that the text is
 * refused. The test thread and the server thread share the store, the tokens, the clock and the id
 * counter, all guarded by one non-recursive mutex. Gate lets an intercept hold a request until the
 * test has done something else.
 */
#include "FakeGoogleDrive.h"

#include "UrlDecoding.h"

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

// Repeats the status inside the body: 404 gives {"error":{"code":404,"message":"..."}}, so a
// client can read the code from either place.
zeltest::HttpResponse driveError (int status, const std::string& message)
{
    return json (status,
                 "{\"error\":{\"code\":" + std::to_string (status) + ",\"message\":\"" + message + "\"}}");
}

// Keeps empty pieces and returns at least one: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece. parseFileFields relies on this to refuse stray commas, while parse drops
// the empty pieces of a path.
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
    std::optional<std::string> name, mimeEquals, mimeDiffers;
    bool notTrashed = false;
    bool ok = true;
};

// Reads clauses joined by "and" with one cursor, i, that the three lambdas share. For "'root' in
// parents and name = 'a' and trashed = false" it sets parent to root, name to a, and notTrashed.
// Every failure returns through the comma operator, which clears ok before s is copied out. An
// empty expression fails as well, because quoted finds no opening quote.
Search parseSearch (const std::string& q)
{
    Search s;
    size_t i = 0;
    auto skipSpaces = [&]
    {
        while (i < q.size() && q[i] == ' ')
            ++i;
    };
    // Leaves the cursor behind the closing quote. A backslash makes the next character literal, so
    // 'it\'s' yields it's. A missing quote at either end gives false.
    auto quoted = [&] (std::string& out)
    {
        if (i >= q.size() || q[i] != '\'')
            return false;
        ++i;
        while (i < q.size() && q[i] != '\'')
        {
            if (q[i] == '\\' && i + 1 < q.size())
                ++i;
            out += q[i++];
        }
        if (i >= q.size())
            return false;
        ++i;
        return true;
    };
    // Only a space ends a word, so operators must stand apart: "name='a'" is read as one word and
    // the expression is refused.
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
        // A leading quote marks the one clause form that puts its value first, 'id' in parents.
        if (i < q.size() && q[i] == '\'')
        {
            std::string v;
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
            // This has to be tested before quoted is called, since the value of trashed is a bare
            // word that quoted would refuse.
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
        // The expression may end only here, after a whole clause. A trailing "and" goes round the
        // loop again and fails there for want of a clause.
        if (i >= q.size())
            return s;
        if (word() != "and")
            return s.ok = false, s;
    }
}
// The partial-response selection of Drive's "fields" parameter: "a,b(c,d)". Only the members the
// resource has may be named; "*" selects all of them.
using FieldSet = std::set<std::string>;
// Serves both as the list of permitted names and as the meaning of "*". itemJson needs a branch
// for each name here, or a selected member would be accepted but not sent.
const FieldSet fileFields = {"kind", "id", "name", "mimeType", "modifiedTime", "size", "parents", "trashed"};
// Used when a request has no "fields" at all. A client that needs size or modifiedTime must
// therefore select it.
const FieldSet defaultFileFields = {"kind", "id", "name", "mimeType"};

struct ListFields
{
    FieldSet top;   // kind, nextPageToken, incompleteSearch, files
    FieldSet files; // of each file
};

// Names must match exactly: "id,name" is accepted, while "id, name" fails because the second piece
// begins with a space. An empty optional means the selection is refused, and the callers answer
// 400.
std::optional<FieldSet> parseFileFields (const std::string& text)
{
    if (text == "*")
        return fileFields;
    FieldSet out;
    for (const auto& f : split (text, ','))
    {
        if (fileFields.count (f) == 0)
            return std::nullopt;
        out.insert (f);
    }
    return out;
}

// Walks the top-level names, jumping over the bracketed list of files in one go. For
// "nextPageToken,files(id,name)" the first name ends at the comma at 13; the second starts at 14,
// its brackets are at 19 and 27, and end becomes 28, the length of the text, so the loop stops.
std::optional<ListFields> parseListFields (const std::optional<std::string>& text)
{
    if (!text)
        return ListFields{{"kind", "nextPageToken", "incompleteSearch", "files"}, defaultFileFields};
    ListFields out;
    size_t i = 0;
    const auto& t = *text;
    while (i < t.size())
    {
        auto end = t.find_first_of (",(", i);
        const auto name = t.substr (i, end == std::string::npos ? std::string::npos : end - i);
        if (name == "files" && end != std::string::npos && t[end] == '(')
        {
            const auto close = t.find (')', end);
            if (close == std::string::npos)
                return std::nullopt;
            const auto inner = parseFileFields (t.substr (end + 1, close - end - 1));
            if (!inner)
                return std::nullopt;
            out.top.insert ("files");
            out.files = *inner;
            // Steps past the bracket, where only a comma or the end of the text may follow:
            // "files(id)x" is refused.
            end = close + 1;
            if (end < t.size() && t[end] != ',')
                return std::nullopt;
        }
        else if (name == "files" || name == "*")
        {
            // Naming files without brackets selects all members of each file, unlike leaving out
            // the parameter, which gives the short default set.
            out.top.insert ("files");
            out.files = fileFields;
            if (name == "*")
                out.top.insert ({"kind", "nextPageToken", "incompleteSearch"});
        }
        else if (name == "kind" || name == "nextPageToken" || name == "incompleteSearch")
            out.top.insert (name);
        else
            return std::nullopt;
        if (end == std::string::npos)
            break;
        i = end + 1;
    }
    return out;
}

// Keeps an absent parameter apart from one that is present but empty; only the absent one leads to
// the default fields.
std::optional<std::string> queryValue (const ParsedRequest& p, const std::string& key)
{
    if (auto it = p.query.find (key); it != p.query.end())
        return it->second;
    return std::nullopt;
}

std::string lowerCase (std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (auto& c : s)
        c = (char)std::tolower ((unsigned char)c);
    return s;
}

// One part of a multipart/related body.
struct Part
{
    std::string contentType, content;
};

// The parts of a multipart/related body, read as the upload service reads them: the boundary from
// the Content-Type header, every delimiter on a line of its own, the closing delimiter last.
std::optional<std::vector<Part>> parseMultipart (const std::string& contentType, const std::string& body)
{
    // Without a semicolon there can be no boundary parameter, so a bare "multipart/related" is
    // refused below before the search for one starts.
    const auto semicolon = contentType.find (';');
    if (lowerCase (contentType.substr (0, semicolon)) != "multipart/related" ||
        semicolon == std::string::npos)
        return std::nullopt;
    const auto at = contentType.find ("boundary=", semicolon);
    if (at == std::string::npos)
        return std::nullopt;
    // Skips the nine characters of "boundary=" and then cuts at the next semicolon, before the
    // quotes are removed: from boundary="abc"; x=y this leaves "abc" with its quotes, and then
    // abc.
    auto boundary = contentType.substr (at + 9);
    boundary = boundary.substr (0, boundary.find (';'));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr (1, boundary.size() - 2);
    if (boundary.empty() || boundary.size() > 70)
        return std::nullopt;

    // The body must open with the first delimiter line; searching backwards from position 0 can
    // match only there, so text before the first part is refused.
    const auto delimiter = "--" + boundary;
    if (body.rfind (delimiter + "\r\n", 0) != 0)
        return std::nullopt;
    std::vector<Part> parts;
    // Start of the first part's headers. With the boundary abc the delimiter --abc has 5
    // characters, and the line break brings pos to 7.
    size_t pos = delimiter.size() + 2;
    for (;;)
    {
        // The line break before a delimiter belongs to the delimiter, not to the content.
        // Searching for both together keeps the content byte for byte, and the boundary text in
        // the middle of a line does not end a part.
        const auto next = body.find ("\r\n" + delimiter, pos);
        if (next == std::string::npos)
            return std::nullopt;
        const auto part = body.substr (pos, next - pos);
        const auto headEnd = part.find ("\r\n\r\n");
        if (headEnd == std::string::npos)
            return std::nullopt;
        Part parsed;
        // Splitting at '\n' leaves a '\r' on every header line but the last, so it is removed from
        // the value below.
        for (const auto& line : split (part.substr (0, headEnd), '\n'))
        {
            const auto colon = line.find (':');
            if (colon == std::string::npos)
                return std::nullopt;
            auto value = line.substr (colon + 1);
            if (!value.empty() && value.back() == '\r')
                value.pop_back();
            // When the value is empty or all spaces, find_first_not_of gives npos and the whole
            // value is erased.
            value.erase (0, value.find_first_not_of (' '));
            if (lowerCase (line.substr (0, colon)) == "content-type")
                parsed.contentType = value;
        }
        parsed.content = part.substr (headEnd + 4);
        parts.push_back (parsed);
        // Moves behind the line break and the delimiter. The next two characters decide: "--"
        // closes the body and a line break opens another part. Anything else, such as a longer
        // boundary that merely begins with this one, is refused.
        pos = next + 2 + delimiter.size();
        if (body.compare (pos, 2, "--") == 0)
        {
            // One line break may follow the closing delimiter, and nothing more.
            const auto rest = body.substr (pos + 2);
            if (!rest.empty() && rest != "\r\n")
                return std::nullopt;
            return parts;
        }
        if (body.compare (pos, 2, "\r\n") != 0)
            return std::nullopt;
        pos += 2;
    }
}

// Text that is not valid JSON gives a void var rather than an exception, so callers check isObject
// before they use the result.
juce::var parseJson (const std::string& text)
{
    return juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int)text.size()));
}

// The members of one file resource in an answer: the service's default set, or the selection.
std::optional<FieldSet> responseFields (const ParsedRequest& p)
{
    const auto selection = queryValue (p, "fields");
    return selection ? parseFileFields (*selection) : std::optional<FieldSet> (defaultFileFields);
}
} // namespace

// Splits the path before decoding it, so an encoded slash within an id stays in its segment. Empty
// segments are dropped: "/drive/v3/files/" and "/drive/v3/files" give the same three.
ParsedRequest FakeGoogleDrive::parse (const zeltest::HttpRequest& r)
{
    ParsedRequest p;
    // Only a pointer is kept, so the request must outlive the result. In handle it does, as the
    // result is used only during the call.
    p.raw = &r;
    p.method = r.method;
    const auto q = r.target.find ('?');
    const auto path = r.target.substr (0, q);
    for (const auto& seg : split (path, '/'))
        if (!seg.empty())
            p.segments.push_back (percentDecode (seg, false));
    if (q != std::string::npos)
        p.query = decodeForm (r.target.substr (q + 1));
    // Other content types leave form empty, and handleToken then answers that the grant type is
    // unsupported.
    if (r.header ("Content-Type").find ("application/x-www-form-urlencoded") != std::string::npos)
        p.form = decodeForm (r.body);
    return p;
}

// The server is the last member in the class, so it is built after and destroyed before the state
// its handler uses. Moving its declaration up would let a request reach members that do not exist
// yet or any more.
FakeGoogleDrive::FakeGoogleDrive() : server ([this] (const zeltest::HttpRequest& r) { return handle (r); }) {}

FakeGoogleDrive::~FakeGoogleDrive()
{
    // The server still runs during this body, since members are destroyed after it. Clearing the
    // intercept keeps later requests from calling into a test's captured variables.
    std::lock_guard<std::mutex> g (lock);
    intercept = nullptr;
}

void FakeGoogleDrive::acceptToken (const std::string& t)
{
    std::lock_guard<std::mutex> g (lock);
    accessTokens.insert (t);
}

void FakeGoogleDrive::acceptRefreshToken (const std::string& t, int expiresIn)
{
    std::lock_guard<std::mutex> g (lock);
    refreshTokens[t] = expiresIn;
}

std::string FakeGoogleDrive::lastIssuedToken() const
{
    std::lock_guard<std::mutex> g (lock);
    return issued;
}

// The caller must hold lock; taking it here would deadlock, as the mutex is not recursive. Access
// tokens draw on the same counter, so an item id1 may be followed by access-2 and id3.
std::string FakeGoogleDrive::newId()
{
    return "id" + std::to_string (nextId++);
}

// The caller must hold lock. Returns the time before the step, so successive writes get times one
// second apart: ...600123, then ...601123.
juce::int64 FakeGoogleDrive::tick()
{
    const auto t = clock;
    clock += 1000;
    return t;
}

std::string FakeGoogleDrive::addItem (DriveItem item)
{
    std::lock_guard<std::mutex> g (lock);
    // A given id is kept without a check for duplicates, so a test that chooses ids must keep them
    // distinct. A modifiedMs of 0 asks for the clock's time; any other value is stored as it is
    // and leaves the clock alone.
    if (item.id.empty())
        item.id = newId();
    if (item.modifiedMs == 0)
        item.modifiedMs = tick();
    store.push_back (item);
    return item.id;
}

std::string FakeGoogleDrive::addFolder (const std::string& name, const std::string& parent)
{
    // The braces fill DriveItem in the order of its declaration, so reordering that struct's
    // members breaks this call and the one in addFile. The lock is left to addItem.
    return addItem ({{}, name, "application/vnd.google-apps.folder", {parent}, false, {}, 0});
}

std::string FakeGoogleDrive::addFile (const std::string& name, const std::string& parent,
                                      const std::string& bytes, juce::int64 modifiedMs)
{
    return addItem ({{}, name, "application/octet-stream", {parent}, false, bytes, modifiedMs});
}

std::vector<DriveItem> FakeGoogleDrive::items() const
{
    // Copies under the lock, so a test can examine the result while the server thread goes on
    // changing the store.
    std::lock_guard<std::mutex> g (lock);
    return store;
}

// Names need not be unique within a folder, so there can be several results, in store order.
// Trashed items are included.
std::vector<DriveItem> FakeGoogleDrive::findAll (const std::string& name, const std::string& parent) const
{
    std::lock_guard<std::mutex> g (lock);
    std::vector<DriveItem> out;
    for (const auto& it : store)
        if (it.name == name && std::find (it.parents.begin(), it.parents.end(), parent) != it.parents.end())
            out.push_back (it);
    return out;
}

std::optional<DriveItem> FakeGoogleDrive::find (const std::string& name, const std::string& parent) const
{
    // No lock is taken here because findAll takes it. Of several items with the same name, the one
    // stored first is returned.
    auto all = findAll (name, parent);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

DriveItem FakeGoogleDrive::item (const std::string& name, const std::string& parent) const
{
    if (auto found = find (name, parent))
        return *found;
    DriveItem missing;
    missing.id = "(missing)";
    return missing;
}

void FakeGoogleDrive::setPageSize (int n)
{
    std::lock_guard<std::mutex> g (lock);
    // Must be positive: with 0, a list that has matches would send an empty page and a token that
    // leads back to the same place.
    pageSize = n;
}

void FakeGoogleDrive::setClock (juce::int64 ms)
{
    std::lock_guard<std::mutex> g (lock);
    clock = ms;
}

void FakeGoogleDrive::setIntercept (Intercept i)
{
    std::lock_guard<std::mutex> g (lock);
    intercept = std::move (i);
}

// Matches by prefix, so "/drive/v3/files" also counts requests for a single item such as
// "/drive/v3/files/id1", but not those under "/upload".
int FakeGoogleDrive::count (const std::string& method, const std::string& pathPrefix) const
{
    int n = 0;
    for (const auto& r : server.requests())
        if (r.method == method && percentDecode (r.path(), false).rfind (pathPrefix, 0) == 0)
            ++n;
    return n;
}

std::string FakeGoogleDrive::itemJson (const DriveItem& it, const std::set<std::string>& fields)
{
    // Reference counted: the var made in the return statement takes ownership and frees the
    // object.
    auto* o = new juce::DynamicObject();
    if (fields.count ("kind"))
        o->setProperty ("kind", "drive#file");
    if (fields.count ("id"))
        o->setProperty ("id", juce::String (it.id));
    if (fields.count ("name"))
        o->setProperty ("name", juce::String::fromUTF8 (it.name.c_str()));
    if (fields.count ("mimeType"))
        o->setProperty ("mimeType", juce::String (it.mimeType));
    if (fields.count ("modifiedTime"))
        o->setProperty ("modifiedTime", juce::Time (it.modifiedMs).toISO8601 (true));
    // The size is sent as a string, as Drive does for 64-bit numbers, and folders have none even
    // when it is selected.
    if (fields.count ("size") && it.mimeType != "application/vnd.google-apps.folder")
        o->setProperty ("size", juce::String ((juce::int64)it.bytes.size()));
    if (fields.count ("parents"))
    {
        juce::Array<juce::var> parents;
        for (const auto& parent : it.parents)
            parents.add (juce::String (parent));
        o->setProperty ("parents", parents);
    }
    if (fields.count ("trashed"))
        o->setProperty ("trashed", it.trashed);
    return juce::JSON::toString (juce::var (o), true).toStdString();
}

zeltest::HttpResponse FakeGoogleDrive::handle (const zeltest::HttpRequest& r)
{
    const auto p = parse (r);
    // The intercept is copied under the lock but called without it. It may then block on a Gate,
    // or call methods such as addFile, without a deadlock and without stopping the test from using
    // the store.
    Intercept i;
    {
        std::lock_guard<std::mutex> g (lock);
        i = intercept;
    }
    if (i)
        if (auto answer = i (p))
            return *answer;
    if (p.method == "POST" && p.segments == std::vector<std::string>{"token"})
        return handleToken (p);
    return handleDrive (p);
}

zeltest::HttpResponse FakeGoogleDrive::handleToken (const ParsedRequest& p)
{
    std::lock_guard<std::mutex> g (lock);
    const auto grant = p.form.count ("grant_type") ? p.form.at ("grant_type") : std::string();
    if (grant != "refresh_token")
        return json (400, "{\"error\":\"unsupported_grant_type\"}");
    const auto rt = p.form.count ("refresh_token") ? p.form.at ("refresh_token") : std::string();
    const auto it = refreshTokens.find (rt);
    if (it == refreshTokens.end())
        return json (
            400,
            "{\"error\":\"invalid_grant\",\"error_description\":\"Token has been expired or revoked.\"}");
    // The refresh token stays usable and earlier access tokens remain accepted; each refresh only
    // adds another one.
    issued = "access-" + std::to_string (nextId++);
    accessTokens.insert (issued);
    return json (200, "{\"access_token\":\"" + issued + "\",\"expires_in\":" + std::to_string (it->second) +
                          ",\"token_type\":\"Bearer\"}");
}

// Holds the lock for the whole request, which newId, tick and the pointers into the store depend
// on. Public methods that lock, such as addItem, must not be called from here. The token is
// checked before any route, so an unknown path without a valid token gets 401, not 404.
zeltest::HttpResponse FakeGoogleDrive::handleDrive (const ParsedRequest& p)
{
    std::lock_guard<std::mutex> g (lock);
    const auto auth = p.raw->header ("Authorization");
    // The prefix test comes first, so substr (7) runs only when the seven characters of "Bearer "
    // are there.
    if (auth.rfind ("Bearer ", 0) != 0 || accessTokens.count (auth.substr (7)) == 0)
        return driveError (401, "Invalid Credentials");

    const auto& s = p.segments;
    // The pointer is valid only until the store grows or shrinks.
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
        // A list request without q ends in 400, because parseSearch refuses the empty text.
        const auto search = parseSearch (p.query.count ("q") ? p.query.at ("q") : std::string());
        if (!search.ok)
            return driveError (400, "Invalid Value");
        const auto fields = parseListFields (queryValue (p, "fields"));
        if (!fields)
            return driveError (400, "Invalid field selection");
        // Pointers avoid copying file contents; they hold because nothing in this branch changes
        // the store.
        std::vector<const DriveItem*> matches;
        for (const auto& it : store)
        {
            // Only direct children match; items in subfolders are not listed.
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
        // A page token is "page" followed by an offset into the matches, which are worked out anew
        // for each request. With 250 matches and a page size of 100, the answers carry page100,
        // then page200, then no token.
        size_t start = 0;
        if (p.query.count ("pageToken"))
            start = (size_t)std::stoul (p.query.at ("pageToken").substr (4));
        // Only the selected members are sent: without "nextPageToken" in the selection a client
        // never learns that there are more pages.
        const size_t end = std::min (matches.size(), start + (size_t)pageSize);
        std::string body = "{";
        // A body longer than its opening brace already has a member, so a comma is needed first.
        auto member = [&body] (const std::string& text) { body += (body.size() > 1 ? "," : "") + text; };
        if (fields->top.count ("kind"))
            member ("\"kind\":\"drive#fileList\"");
        if (fields->top.count ("incompleteSearch"))
            member ("\"incompleteSearch\":false");
        if (fields->top.count ("nextPageToken") && end < matches.size())
            member ("\"nextPageToken\":\"page" + std::to_string (end) + "\"");
        if (fields->top.count ("files"))
        {
            std::string files = "\"files\":[";
            // Compares with start, not 0, so that later pages do not begin with a comma.
            for (size_t k = start; k < end; ++k)
                files += (k > start ? "," : "") + itemJson (*matches[k], fields->files);
            member (files + "]");
        }
        return json (200, body + "}");
    }

    // POST /drive/v3/files (folder)
    if (p.method == "POST" && s == std::vector<std::string>{"drive", "v3", "files"})
    {
        const auto meta = parseJson (p.raw->body);
        if (!meta.isObject() || lowerCase (p.raw->header ("Content-Type")).rfind ("application/json", 0) != 0)
            return driveError (400, "Bad folder");
        // The selection is checked before an id or a clock step is used up, so a refused request
        // changes nothing.
        const auto fields = responseFields (p);
        if (!fields)
            return driveError (400, "Invalid field selection");
        DriveItem it;
        it.id = newId();
        it.name = meta["name"].toString().toStdString();
        it.mimeType = meta["mimeType"].toString().toStdString();
        // getArray gives null when parents is missing or is not an array, and then none are added.
        if (auto* a = meta["parents"].getArray())
            for (const auto& v : *a)
                it.parents.push_back (v.toString().toStdString());
        it.modifiedMs = tick();
        store.push_back (it);
        return json (200, itemJson (it, *fields));
    }

    // DELETE / GET alt=media on /drive/v3/files/<id>
    if (s.size() == 4 && s[0] == "drive" && s[1] == "v3" && s[2] == "files")
    {
        // The item is looked up before the method is considered, so an unknown id gets this 404
        // for every method.
        auto* it = findItem (s[3]);
        if (it == nullptr)
            return driveError (404, "File not found: " + s[3] + ".");
        if (p.method == "DELETE")
        {
            // Erasing invalidates the pointer found above, so it must not be used after this.
            store.erase (std::remove_if (store.begin(), store.end(),
                                         [&] (const DriveItem& d) { return d.id == s[3]; }),
                         store.end());
            return zeltest::httpStatus (204, "No Content");
        }
        // Other requests for an existing item, such as a GET without alt=media, fall through to
        // the final 404.
        if (p.method == "GET" && p.query.count ("alt") && p.query.at ("alt") == "media")
            return zeltest::httpStatus (200, "OK", it->bytes, "application/octet-stream");
    }

    // The upload service: uploadType says how the body is read. "media": the body is the
    // content and its Content-Type becomes the file's type; "multipart": metadata and content
    // in a multipart/related body. Anything else is refused.
    const bool uploadRoute =
        s.size() >= 4 && s[0] == "upload" && s[1] == "drive" && s[2] == "v3" && s[3] == "files";
    if (uploadRoute && (p.method == "PATCH" || p.method == "POST"))
    {
        const auto type = queryValue (p, "uploadType").value_or ("");
        const auto contentType = p.raw->header ("Content-Type");
        const auto fields = responseFields (p);
        if (!fields)
            return driveError (400, "Invalid field selection");

        DriveItem upload;
        // Stays void for a media upload. The later lookups of name and parents then find nothing,
        // so a PATCH keeps the item's name and a POST uses the defaults.
        juce::var meta;
        if (type == "media")
        {
            if (contentType.empty())
                return driveError (400, "Media type required");
            upload.mimeType = contentType;
            upload.bytes = p.raw->body;
        }
        else if (type == "multipart")
        {
            const auto parts = parseMultipart (contentType, p.raw->body);
            // Tests that there are parts before looking into them. Exactly two are required, in
            // order: the JSON metadata, then the content.
            if (!parts || parts->size() != 2 ||
                lowerCase ((*parts)[0].contentType).rfind ("application/json", 0) != 0)
                return driveError (400, "Bad multipart request");
            meta = parseJson ((*parts)[0].content);
            if (!meta.isObject())
                return driveError (400, "Bad multipart metadata");
            // A type in the metadata takes precedence over the Content-Type of the content part.
            upload.mimeType = meta.hasProperty ("mimeType") ? meta["mimeType"].toString().toStdString()
                                                            : (*parts)[1].contentType;
            upload.bytes = (*parts)[1].content;
        }
        else
            return driveError (400, "Invalid uploadType: " + type);

        // PATCH /upload/drive/v3/files/<id>: new content for an item.
        if (p.method == "PATCH" && s.size() == 5)
        {
            auto* it = findItem (s[4]);
            if (it == nullptr)
                return driveError (404, "File not found: " + s[4] + ".");
            // Changes the item in place, so its id and its position in listings stay the same. Of
            // the metadata only the type and the name are applied.
            it->bytes = upload.bytes;
            it->mimeType = upload.mimeType;
            if (meta.hasProperty ("name"))
                it->name = meta["name"].toString().toStdString();
            it->modifiedMs = tick();
            return json (200, itemJson (*it, *fields));
        }

        // POST /upload/drive/v3/files: a new item ("Untitled" without metadata, as the service names it).
        if (p.method == "POST" && s.size() == 4)
        {
            // The id is made here even if the metadata contains one.
            upload.id = newId();
            upload.name = meta.hasProperty ("name") ? meta["name"].toString().toStdString() : "Untitled";
            if (auto* a = meta["parents"].getArray())
                for (const auto& v : *a)
                    upload.parents.push_back (v.toString().toStdString());
            if (upload.parents.empty())
                upload.parents.push_back ("root");
            upload.modifiedMs = tick();
            store.push_back (upload);
            return json (200, itemJson (upload, *fields));
        }
    }

    return driveError (404, "Not found");
}

void Gate::open()
{
    // The gate never closes again, so every later wait returns true at once.
    std::lock_guard<std::mutex> g (m);
    opened = true;
    cv.notify_all();
}

bool Gate::wait (int timeoutMs)
{
    std::unique_lock<std::mutex> g (m);
    // wait_for releases the mutex while it sleeps, so hasWaiter can see this count. A test can
    // poll it to learn that a request is being held before it goes on.
    ++waiters;
    // The predicate is checked before sleeping and after each wake-up, so an open that came first
    // is not missed and a spurious wake-up does not end the wait. The result is false only if the
    // gate is still shut at the timeout.
    const bool ok = cv.wait_for (g, std::chrono::milliseconds (timeoutMs), [this] { return opened; });
    --waiters;
    return ok;
}

bool Gate::hasWaiter() const
{
    std::lock_guard<std::mutex> g (m);
    return waiters > 0;
}
} // namespace cloudtest
