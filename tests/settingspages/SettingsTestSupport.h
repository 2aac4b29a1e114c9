#pragma once
// Shared pieces of the settings page tests: a processor of a chosen wrapper type with an open
// editor, the alerts shown over the editor's main view, and the captions a page shows.
#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace settingstest
{
using Wrapper = juce::AudioProcessor::WrapperType;

inline void noUpdateCheck (juce::Component*, const juce::String&, const juce::String&) {}

/** A processor with its editor open (desktop view unless mobile), as a host would hold them. */
struct Session
{
    explicit Session (Wrapper wrapper = juce::AudioProcessor::wrapperType_Standalone, bool mobile = false)
    {
        ZelAudioProcessorEditor::updateCheckStarter = &noUpdateCheck;
        EXPECT_TRUE (zeltest::linkSharedWaveCache());
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        processor = std::make_unique<ZelAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->setMobileEditor (mobile);
        editor.reset (dynamic_cast<ZelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
    }
    ~Session()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor = nullptr;
        processor = nullptr;
    }
    juce::Component& mainView() { return *processor->getEditorMainComponent(); }

    std::unique_ptr<ZelAudioProcessor> processor;
    std::unique_ptr<ZelAudioProcessorEditor> editor;
};

inline std::vector<nxjuce::NxAlertComponent*> alertsIn (juce::Component& parent)
{
    std::vector<nxjuce::NxAlertComponent*> result;
    for (auto* child : parent.getChildren())
        if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
            result.push_back (alert);
    return result;
}

/** The one alert over parent: its title and message, or empty texts when there is not exactly one. */
inline std::pair<juce::String, juce::String> onlyAlertText (juce::Component& parent)
{
    auto alerts = alertsIn (parent);
    if (alerts.size() != 1)
        return {};
    return {alerts[0]->getTitleLabel().getText(), alerts[0]->getMessageLabel().getText()};
}

/** Answers the one alert over parent with its button (one-based). */
inline bool answerAlert (juce::Component& parent, int button)
{
    auto alerts = alertsIn (parent);
    if (alerts.size() != 1)
        return false;
    alerts[0]->closeWithResult (button);
    return true;
}

/** The captions of the page's direct children that are showing: button texts, label texts, and
    "<chooser>" / "<slider>" / "<field>" for choosers, sliders and text fields. */
inline juce::StringArray visibleCaptions (juce::Component& page)
{
    juce::StringArray captions;
    for (auto* child : page.getChildren())
    {
        if (!child->isVisible())
            continue;
        if (auto* button = dynamic_cast<juce::Button*> (child))
            captions.add (button->getButtonText());
        else if (auto* label = dynamic_cast<juce::Label*> (child))
            captions.add (label->getText());
        else if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
            captions.add ("<chooser>");
        else if (dynamic_cast<juce::Slider*> (child) != nullptr)
            captions.add ("<slider>");
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            captions.add ("<field>");
    }
    return captions;
}

template <typename T> T* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            return typed;
    return nullptr;
}

inline juce::Button* buttonWithText (juce::Component& page, const juce::String& text)
{
    for (auto* child : page.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

inline juce::Label* labelWithText (juce::Component& page, const juce::String& text)
{
    for (auto* child : page.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getText() == text)
                return label;
    return nullptr;
}
} // namespace settingstest
