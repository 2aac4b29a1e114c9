// The processor's side of the editor shell: making the editor, and handing the view and size
// settings to the open editor.
#include "processor/ZelAudioProcessor.h"
#include "processor/UserMessages.h"
#include "ui/ZelAudioProcessorEditor.h"

juce::AudioProcessorEditor* ZelAudioProcessor::createEditor()
{
    if (!ready)
        return nullptr;
    auto* editor = new ZelAudioProcessorEditor (*this);
    if (wrapperType == wrapperType_Standalone && juce::TopLevelWindow::getNumTopLevelWindows() == 1)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (0))
            window->setUsingNativeTitleBar (true);
    // Messages that waited for an editor (a damaged file found at start, a failed save) follow.
    messagePresenter->showWaiting();
    return editor;
}

void ZelAudioProcessor::withOpenEditor (const std::function<void (ZelAudioProcessorEditor&)>& fn)
{
    // The editor lives and dies on the message thread: there it is looked up and used directly
    // (no lock); another thread hands the call over and does not wait for it.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        callOnMessageThreadWhileAlive ([fn] (ZelAudioProcessor& processor) { processor.withOpenEditor (fn); });
        return;
    }
    if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (getActiveEditor()))
        fn (*editor);
}

juce::Component* ZelAudioProcessor::getEditorMainComponent()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (getActiveEditor()))
        return editor->getActiveMainView();
    return nullptr;
}

void ZelAudioProcessor::setMobileEditor (bool mobile)
{
    mobileEditor = mobile;
    withOpenEditor ([mobile] (ZelAudioProcessorEditor& editor) { editor.setDesktopMode (!mobile); });
}

void ZelAudioProcessor::setMobileEditorSize (int size)
{
    mobileEditorSize = size;
    withOpenEditor ([size] (ZelAudioProcessorEditor& editor) { editor.applyMobileEditorSize (size); });
}

void ZelAudioProcessor::setDesktopEditorSize (int size)
{
    desktopEditorSize = size;
    withOpenEditor ([size] (ZelAudioProcessorEditor& editor) { editor.applyDesktopEditorSize (size); });
}

void ZelAudioProcessor::setOpenEditorPendingSize (int width, int height)
{
    withOpenEditor ([width, height] (ZelAudioProcessorEditor& editor)
                    { editor.setPendingSize (width, height); });
}
