#include "ui/ZelAudioProcessorEditor.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/ZelAudioProcessor.h"
#include "processor/ZelUpdateCheck.h"
#include "ui/IphoneMainComponent.h"
#include "ui/IphoneProgramList.h"
#include "ui/MacCardComponent.h"
#include "ui/MacInfoComponent.h"
#include "ui/MacProgramListComponent.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"

ZelAudioProcessorEditor::UpdateCheckStarter ZelAudioProcessorEditor::updateCheckStarter = &startUpdateCheck;

ZelAudioProcessorEditor::ZelAudioProcessorEditor (ZelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), zelProcessor (p)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    nxjuce::setUiScale();

    // Gives the editor the size of the view's size setting; resized records it in the processor.
    setDesktopMode (!zelProcessor.isMobileEditor());

    // Keeps that size, except under AUv3, where a size restored from the host state applies.
    const int width = zelProcessor.getEditorWidth(), height = zelProcessor.getEditorHeight();
    // A negative width or height counts as no recorded size, and the desktop base size is used
    // instead.
    if (width >= 0 && height >= 0)
        setSize (width, height);
    else
        setSize (desktopBaseWidth, desktopBaseHeight);

    const auto wrapper = zelProcessor.wrapperType;
    // The host may resize the editor in every format; the second argument leaves out the corner
    // resizer under AUv3 and in the standalone application.
    setResizable (true, wrapper != juce::AudioProcessor::wrapperType_AudioUnitv3 &&
                            wrapper != juce::AudioProcessor::wrapperType_Standalone);
    if (activeView != nullptr)
        setFixedAspectRatioOf (*activeView);

    // Only the first editor of a processor starts the update check.
    if (!zelProcessor.getUpdateCheckStartedFlag().exchange (true))
        updateCheckStarter (this, juce::String(), "zel-subscription");

    // This timer is what applies a size stored by setPendingSize, so such a size can wait up to
    // one interval of 100 ms.
    startTimer (pendingSizeIntervalMs);
}

ZelAudioProcessorEditor::~ZelAudioProcessorEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    // The panels go before the views that are their parents, and the plain activeView pointer is
    // cleared before the view it points to is deleted.
    desktopProgramList = nullptr;
    settingsPanel = nullptr;
    infoPanel = nullptr;
    mobileProgramList = nullptr;
    activeView = nullptr;
    desktopView = nullptr;
    mobileView = nullptr;
    // Nothing may go on drawing through the look-and-feel once it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==================================================================================================
bool ZelAudioProcessorEditor::handedToMessageThread (std::function<void (ZelAudioProcessorEditor&)> work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;
    // The processor already keeps a safe pointer to its editor, so this only takes a reference
    // to the editor's existing weak-reference record.
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<ZelAudioProcessorEditor> (this), work = std::move (work)]
        {
            // The pointer turns null when the editor is deleted. Deletion also belongs to the
            // message thread, so the editor cannot vanish between this check and the work.
            if (editor != nullptr)
                work (*editor);
        });
    return true;
}

void ZelAudioProcessorEditor::setDesktopMode (bool desktop)
{
    // The posted call enters this method again on the message thread, where the hand-over returns
    // false and the body runs. The argument is captured by value because the caller has returned
    // by then.
    if (handedToMessageThread ([desktop] (ZelAudioProcessorEditor& e) { e.setDesktopMode (desktop); }))
        return;

    if (desktop)
    {
        if (desktopView == nullptr)
            desktopView = std::make_unique<MacCardComponent> (zelProcessor);
        addAndMakeVisible (*desktopView, 0); // behind the corner resizer
        // Must be set before the transform and size calls below, as both they and resized work on
        // activeView.
        activeView = desktopView.get();
        // Only detaches the other view; its unique_ptr keeps it alive, with its state, for the
        // next switch.
        if (mobileView != nullptr)
            removeChildComponent (mobileView.get());
        // Needed besides the call in resized: if the new size equals the present one, setSize does
        // not trigger resized and the newly shown view would keep an old scale.
        updateViewTransform();
        applyDesktopEditorSize (zelProcessor.getDesktopEditorSize());
    }
    else
    {
        if (mobileView == nullptr)
            mobileView = std::make_unique<IphoneMainComponent> (zelProcessor);
        addAndMakeVisible (*mobileView, 0);
        activeView = mobileView.get();
        if (desktopView != nullptr)
            removeChildComponent (desktopView.get());
        updateViewTransform();
        applyMobileEditorSize (zelProcessor.getMobileEditorSize());
    }
}

void ZelAudioProcessorEditor::applyMobileEditorSize (int size)
{
    if (handedToMessageThread ([size] (ZelAudioProcessorEditor& e) { e.applyMobileEditorSize (size); }))
        return;
    if (mobileView == nullptr || !zelProcessor.isMobileEditor())
        return;
    setFixedAspectRatioOf (*mobileView);
    const auto s = getViewSizes()[size == 2 ? 1 : 0];
    setFittedSize (s.getWidth(), s.getHeight());
}

void ZelAudioProcessorEditor::applyDesktopEditorSize (int size)
{
    if (handedToMessageThread ([size] (ZelAudioProcessorEditor& e) { e.applyDesktopEditorSize (size); }))
        return;
    if (desktopView == nullptr || zelProcessor.isMobileEditor())
        return;
    setFixedAspectRatioOf (*desktopView);
    const auto s = getViewSizes()[(size_t)((size >= 1 && size <= 5) ? size - 1 : 4)];
    setFittedSize (s.getWidth(), s.getHeight());
}

std::vector<juce::Rectangle<int>> ZelAudioProcessorEditor::getViewSizes() const
{
    std::vector<juce::Rectangle<int>> sizes;
    if (zelProcessor.isMobileEditor())
    {
        if (mobileView != nullptr)
            for (int32_t n = 1; n <= 2; ++n)
                sizes.emplace_back (n * mobileView->getWidth(), n * mobileView->getHeight());
    }
    else if (desktopView != nullptr)
    {
        const int32_t w = desktopView->getWidth(), h = desktopView->getHeight();
        for (int32_t n = 1; n <= 5; ++n)
            sizes.emplace_back (n * w / (n + 1), n * h / (n + 1));
    }
    return sizes;
}

void ZelAudioProcessorEditor::setFitLimit (int maxWidth, int maxHeight)
{
    JUCE_ASSERT_MESSAGE_THREAD
    fitLimit = {juce::jmax (0, maxWidth), juce::jmax (0, maxHeight)};
    if (askedSize.isEmpty())
        askedSize = getLocalBounds();
    setFittedSize (askedSize.getWidth(), askedSize.getHeight());
}

void ZelAudioProcessorEditor::setFittedSize (int width, int height)
{
    askedSize = {width, height};
    fittedSize = askedSize;
    if (!fitLimit.isOrigin() && (width > fitLimit.x || height > fitLimit.y))
    {
        const auto sizes = getViewSizes();
        if (!sizes.empty())
        {
            fittedSize = sizes.front();
            for (const auto& size : sizes)
                if (size.getWidth() <= juce::jmin (width, fitLimit.x) &&
                    size.getHeight() <= juce::jmin (height, fitLimit.y))
                    fittedSize = size;
        }
    }
    setSize (fittedSize.getWidth(), fittedSize.getHeight());
}

void ZelAudioProcessorEditor::setPendingSize (int width, int height)
{
    // Only stores the size. A second call before the next tick replaces the first.
    pendingWidth = width;
    pendingHeight = height;
    pendingSizeValid = true;
}

void ZelAudioProcessorEditor::timerCallback()
{
    if (!pendingSizeValid)
        return;
    pendingSizeValid = false;
    setFittedSize (pendingWidth, pendingHeight);
}

void ZelAudioProcessorEditor::setFixedAspectRatioOf (const juce::Component& view)
{
    // An LV2 host sizes the UI's window itself and the framework's wrapper fits the editor into
    // it through the constrainer: with a fixed ratio the editor would stop short of the window's
    // size (a band of the wrapper's black beside it). There the editor takes the host's size and
    // the view is fitted inside it (updateViewTransform).
    const bool hostSized = zelProcessor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (
            view.getHeight() > 0 && !hostSized ? (double)view.getWidth() / (double)view.getHeight() : 0.0);
}

//==================================================================================================
void ZelAudioProcessorEditor::showProgramListPanel (bool show, bool writeMode)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!show)
    {
        // Both lists are closed whatever the mode is now, because it may have changed since one
        // was opened.
        desktopProgramList = nullptr; // a deleted component leaves its parent
        mobileProgramList = nullptr;
        return;
    }
    if (activeView == nullptr)
        return;

    if (zelProcessor.isMobileEditor())
    {
        if (mobileProgramList != nullptr)
            return;
        mobileProgramList = std::make_unique<IphoneProgramList> (zelProcessor);
        activeView->addAndMakeVisible (*mobileProgramList);
        mobileProgramList->setTopLeftPosition (0, 0);
    }
    else
    {
        // An open list stays as it is, so writeMode counts only when the list is created; the
        // mobile list does not take it at all.
        if (desktopProgramList != nullptr)
            return;
        desktopProgramList = std::make_unique<MacProgramListComponent> (zelProcessor, writeMode);
        activeView->addAndMakeVisible (*desktopProgramList);
        desktopProgramList->setTopLeftPosition (0, 0);
    }
}

void ZelAudioProcessorEditor::showSettingsPanel (bool show)
{
    JUCE_ASSERT_MESSAGE_THREAD
    settingsPanel = nullptr;
    // The old page is already gone here, so showing again always builds a fresh page of the kind
    // that fits the current mode.
    if (!show || activeView == nullptr)
        return;

    if (zelProcessor.isMobileEditor())
        settingsPanel = std::make_unique<MacMiniSettingsComponent> (zelProcessor);
    else
        settingsPanel = std::make_unique<MacSettingsComponent> (zelProcessor);
    activeView->addAndMakeVisible (*settingsPanel);
    settingsPanel->setTopLeftPosition (0, 0);
}

void ZelAudioProcessorEditor::showInfoPanel (bool show)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!show)
    {
        infoPanel = nullptr;
        return;
    }
    if (infoPanel != nullptr || activeView == nullptr)
        return;
    infoPanel = std::make_unique<MacInfoComponent> (zelProcessor);
    activeView->addAndMakeVisible (*infoPanel);
    infoPanel->setTopLeftPosition (0, 0);
}

void ZelAudioProcessorEditor::setStandaloneKioskMode (bool on)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!juce::JUCEApplicationBase::isStandaloneApp())
        return;
    // Holds the last requested state, which isKioskMode reports; it is not read back from the
    // desktop and stays false outside the standalone application.
    kioskMode = on;
    auto* top = getTopLevelComponent();
    if (on)
        juce::Desktop::getInstance().setKioskModeComponent (top);
    else
    {
        // Leaving takes two steps: kiosk mode ends first, then the window itself is taken out of
        // full screen, if it is of a kind that has that state.
        juce::Desktop::getInstance().setKioskModeComponent (nullptr);
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
            window->setFullScreen (false);
    }
}

//==================================================================================================
void ZelAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Shows around the view when the host's size has another aspect ratio than the view.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void ZelAudioProcessorEditor::updateViewTransform()
{
    // Before the editor has a size there is nothing to scale to (a zero scale has no inverse).
    if (activeView == nullptr || activeView->getWidth() <= 0 || activeView->getHeight() <= 0 ||
        getWidth() <= 0 || getHeight() <= 0)
        return;
    // The largest scale at which the whole view fits (a host may give any size, whatever the
    // constrainer asks for), centred on whole pixels.
    const double scale = std::min ((double)getWidth() / (double)activeView->getWidth(),
                                   (double)getHeight() / (double)activeView->getHeight());
    const auto dx = std::max (0.0, std::round (((double)getWidth() - scale * activeView->getWidth()) / 2.0));
    const auto dy =
        std::max (0.0, std::round (((double)getHeight() - scale * activeView->getHeight()) / 2.0));
    activeView->setTransform (juce::AffineTransform::scale ((float)scale).translated ((float)dx, (float)dy));
}

void ZelAudioProcessorEditor::resized()
{
    // A size made smaller to fit the screen is recorded as the size that was asked for.
    if (zelProcessor.wrapperType != juce::AudioProcessor::wrapperType_AudioUnitv3)
    {
        if (getLocalBounds() == fittedSize && !askedSize.isEmpty())
            zelProcessor.setEditorSize (askedSize.getWidth(), askedSize.getHeight());
        else
            zelProcessor.setEditorSize (getWidth(), getHeight());
    }

    updateViewTransform();

    // Full screen: the window is centred in the primary display's user area at the editor's size.
    auto* top = getTopLevelComponent();
    if (auto* peer = top != nullptr ? top->getPeer() : nullptr; peer != nullptr && peer->isFullScreen())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        {
            const auto area = display->userArea;
            top->setBounds (area.getX() + area.getWidth() / 2 - getWidth() / 2,
                            area.getY() + area.getHeight() / 2 - getHeight() / 2, getWidth(), getHeight());
        }
}
