#pragma once
// Building the widgets of the settings pages: each page owns its controls in one list in
// declaration order, and these helpers create, style, place and register them. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace settingscontrols
{
/** The metric in which a page's label font heights are given. */
enum class Metric
{
    legacy,  // ascent + descent
    portable // the toolkit's default
};

/** Creates controls as visible children of a page, keeps them (in creation order) in the page's
    owning list, translates every caption and registers the page as listener where a page asks. */
class Builder
{
public:
    Builder (juce::Component& page, std::vector<std::unique_ptr<juce::Component>>& owned, Metric metric)
        : page (page), owned (owned), metric (metric)
    {
    }

    juce::FontOptions font (float height, bool bold = false) const;

    juce::Label& label (const juce::String& caption, juce::Rectangle<int> bounds, float height = 15.0f,
                        bool bold = false);
    /** An editable label (single and double click, edits kept on focus loss) with the given
        background; listener may be null. */
    juce::Label& editableLabel (const juce::String& text, juce::Rectangle<int> bounds,
                                juce::Colour background, juce::Label::Listener* listener);
    juce::TextButton& textButton (const juce::String& caption, juce::Rectangle<int> bounds,
                                  juce::Button::Listener* listener);
    juce::ToggleButton& toggle (const juce::String& caption, juce::Rectangle<int> bounds,
                                juce::Button::Listener* listener);
    juce::ComboBox& chooser (juce::Rectangle<int> bounds, juce::ComboBox::Listener* listener);
    /** Linear horizontal 435..445 Hz in steps of 0.1, with an editable 56 x 20 text box right of it. */
    juce::Slider& tuningSlider (juce::Rectangle<int> bounds, juce::Slider::Listener* listener);

    template <typename T> T& add (std::unique_ptr<T> component)
    {
        auto& ref = *component;
        page.addAndMakeVisible (ref);
        owned.push_back (std::move (component));
        return ref;
    }

private:
    juce::Component& page;
    std::vector<std::unique_ptr<juce::Component>>& owned;
    Metric metric;
};

/** Deletes the controls front to back (their declaration order). */
void deleteInOrder (std::vector<std::unique_ptr<juce::Component>>& owned);

/** The close button of the desktop pages and of the mobile panel: "X" in white on grey. */
void styleCloseButton (juce::TextButton& button);
} // namespace settingscontrols
