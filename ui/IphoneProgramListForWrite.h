#pragma once
// The write overlay of the mobile view (568 x 320): the bank's slots three to a row, one of them
// chosen, and "Overwrite" to store the current sound there after a confirmation, or "Cancel".
// It holds nothing. It lives in the write overlay slot of its parent main view, which removes
// and deletes it when it closes itself. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelAudioProcessor;

class IphoneProgramListForWrite : public juce::Component,
                                  public juce::ListBoxModel,
                                  public juce::Button::Listener
{
public:
    static constexpr int rowHeight = 32;

    explicit IphoneProgramListForWrite (ZelAudioProcessor& processor);
    ~IphoneProgramListForWrite() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    void buttonClicked (juce::Button* button) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    juce::ListBox& getList() noexcept { return *list; }
    juce::TextButton& getOverwriteButton() noexcept { return *overwriteButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }

private:
    /** Asks the parent main view to remove and delete this overlay. */
    void closeSelf();

    ZelAudioProcessor& processor;
    int selectedIndex = 0; // the slot chosen for the overwrite, always a program of the bank
    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<juce::TextButton> overwriteButton, cancelButton;
    std::unique_ptr<juce::Label> promptLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneProgramListForWrite)
};
