#include "processor/ZelUpdateCheck.h"

void startUpdateCheck (juce::Component*, const juce::String&, const juce::String&)
{
}
