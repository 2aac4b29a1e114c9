#pragma once
#include <juce_graphics/juce_graphics.h>

namespace zelpictures
{
/** Draws the picture with that file name (e.g. "info_button_over.png"); an invalid image for a
    name it does not know. Text is set in the given typeface. */
juce::Image drawPicture (const juce::String& fileName, juce::Typeface::Ptr typeface);
} // namespace zelpictures
