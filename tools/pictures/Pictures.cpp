/*
 * Turns a picture's file name into a JUCE image drawn wholly in code. drawPicture tests three
 * fixed names first, two meter strips and a routing diagram, and splits other names into an icon
 * and a state for drawIcon. drawIcon rejects unknown words, sets scale, opacity and colour, and
 * lets drawGlyph pick the helpers that draw the shape in a 128-unit square. The strips and the
 * diagram stack their frames from top to bottom, at the sizes given in PictureGeometry.h.
 */
#include "tools/pictures/Pictures.h"
#include "tools/pictures/PictureGeometry.h"

#include <array>
#include <cmath>

namespace zelpictures
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The icon states: normal is a soft grey, over is white, down is the accent colour drawn a
// little smaller, so a press visibly sinks.
const juce::Colour normalColour = juce::Colour (0xffd4dadd).withAlpha (0.75f);
const juce::Colour overColour = juce::Colours::white;
const juce::Colour downColour = juce::Colour (0xff42a2c8);
constexpr float downInset = 4.0f;

// Rounded joints and ends reach half the width past the outermost points, so points must stay that
// far inside the square: a 16-wide line ending at y 108 paints down to 116.
void strokeLine (juce::Graphics& g, const juce::Path& p, float width)
{
    g.strokePath (p,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Leaves the path open, so a stroke doesn't join the last point to the first; the tray and the
// trash can get their open tops from that.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    return p;
}

void drawArrow (juce::Graphics& g, bool pointsLeft)
{
    const float tipX = pointsLeft ? 34.0f : 94.0f;
    const float tailX = pointsLeft ? 80.0f : 48.0f;
    strokeLine (g, polyline ({{tailX, 20.0f}, {tipX, 64.0f}, {tailX, 108.0f}}), 16.0f);
}

void drawList (juce::Graphics& g)
{
    for (float y : {34.0f, 64.0f, 94.0f})
    {
        g.fillEllipse (14.0f, y - 9.0f, 18.0f, 18.0f);
        strokeLine (g, polyline ({{48.0f, y}, {112.0f, y}}), 12.0f);
    }
}

void drawInfo (juce::Graphics& g)
{
    juce::Path ring;
    ring.addEllipse (12.0f, 12.0f, 104.0f, 104.0f);
    g.strokePath (ring, juce::PathStrokeType (10.0f));
    g.fillEllipse (55.0f, 28.0f, 18.0f, 18.0f);
    strokeLine (g, polyline ({{64.0f, 60.0f}, {64.0f, 96.0f}}), 14.0f);
}

void drawTray (juce::Graphics& g)
{
    strokeLine (g, polyline ({{18.0f, 78.0f}, {18.0f, 108.0f}, {110.0f, 108.0f}, {110.0f, 78.0f}}), 11.0f);
}

// The head offset changes sign with the direction because y grows downwards. From 12 to 84 the
// arrow points down and its barbs start at 84 - 26 = 58; from 88 to 14 it points up and they start
// at 40.
void drawVerticalArrow (juce::Graphics& g, float fromY, float toY)
{
    const float head = toY > fromY ? -26.0f : 26.0f;
    strokeLine (g, polyline ({{64.0f, fromY}, {64.0f, toY}}), 12.0f);
    strokeLine (g, polyline ({{38.0f, toY + head}, {64.0f, toY}, {90.0f, toY + head}}), 12.0f);
}

void drawShare (juce::Graphics& g)
{
    strokeLine (g, polyline ({{92.0f, 28.0f}, {34.0f, 64.0f}, {92.0f, 100.0f}}), 9.0f);
    for (auto c : {juce::Point<float> (92.0f, 28.0f), {34.0f, 64.0f}, {92.0f, 100.0f}})
        g.fillEllipse (c.x - 16.0f, c.y - 16.0f, 32.0f, 32.0f);
}

void drawWrite (juce::Graphics& g)
{
    // An upright pencil turned 45 degrees, its tip to the lower left.
    juce::Path body;
    body.addRoundedRectangle (52.0f, 12.0f, 24.0f, 76.0f, 3.0f);
    juce::Path tip = polyline ({{52.0f, 88.0f}, {64.0f, 114.0f}, {76.0f, 88.0f}});
    juce::Path band = polyline ({{52.0f, 28.0f}, {76.0f, 28.0f}});
    // A positive angle turns clockwise on screen. The tip at (64, 114), 50 below the centre, lands
    // near (28.6, 99.4). All three paths need this same turn to stay joined.
    const auto turn = juce::AffineTransform::rotation (pi / 4.0f, 64.0f, 64.0f);
    body.applyTransform (turn);
    tip.applyTransform (turn);
    band.applyTransform (turn);
    strokeLine (g, body, 9.0f);
    strokeLine (g, tip, 9.0f);
    strokeLine (g, band, 7.0f);
}

void drawSettings (juce::Graphics& g)
{
    // A gear of eight teeth with a round hole.
    juce::Path gear;
    const float rIn = 40.0f, rOut = 56.0f;
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i)
    {
        // Angle 0 points up and grows clockwise, since x uses the sine and y the negated cosine.
        // Teeth are about 0.785 radians apart: tooth 0 ends at 0.36 and tooth 1 starts at 0.425,
        // so half-widths above 0.39 would make neighbours overlap.
        const float a = 2.0f * pi * (float)i / (float)teeth;
        const float pts[4][2] = {{rIn, a - 0.36f}, {rOut, a - 0.20f}, {rOut, a + 0.20f}, {rIn, a + 0.36f}};
        for (int k = 0; k < 4; ++k)
        {
            const juce::Point<float> p (64.0f + pts[k][0] * std::sin (pts[k][1]),
                                        64.0f - pts[k][0] * std::cos (pts[k][1]));
            if (i == 0 && k == 0)
                gear.startNewSubPath (p);
            else
                gear.lineTo (p);
        }
    }
    gear.closeSubPath();
    gear.addEllipse (44.0f, 44.0f, 40.0f, 40.0f);
    // Even-odd filling leaves the inner circle empty because it lies inside both outlines. With
    // non-zero winding the hole would depend on the directions the outlines run in.
    gear.setUsingNonZeroWinding (false);
    g.fillPath (gear);
}

void drawKeyboard (juce::Graphics& g)
{
    const float x0 = 10.0f, y0 = 28.0f, w = 108.0f, h = 72.0f;
    juce::Path frame;
    frame.addRoundedRectangle (x0, y0, w, h, 6.0f);
    g.strokePath (frame, juce::PathStrokeType (7.0f));
    const int keys = 7;
    const float keyW = w / (float)keys;
    for (int k = 1; k < keys; ++k)
    {
        const float x = x0 + keyW * (float)k;
        g.fillRect (x - 2.0f, y0, 4.0f, h);
        if (k != 3) // no black key between the third and fourth white key
            g.fillRect (x - 6.0f, y0, 12.0f, h * 0.58f);
    }
}

void drawTrash (juce::Graphics& g)
{
    strokeLine (g, polyline ({{20.0f, 30.0f}, {108.0f, 30.0f}}), 10.0f);
    strokeLine (g, polyline ({{48.0f, 30.0f}, {52.0f, 14.0f}, {76.0f, 14.0f}, {80.0f, 30.0f}}), 8.0f);
    juce::Path can = polyline ({{30.0f, 42.0f}, {38.0f, 114.0f}, {90.0f, 114.0f}, {98.0f, 42.0f}});
    strokeLine (g, can, 9.0f);
    for (float x : {50.0f, 64.0f, 78.0f})
        strokeLine (g, polyline ({{x, 56.0f}, {x, 98.0f}}), 7.0f);
}

// Paints with the colour and transform already set on g. A name without a branch draws nothing, so
// a new icon needs a branch here and an entry in drawIcon's list; the entry alone would give a
// valid but blank image.
void drawGlyph (juce::Graphics& g, const juce::String& icon)
{
    if (icon == "left_arrow")
        drawArrow (g, true);
    else if (icon == "right_arrow")
        drawArrow (g, false);
    else if (icon == "list")
        drawList (g);
    else if (icon == "info")
        drawInfo (g);
    else if (icon == "import")
    {
        drawTray (g);
        drawVerticalArrow (g, 12.0f, 84.0f);
    }
    else if (icon == "share")
        drawShare (g);
    else if (icon == "write")
        drawWrite (g);
    else if (icon == "upload")
    {
        drawTray (g);
        drawVerticalArrow (g, 88.0f, 14.0f);
    }
    else if (icon == "settings")
        drawSettings (g);
    else if (icon == "keyboard")
        drawKeyboard (g);
    else if (icon == "trash")
        drawTrash (g);
}

juce::Image drawIcon (const juce::String& icon, const juce::String& state)
{
    juce::Colour colour;
    float inset = 0.0f;
    if (state == "normal")
        colour = normalColour;
    else if (state == "over")
        colour = overColour;
    else if (state == "down")
    {
        colour = downColour;
        inset = downInset;
    }
    else
        return {};
    static const juce::StringArray known{"left_arrow", "right_arrow", "list",  "info",
                                         "import",     "share",       "write", "upload",
                                         "settings",   "keyboard",    "trash"};
    // Checked before the image is made, so an unknown icon gives an invalid image and not an empty
    // transparent one.
    if (!known.contains (icon))
        return {};

    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    {
        juce::Graphics g (image);
        // Fits the 128-unit square inside the inset. For the down state s = (128 - 8) / 128 =
        // 0.9375, so 0 to 128 lands on 4 to 124. Scaling comes before the shift, or the inset
        // would be scaled too.
        const float s = ((float)iconSize - 2.0f * inset) / 128.0f;
        g.addTransform (juce::AffineTransform::scale (s).translated (inset, inset));
        // Draw opaque, then apply the state's opacity to the whole glyph so overlapping strokes do
        // not show darker seams.
        g.beginTransparencyLayer (colour.getFloatAlpha());
        g.setColour (colour.withAlpha (1.0f));
        drawGlyph (g, icon);
        g.endTransparencyLayer();
    }
    return image;
}

// Meter strips: 101 frames of 12 rows; a dark track with a lit bar.
const juce::Colour meterTrack (0xff12171a);
const juce::Colour meterEdge (0xff3a4650);
const juce::Colour meterLit (0xff4fb8e0);

// Frame 0 is at the top. Unipolar bars grow from the left edge: frame 25 lights 280 * 25 / 100 =
// 70 pixels. Bipolar bars grow away from the middle, which is frame 50: frame 25 lights x 70 to
// 140 and frame 75 lights 140 to 210.
juce::Image drawMeter (bool bipolar)
{
    juce::Image image (juce::Image::ARGB, meterWidth, meterFrameHeight * meterFrames, true);
    juce::Graphics g (image);
    const float w = (float)meterWidth;
    const float centre = w * 0.5f;
    for (int frame = 0; frame < meterFrames; ++frame)
    {
        const float top = (float)(frame * meterFrameHeight);
        g.setColour (meterTrack);
        g.fillRect (0.0f, top + 1.0f, w, 10.0f);
        g.setColour (meterEdge);
        g.drawRect (0.0f, top + 1.0f, w, 10.0f, 1.0f);

        float from = 0.0f, to = 0.0f;
        if (!bipolar)
            to = w * (float)frame / 100.0f;
        else if (frame < 50)
        {
            from = centre - centre * (float)(50 - frame) / 50.0f;
            to = centre;
        }
        else
        {
            from = centre;
            to = centre + centre * (float)(frame - 50) / 50.0f;
        }
        // Unipolar frame 0 and bipolar frame 50 have a bar of zero width, so they show no lit
        // part.
        if (to > from)
        {
            g.setColour (meterLit);
            g.fillRect (from, top + 2.0f, to - from, 8.0f);
        }
        if (bipolar)
        {
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            g.fillRect (centre - 1.0f, top, 2.0f, (float)meterFrameHeight);
        }
    }
    return image;
}

// Routing diagram: three frames (serial, parallel 1, parallel 2) of boxes joined by lines.
const juce::Colour lineColour = juce::Colours::white.withAlpha (0.8f);
const juce::Colour dimColour = juce::Colours::white.withAlpha (0.22f);

// Sets its own colour and leaves it set, and the joining dot in drawRouting is painted with it. An
// arrow needs at least two points, because the last two give its direction.
void drawConnection (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, bool arrow)
{
    g.setColour (lineColour);
    g.strokePath (polyline (points),
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (!arrow)
        return;
    auto end = *(points.end() - 1);
    auto before = *(points.end() - 2);
    const float angle = std::atan2 (end.y - before.y, end.x - before.x);
    juce::Path head;
    // The tip sits at the origin and points right, so rotating first and moving second puts it
    // exactly on the end point.
    head.addTriangle (0.0f, 0.0f, -16.0f, -8.0f, -16.0f, 8.0f);
    g.fillPath (head, juce::AffineTransform::rotation (angle).translated (end));
}

juce::Image drawRouting (juce::Typeface::Ptr typeface)
{
    juce::Image image (juce::Image::ARGB, routingWidth, routingFrameHeight * routingFrames, true);
    juce::Graphics g (image);
    const juce::Font heading (juce::FontOptions (typeface).withHeight (30.0f));
    const juce::Font label (juce::FontOptions (typeface).withHeight (26.0f));
    const char* labels[routingBoxCount] = {"OUT 1", "OUT 2", "FLT 1", "FLT 2", "FLT 3", "AMP 1", "AMP 2"};

    using P = juce::Point<float>;
    for (int frame = 0; frame < routingFrames; ++frame)
    {
        // Undoes the origin shift after each frame. Shifts add up, so without this the third frame
        // would start at 224 + 448 = 672, just past the bottom of the image.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (0, frame * routingFrameHeight);
        auto box = [frame] (RoutingBox b) { return routingBox (frame, b); };
        auto leftMid = [&box] (RoutingBox b) { return P ((float)box (b).x, (float)box (b).centreY()); };
        auto rightMid = [&box] (RoutingBox b)
        { return P ((float)box (b).right(), (float)box (b).centreY()); };
        // Where the two filter outputs meet in the parallel 1 frame, halfway between FLT 1 and FLT
        // 3: (320 + 400) / 2 = 360.
        const float joinX = (float)(box (flt1).right() + box (flt3).x) * 0.5f;
        const float topY = (float)box (flt1).centreY();
        const float bottomY = (float)box (flt2).centreY();

        g.setColour (lineColour);
        g.setFont (heading);
        const int headY = 8, headH = 40;
        g.drawText ("OSC", box (out1).x, headY, routingBoxW, headH, juce::Justification::centred);
        g.drawText ("FILTER", box (flt1).x, headY, box (flt3).right() - box (flt1).x, headH,
                    juce::Justification::centred);
        g.drawText ("AMP", box (amp1).x, headY, routingBoxW, headH, juce::Justification::centred);

        // In RoutingBox order, like the labels. OUT 2 is idle in the serial frame, and AMP 2 is
        // lit in parallel 2 only.
        const bool dim[routingBoxCount] = {false, frame == 0, false, false, false, false, frame != 2};
        g.setFont (label);
        for (int b = 0; b < routingBoxCount; ++b)
        {
            const auto r = box (static_cast<RoutingBox> (b));
            g.setColour (dim[b] ? dimColour : lineColour);
            g.drawRoundedRectangle ((float)r.x + 1.5f, (float)r.y + 1.5f, (float)r.w - 3.0f,
                                    (float)r.h - 3.0f, 8.0f, 3.0f);
            g.drawText (labels[b], r.x, r.y, r.w, r.h, juce::Justification::centred);
        }

        drawConnection (g, {rightMid (out1), leftMid (flt1)}, true);
        drawConnection (g, {rightMid (flt3), leftMid (amp1)}, true);
        if (frame == 0)
        {
            drawConnection (g, {rightMid (flt1), leftMid (flt2)}, true);
            drawConnection (g, {rightMid (flt2), leftMid (flt3)}, true);
        }
        else if (frame == 1)
        {
            drawConnection (g, {rightMid (out2), leftMid (flt2)}, true);
            drawConnection (g, {rightMid (flt1), P (joinX, topY)}, false);
            // FLT 2 runs right to x 360, then up from y 180 to 88 to meet FLT 1. Neither line has
            // an arrow there; one shared arrow goes on to FLT 3.
            drawConnection (g, {rightMid (flt2), P (joinX, bottomY), P (joinX, topY)}, false);
            g.fillEllipse (joinX - 6.0f, topY - 6.0f, 12.0f, 12.0f);
            drawConnection (g, {P (joinX, topY), leftMid (flt3)}, true);
        }
        else
        {
            drawConnection (g, {rightMid (out2), leftMid (flt2)}, true);
            drawConnection (g, {rightMid (flt1), leftMid (flt3)}, true);
            drawConnection (g, {rightMid (flt2), leftMid (amp2)}, true);
        }
    }
    return image;
}
} // namespace

juce::Image drawPicture (const juce::String& fileName, juce::Typeface::Ptr typeface)
{
    if (fileName == "HorizontalMeter140u@2x.png")
        return drawMeter (false);
    if (fileName == "HorizontalMeter140b@2x.png")
        return drawMeter (true);
    if (fileName == "routing_diagram@2x.png")
        return drawRouting (typeface);

    // <icon>_button_<state>.png
    const juce::String stem = fileName.upToLastOccurrenceOf (".png", false, false);
    if (!fileName.endsWith (".png") || !stem.contains ("_button_"))
        return {};
    // "left_arrow_button_down.png" splits into "left_arrow" and "down". Cutting at the whole
    // "_button_" and not at a single underscore keeps icon names that contain underscores in one
    // piece. Matching is case-sensitive.
    return drawIcon (stem.upToLastOccurrenceOf ("_button_", false, false),
                     stem.fromLastOccurrenceOf ("_button_", false, false));
}
} // namespace zelpictures
