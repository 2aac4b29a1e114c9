#pragma once
// What every section page shares: the base size, the colours, the two font sets, placement
// relative to the page centre, and one builder that creates, styles, places and owns the
// controls of a page. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace sectionpage
{
constexpr int pageWidth = 568;
constexpr int pageHeight = 143;

constexpr juce::uint32 backgroundColour = 0xff323e44; // fills every page
constexpr juce::uint32 textColour = 0xc0ffffff;       // titles, captions, toggle texts

/** Knob thumb colours. */
namespace thumb
{
constexpr juce::uint32 cyan = 0xff00ffff;   // pitch and glide
constexpr juce::uint32 red = 0xffff0000;    // levels and mixes
constexpr juce::uint32 yellow = 0xffffff00; // modulation amounts
constexpr juce::uint32 green = 0xff00c000;  // envelope times and rates
constexpr juce::uint32 blue = 0xff005fff;   // filter and tone
constexpr juce::uint32 grey = 0xffc0c0c0;   // delay times
} // namespace thumb

/** legacy: bold titles with the framework's legacy font metrics; plain: regular titles with the
    default metrics. Captions are height 15 "Regular" in both. */
enum class FontSet
{
    legacy,
    plain
};

juce::Font titleFont (FontSet set);
juce::Font captionFont (FontSet set);

/** Where a control sits: either at absolute page coordinates, set once when the control is made,
    or with x given as an offset from the page centre cx = width / 2, set on every layout. */
struct Place
{
    int x = 0, y = 0, w = 0, h = 0;
    bool fromCentre = false;

    juce::Rectangle<int> boundsFor (int width) const noexcept
    {
        return {fromCentre ? width / 2 + x : x, y, w, h};
    }
};

constexpr Place at (int x, int y, int w, int h) noexcept
{
    return {x, y, w, h, false};
}

/** x = cx + dx. */
constexpr Place centred (int dx, int y, int w, int h) noexcept
{
    return {dx, y, w, h, true};
}

/** Creates the controls of one page in the order of the page's table, adds each as a visible
    child, gives absolute controls their bounds at once, owns them and releases them front to back
    (their creation order). Knobs, toggles and combo boxes report to the page, which must be the
    matching framework listener. Each control gets the component ID given (the name stays empty),
    so that it can be found again (Component::findChildWithID). Texts pass through the translation
    table once, here. */
class PageControls
{
public:
    PageControls (juce::Component& page, FontSet fonts);
    ~PageControls();

    /** Centred-left label in the title font of the page's set. */
    juce::Label* title (const juce::String& id, const juce::String& text, Place place);

    /** Label in the caption font of the page's set. */
    juce::Label* caption (const juce::String& id, const juce::String& text, Place place,
                          juce::Justification justification = juce::Justification::centred);

    /** Rotary slider without text box; skew 1 keeps the travel linear. */
    juce::Slider* knob (const juce::String& id, Place place, double minimum, double maximum, double step,
                        juce::uint32 thumbColour, double skew = 1.0);

    juce::ToggleButton* toggle (const juce::String& id, const juce::String& text, Place place);

    /** Read-only chooser with placeholder items (ids 1, 2, ... in order; an item whose translated
        text is empty is not added), optionally followed by a separator. The page base replaces
        the items with the bound parameter's choices. */
    juce::ComboBox* comboBox (const juce::String& id, Place place, juce::Justification justification,
                              std::initializer_list<const char*> placeholderItems, bool separator = false);

    /** Any other component (a lamp), placed and owned like the rest. */
    template <typename ComponentType>
    ComponentType* add (const juce::String& id, std::unique_ptr<ComponentType> component, Place place)
    {
        auto* raw = component.get();
        adopt (id, std::move (component), place);
        return raw;
    }

    /** Gives every control placed relative to the centre its bounds for the page's width; the
        page's resized calls it. */
    void layout();

private:
    void adopt (const juce::String& id, std::unique_ptr<juce::Component> component, Place place);
    juce::Label* label (const juce::String& id, const juce::String& text, Place place, const juce::Font& font,
                        juce::Justification justification);

    struct Entry
    {
        std::unique_ptr<juce::Component> control;
        Place place;
    };

    juce::Component& page;
    FontSet fonts;
    std::vector<Entry> entries; // creation order

    JUCE_DECLARE_NON_COPYABLE (PageControls)
};
} // namespace sectionpage
