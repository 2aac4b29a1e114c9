#include "nxjuce/widgets/NxLed.h"

#include <cmath>

namespace nxjuce
{
NxLed::NxLed (juce::Image strip, int frames)
    : filmstrip (std::move (strip)), numFrames (juce::jmax (1, frames))
{
}

NxLed::~NxLed() = default;

void NxLed::setValue (float newValue)
{
    // A NaN never compares equal, so it is tested apart: it would otherwise repaint on every call.
    if (std::isnan (newValue) || newValue == value)
        return;

    value = newValue;
    repaint();
}

int NxLed::frameForValue (float v, int frames) noexcept
{
    const int count = juce::jmax (1, frames);
    const float scaled = static_cast<float> (count) * v;

    // Clamp in float first: converting a NaN, an infinity or a huge value to int is undefined.
    if (!(scaled > 0.0f))
        return 0;
    const float last = static_cast<float> (count - 1);
    if (scaled >= last)
        return count - 1;
    return static_cast<int> (scaled); // toward zero, and scaled is in (0, last)
}

void NxLed::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void NxLed::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp)
        onMouseUp (e);
}

void NxLed::paint (juce::Graphics& g)
{
    if (!filmstrip.isValid())
        return;

    const int frameHeight = filmstrip.getHeight() / numFrames;
    if (frameHeight <= 0)
        return;

    const int frame = frameForValue (value, numFrames);
    g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, filmstrip.getWidth(),
                 frameHeight);
}

void NxLed::resized() {}
} // namespace nxjuce
