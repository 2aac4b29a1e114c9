#include "processor/ZelTranslations.h"

#include <iterator>

namespace ZelTranslations
{
namespace
{
// The list is written with C++ escapes that match the table format's (\" \' \n), so each literal
// holds the plain text and tableText() escapes it again.
constexpr Entry list[] = {
#define ZEL_TRANSLATION(text, japanese) Entry{text, japanese},
#include "resources/translations/TranslationList.inc"
#undef ZEL_TRANSLATION
};

juce::String quoted (std::string_view text)
{
    juce::String plain = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    // Lines of the table are read one by one, so line breaks must be escaped; quotes and
    // apostrophes are escaped the way the framework unescapes them.
    return "\"" + plain.replace ("\"", "\\\"").replace ("'", "\\'").replace ("\n", "\\n") + "\"";
}

juce::String makeTable (Table table)
{
    const bool japanese = table == Table::japanese;
    juce::String text;
    text << (japanese ? "language: Japanese\n" : "language: English\n");
    text << (japanese ? "countries: JP\n\n" : "countries: US\n\n");
    for (const auto& e : list)
        text << quoted (e.text) << " = " << quoted (japanese ? e.japanese : e.text) << "\n";
    return text;
}
} // namespace

std::span<const Entry> entries() noexcept
{
    return {list, std::size (list)};
}

const juce::String& tableText (Table table)
{
    static const juce::String english = makeTable (Table::english);
    static const juce::String japanese = makeTable (Table::japanese);
    return table == Table::japanese ? japanese : english;
}

const char* tableName (Table table) noexcept
{
    return table == Table::japanese ? "ja_JP.txt" : "en_US.txt";
}

void install (Table table)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (tableText (table), false));
}
} // namespace ZelTranslations
