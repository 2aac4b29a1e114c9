#pragma once
// Percent-decoding of request addresses and form bodies, as the local peers of the cloud tests read
// them.
#include <map>
#include <string>

namespace cloudtest
{
/** Decodes every "%XX" (two hex digits; anything else stays as it is); "+" becomes a space only
    in form and query text (plusIsSpace), never in a path. */
std::string percentDecode (const std::string& text, bool plusIsSpace);

/** The fields of an application/x-www-form-urlencoded body or a query, decoded. */
std::map<std::string, std::string> decodeForm (const std::string& text);
} // namespace cloudtest
