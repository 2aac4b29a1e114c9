// The section pages of the oscillators, envelopes, amplifiers, filters, routing, pitch/glide and
// exciter, headless: every binding in both directions (the expected parameter indices are written
// out here from the parameter table, not taken from the pages), knob ranges against the parameter
// table, choosers refilled from their choice parameters, placement at two widths, the routing
// diagram following the connection from either side (measured in the painted page), presses on
// captions reaching the page, and a snapshot of every page.
#include "engine/ParameterTable.h"
#include "nxjuce/widgets/NxLed.h"
#include "processor/ZelAudioProcessor.h"
#include "tools/pictures/PictureGeometry.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using PageFactory =
    std::function<std::unique_ptr<IphoneEditorBase> (ZelAudioProcessor&, IphoneEditorBase::FlickListener*)>;

// Ties a control on a page to the parameter it must show and set. Two rows may share an index, as
// the routing selector and its diagram do.
struct Binding
{
    // Looked up with findChildWithID, so it must be the component ID of a direct child of the
    // page.
    const char* id;
    int index;
};

// One page under test, with the means to build it and the bindings it must have.
struct PageCase
{
    // Appears in failure traces and in the snapshot's file name, so it has to be unique. The "osc"
    // prefix also switches on the bar check in the snapshot test.
    juce::String name;
    PageFactory make;
    // Has to be complete: its size is compared with the number of bindings the page reports, so a
    // newly bound control needs a row here as well.
    std::vector<Binding> bindings;
};

// Wraps a page class in a PageFactory. The arguments given here follow the processor and the
// listener in the constructor call: factory<IphoneFilterEditor> (1) later builds
// IphoneFilterEditor (p, flicks, 1). They are captured by value because the factory is called long
// after this function has returned.
template <typename Page, typename... Args> PageFactory factory (Args... args)
{
    return [=] (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flicks)
    { return std::unique_ptr<IphoneEditorBase> (std::make_unique<Page> (p, flicks, args...)); };
}

// The order is part of the contract, as other tests pick pages by position: 0 to 3 oscillators, 4
// to 7 envelopes, 8 amplifiers, 9 to 11 filters, 12 routing, 13 pitch and glide, 14 exciter. A
// page inserted before the end shifts the positions in all their case tables.
std::vector<PageCase> allPages()
{
    std::vector<PageCase> pages;
    for (int n = 0; n < 4; ++n)
    {
        // Each oscillator owns nine consecutive parameters, with its second waveform in a separate
        // run from 130. For the third oscillator n is 2, so its block is 18 to 26 and its wave2 is
        // 132.
        const int o = 9 * n;
        pages.push_back ({"osc" + juce::String (n + 1),
                          factory<IphoneOscEditor> (n),
                          {{"sync", o},
                           {"semi", o + 1},
                           {"tune", o + 2},
                           {"saw", o + 3},
                           {"wave2Level", o + 4},
                           {"pulseLevel", o + 5},
                           {"pulseWidth", o + 6},
                           {"out1", o + 7},
                           {"out2", o + 8},
                           {"wave2", 130 + n}}});
    }
    for (int n = 0; n < 4; ++n)
    {
        // Five consecutive parameters per envelope, starting at 56: the second envelope has 61 to
        // 65, the fourth 71 to 75.
        const int e = 56 + 5 * n;
        pages.push_back ({"eg" + juce::String (n + 1),
                          factory<IphoneEgEditor> (n),
                          {{"attack", e},
                           {"decay", e + 1},
                           {"sustain", e + 2},
                           {"release", e + 3},
                           {"retrigger", e + 4}}});
    }
    // The breath modulation choices lie outside the block 52 to 55, so their indices can't be
    // derived from it.
    pages.push_back ({"amp",
                      factory<IphoneAmpEditor>(),
                      {{"level1", 52},
                       {"breath1", 53},
                       {"level2", 54},
                       {"breath2", 55},
                       {"breathMod1", 148},
                       {"breathMod2", 149}}});
    pages.push_back ({"filter1",
                      factory<IphoneFilterEditor> (0),
                      {{"type", 36},
                       {"frequency", 37},
                       {"resonance", 38},
                       {"keyTrack", 39},
                       {"breath", 40},
                       {"breathMod", 146}}});
    // The main block sits five above that of the first filter, but breathMod just one above (147
    // after 146).
    pages.push_back ({"filter2",
                      factory<IphoneFilterEditor> (1),
                      {{"type", 41},
                       {"frequency", 42},
                       {"resonance", 43},
                       {"keyTrack", 44},
                       {"breath", 45},
                       {"breathMod", 147}}});
    pages.push_back ({"filter3",
                      factory<IphoneFilter3Editor>(),
                      {{"enabled", 47}, {"stages", 48}, {"frequency", 49}, {"resonance", 50}, {"mix", 51}}});
    // Both controls are bound to parameter 46, so the page must report two bindings for one
    // parameter.
    pages.push_back ({"routing", factory<IphoneRoutingEditor>(), {{"connection", 46}, {"diagram", 46}}});
    pages.push_back ({"pitchGlide",
                      factory<IphonePitchGlideEditor>(),
                      {{"transpose", 116},
                       {"bendRange", 117},
                       {"midiControl", 118},
                       {"glideMode", 119},
                       {"glideRate", 120},
                       {"glideMinimum", 150}}});
    pages.push_back ({"exciter",
                      factory<IphoneExciterEditor>(),
                      {{"exciterFrequency", 123},
                       {"exciterMix", 124},
                       {"delayL", 125},
                       {"delayR", 126},
                       {"enhancerMix", 127}}});
    return pages;
}

/** One processor and the user-interface look-and-feel for the whole test process. */
class SectionPages : public ::testing::Test
{
protected:
    // The look-and-feel is made the default before any page is built, so pages and their controls
    // pick it up. The processor is shared by all tests of the suite and keeps the values a test
    // leaves behind, so a test has to set the values it relies on.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE (zeltest::linkSharedWaveCache());
        lookAndFeel = new ZelLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
        processor = new ZelAudioProcessor();
    }
    // Pages are locals of the tests and gone by now, so none is left holding the processor or the
    // look-and-feel when these are deleted.
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
        delete lookAndFeel;
        lookAndFeel = nullptr;
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite, since the pointer is null outside
    // them.
    static ZelAudioProcessor& proc() { return *processor; }

    /** Lets the page's asynchronous refresh run. */
    static void settle (IphoneEditorBase& page) { page.handleUpdateNowIfNeeded(); }

    // Finds a direct child of the page by ID and type. It throws where it can't deliver, so
    // callers can use the reference without a check and the test fails with the ID in its message.
    template <typename Type> static Type& control (juce::Component& page, const char* id)
    {
        auto* c = dynamic_cast<Type*> (page.findChildWithID (id));
        // Covers both an unknown ID and a control of another type, because a dynamic_cast of null
        // is null too.
        if (c == nullptr)
            throw std::runtime_error (std::string ("no control ") + id);
        return *c;
    }

    static inline ZelAudioProcessor* processor = nullptr;
    static inline ZelLookAndFeel* lookAndFeel = nullptr;
};

/** A value at a fraction of the parameter's travel, on a step of its table row. */
float valueAt (int index, float fraction)
{
    // The row is used unchecked, so the index must exist in the parameter table.
    const auto* row = getParameterInfo (index);
    const float v = row->minValue + fraction * (row->maxValue - row->minValue);
    // Steps are counted from the minimum, not from zero. With a range of 1 to 5 in steps of 1, a
    // fraction of 0.3 gives 2.2, which lands on 2. A row without a step keeps the value as it is.
    return row->step > 0 ? row->minValue + row->step * std::round ((v - row->minValue) / row->step) : v;
}
} // namespace

// Drives each binding both ways. A parameter change reaches the control through the asynchronous
// refresh, hence settle before the control is read; a control change is sent synchronously, so the
// parameter can be read at once. The kind of control decides which checks apply.
TEST_F (SectionPages, EveryBindingFollowsItsParameterAndSetsIt)
{
    for (const auto& pageCase : allPages())
    {
        SCOPED_TRACE (pageCase.name);
        auto page = pageCase.make (proc(), nullptr);
        settle (*page);
        for (const auto& b : pageCase.bindings)
        {
            SCOPED_TRACE (b.id);
            // A missing control ends the whole test, since everything below works on this pointer.
            auto* c = page->findChildWithID (b.id);
            ASSERT_NE (c, nullptr);

            if (auto* knob = dynamic_cast<juce::Slider*> (c))
            {
                // The value at 0.3 must be one the knob itself can show. That includes the bend
                // range, whose knob moves in whole semitones over half steps; otherwise the
                // comparison below would miss by up to half a semitone.
                const float shown = valueAt (b.index, 0.3f);
                proc().setParameterValue (b.index, shown);
                settle (*page);
                EXPECT_NEAR (knob->getValue(), shown, 1e-4);

                knob->setValue (valueAt (b.index, 0.8f), juce::sendNotificationSync);
                // Guards against a knob that sends nothing: the parameter would then still hold
                // the value from before the move.
                EXPECT_NE (proc().getParameterValue (b.index), shown);
                // Compared with what the knob settled on, not with the value requested, because
                // the knob may round to its own interval.
                EXPECT_NEAR (proc().getParameterValue (b.index), knob->getValue(), 1e-4);
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (c))
            {
                // Ends on 0 so that switching the toggle on below is a real change; JUCE sends no
                // notification when the state stays the same.
                for (const float v : {1.0f, 0.0f})
                {
                    proc().setParameterValue (b.index, v);
                    settle (*page);
                    EXPECT_EQ (toggle->getToggleState(), v > 0.5f);
                }
                toggle->setToggleState (true, juce::sendNotificationSync);
                EXPECT_EQ (proc().getParameterValue (b.index), 1.0f);
                toggle->setToggleState (false, juce::sendNotificationSync);
                EXPECT_EQ (proc().getParameterValue (b.index), 0.0f);
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (c))
            {
                const int last = box->getNumItems() - 1;
                // At least two items are needed, as position 1 is selected below.
                ASSERT_GT (last, 0);
                proc().setParameterValue (b.index, (float)last);
                settle (*page);
                EXPECT_EQ (box->getSelectedItemIndex(), last);

                // Position 1 has item id 2, so a page that sent the id would set the parameter to
                // 2.
                box->setSelectedItemIndex (1, juce::sendNotificationSync);
                EXPECT_EQ (proc().getParameterValue (b.index), 1.0f); // the position, not the id
            }
            else if (auto* lamp = dynamic_cast<nxjuce::NxLed*> (c))
            {
                // The routing diagram is the lamp here. Its value is the connection divided by 2,
                // so the last connection, 2, gives 1.0. A lamp takes no input, so one direction is
                // checked.
                proc().setParameterValue (b.index, 2.0f);
                settle (*page);
                EXPECT_FLOAT_EQ (lamp->getValue(), 1.0f);
            }
            else
            {
                // A page with a new kind of control fails here until it gets a branch of its own
                // above.
                ADD_FAILURE() << "unexpected kind of control";
            }
        }
        // Every control the page binds is in the table above.
        EXPECT_EQ (page->getBindings().size(), pageCase.bindings.size());
    }
}

// The ranges are read without settle, so a page must have set them by the end of its constructor.
TEST_F (SectionPages, KnobRangesAreTheParameterRanges)
{
    for (const auto& pageCase : allPages())
    {
        SCOPED_TRACE (pageCase.name);
        auto page = pageCase.make (proc(), nullptr);
        for (const auto& b : pageCase.bindings)
        {
            // Toggles, choosers and the diagram are no sliders and are passed over.
            auto* knob = dynamic_cast<juce::Slider*> (page->findChildWithID (b.id));
            if (knob == nullptr)
                continue;
            SCOPED_TRACE (b.id);
            // Against the parameter table (the host parameters of continuous rows carry no step).
            const auto* row = getParameterInfo (b.index);
            EXPECT_EQ (knob->getMinimum(), row->minValue);
            EXPECT_EQ (knob->getMaximum(), row->maxValue);
            // The bend range knob moves in whole semitones over a parameter of half steps.
            const double step = b.index == 117 ? 1.0 : row->step;
            // A row with step 0 requires a knob without an interval, one that moves continuously.
            EXPECT_NEAR (knob->getInterval(), step, 1e-6);
            // Knobs paint their value in their centre, which the snapshot test looks for, so a
            // text box would show it twice.
            EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        }
    }
}

// Checks the number of items in full but the texts just for the leading ones listed. Parameter
// values are item positions, so a changed order would make stored values select something else.
TEST_F (SectionPages, ChoosersListTheParameterChoices)
{
    struct Case
    {
        int page; // position in allPages()
        const char* id;
        int count;
        // May be shorter than count: for wave2 five of the 62 texts are compared.
        std::vector<const char*> firstItems;
    };
    const Case cases[] = {
        {0, "wave2", 62, {"Ext.In L+R", "Ext.In L", "Ext.In R", "TRI", "SIN"}},
        {8, "breathMod1", 5, {"BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4"}},
        {8, "breathMod2", 5, {"BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4"}},
        {9, "type", 4, {"LPF24", "LPF12", "HPF12", "BPF12"}},
        {10, "breathMod", 5, {"BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4"}},
        {12, "connection", 3, {"Serial", "Parallel 1", "Parallel 2"}},
        {13, "glideMode", 2, {"Time", "Rate"}},
    };
    const auto pages = allPages();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " on " + pages[(size_t)c.page].name);
        auto page = pages[(size_t)c.page].make (proc(), nullptr);
        auto& box = control<juce::ComboBox> (*page, c.id);
        // Stops the test on a wrong count, since the items are read by position next.
        ASSERT_EQ (box.getNumItems(), c.count);
        for (int i = 0; i < (int)c.firstItems.size(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), juce::String (c.firstItems[(size_t)i]));
            EXPECT_EQ (box.getItemId (i), i + 1);
        }
        EXPECT_FALSE (box.isTextEditable());
    }

    // A Waveform 2 value of 3 selects the fourth item, "TRI"; "Rate" sends 1 and 0 shows "Time".
    auto osc = std::make_unique<IphoneOscEditor> (proc(), nullptr, 0);
    proc().setParameterValue (130, 3.0f);
    settle (*osc);
    EXPECT_EQ (control<juce::ComboBox> (*osc, "wave2").getText(), "TRI");

    auto glide = std::make_unique<IphonePitchGlideEditor> (proc(), nullptr);
    auto& mode = control<juce::ComboBox> (*glide, "glideMode");
    // Sent synchronously, so the parameter is read without settle; the way back, from parameter to
    // selector, needs it.
    mode.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (proc().getParameterValue (119), 1.0f);
    proc().setParameterValue (119, 0.0f);
    settle (*glide);
    EXPECT_EQ (mode.getText(), "Time");
}

// Pages of one class differ by the number they were built with: the fourth oscillator has other
// captions on its pulse knobs than the first.
TEST_F (SectionPages, TitlesAndNumberedTexts)
{
    struct Case
    {
        int page;
        const char* id;
        const char* text;
    };
    const Case cases[] = {
        {0, "title", "OSC 1"},
        {3, "title", "OSC 4"},
        {0, "pulseLevelCaption", "PWM\n"},
        {0, "pulseWidthCaption", "WIDTH"},
        {3, "pulseLevelCaption", "NOISE"},
        {3, "pulseWidthCaption", "LO-FI"},
        {4, "title", "EG 1"},
        {6, "title", "EG 3"},
        {8, "title1", "AMP 1"},
        {8, "title2", "AMP 2"},
        {9, "title", "FILTER 1"},
        {10, "title", "FILTER 2"},
        {11, "title", "FILTER 3"},
        {12, "title", "ROUTING"},
        {13, "pitchTitle", "PITCH"},
        {13, "glideTitle", "GLIDE"},
        {14, "exciterTitle", "EXCITER"},
        {14, "enhancerTitle", "ENHANCER"},
    };
    const auto pages = allPages();
    for (const auto& c : cases)
    {
        auto page = pages[(size_t)c.page].make (proc(), nullptr);
        // The whole text is compared, line breaks included, so "PWM" without its trailing newline
        // would fail.
        EXPECT_EQ (control<juce::Label> (*page, c.id).getText(), juce::String (c.text)) << c.id;
    }

    // The routing title is set in the plain font set, the other titles bold in the legacy set.
    auto routing = pages[12].make (proc(), nullptr);
    auto filter3 = pages[11].make (proc(), nullptr);
    const auto routingFont = control<juce::Label> (*routing, "title").getFont();
    const auto filterFont = control<juce::Label> (*filter3, "title").getFont();
    EXPECT_FALSE (routingFont.isBold());
    EXPECT_TRUE (filterFont.isBold());
    EXPECT_EQ (filterFont.getMetricsKind(), juce::TypefaceMetricsKind::legacy);
    EXPECT_NE (routingFont.getMetricsKind(), juce::TypefaceMetricsKind::legacy);
}

// Positions are written down for the base width of 568. At 768 an item that follows the centre
// moves by half the extra width, while the others keep their place.
TEST_F (SectionPages, LayoutAtBaseWidthAndWider)
{
    struct Case
    {
        int page;
        const char* id;
        int x, y;
        // True for items that keep their distance from the page's centre, false for those fixed to
        // the left edge.
        bool followsCentre;
    };
    const Case cases[] = {
        // oscillator: knobs and captions with the centre; title, toggles and selector stay
        {0, "semi", 56, 80, true},
        {0, "tune", 136, 80, true},
        {0, "saw", 216, 80, true},
        {0, "wave2Level", 296, 80, true},
        {0, "pulseLevel", 376, 80, true},
        {0, "pulseWidth", 456, 80, true},
        {0, "semiCaption", 56, 48, true},
        {0, "pulseWidthCaption", 456, 48, true},
        {0, "title", 8, 8, false},
        {0, "sync", 256, 8, false},
        {0, "out2", 448, 8, false},
        {0, "wave2", 280, 48, false},
        // envelope
        {4, "attack", 56, 80, true},
        {4, "decay", 188, 80, true},
        {4, "sustain", 324, 80, true},
        {4, "release", 456, 80, true},
        {4, "attackCaption", 48, 48, true},
        {4, "decayCaption", 180, 48, true},
        {4, "sustainCaption", 308, 48, true},
        {4, "releaseCaption", 440, 48, true},
        {4, "retrigger", 104, 8, false},
        // amplifiers: the second title moves, the first stays
        {8, "title1", 8, 8, false},
        {8, "title2", 292, 8, true},
        {8, "breathMod1", 164, 48, true},
        // filter: the breath selector stays
        {9, "frequency", 156, 80, true},
        {9, "resonance", 256, 80, true},
        {9, "breath", 356, 80, true},
        {9, "keyTrack", 456, 80, true},
        {9, "type", 40, 96, true},
        {9, "breathMod", 332, 48, false},
        {9, "title", 8, 8, false},
        // Filter 3
        {11, "stages", 56, 80, true},
        {11, "mix", 456, 80, true},
        {11, "enabled", 168, 8, false},
        // routing: everything absolute
        {12, "connection", 32, 64, false},
        {12, "diagram", 200, 16, false},
        // pitch and glide
        {13, "transpose", 56, 80, true},
        {13, "bendRange", 136, 80, true},
        {13, "glideRate", 256, 80, true},
        {13, "glideMinimum", 456, 80, true},
        {13, "glideModeCaption", 344, 48, true},
        {13, "glideTitle", 248, 8, false},
        {13, "midiControl", 344, 8, false},
        {13, "glideMode", 344, 88, false},
        // exciter
        {14, "exciterFrequency", 56, 80, true},
        {14, "exciterMix", 156, 80, true},
        {14, "delayL", 256, 80, true},
        {14, "delayR", 356, 80, true},
        {14, "enhancerMix", 456, 80, true},
        {14, "enhancerTitle", 240, 8, false},
    };
    const auto pages = allPages();
    for (const int width : {568, 768})
    {
        // Holds the pages by their position in allPages(). Each is built at its first case and
        // reused for the rest, and the next width starts with fresh ones.
        std::vector<std::unique_ptr<IphoneEditorBase>> built (pages.size());
        for (const auto& c : cases)
        {
            auto& page = built[(size_t)c.page];
            if (page == nullptr)
            {
                page = pages[(size_t)c.page].make (proc(), nullptr);
                // Read before setSize, so this is the height the page gives itself.
                EXPECT_EQ (page->getHeight(), 143);
                // At 568 the page already has this size and isn't laid out again, so the positions
                // checked are those from its construction. At 768 the change triggers a new
                // layout.
                page->setSize (width, 143);
            }
            const auto bounds = page->findChildWithID (c.id)->getBounds();
            // For semi at width 768: 56 + (768 - 568) / 2 = 156. The oscillator title stays at 8.
            const int expectedX = c.followsCentre ? c.x + (width - 568) / 2 : c.x;
            EXPECT_EQ (bounds.getPosition(), juce::Point<int> (expectedX, c.y))
                << c.id << " on " << pages[(size_t)c.page].name << " at width " << width;
        }
    }
}

namespace
{
/** Mean brightness of an area of the painted page. */
float brightness (const juce::Image& image, juce::Rectangle<int> area)
{
    // The area must not be empty, as the sum is divided by its width and height. Right and bottom
    // are exclusive, as in JUCE rectangles.
    double sum = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return (float)(sum / area.getWidth() / area.getHeight());
}

/** Where the top edge of a diagram box lands on the page (the diagram is shown at half size at
    (200, 16)). */
juce::Rectangle<int> boxEdgeOnPage (zelpictures::RoutingBox box)
{
    // Box coordinates are those of the full-size picture, so they are halved and moved to the
    // diagram's corner. Ten picture pixels are left out at either end of the edge. A box at (40,
    // 20) with a width of 100 gives a strip at (225, 26), 40 wide and 1 high.
    const auto& r = zelpictures::routingBoxes[box];
    return {200 + (r.x + 10) / 2, 16 + r.y / 2, (r.w - 20) / 2, 1};
}

bool lit (const juce::Image& painted, zelpictures::RoutingBox box)
{
    // A box counts as lit when its top edge is brighter than 0.6 on average.
    return brightness (painted, boxEdgeOnPage (box)) > 0.6f;
}
} // namespace

TEST_F (SectionPages, RoutingDiagramFollowsTheConnectionFromEitherSide)
{
    using namespace zelpictures;
    IphoneRoutingEditor page (proc(), nullptr);
    auto& selector = control<juce::ComboBox> (page, "connection");
    auto& diagram = control<nxjuce::NxLed> (page, "diagram");

    // From elsewhere (a program, the host): selector and diagram follow together.
    for (const int connection : {2, 1, 0})
    {
        SCOPED_TRACE (connection);
        proc().setParameterValue (46, (float)connection);
        settle (page);
        EXPECT_EQ (selector.getSelectedItemIndex(), connection);
        // The three connections map to 0, 0.5 and 1.
        EXPECT_FLOAT_EQ (diagram.getValue(), connection / 2.0f);
        const auto painted = zeltest::paintToImage (page);
        // These three boxes together tell the frames apart: amp1 is lit in all of them, out2 for
        // connections 1 and 2, amp2 for 2 alone.
        EXPECT_TRUE (lit (painted, amp1));
        EXPECT_EQ (lit (painted, out2), connection != 0);
        EXPECT_EQ (lit (painted, amp2), connection == 2);
    }
    // The loop ended on connection 0, the first item.
    EXPECT_EQ (selector.getText(), "Serial");

    // A program load reaches both the same way (from a connection the program does not have).
    proc().setCurrentProgram (0);
    // The first load serves to learn which connection the program holds.
    const int loaded = (int)proc().getParameterValue (46);
    // Picks another valid connection, wrapping round: a loaded 2 becomes 0. Without this step the
    // second load would change nothing, and a page that ignored program loads would pass.
    proc().setParameterValue (46, (float)((loaded + 1) % 3));
    // Lets the page show the other connection first, so that the following load has something to
    // replace.
    settle (page);
    proc().setCurrentProgram (0);
    settle (page);
    EXPECT_EQ (selector.getSelectedItemIndex(), loaded);
    EXPECT_FLOAT_EQ (diagram.getValue(), loaded / 2.0f);

    // From the selector: "Parallel 2" sends 2 and the diagram shows the third frame.
    selector.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (proc().getParameterValue (46), 2.0f);
    // The selector has set the parameter already, but the diagram follows through the page's
    // refresh.
    settle (page);
    const auto painted = zeltest::paintToImage (page);
    EXPECT_TRUE (lit (painted, amp2));
    EXPECT_TRUE (lit (painted, out2));
}

// The knob shows half values rounded up, such as 2 for a parameter of 1.5. Showing must not write
// the rounded value back, or opening the page would change the sound's bend range; moving the knob
// does write whole semitones.
TEST_F (SectionPages, BendRangeShowsWholeSemitonesAndKeepsAHalfValueUntilMoved)
{
    IphonePitchGlideEditor page (proc(), nullptr);
    auto& bend = control<juce::Slider> (page, "bendRange");
    struct Case
    {
        float parameter, shown;
    } cases[] = {{1.5f, 2.0f}, {2.5f, 3.0f}, {0.5f, 1.0f}, {24.0f, 24.0f}};
    for (const auto& c : cases)
    {
        proc().setParameterValue (117, c.parameter);
        settle (page);
        EXPECT_EQ (bend.getValue(), c.shown) << c.parameter;
        // A knob that notified on refresh would have turned 1.5 into 2 here.
        EXPECT_EQ (proc().getParameterValue (117), c.parameter);
    }
    // 7.4 arrives at the parameter as 7 and 11.6 as 12.
    for (const double moved : {3.0, 7.4, 11.6})
    {
        bend.setValue (moved, juce::sendNotificationSync);
        EXPECT_EQ (proc().getParameterValue (117), (float)std::round (moved)) << moved;
    }
}

TEST_F (SectionPages, PressesOnCaptionsAndTitlesReachTheFlickListenerOthersDoNot)
{
    // Counts the flicks that pages report. Declared ahead of the pages, so it outlives each page
    // that points to it.
    struct Flicks : IphoneEditorBase::FlickListener
    {
        int started = 0;
        void flickStarted() override { ++started; }
    } flicks;

    struct Case
    {
        int page;
        const char* id;
        // Whether a press on this control must reach the listener. Controls that use the press
        // themselves must keep it, or turning a knob would also drag the page.
        bool flicks;
    };
    const Case cases[] = {
        {0, "semiCaption", true}, {0, "title", true},        {0, "semi", false},
        {0, "wave2", false},      {0, "sync", false},        {12, "title", true},
        {12, "diagram", false},   {12, "connection", false}, {13, "glideModeCaption", true},
    };
    const auto pages = allPages();
    for (const auto& c : cases)
    {
        auto page = pages[(size_t)c.page].make (proc(), &flicks);
        // One listener serves all cases and its count keeps growing, so the difference is what
        // matters.
        const int before = flicks.started;
        // Bounds are relative to the page, which makes the centre a valid click position on the
        // page itself.
        const auto centre = page->findChildWithID (c.id)->getBounds().getCentre();
        zeltest::clickAt (*page, centre);
        EXPECT_EQ (flicks.started - before, c.flicks ? 1 : 0) << c.id << " on " << pages[(size_t)c.page].name;
    }
    // The free background starts a flick too; without a listener (desktop) nothing happens.
    auto page = pages[0].make (proc(), &flicks);
    const int before = flicks.started;
    // Near the lower left corner, further left than any oscillator control in the layout table,
    // where x starts at 8.
    zeltest::clickAt (*page, {4, 140});
    EXPECT_EQ (flicks.started, before + 1);
}

// The pages exist before the mode changes, so this covers switching while they are open. The style
// is read without settle, so the change has to arrive synchronously.
TEST_F (SectionPages, KnobModeSwitchesEveryKnob)
{
    const auto pages = allPages();
    std::vector<std::unique_ptr<IphoneEditorBase>> built;
    for (const auto& pageCase : pages)
        built.push_back (pageCase.make (proc(), nullptr));
    for (const auto& [mode, style] :
         {std::pair (1, juce::Slider::RotaryHorizontalVerticalDrag), std::pair (0, juce::Slider::Rotary)})
    {
        // Mode 0 comes last and is what the shared processor keeps for the tests after this one.
        proc().setKnobMode (mode);
        for (size_t i = 0; i < built.size(); ++i)
            for (auto* child : built[i]->getChildren())
            {
                if (auto* knob = dynamic_cast<juce::Slider*> (child))
                {
                    EXPECT_EQ (knob->getSliderStyle(), style) << pages[i].name << " mode " << mode;
                }
            }
    }
}

TEST_F (SectionPages, SnapshotsShowTheBackgroundAndTheOscillatorBar)
{
    // Values off the defaults so that the knobs, toggles and choosers show something.
    for (const auto& [index, value] :
         {std::pair (1, 7.0f), std::pair (3, 8.0f), std::pair (7, 1.0f), std::pair (130, 4.0f),
          std::pair (57, 3.5f), std::pair (60, 1.0f), std::pair (46, 1.0f)})
        proc().setParameterValue (index, value);

    // Must match the background the pages paint; the bar's expected colour is worked out from it
    // as well.
    const juce::Colour background (0xff323e44);
    for (const auto& pageCase : allPages())
    {
        auto page = pageCase.make (proc(), nullptr);
        // Runs a pending refresh so that the picture shows the values set above.
        settle (*page);
        const auto image = zeltest::paintToImage (*page);
        // The fixed pixel positions below hold for this size only, so a wrong size ends the test.
        ASSERT_EQ (image.getWidth(), 568);
        ASSERT_EQ (image.getHeight(), 143);
        EXPECT_EQ (zeltest::pixelAt (image, 2, 141), background) << pageCase.name;
        EXPECT_EQ (zeltest::pixelAt (image, 565, 141), background) << pageCase.name;
        if (pageCase.name.startsWith ("osc"))
        {
            // The bar between the pulse captions: 0xc0ffffff over the background.
            const auto bar = zeltest::pixelAt (image, 440, 60);
            // With an alpha of 0xc0, about 0.75, white lifts the background's red from 50 to about
            // 204 and its blue from 68 to about 209. The tolerance of 2 allows for rounding in the
            // blend.
            const auto expected = background.overlaidWith (juce::Colour (0xc0ffffff));
            EXPECT_NEAR (bar.getRed(), expected.getRed(), 2) << pageCase.name;
            EXPECT_NEAR (bar.getBlue(), expected.getBlue(), 2) << pageCase.name;
            // Two rows further down the background must be back, which keeps the bar thin.
            EXPECT_EQ (zeltest::pixelAt (image, 440, 62), background) << pageCase.name;
        }
        // Every knob shows its value as text in its centre.
        for (auto* child : page->getChildren())
        {
            if (dynamic_cast<juce::Slider*> (child) == nullptr)
                continue;
            // A window of 28 by 14 pixels around the knob's centre, where the value is written.
            const auto centre = child->getBounds().withSizeKeepingCentre (28, 14);
            int bright = 0;
            for (int y = centre.getY(); y < centre.getBottom(); ++y)
                for (int x = centre.getX(); x < centre.getRight(); ++x)
                    bright += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
            // More than 10 of the 392 pixels must be bright. The background can't add to them, as
            // its brightness is about 0.27, below the threshold of 0.5.
            EXPECT_GT (bright, 10) << pageCase.name << " " << child->getComponentID();
        }
        EXPECT_TRUE (zeltest::saveSnapshot (image, "page-" + pageCase.name).existsAsFile());
    }
}
