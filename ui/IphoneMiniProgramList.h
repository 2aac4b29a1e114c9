#pragma once
// The "LIST" tab of the mobile view: the bank's programs three to a row; a tap on a cell makes
// that program current at once. The current program is outlined. It listens to nothing: it is
// repainted when tapped or shown again. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelAudioProcessor;

class IphoneMiniProgramList : public juce::Component, public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 32;

    explicit IphoneMiniProgramList (ZelAudioProcessor& processor);
    ~IphoneMiniProgramList() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    juce::ListBox& getList() noexcept { return *list; }

private:
    ZelAudioProcessor& processor;
    std::unique_ptr<juce::ListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneMiniProgramList)
};
