// Writes ui-gallery.png for a person to look at: knobs in every value-text variant, enabled and
// disabled; a tab bar; text buttons; lamps at four levels; both meters at five values; every icon
// in its three states at the sizes the views show them.
#include "GuiTestSupport.h"
#include "nxjuce/widgets/NxLed.h"
#include "resources/ZelResources.h"
#include "ui/ZelLed.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/ZelLookAndFeelUnits.h"

#include <gtest/gtest.h>

namespace
{
// Looks a picture up by resource name and decodes it through ImageCache, so repeated lookups of
// the same data can share one decoded image. An unknown name gives a null Image, which
// Graphics::drawImage skips: an icon that is not found leaves a blank spot on the sheet and does
// not fail the test.
juce::Image embeddedImage (const juce::String& name)
{
    const auto* r = zelres::find (name.toStdString());
    return r != nullptr ? juce::ImageCache::getFromMemory (r->data, r->size) : juce::Image();
}

// The sheet itself. Icons and captions are painted straight onto it from y = 420 down, while the
// test adds real widgets above, the lowest ending at y = 328. A new row has to fit that gap, or
// the sheet must grow.
struct Gallery : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff323e44)); }
    void paintOverChildren (juce::Graphics& g) override
    {
        // Every icon in its three states, at 40 (desktop) and 24 (mobile) pixels.
        const char* icons[] = {"left_arrow", "right_arrow", "list",   "info",     "import",
                               "share",      "write",       "upload", "settings", "keyboard"};
        const char* states[] = {"normal", "over", "down"};
        int x = 16;
        for (auto* icon : icons)
        {
            // Each icon has a column of 140 px: its 40 px states start 44 px apart, so the third
            // ends 128 px in.
            for (int s = 0; s < 3; ++s)
            {
                // For "list" in the second state this gives "list_button_over.png".
                const auto img = embeddedImage (juce::String (icon) + "_button_" + states[s] + ".png");
                g.drawImage (img, juce::Rectangle<float> ((float)x + (float)s * 44.0f, 420.0f, 40.0f, 40.0f),
                             juce::RectanglePlacement::centred);
                g.drawImage (img, juce::Rectangle<float> ((float)x + (float)s * 28.0f, 470.0f, 24.0f, 24.0f),
                             juce::RectanglePlacement::centred);
            }
            // The tenth icon starts at 16 + 9 * 140 = 1276 and ends at 1404 of the sheet's 1420.
            // After it x is 1416 and the loop stops, so an eleventh name would not be drawn.
            x += 140;
            if (x > 1300)
                break;
        }
        // Japanese captions come from the CJK fallback font; Latin ones from the embedded Alata.
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (juce::FontOptions (20.0f)));
        // CharPointer_UTF8 is needed because juce::String expects ASCII from a plain char pointer.
        g.drawText (juce::String (juce::CharPointer_UTF8 (
                        "\xe8\xa8\xad\xe5\xae\x9a / SETTINGS / "
                        "\xe3\x83\x97\xe3\x83\xaa\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88")),
                    120, 515, 500, 30, juce::Justification::centredLeft);
        // Both sizes are centred on y = 530, like the caption to their right: 510 + 20, 518 + 12
        // and 515 + 15.
        const auto trash = embeddedImage ("trash_button_normal.png");
        g.drawImage (trash, juce::Rectangle<float> (16.0f, 510.0f, 40.0f, 40.0f),
                     juce::RectanglePlacement::centred);
        g.drawImage (trash, juce::Rectangle<float> (64.0f, 518.0f, 24.0f, 24.0f),
                     juce::RectanglePlacement::centred);
    }
};
} // namespace

TEST (Gallery, WritesTheLookAndFeelGallery)
{
    // These stay outside the block below so that they outlive the widgets pointing to them.
    ZelLookAndFeel lnf;
    ZelLookAndFeelBpm bpm;
    ZelLookAndFeelHz hz;
    ZelLookAndFeelSec sec;
    juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
    {
        Gallery gallery;
        gallery.setSize (1420, 570);
        // Owns the widgets, since addAndMakeVisible takes no ownership. Declared after gallery, it
        // is destroyed first, so each widget leaves a parent that still exists.
        juce::OwnedArray<juce::Component> parts;
        auto add = [&] (juce::Component* c, juce::Rectangle<int> bounds)
        {
            parts.add (c);
            gallery.addAndMakeVisible (c);
            c->setBounds (bounds);
        };

        // Knobs: plain, note value, frequency, time; the lower row disabled.
        struct KnobSpec
        {
            // The values are picked to show different formats: under hz 1500 reads "1.50k" and
            // 12000 reads "12.0k"; under bpm 8 reads "1/4".
            ZelLookAndFeel* lnf;
            double lo, hi, step, value;
            juce::uint32 thumb;
        } specs[] = {
            {&lnf, 0.0, 10.0, 0.1, 3.7, 0xff42a2c8},       {&bpm, 0.0, 22.0, 1.0, 8.0, 0xff42a2c8},
            {&hz, 20.0, 20000.0, 1.0, 1500.0, 0xffff6040}, {&hz, 20.0, 20000.0, 1.0, 12000.0, 0xffff6040},
            {&sec, 0.0, 20.0, 0.001, 0.25, 0xff42a2c8},    {&sec, 0.0, 200.0, 0.01, 12.5, 0xff42a2c8}};
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < (int)std::size (specs); ++i)
            {
                auto* knob =
                    new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 56, 16);
                knob->setLookAndFeel (specs[i].lnf);
                knob->setColour (juce::Slider::thumbColourId, juce::Colour (specs[i].thumb));
                // The range has to be set before the value: setValue limits to the current range,
                // and a new slider's 0 to 10 would cut 1500 down to 10.
                knob->setRange (specs[i].lo, specs[i].hi, specs[i].step);
                knob->setValue (specs[i].value, juce::dontSendNotification);
                knob->setEnabled (row == 0);
                add (knob, {16 + i * 88, 16 + row * 88, 72, 72});
            }
        // A tiny knob (the few-pixel form).
        auto* tiny = new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // With the slider's default range of 0 to 10, this is seven tenths of the way round.
        tiny->setValue (7.0, juce::dontSendNotification);
        add (tiny, {560, 40, 4, 4});

        // A tab bar and text buttons of three heights.
        auto* tabs = new juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop);
        for (auto name : {"OSC 1", "FILTER", "AMP", "EG 1"})
            tabs->addTab (name, juce::Colour (0xff263238), -1);
        tabs->setCurrentTabIndex (1);
        add (tabs, {16, 200, 600, 30});
        int bx = 640;
        // One height for each font size that getTextButtonFont gives: 12, 16 and 28.
        for (int h : {20, 35, 50})
        {
            add (new juce::TextButton ("WRITE " + juce::String (h)), {bx, 190, 150, h});
            bx += 170;
        }

        // Lamps at four levels and both meters at five values.
        const float levels[] = {0.0f, 0.33f, 0.66f, 1.0f};
        for (int i = 0; i < 4; ++i)
        {
            auto* led = new ZelLed();
            led->setLampColour (juce::Colour (0xffff0000));
            led->setLevel (levels[i]);
            add (led, {16 + i * 32, 264, 16, 16});
        }
        const auto unipolar = embeddedImage ("HorizontalMeter140u@2x.png");
        const auto bipolar = embeddedImage ("HorizontalMeter140b@2x.png");
        const float values[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
        for (int i = 0; i < 5; ++i)
        {
            auto* u = new nxjuce::NxLed (unipolar, 101);
            u->setValue (values[i]);
            add (u, {200 + i * 196, 260, 176, 16});
            auto* b = new nxjuce::NxLed (bipolar, 101);
            b->setValue (values[i]);
            add (b, {200 + i * 196, 290, 176, 16});
            // The unipolar picture again at 152 by 8, directly under the 176 by 16 ones, to
            // compare how it scales.
            auto* small = new nxjuce::NxLed (unipolar, 101);
            small->setValue (values[i]);
            add (small, {200 + i * 196, 320, 152, 8});
        }
        // The routing diagram as the page shows it (half size), frame 3.
        auto* routing = new nxjuce::NxLed (embeddedImage ("routing_diagram@2x.png"), 3);
        routing->setValue (1.0f);
        add (routing, {1050, 16, 352, 112});

        const auto image = zeltest::paintToImage (gallery);
        EXPECT_TRUE (zeltest::saveSnapshot (image, "ui-gallery").existsAsFile());
        // Drops the knobs' pointers to the look-and-feels; for parts that never had their own it
        // changes nothing.
        for (auto* c : parts)
            c->setLookAndFeel (nullptr);
    }
    // Empties the default slot while lnf is still alive, so later tests start from JUCE's own
    // default.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
