// The Debug test main prints a known framework assertion only in the cases that are known to trip
// it: the same assertion anywhere else fails the case (JUCE_LOG_ASSERTIONS builds only).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LOG_ASSERTIONS
TEST (AssertionTolerance, AKnownFrameworkAssertionFailsACaseThatIsNotListedForIt)
{
    // The keyboard focus asked for a component on no screen: tolerated in the headless cases that
    // do it as the user interface does, not here.
    juce::Component offScreen;
    EXPECT_NONFATAL_FAILURE (offScreen.grabKeyboardFocus(), "juce_Component.cpp:2694");
}
#endif
