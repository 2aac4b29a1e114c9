/*
 * Supplies the fonts, tab layout and knob drawing shared by the user interface. The constructor
 * takes its typeface from a process-wide holder, so many look-and-feels can exist while the font
 * is loaded once. Knob drawing asks the virtual getSliderValueText for its centre text, which lets
 * a subclass change the text without touching the drawing.
 */
#include "ui/ZelLookAndFeel.h"
#include "resources/ZelResources.h"

namespace
{
/** The typeface made from the embedded font, once per process and shared by every
    look-and-feel (the pages make many); released with the framework at shutdown. */
class EmbeddedTypeface : public juce::DeletedAtShutdown
{
public:
    EmbeddedTypeface()
    {
        if (const auto* font = zelres::find ("Alata-Regular.ttf"))
            typeface = juce::Typeface::createSystemTypefaceFor (font->data, (size_t)font->size);
        jassert (typeface != nullptr); // the resource library always carries the font
    }
    // Clears the singleton's pointer, so that nothing can reach the deleted holder through it.
    ~EmbeddedTypeface() override { clearSingletonInstance(); }

    juce::Typeface::Ptr typeface;

    // This variant takes no lock, so getInstance belongs on the message thread. The false allows a
    // new instance to be made after the old one is deleted.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_INLINE (EmbeddedTypeface, false)
};

// Grey at about half opacity, used for both the fill and the outline of a disabled knob.
const juce::Colour disabledColour (0x80808080);
} // namespace

ZelLookAndFeel::ZelLookAndFeel()
{
    // Changing the default typeface clears the framework's typeface cache.
    setDefaultSansSerifTypeface (EmbeddedTypeface::getInstance()->typeface);
}

ZelLookAndFeel::~ZelLookAndFeel()
{
    // The default is looked up only while the message manager exists, so a late destruction during
    // shutdown does not reach back into the framework.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        &juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

int ZelLookAndFeel::getDefaultScrollbarWidth()
{
    return 24;
}

juce::Font ZelLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A height of 20 gives 12, 30 is capped at 16, and from 40 up the font jumps to 28.
    const float height = buttonHeight >= 40 ? 28.0f : juce::jmin (0.6f * (float)buttonHeight, 16.0f);
    return juce::Font (juce::FontOptions (height));
}

juce::Font ZelLookAndFeel::getPopupMenuFont()
{
    juce::Font font (juce::FontOptions (17.0f));
    font.setHeight (30.0f);
    return font;
}

juce::Component* ZelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // When the options name no parent this is null, and the menu opens as a desktop window of its
    // own.
    return options.getParentComponent();
}

int ZelLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // Equal shares: 5 tabs in a bar 600 wide get 120 each. The fixed width below serves a button
    // that has no bar yet, and the tab count check avoids a division by zero.
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
        if (bar->getNumTabs() > 0)
            return bar->getWidth() / bar->getNumTabs();
    return 120;
}

void ZelLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    // Three pixels less than the button's height, held between 10 and 20: a button 18 high gets
    // 15.
    const float height = juce::jlimit (10.0f, 20.0f, (float)button.getHeight() - 3.0f);
    // The button's colour, or its bar's or tab set's when it has none of its own.
    g.setColour (button.findColour (juce::TabbedButtonBar::tabTextColourId, true));
    g.setFont (juce::Font (juce::FontOptions (height)));
    const auto area = button.getLocalBounds().reduced (4);
    g.drawFittedText (button.getButtonText(), area.getX(), area.getY(), juce::jmax (0, area.getWidth()),
                      juce::jmax (0, area.getHeight()), juce::Justification::centred, 1);
}

juce::String ZelLookAndFeel::getSliderValueText (juce::Slider& slider)
{
    return slider.getTextFromValue (slider.getValue());
}

void ZelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float startAngle, float endAngle,
                                       juce::Slider& slider)
{
    const float half = (float)juce::jmin (width / 2, height / 2);
    // The margin of 2 pixels leaves room for the outline stroke, which is centred on the edge of
    // the ring.
    const float r = half - 2.0f;
    const float rw = 2.0f * r;
    const float centreX = (float)x + (float)width * 0.5f;
    const float centreY = (float)y + (float)height * 0.5f;
    // sliderPos runs from 0 to 1. With angles from -2 to 2, position 0.75 gives 1.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();
    const bool hot = enabled && slider.isMouseOverOrDragging();

    const juce::Colour fill =
        enabled ? slider.findColour (juce::Slider::thumbColourId).withAlpha (hot ? 1.0f : 0.7f)
                : disabledColour;

    // half is a whole number, so this branch needs at least 6 pixels each way and r is then at
    // least 1.
    if (half > 2.1f)
    {
        // The hole is a share of the radius, so the ring thickens from 0.15 to 0.2 of it under the
        // mouse.
        const float hole = hot ? 0.8f : 0.85f;
        g.setColour (fill);
        juce::Path value;
        value.addPieSegment (centreX - r, centreY - r, rw, rw, startAngle, angle, hole);
        g.fillPath (value);

        const juce::String text = getSliderValueText (slider);
        g.setColour (juce::Colour (0x40000000));
        // Drawn after the value arc and before the text, so this quarter-opaque black dims the arc
        // but not the text or outline.
        g.fillEllipse ((float)x, (float)y, (float)width, (float)height);
        const int boxW = slider.getTextBoxWidth();
        const int boxH = slider.getTextBoxHeight();
        g.setFont (juce::Font (juce::FontOptions ((float)boxH)));
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId).withAlpha (hot ? 1.0f : 0.7f));
        g.drawText (text, (width - boxW) / 2, (height - boxH) / 2, boxW, boxH, juce::Justification::centred,
                    true);

        g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderOutlineColourId)
                             : disabledColour);
        juce::Path outline;
        outline.addPieSegment (centreX - r, centreY - r, rw, rw, startAngle, endAngle, hole);
        // The outline spans the full range, not just the value, so the unfilled part of the ring
        // stays visible.
        g.strokePath (outline, juce::PathStrokeType (!enabled ? 0.3f : (hot ? 2.0f : 1.2f)));
    }
    else
    {
        juce::Path ring;
        ring.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
        juce::Path knob;
        juce::PathStrokeType (0.1f * rw).createStrokedPath (knob, ring);
        knob.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -r), 0.2f * rw);
        g.setColour (fill);
        // The shape is built around the origin, so it must be turned first and moved afterwards;
        // the other order would swing it around the component's corner.
        g.fillPath (knob, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    }
}
