#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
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

class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* value) : name (name)
    {
        if (const char* old = std::getenv (name))
            saved = old;
        value ? ::setenv (name, value, 1) : ::unsetenv (name);
    }
    ~ScopedEnv() { saved ? ::setenv (name, saved->c_str(), 1) : ::unsetenv (name); }

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST (PlatformLocale, ReadsTheProcessEnvironment)
{
    ScopedEnv all ("LC_ALL", nullptr), messages ("LC_MESSAGES", "ja_JP.UTF-8"), lang ("LANG", "en_US.UTF-8");
    EXPECT_EQ (platform::userLocaleLanguage(), "ja");
}
} // namespace
