/*
 * Creates the widgets of a settings page and later deletes them in a fixed order. Each factory
 * passes a new widget through add, which makes it a visible child of the page and moves it into
 * the page's owning list; the styling then goes through the returned reference. That reference
 * does not own the widget and dangles once deleteInOrder has run on the list.
 */
#include "ui/settings/SettingsControls.h"

namespace settingscontrols
{
juce::FontOptions Builder::font (float height, bool bold) const
{
    // The same height gives differently sized text under the two metrics, so a page's heights only
    // fit the metric its Builder was made with.
    return juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain)
        .withMetricsKind (metric == Metric::legacy ? juce::TypefaceMetricsKind::legacy
                                                   : juce::TypefaceMetricsKind::portable);
}

juce::Label& Builder::label (const juce::String& caption, juce::Rectangle<int> bounds, float height,
                             bool bold)
{
    auto& l = add (std::make_unique<juce::Label> (juce::String(), TRANS (caption)));
    l.setFont (font (height, bold));
    l.setJustificationType (juce::Justification::centredLeft);
    l.setEditable (false, false, false);
    l.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    l.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000));
    l.setBounds (bounds);
    return l;
}

juce::Label& Builder::editableLabel (const juce::String& text, juce::Rectangle<int> bounds,
                                     juce::Colour background, juce::Label::Listener* listener)
{
    // The base label gets an empty caption because the text here is user data: setText stores it
    // as it is, whereas a caption would go through TRANS.
    auto& l = label ({}, bounds);
    l.setText (text, juce::dontSendNotification);
    // Single and double click both open the editor; the last false means that losing focus commits
    // the typed text instead of discarding it.
    l.setEditable (true, true, false);
    l.setColour (juce::Label::backgroundColourId, background);
    // The in-place editor is transparent over this dark field: typed text takes the colour the
    // label shows its text in (black would be unreadable on it).
    l.setColour (juce::Label::textWhenEditingColourId, l.findColour (juce::Label::textColourId));
    if (listener != nullptr)
        l.addListener (listener);
    return l;
}

juce::TextButton& Builder::textButton (const juce::String& caption, juce::Rectangle<int> bounds,
                                       juce::Button::Listener* listener)
{
    auto& b = add (std::make_unique<juce::TextButton> (TRANS (caption)));
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff808080));
    if (listener != nullptr)
        b.addListener (listener);
    b.setBounds (bounds);
    return b;
}

juce::ToggleButton& Builder::toggle (const juce::String& caption, juce::Rectangle<int> bounds,
                                     juce::Button::Listener* listener)
{
    auto& b = add (std::make_unique<juce::ToggleButton> (TRANS (caption)));
    if (listener != nullptr)
        b.addListener (listener);
    b.setBounds (bounds);
    return b;
}

juce::ComboBox& Builder::chooser (juce::Rectangle<int> bounds, juce::ComboBox::Listener* listener)
{
    auto& c = add (std::make_unique<juce::ComboBox>());
    c.setEditableText (false);
    c.setJustificationType (juce::Justification::centredLeft);
    c.setTextWhenNothingSelected ({});
    c.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    if (listener != nullptr)
        c.addListener (listener);
    c.setBounds (bounds);
    return c;
}

juce::Slider& Builder::tuningSlider (juce::Rectangle<int> bounds, juce::Slider::Listener* listener)
{
    auto& s = add (std::make_unique<juce::Slider>());
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    // A new slider's value of 0 lies outside this range, so it is clamped to 435 until the page
    // sets the real tuning.
    s.setRange (435.0, 445.0, 0.1);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 20);
    if (listener != nullptr)
        s.addListener (listener);
    s.setBounds (bounds);
    return s;
}

void deleteInOrder (std::vector<std::unique_ptr<juce::Component>>& owned)
{
    // Resetting the pointers one by one fixes the order, which clear alone does not promise. With
    // controls A, B, C, A is destroyed while B and C still exist; clear then drops only null
    // entries.
    for (auto& component : owned)
        component = nullptr;
    owned.clear();
}

// Sets colours only, with white text in both toggle states; caption, bounds and listener stay with
// the caller.
void styleCloseButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff808080));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffb0b0b0));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
}
} // namespace settingscontrols
