#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel of the whole user interface: the framework's dark V4 scheme with the embedded
    Alata typeface as default font, larger button and menu fonts, wide scroll bars, tabs that share
    the bar's width, and rotary knobs that show their value as text in the centre.
    Message thread only. */
class ZelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZelLookAndFeel();
    /** Stops being the process-wide default first, so no component is left drawing through a
        destroyed look-and-feel. */
    ~ZelLookAndFeel() override;

    int getDefaultScrollbarWidth() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver,
                            bool isMouseDown) override;

    /** The text a knob shows in its centre: the slider's own text for its value. The unit
        variants change only this. */
    virtual juce::String getSliderValueText (juce::Slider&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelLookAndFeel)
};
