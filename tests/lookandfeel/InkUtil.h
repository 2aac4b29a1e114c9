#pragma once
// Measuring what was drawn: the rows and columns that hold ink, and the mean opacity of an area.
#include <juce_graphics/juce_graphics.h>

#include <climits>

namespace lnftest
{
/** The bounding box of the pixels whose alpha exceeds the threshold (empty when none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area,
                                       int alphaThreshold = 96)
{
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (bits.getPixelColour (x, y).getAlpha() > alphaThreshold)
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }
    if (x1 < x0)
        return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

/** Mean alpha (0..1) over an area. */
inline double meanAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++n)
            sum += bits.getPixelColour (x, y).getFloatAlpha();
    return n > 0 ? sum / n : 0.0;
}
} // namespace lnftest
