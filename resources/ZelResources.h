#pragma once
// The files the program carries inside itself: the font, the pictures, the translation tables and
// the factory bank. Plain data, no framework types, so every library can use it.
#include <span>
#include <string_view>

namespace zelres
{
struct Resource
{
    const char* name; // the file name it was made from, e.g. "settings_button_over.png"
    const char* data; // size bytes (followed by one zero byte that is not counted)
    int size;
};

/** The embedded file of that name, or nullptr. Any thread; a linear search, so not for the
    audio thread. */
const Resource* find (std::string_view name) noexcept;

/** Every embedded file, in the order the build lists them. */
std::span<const Resource* const> all() noexcept;
} // namespace zelres
