#pragma once
// The embedded user-interface pictures as images: meter filmstrips and the button icon triples.
// Message thread (the images come from the framework's image cache).
#include "resources/ZelResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelui
{
/** The embedded picture of that file name, or a null image when the build carries none. */
inline juce::Image embeddedImage (std::string_view name)
{
    if (const auto* resource = zelres::find (name))
        return juce::ImageCache::getFromMemory (resource->data, resource->size);
    return {};
}

/** Gives button the three pictures <role>_button_normal / _over / _down.png as its normal,
    mouse-over and pressed images: full opacity, no overlay colour, scaled with their proportions
    kept, the button not resized to them and hit-tested on its whole area. */
inline void setButtonImages (juce::ImageButton& button, const juce::String& role)
{
    const auto image = [&role] (const char* state)
    { return embeddedImage ((role + "_button_" + state + ".png").toStdString()); };
    button.setImages (false, true, true, image ("normal"), 1.0f, juce::Colour(), image ("over"), 1.0f,
                      juce::Colour(), image ("down"), 1.0f, juce::Colour(), 0.0f);
}
} // namespace zelui
