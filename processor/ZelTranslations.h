#pragma once
// The two built-in translation tables of the user interface, English ("en_US.txt", every text
// maps to itself) and Japanese ("ja_JP.txt"), made from one committed list
// (resources/translations/TranslationList.inc), and their installation as the framework's
// process-wide mappings that every TRANS lookup reads.
#include <juce_core/juce_core.h>

#include <span>
#include <string_view>

namespace ZelTranslations
{
struct Entry
{
    std::string_view text;     // the text to translate, as the user interface writes it
    std::string_view japanese; // its Japanese translation
};

/** Every entry of the list, in list order. */
std::span<const Entry> entries() noexcept;

enum class Table
{
    english,
    japanese
};

/** The table in the framework's LocalisedStrings text format (UTF-8). */
const juce::String& tableText (Table table);

/** Table name as the tables were shipped: "en_US.txt" or "ja_JP.txt". */
const char* tableName (Table table) noexcept;

/** Installs the table as the current mappings (case-sensitive keys); the previous one is deleted.
    Message thread; TRANS on other threads stays safe (the framework locks the mappings). */
void install (Table table);
} // namespace ZelTranslations
