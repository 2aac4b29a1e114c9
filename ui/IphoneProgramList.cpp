/*
 * Takes a hold on the current program, shows the two browsing tabs and offers a small keyboard on
 * which previews can be played. Keys go from the keyboard component through keyboardState to
 * handleNoteOn and handleNoteOff, which turn them into MIDI events for the processor.
 * keyboardShown decides both the slide direction and the height left for the tabs, so it is
 * changed before layOutTabsForKeyboard runs. The destructor ends a remaining hold and releases
 * held notes before it takes the widgets apart.
 */
#include "ui/IphoneProgramList.h"

#include "engine/ZelCore.h"
#include "processor/ZelAudioProcessor.h"
#include "resources/ZelResources.h"
#include "ui/IphoneCommunityListComponent.h"
#include "ui/IphonePresetListComponent.h"
#include "ui/ProgramBrowserSupport.h"

namespace
{
juce::Image resourceImage (const char* name)
{
    if (const auto* r = zelres::find (name))
        return juce::ImageCache::getFromMemory (r->data, r->size);
    return {};
}

// Slides the component itself, not a snapshot, at constant speed and full opacity. A change of
// size therefore lays its children out again during the slide, and a new call for a component
// still moving redirects it.
void animate (juce::Component& c, juce::Rectangle<int> target)
{
    juce::Desktop::getInstance().getAnimator().animateComponent (&c, target, 1.0f, IphoneProgramList::slideMs,
                                                                 false, 1.0, 1.0);
}
} // namespace

void IphoneProgramList::MyTab::currentTabChanged (int index, const juce::String&)
{
    if (auto* content = getTabContentComponent (index))
        if (content->hasKeyboardFocus (true))
            content->giveAwayKeyboardFocus();
}

IphoneProgramList::IphoneProgramList (ZelAudioProcessor& p) : processor (p)
{
    keyboardState = std::make_unique<juce::MidiKeyboardState>();

    tabs = std::make_unique<MyTab>();
    tabs->setTabBarDepth (29);
    const juce::Colour tabColour (0xffd3d3d3);
    // The last argument makes the tab set the owner of the page, which is deleted with it.
    tabs->addTab (juce::translate ("Presets"), tabColour, new IphonePresetListComponent (processor), true);
    tabs->addTab (juce::translate ("Community"), tabColour, new IphoneCommunityListComponent (processor),
                  true);
    tabs->setCurrentTabIndex (0);
    tabs->setBounds (0, 0, baseWidth, baseHeight);
    addAndMakeVisible (*tabs);

    keyboardButton = std::make_unique<juce::ImageButton>();
    keyboardButton->setImages (false, true, true, resourceImage ("keyboard_button_normal.png"), 1.0f,
                               juce::Colours::transparentBlack, resourceImage ("keyboard_button_over.png"),
                               1.0f, juce::Colours::transparentBlack,
                               resourceImage ("keyboard_button_down.png"), 1.0f,
                               juce::Colours::transparentBlack);
    keyboardButton->addListener (this);
    addAndMakeVisible (*keyboardButton);

    keyboard = std::make_unique<juce::MidiKeyboardComponent> (
        *keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*keyboard);

    octaveUpButton = std::make_unique<juce::TextButton> (juce::translate (">"));
    octaveDownButton = std::make_unique<juce::TextButton> (juce::translate ("<"));
    for (auto* b : {octaveUpButton.get(), octaveDownButton.get()})
    {
        b->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                              juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff505050));
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    // The hold comes before the bank is loaded and before a row can be clicked, so it keeps the
    // program that was current on opening.
    processor.holdCurrentProgram();
    processor.loadUserBank (false);

    tabs->setIndent (0);
    tabs->setOutline (0);
    tabs->setTabBarDepth (24);

    setSize (baseWidth, baseHeight);

    // Notes 48 to 72 are two octaves and the closing C, 15 white keys, so a width of 510 gives 34
    // pixels a key. That width is known only after setSize has run resized.
    keyboard->setAvailableRange (48, 72);
    keyboard->setLowestVisibleKey (48);
    if (keyboard->getWidth() > 0)
        keyboard->setKeyWidth ((float)keyboard->getWidth() / 15.0f);

    keyboardState->addListener (this);
    keyboardShown = true;
    layOutTabsForKeyboard();

    // Once the browser is on screen the bank table takes the keyboard focus, so that Escape and
    // Return act at once, without a touch on the table first.
    juce::Component::SafePointer<IphoneProgramList> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            // The message is handled after the constructor returns, and the browser can be gone by
            // then.
            if (self == nullptr)
                return;
            if (auto* presets =
                    dynamic_cast<IphonePresetListComponent*> (self->tabs->getTabContentComponent (0));
                presets != nullptr && presets->isShowing())
                presets->getTable().grabKeyboardFocus();
        });
}

IphoneProgramList::~IphoneProgramList()
{
    if (processor.isHoldingProgram())
        processor.releaseHeldProgram (true);
    // A key still held on the browser's keyboard must not leave its note sounding.
    keyboardState->allNotesOff (0);
    // Removed only after allNotesOff, since its note-offs reach the processor through this
    // listener.
    keyboardState->removeListener (this);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The false leaves a component where the slide has brought it instead of jumping to the
    // target.
    for (juce::Component* c :
         {(juce::Component*)tabs.get(), (juce::Component*)keyboard.get(),
          (juce::Component*)octaveUpButton.get(), (juce::Component*)octaveDownButton.get()})
        animator.cancelAnimation (c, false);
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* content = tabs->getTabContentComponent (i))
            animator.cancelAnimation (content, false);
    tabs = nullptr;
    keyboardButton = nullptr;
    keyboard = nullptr;
    octaveUpButton = nullptr;
    octaveDownButton = nullptr;
    // Deleted after the keyboard component, which refers to it until its own destructor has run.
    keyboardState = nullptr;
}

void IphoneProgramList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (programbrowser::colours::background));
}

void IphoneProgramList::resized()
{
    const int w = getWidth(), h = getHeight();
    keyboardButton->setBounds (w - 560, 32, 24, 24);
    // At a width of 568 the keyboard spans 29 to 539, exactly between the two octave buttons.
    keyboard->setBounds (w / 2 - 255, h - 64, 510, 64);
    octaveUpButton->setBounds (w - 29, h - 64, 29, 64);
    octaveDownButton->setBounds (0, h - 64, 29, 64);
}

void IphoneProgramList::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float velocity)
{
    const auto channel = (uint8_t)(midiChannel & 15);
    // Breath is raised before the note starts, so that the note begins at this breath value; a
    // screen key supplies none itself.
    processor.handleMidiEvent ((uint8_t)(0xb0 + channel), (uint8_t)processor.getEngine().getBreathCC(),
                               (uint8_t)breathOnValue, 0);
    processor.handleMidiEvent ((uint8_t)(0x90 + channel), (uint8_t)note, (uint8_t)(int)(velocity * 127.0f),
                               0);
}

void IphoneProgramList::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int note, float velocity)
{
    const auto channel = (uint8_t)(midiChannel & 15);
    // The order is the reverse of handleNoteOn: the note ends first, then breath drops to zero.
    processor.handleMidiEvent ((uint8_t)(0x80 + channel), (uint8_t)note, (uint8_t)(int)(velocity * 127.0f),
                               0);
    processor.handleMidiEvent ((uint8_t)(0xb0 + channel), (uint8_t)processor.getEngine().getBreathCC(), 0, 0);
}

void IphoneProgramList::buttonClicked (juce::Button* button)
{
    if (button == keyboardButton.get())
    {
        slideKeyboard();
    }
    else if (button == octaveUpButton.get())
    {
        const int highest = keyboard->getRangeEnd();
        // A step moves the 24 note range by an octave. From 108 the top still goes to 120, but
        // there it stays, since 132 would pass the MIDI limit of 127.
        if (highest < 116)
        {
            keyboard->setAvailableRange (highest - 12, highest + 12);
            keyboard->setLowestVisibleKey (highest - 12);
        }
    }
    else if (button == octaveDownButton.get())
    {
        const int lowest = keyboard->getRangeStart();
        if (lowest - 12 >= 0)
        {
            keyboard->setAvailableRange (lowest - 12, lowest + 12);
            keyboard->setLowestVisibleKey (lowest - 12);
        }
    }
}

void IphoneProgramList::slideKeyboard()
{
    const int w = getWidth(), h = getHeight();
    const int kbw = keyboard->getWidth(), kbh = keyboard->getHeight();
    const int obw = octaveUpButton->getWidth(), obh = octaveUpButton->getHeight();
    if (keyboardShown)
    {
        // The targets lie just outside the view: at a height of 320 the keyboard goes from y 256
        // to 320. The components stay visible and are merely out of bounds.
        animate (*keyboard, {(w - kbw) / 2, h, kbw, kbh});
        animate (*octaveUpButton, {w, h, obw, obh});
        animate (*octaveDownButton, {-obw, h, obw, obh});
        keyboardShown = false;
    }
    else
    {
        for (juce::Component* c : {(juce::Component*)keyboard.get(), (juce::Component*)octaveUpButton.get(),
                                   (juce::Component*)octaveDownButton.get()})
            c->setVisible (true);
        animate (*keyboard, {(w - kbw) / 2, h - kbh, kbw, kbh});
        animate (*octaveUpButton, {w - obw, h - kbh, obw, obh});
        animate (*octaveDownButton, {0, h - kbh, obw, obh});
        keyboardShown = true;
    }
    layOutTabsForKeyboard();
}

void IphoneProgramList::layOutTabsForKeyboard()
{
    const int a = keyboardShown ? keyboard->getHeight() : 0;
    const int d = tabs->getTabBarDepth();
    const int w = getWidth(), h = getHeight();
    // With the keyboard shown the tab set gets 320 - 64 = 256 and a page 256 - 24 = 232; hidden,
    // these are 320 and 296. Page positions are relative to the tab set, so they start at d.
    animate (*tabs, {0, 0, w, h - a});
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* content = tabs->getTabContentComponent (i))
            animate (*content, {0, d, w, h - a - d});
}
