// The embedded resources: the font byte for byte, and every generated picture's size, states and
// frame geometry, read back from the PNGs the program carries.
#include "InkUtil.h"
#include "resources/ZelResources.h"
#include "tools/pictures/PictureGeometry.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Image embeddedImage (const char* name)
{
    const auto* r = zelres::find (name);
    if (r == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (r->data, (size_t)r->size);
}

const char* const iconNames[] = {"left_arrow", "right_arrow", "list",   "info",     "import",
                                 "share",      "write",       "upload", "settings", "keyboard"};

bool isLit (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getBlue() > 150 && c.getRed() < 150;
}
} // namespace

TEST (Resources, FontIsEmbeddedByteForByte)
{
    const auto* font = zelres::find ("Alata-Regular.ttf");
    ASSERT_NE (font, nullptr);
    juce::MemoryBlock source;
    ASSERT_TRUE (juce::File (ZEL_SOURCE_DIR "/resources/fonts/Alata-Regular.ttf").loadFileAsData (source));
    ASSERT_EQ ((size_t)font->size, source.getSize());
    EXPECT_EQ (std::memcmp (font->data, source.getData(), source.getSize()), 0);
    EXPECT_EQ (font->data[font->size], '\0'); // the terminator past the end is not counted

    auto typeface = juce::Typeface::createSystemTypefaceFor (font->data, (size_t)font->size);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Alata");
}

TEST (Resources, LookupIsByExactFileName)
{
    EXPECT_EQ (zelres::find ("no_such_file.png"), nullptr);
    EXPECT_EQ (zelres::find ("alata-regular.ttf"), nullptr);
    EXPECT_EQ (zelres::find (""), nullptr);
    for (const auto* r : zelres::all())
        EXPECT_EQ (zelres::find (r->name), r);
}

TEST (Resources, IconTriplesShareOneGlyphAndDifferByState)
{
    for (const char* icon : iconNames)
    {
        const juce::String base = juce::String (icon) + "_button_";
        const auto normal = embeddedImage ((base + "normal.png").toRawUTF8());
        const auto over = embeddedImage ((base + "over.png").toRawUTF8());
        const auto down = embeddedImage ((base + "down.png").toRawUTF8());
        ASSERT_TRUE (normal.isValid() && over.isValid() && down.isValid()) << icon;
        for (const auto* img : {&normal, &over, &down})
        {
            EXPECT_EQ (img->getWidth(), 128) << icon;
            EXPECT_EQ (img->getHeight(), 128) << icon;
            EXPECT_EQ (img->getPixelAt (0, 0).getAlpha(), 0) << icon << ": transparent background";
        }

        // The same shape in each state: normal and over have their ink in the same place.
        const auto box = normal.getBounds();
        const auto normalInk = lnftest::inkBounds (normal, box, 60);
        EXPECT_EQ (normalInk, lnftest::inkBounds (over, box, 60)) << icon;
        EXPECT_GT (std::max (normalInk.getWidth(), normalInk.getHeight()), 80)
            << icon << ": the glyph fills the icon";
        EXPECT_GT (std::min (normalInk.getWidth(), normalInk.getHeight()), 48) << icon;

        // Over is white at full strength, normal a softer grey, down the accent colour and smaller.
        double maxNormal = 0.0, maxOver = 0.0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
            {
                maxNormal = std::max (maxNormal, (double)normal.getPixelAt (x, y).getFloatAlpha());
                maxOver = std::max (maxOver, (double)over.getPixelAt (x, y).getFloatAlpha());
            }
        EXPECT_NEAR (maxNormal, 0.75, 0.02) << icon;
        EXPECT_NEAR (maxOver, 1.0, 0.01) << icon;
        const auto downInk = lnftest::inkBounds (down, box, 60);
        EXPECT_TRUE (normalInk.contains (downInk)) << icon << ": pressed sinks inwards";
        EXPECT_LT (downInk.getWidth(), normalInk.getWidth()) << icon;
        bool foundAccent = false;
        for (int y = downInk.getY(); y < downInk.getBottom() && !foundAccent; ++y)
            for (int x = downInk.getX(); x < downInk.getRight() && !foundAccent; ++x)
            {
                const auto c = down.getPixelAt (x, y);
                foundAccent = c.getAlpha() == 255 && c.getBlue() > c.getRed() + 80;
            }
        EXPECT_TRUE (foundAccent) << icon;
    }
}

TEST (Resources, TrashIconIs128Square)
{
    const auto trash = embeddedImage ("trash_button_normal.png");
    ASSERT_TRUE (trash.isValid());
    EXPECT_EQ (trash.getBounds(), juce::Rectangle<int> (0, 0, 128, 128));
    EXPECT_GT (lnftest::inkBounds (trash, trash.getBounds(), 60).getHeight(), 64);
}

TEST (Resources, MetersHave101FramesThatFillAsSpecified)
{
    struct Case
    {
        const char* name;
        int frame;
        bool leftQuarterLit, rightQuarterLit;
    } cases[] = {
        // Unipolar: lit from the left edge over frame/100 of the width.
        {"HorizontalMeter140u@2x.png", 0, false, false},
        {"HorizontalMeter140u@2x.png", 50, true, false},
        {"HorizontalMeter140u@2x.png", 100, true, true},
        // Bipolar: frame 50 is the centre; lower frames light to the left, higher to the right.
        {"HorizontalMeter140b@2x.png", 0, true, false},
        {"HorizontalMeter140b@2x.png", 50, false, false},
        {"HorizontalMeter140b@2x.png", 100, false, true},
    };
    for (const auto& c : cases)
    {
        const auto strip = embeddedImage (c.name);
        ASSERT_TRUE (strip.isValid()) << c.name;
        ASSERT_EQ (strip.getWidth(), 280) << c.name;
        ASSERT_EQ (strip.getHeight(), 101 * 12) << c.name;
        const int mid = c.frame * 12 + 6;
        EXPECT_EQ (isLit (strip.getPixelAt (70, mid)), c.leftQuarterLit) << c.name << " frame " << c.frame;
        EXPECT_EQ (isLit (strip.getPixelAt (210, mid)), c.rightQuarterLit) << c.name << " frame " << c.frame;
        EXPECT_GT (strip.getPixelAt (140 + 20, mid).getAlpha(), 200) << "the track is opaque";
    }

    // The unipolar bar's length is proportional to the frame number.
    const auto strip = embeddedImage ("HorizontalMeter140u@2x.png");
    for (int frame : {1, 25, 50, 73, 99})
    {
        int lit = 0;
        for (int x = 0; x < 280; ++x)
            lit += isLit (strip.getPixelAt (x, frame * 12 + 6)) ? 1 : 0;
        EXPECT_NEAR (lit, 280 * frame / 100, 2) << "frame " << frame;
    }
}

TEST (Resources, RoutingDiagramFramesFollowTheConnectionOrder)
{
    using namespace zelpictures;
    const auto diagram = embeddedImage ("routing_diagram@2x.png");
    ASSERT_TRUE (diagram.isValid());
    ASSERT_EQ (diagram.getWidth(), 704);
    ASSERT_EQ (diagram.getHeight(), 672);

    // Mean opacity of a box's outline band: bright boxes take part, dimmed ones do not.
    auto boxAlpha = [&] (int frame, RoutingBox b)
    {
        const auto& r = routingBoxes[b];
        const juce::Rectangle<int> outline (r.x + 10, frame * 224 + r.y, r.w - 20, 3); // top edge
        return lnftest::meanAlpha (diagram, outline);
    };
    struct Case
    {
        int frame;
        bool out2Lit, amp2Lit;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const auto& c : cases)
    {
        EXPECT_GT (boxAlpha (c.frame, amp1), 0.5) << "frame " << c.frame;
        EXPECT_EQ (boxAlpha (c.frame, out2) > 0.5, c.out2Lit) << "frame " << c.frame;
        EXPECT_EQ (boxAlpha (c.frame, amp2) > 0.5, c.amp2Lit) << "frame " << c.frame;
    }
    // Serial draws its chain in one row: FLT 2 sits between FLT 1 and FLT 3 on the top row, joined
    // to FLT 1 by a line, and nothing stands in the bottom row under the filters. The parallel frames
    // keep FLT 2 in the bottom row.
    const int joinX = (routingBox (0, flt1).right() + routingBox (0, flt2).x) / 2;
    EXPECT_GT (diagram.getPixelAt (joinX, routingBox (0, flt1).centreY()).getAlpha(), 100);
    for (int frame = 0; frame < 3; ++frame)
    {
        const auto& r = routingBoxes[flt2];
        const double bottomRowFilter =
            lnftest::meanAlpha (diagram, {r.x + 10, frame * 224 + r.y, r.w - 20, 3});
        EXPECT_EQ (bottomRowFilter > 0.5, frame != 0) << "frame " << frame;
    }
}
