/*
 * Picks the deciding locale variable, cuts its value down to the language part and accepts that
 * part only if it looks like a language code.
 */
#include "platform/Locale.h"

#include <cstdlib>

namespace platform
{
std::string localeLanguageFrom (const char* lcAll, const char* lcMessages, const char* lang)
{
    const char* value = nullptr;
    for (const char* candidate : {lcAll, lcMessages, lang})
    {
        if (candidate != nullptr && candidate[0] != '\0')
        {
            value = candidate;
            break;
        }
    }
    if (value == nullptr)
        return {};

    // language[_territory][.codeset][@modifier]
    std::string code;
    // The first separator ends the copy, so "C.UTF-8" becomes "C" and is caught below.
    for (const char* p = value; *p != '\0' && *p != '_' && *p != '.' && *p != '@'; ++p)
        code.push_back (*p);

    if (code == "C" || code == "POSIX")
        return {};
    // Two or three letters pass: "fil_PH" gives "fil", but "english" gives an empty result.
    if (code.size() < 2 || code.size() > 3)
        return {};
    for (char& c : code)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
        else if (c < 'a' || c > 'z')
            return {};
    }
    return code;
}

std::string userLocaleLanguage()
{
    return localeLanguageFrom (std::getenv ("LC_ALL"), std::getenv ("LC_MESSAGES"), std::getenv ("LANG"));
}
} // namespace platform
