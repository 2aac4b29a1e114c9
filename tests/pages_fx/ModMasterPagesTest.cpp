// The modulation page (four instances, two slots each) and the master page: which parameter each
// control writes and shows, the choice lists of the selectors, the layout at two widths, where a
// press starts a swipe, and the response knob that moves in tenths.
#include "PagesFxSupport.h"

#include "ui/pages/IphoneMasterEditor.h"
#include "ui/pages/IphoneModEditor.h"

using pagestest::control;
using pagestest::flush;
using pagestest::xOf;

namespace
{
// Control IDs of one modulation page in the order of the parameters they edit: slot s+1 source 1,
// source 2, destination, depth, then slot s+2 the same.
const char* const modControls[] = {"firstSource1",  "firstSource2",  "firstDestination",  "firstDepth",
                                   "secondSource1", "secondSource2", "secondDestination", "secondDepth"};
} // namespace

TEST (ModPage, EachInstanceEditsItsTwoSlots)
{
    auto& p = pagestest::processor();
    for (const int firstSlot : {0, 2, 4, 6})
    {
        SCOPED_TRACE ("firstSlot " + std::to_string (firstSlot));
        IphoneModEditor page (p, nullptr, firstSlot);
        EXPECT_EQ (control<juce::Label> (page, "firstTitle").getText(),
                   "MOD " + juce::String (firstSlot + 1));
        EXPECT_EQ (control<juce::Label> (page, "secondTitle").getText(),
                   "MOD " + juce::String (firstSlot + 2));

        // Distinct values on the eight parameters of the two slots (84 + 4 x firstSlot on), so
        // that a control bound to a neighbour's parameter shows the wrong one.
        const int first = 84 + 4 * firstSlot;
        const float shown[] = {12, 20, 2, -3.5f, 55, 1, 44, 7.2f};
        for (int k = 0; k < 8; ++k)
            p.setParameterValue (first + k, shown[k]);
        flush (page);
        for (int k = 0; k < 8; ++k)
        {
            SCOPED_TRACE (modControls[k]);
            auto& c = control<juce::Component> (page, modControls[k]);
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                EXPECT_EQ (box->getSelectedItemIndex(), (int)shown[k]);
            else
                EXPECT_NEAR (dynamic_cast<juce::Slider&> (c).getValue(), shown[k], 1e-4);
        }

        // Moving each control writes its own parameter.
        const float sent[] = {3, 4, 5, 6.1f, 7, 8, 9, -9.9f};
        for (int k = 0; k < 8; ++k)
        {
            auto& c = control<juce::Component> (page, modControls[k]);
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                box->setSelectedItemIndex ((int)sent[k], juce::sendNotificationSync);
            else
                dynamic_cast<juce::Slider&> (c).setValue (sent[k], juce::sendNotificationSync);
        }
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR (p.getParameterValue (first + k), sent[k], 1e-4) << modControls[k];
    }
}

TEST (ModPage, SelectorsListTheParameterChoices)
{
    auto& p = pagestest::processor();
    IphoneModEditor page (p, nullptr, 0);
    p.setParameterValue (84, 12);
    flush (page);

    for (const char* id : {"firstSource1", "firstSource2", "secondSource1", "secondSource2"})
    {
        SCOPED_TRACE (id);
        auto& box = control<juce::ComboBox> (page, id);
        ASSERT_EQ (box.getNumItems(), 56);
        EXPECT_EQ (box.getItemText (0), "None"); // not the placeholder "None" and a tab
        EXPECT_EQ (box.getItemText (55), "OSC 4 Noise (+-)");
        EXPECT_EQ (box.getItemId (55), 56);
        for (int i = 0; i < box.getNumItems(); ++i)
            EXPECT_NE (box.getItemText (i), "BreathBipoler");
    }
    EXPECT_EQ (control<juce::ComboBox> (page, "firstSource1").getText(), "EG 1 (+)");

    for (const char* id : {"firstDestination", "secondDestination"})
    {
        SCOPED_TRACE (id);
        auto& box = control<juce::ComboBox> (page, id);
        ASSERT_EQ (box.getNumItems(), 45);
        EXPECT_EQ (box.getItemText (0), "None");
        EXPECT_EQ (box.getItemText (44), "Enhancer Mix");
    }
    // The third destination item sends its position.
    control<juce::ComboBox> (page, "firstDestination").setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getParameterValue (86), 2.0f);
    EXPECT_EQ (control<juce::ComboBox> (page, "firstDestination").getText(), "OSC Master PWM Width");
}

TEST (ModPage, LayoutFollowsTheCentreExceptTheFirstTitle)
{
    IphoneModEditor page (pagestest::processor(), nullptr, 2);
    const auto ids = {"firstTitle", "secondTitle",   "firstSource1",  "firstSource2",      "firstDestination",
                      "firstDepth", "secondSource1", "secondSource2", "secondDestination", "secondDepth"};
    EXPECT_EQ (xOf (page, ids), (std::vector<int>{8, 292, 28, 28, 162, 180, 296, 296, 430, 448}));
    page.setSize (668, 143);
    EXPECT_EQ (xOf (page, ids), (std::vector<int>{8, 342, 78, 78, 212, 230, 346, 346, 480, 498}));
    EXPECT_EQ (control<juce::Component> (page, "firstSource2").getY(), 104);
    EXPECT_EQ (control<juce::Component> (page, "firstDestination").getY(), 48);
}

TEST (ModPage, PressesOutsideTheControlsStartASwipe)
{
    pagestest::CountingFlickListener flicks;
    IphoneModEditor page (pagestest::processor(), &flicks, 0);
    struct Case
    {
        const char* what;
        juce::Point<int> at;
        bool swipes;
    };
    const Case cases[] = {
        {"first title", {30, 20}, true},   {"second title", {310, 20}, true},
        {"background", {150, 130}, true},  {"source selector", {60, 70}, false},
        {"depth knob", {208, 108}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int before = flicks.started;
        auto* target = zeltest::clickAt (page, c.at);
        EXPECT_EQ (target == &page, c.swipes);
        EXPECT_EQ (flicks.started - before, c.swipes ? 1 : 0);
    }
}

TEST (MasterPage, KnobsEditTheOutputAndBreathParameters)
{
    auto& p = pagestest::processor();
    IphoneMasterEditor page (p, nullptr);
    struct Case
    {
        const char* id;
        int parameter;
        float shown, sent;
    };
    const Case cases[] = {
        {"response", 144, 7, 20},     {"analog", 151, 3.3f, 9.1f}, {"lowGain", 121, -12.5f, 17.9f},
        {"highGain", 122, 6.4f, -18}, {"tune", 128, -37, 44},      {"volume", 129, 8.8f, 0.1f},
    };
    for (const auto& c : cases)
        p.setParameterValue (c.parameter, c.shown);
    flush (page);
    for (const auto& c : cases)
        EXPECT_NEAR (control<juce::Slider> (page, c.id).getValue(), c.shown, 1e-4) << c.id;
    for (const auto& c : cases)
        control<juce::Slider> (page, c.id).setValue (c.sent, juce::sendNotificationSync);
    for (const auto& c : cases)
        EXPECT_NEAR (p.getParameterValue (c.parameter), c.sent, 1e-4) << c.id;
}

TEST (MasterPage, ResponseKnobMovesInTenthsOverTheContinuousHostParameter)
{
    // The host parameters of continuous rows take any value of their range (the table's step of 1
    // is not applied to them), so the response knob's tenths reach the parameter and stay.
    auto& p = pagestest::processor();
    IphoneMasterEditor page (p, nullptr);
    flush (page);
    auto& response = control<juce::Slider> (page, "response");
    response.setValue (12.3, juce::sendNotificationSync);
    EXPECT_NEAR (p.getParameterValue (144), 12.3f, 1e-5);
    flush (page);
    EXPECT_NEAR (response.getValue(), 12.3, 1e-9);

    // A value from elsewhere between two tenths: the knob shows it in its own step, the
    // parameter keeps it.
    p.setParameterValue (144, 7.46f);
    flush (page);
    EXPECT_NEAR (response.getValue(), 7.5, 1e-9);
    EXPECT_NEAR (p.getParameterValue (144), 7.46f, 1e-5);
}

TEST (MasterPage, KnobsFollowTheCentreWhileBothTitlesStay)
{
    IphoneMasterEditor page (pagestest::processor(), nullptr);
    const auto ids = {"breathTitle", "masterTitle", "response", "analog",
                      "lowGain",     "highGain",    "tune",     "volume"};
    EXPECT_EQ (xOf (page, ids), (std::vector<int>{8, 112, 24, 120, 208, 296, 384, 472}));
    // Each caption is centred over its knob.
    for (auto [knob, caption] : {std::pair{"lowGain", "lowGainCaption"}, std::pair{"volume", "volumeCaption"},
                                 std::pair{"response", "responseCaption"}})
        EXPECT_EQ (control<juce::Component> (page, knob).getBounds().getCentreX(),
                   control<juce::Component> (page, caption).getBounds().getCentreX());
    page.setSize (768, 143);
    EXPECT_EQ (xOf (page, ids), (std::vector<int>{8, 112, 124, 220, 308, 396, 484, 572}));
}

TEST (ModMasterPages, KnobThumbColours)
{
    auto& p = pagestest::processor();
    IphoneModEditor mod (p, nullptr, 4);
    IphoneMasterEditor master (p, nullptr);
    struct Case
    {
        juce::Component* page;
        const char* knob;
        const char* colour;
    };
    const Case cases[] = {
        {&mod, "firstDepth", "yellow"}, {&mod, "secondDepth", "yellow"}, {&master, "response", "green"},
        {&master, "analog", "cyan"},    {&master, "lowGain", "blue"},    {&master, "highGain", "blue"},
        {&master, "tune", "cyan"},      {&master, "volume", "red"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (pagestest::paintedThumb (*c.page, c.knob), c.colour) << c.knob;
}

TEST (ModMasterPages, Snapshots)
{
    auto& p = pagestest::processor();
    for (const int firstSlot : {0, 6})
    {
        IphoneModEditor page (p, nullptr, firstSlot);
        flush (page);
        pagestest::snapshot (page, "pages_fx_mod_" + juce::String (firstSlot + 1));
    }
    IphoneMasterEditor master (p, nullptr);
    flush (master);
    pagestest::snapshot (master, "pages_fx_master");
}
