#pragma once
// Shared by the page tests: one processor per test process (on the shared wave cache), the
// view look-and-feel as default, finding controls by component ID, running a page's pending
// refresh, and the x positions of a set of controls.
#include "processor/ZelAudioProcessor.h"
#include "ui/IphoneEditorBase.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pagestest
{
/** The processor every test of this process shares; built on first use, deleted before JUCE
    shuts down. */
ZelAudioProcessor& processor();

/** The control with that component ID among the page's children; a missing one (or one of
    another kind) throws, which fails the test. */
template <typename ControlType> ControlType& control (juce::Component& page, const juce::String& id)
{
    auto* found = dynamic_cast<ControlType*> (page.findChildWithID (id));
    if (found == nullptr)
        throw std::runtime_error ("no control " + id.toStdString() + " of the expected kind");
    return *found;
}

/** Runs the page's pending asynchronous refresh now. */
inline void flush (IphoneEditorBase& page)
{
    page.handleUpdateNowIfNeeded();
}

/** The x of each control named, in order. */
std::vector<int> xOf (juce::Component& page, std::initializer_list<const char*> ids);

/** Counts the swipe reports of a page. */
struct CountingFlickListener : public IphoneEditorBase::FlickListener
{
    int started = 0;
    void flickStarted() override { ++started; }
};

/** Which knob thumb colour ("cyan", "red", "yellow", "green", "blue" or "grey") the painted knob
    shows on its value arc: the knob is turned to its maximum without notification, so that the
    arc runs from its start, and the colour near the start of the arc is matched to the nearest
    of the six as the look-and-feel blends them over the page. The knob's value is restored. */
std::string paintedThumb (juce::Component& page, const juce::String& knobId);

/** Paints the page, writes it as a snapshot PNG and checks the page background in a corner. */
juce::Image snapshot (juce::Component& page, const juce::String& name);
} // namespace pagestest
