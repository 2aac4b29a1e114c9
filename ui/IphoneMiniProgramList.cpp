#include "ui/IphoneMiniProgramList.h"

#include "processor/ZelAudioProcessor.h"
#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

namespace
{
constexpr juce::uint32 slotColour = 0xc0ffffff;
}

IphoneMiniProgramList::IphoneMiniProgramList (ZelAudioProcessor& p) : processor (p)
{
    list = std::make_unique<juce::ListBox> (juce::String(), this);
    addAndMakeVisible (*list);
    list->setRowHeight (rowHeight);
    list->getViewport()->setSingleStepSizes (20, rowHeight);
    list->updateContent();
    setSize (568, 143);
    pb::scrollToRowLater (*this, *list, processor.getCurrentProgram() / 3);
}

IphoneMiniProgramList::~IphoneMiniProgramList()
{
    list = nullptr;
}

void IphoneMiniProgramList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

void IphoneMiniProgramList::resized()
{
    list->setBounds (getWidth() / 2 - 276, 8, 520, 128);
}

int IphoneMiniProgramList::getNumRows()
{
    return (processor.getNumPrograms() + 2) / 3;
}

void IphoneMiniProgramList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const int cell = width / 3;
    const int count = processor.getNumPrograms();
    const int current = processor.getCurrentProgram();
    g.setFont (juce::Font (juce::FontOptions (15.0f)));
    for (int k = 0; k < 3; ++k)
    {
        const int index = row * 3 + k;
        if (index >= count)
            break;
        g.setColour (juce::Colour (slotColour));
        g.drawText (pb::slotText (processor, index), k * cell + 4, 0, cell - 4, height,
                    juce::Justification::centredLeft, true);
        if (index == current)
            g.drawRect (k * cell, 0, cell, height, 1);
    }
}

void IphoneMiniProgramList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const int rowWidth =
        e.eventComponent != nullptr ? e.eventComponent->getWidth() : list->getVisibleRowWidth();
    const int index = pb::slotAt (row, juce::roundToInt (e.position.x), rowWidth);
    if (index < 0 || index >= processor.getNumPrograms())
        return;
    processor.setCurrentProgram (index);
    list->repaint();
}
