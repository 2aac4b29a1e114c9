/*
 * Turns a page's calls into styled, owned child components. Each factory method builds one
 * control, connects the page as its listener where the control reports input, and sends it through
 * add() to adopt(), which names, shows and stores it. The entries list is the shared state:
 * layout() walks it to position the centred controls, and the destructor walks it to release them.
 * Pointers handed back are valid only as long as the PageControls object lives.
 */
#include "ui/pages/SectionPage.h"

namespace sectionpage
{
namespace
{
juce::FontOptions withSetMetrics (juce::FontOptions options, FontSet set)
{
    return set == FontSet::legacy ? options.withMetricsKind (juce::TypefaceMetricsKind::legacy) : options;
}

/** The page as the listener its controls report to; a page derives from the listener of every kind
    of control it makes. */
template <typename Listener> Listener* listenerOf (juce::Component& page)
{
    // The cast goes sideways, from the component base to a listener base of the same page object.
    // Where assertions are compiled out, a page without that base yields null; the callers then
    // skip addListener and the control works unheard.
    auto* listener = dynamic_cast<Listener*> (&page);
    jassert (listener != nullptr);
    return listener;
}
} // namespace

juce::Font titleFont (FontSet set)
{
    const auto style = set == FontSet::legacy ? "Bold" : "Regular";
    return juce::Font (withSetMetrics (juce::FontOptions().withHeight (24.0f).withStyle (style), set));
}

juce::Font captionFont (FontSet set)
{
    return juce::Font (withSetMetrics (juce::FontOptions().withHeight (15.0f).withStyle ("Regular"), set));
}

PageControls::PageControls (juce::Component& p, FontSet f) : page (p), fonts (f) {}

PageControls::~PageControls()
{
    // Resetting by hand fixes the order, which a vector's own destructor does not promise. A dying
    // component detaches itself from its parent, so the page must still exist here; it does when
    // this object is a member of the page.
    for (auto& entry : entries)
        entry.control.reset();
}

void PageControls::adopt (const juce::String& id, std::unique_ptr<juce::Component> component, Place place)
{
    component->setComponentID (id);
    page.addAndMakeVisible (*component);
    // A page may still have width 0 while its constructor runs, and a centred place would then
    // come out at its bare offset, so that kind waits for layout(). An absolute place ignores the
    // width.
    if (!place.fromCentre)
        component->setBounds (place.boundsFor (page.getWidth()));
    entries.push_back ({std::move (component), place});
}

void PageControls::layout()
{
    // With width 568, a place made by centred (-100, ...) lands at x = 284 - 100 = 184. Halving is
    // integer division, so width 569 gives the same result.
    const int width = page.getWidth();
    for (auto& entry : entries)
        if (entry.place.fromCentre)
            entry.control->setBounds (entry.place.boundsFor (width));
}

juce::Label* PageControls::label (const juce::String& id, const juce::String& text, Place place,
                                  const juce::Font& font, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (juce::translate (text), juce::dontSendNotification);
    label->setFont (font);
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (textColour));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return add (id, std::move (label), place);
}

juce::Label* PageControls::title (const juce::String& id, const juce::String& text, Place place)
{
    return label (id, text, place, titleFont (fonts), juce::Justification::centredLeft);
}

juce::Label* PageControls::caption (const juce::String& id, const juce::String& text, Place place,
                                    juce::Justification justification)
{
    return label (id, text, place, captionFont (fonts), justification);
}

juce::Slider* PageControls::knob (const juce::String& id, Place place, double minimum, double maximum,
                                  double step, juce::uint32 thumbColour, double skew)
{
    auto knob = std::make_unique<juce::Slider>();
    knob->setSliderStyle (juce::Slider::Rotary);
    // No text box, but a box size: the look-and-feel sets the value text inside the knob in a box
    // of that size (the height is the font height), as on the desktop card's own knobs.
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 56, 15);
    knob->setRange (minimum, maximum, step);
    if (skew != 1.0)
        knob->setSkewFactor (skew);
    knob->setColour (juce::Slider::thumbColourId, juce::Colour (thumbColour));
    if (auto* listener = listenerOf<juce::Slider::Listener> (page))
        knob->addListener (listener);
    return add (id, std::move (knob), place);
}

juce::ToggleButton* PageControls::toggle (const juce::String& id, const juce::String& text, Place place)
{
    // Made without a name (the text-taking constructor would also use the text as component name).
    auto toggle = std::make_unique<juce::ToggleButton>();
    toggle->setButtonText (juce::translate (text));
    if (auto* listener = listenerOf<juce::Button::Listener> (page))
        toggle->addListener (listener);
    toggle->setColour (juce::ToggleButton::textColourId, juce::Colour (textColour));
    return add (id, std::move (toggle), place);
}

juce::ComboBox* PageControls::comboBox (const juce::String& id, Place place,
                                        juce::Justification justification,
                                        std::initializer_list<const char*> placeholderItems, bool separator)
{
    auto box = std::make_unique<juce::ComboBox>();
    box->setEditableText (false);
    box->setJustificationType (justification);
    box->setTextWhenNothingSelected ({});
    box->setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));
    // Ids start at 1 because the combo box reserves 0 for no selection.
    int itemId = 1;
    for (const char* item : placeholderItems)
    {
        const auto text = juce::translate (item);
        if (text.isNotEmpty())
            box->addItem (text, itemId);
        // Counts skipped items too, so an id keeps matching the position in the list: if the
        // second of three texts is empty, the ids are 1 and 3.
        ++itemId;
    }
    if (separator)
        box->addSeparator();
    if (auto* listener = listenerOf<juce::ComboBox::Listener> (page))
        box->addListener (listener);
    return add (id, std::move (box), place);
}
} // namespace sectionpage
