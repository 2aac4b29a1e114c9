/*
 * Feeds combinations of the three locale variables to the pure resolver localeLanguageFrom, then
 * checks once that userLocaleLanguage takes its input from the real environment. The first
 * variable that is set and not empty decides, and an empty result means no language.
 */
#include "platform/Locale.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The inputs stand in order of precedence, with nullptr for an unset variable. For example,
// "en_US.UTF-8", "ja_JP.UTF-8" and "de_DE" give "en".
struct LocaleCase
{
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST (PlatformLocale, ResolvesTheLanguageLikePosixMessages)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, "en_GB.UTF-8", "en"},
        {nullptr, nullptr, "de_DE@euro", "de"},
        {nullptr, nullptr, "fr", "fr"},
        {nullptr, nullptr, "C", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
        {"C", nullptr, "ja_JP.UTF-8", ""},        // LC_ALL decides even when it says C
        {"", "ja_JP.UTF-8", "en_US.UTF-8", "ja"}, // empty counts as unset
        {"en_US.UTF-8", "ja_JP.UTF-8", "de_DE", "en"},
        {nullptr, "de_AT", "ja_JP", "de"},
        {nullptr, nullptr, "JA_jp", "ja"},
        {nullptr, nullptr, "/usr/share/locale", ""}, // nonsense is no answer
    };
    for (const auto& c : cases)
        EXPECT_EQ (platform::localeLanguageFrom (c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST (PlatformLocale, ReadsTheProcessEnvironment)
{
    // LC_ALL is unset because a value inherited from the caller would override the other two; LANG
    // differs from LC_MESSAGES to show which one was used.
    zeltest::ScopedEnvironment all ("LC_ALL", nullptr), messages ("LC_MESSAGES", "ja_JP.UTF-8"),
        lang ("LANG", "en_US.UTF-8");
    EXPECT_EQ (platform::userLocaleLanguage(), "ja");
}
} // namespace
