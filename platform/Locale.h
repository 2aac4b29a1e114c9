#pragma once
// The language of the user's locale, as POSIX programs resolve it for messages: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty decides. "C", "POSIX" (with or without a
// codeset or modifier) or no value at all is no answer.
#include <string>

namespace platform
{
/** ISO 639 language code in lower case ("ja" for "ja_JP.UTF-8"), or empty when the locale gives
    no answer. Any of the arguments may be null (unset). */
std::string localeLanguageFrom (const char* lcAll, const char* lcMessages, const char* lang);

/** localeLanguageFrom applied to this process's environment. */
std::string userLocaleLanguage();
} // namespace platform
