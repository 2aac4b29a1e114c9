/*
 * Creates the widgets as owned members and hands plain pointers to them to slots of
 * MainComponentBase, which runs most of their behaviour. The constructor depends on its order:
 * widgets and tabs first, then the slots, then the calls that work through them, with setSize()
 * only once layOut() can reach every widget. Clicks arrive in buttonClicked(), which deals with
 * the share, import and list icons and passes other buttons to the base. The timer tick serves the
 * loading overlay before the base. On destruction the view leaves the processor before any widget
 * is deleted.
 */
#include "ui/IphoneMainComponent.h"

#include "nxjuce/widgets/NxLed.h"
#include "ui/IphoneMiniProgramList.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/ZelImages.h"
#include "ui/frames/IphoneEditorFrames.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneMasterEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneReverbEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"

// The framework's stand-alone holder, asked directly: whether the system runs as the application
// (the application layer's isStandalone() asks the same, but the views do not link that layer).
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
const juce::Colour viewBackground{0xff000000};
const juce::Colour programRowBand{0xff303030};
// juce::Colour takes alpha first, so 0x80 makes this white about half transparent (128 of 255) and
// the background shows through.
const juce::Colour dimText{0x80ffffff};
const juce::Colour buttonGrey{0xff505050};
const juce::Colour tabColour{0xffd3d3d3};

constexpr int meterFrames = 101;
// At the base height of 320 the band starts at 320 - 145 = 175, right under the tab set
// (tabSetHeight), and ends at 175 + 41 = 216, where the oscilloscope and keyboard begin. Change
// these values together with layOut().
constexpr int programRowBandTop = 145; // from the bottom edge
constexpr int programRowBandHeight = 41;

bool runsAsApplication()
{
    // The holder exists only while the stand-alone application runs, so a null instance means that
    // a host has loaded the plug-in.
    return juce::StandalonePluginHolder::getInstance() != nullptr;
}

/** A maker of one page of type Page: (processor, frame) -> new page, the frame its flick listener. */
template <typename Page, typename... Args> auto page (Args... args)
{
    // Captures by value, so the maker stays valid after page() has returned. page<IphoneOscEditor>
    // (2) gives a maker that calls new IphoneOscEditor (processor, frame, 2). The base pointer as
    // return type lets makers of different pages go through the same addPage() call.
    return [=] (ZelAudioProcessor& processor, IphoneEditorFrameBase* frame) -> IphoneEditorBase*
    { return new Page (processor, frame, args...); };
}

/** Adds the frame's pages in order and shows the first without a slide. */
template <typename Frame, typename... Pages>
Frame* makeFrame (ZelAudioProcessor& processor, Pages&&... makePage)
{
    // The caller must take ownership of the returned frame; addTabs() does so by giving it to the
    // tab set. The fold over the comma operator runs strictly left to right, so the order of the
    // arguments is the order of the pages.
    auto* frame = new Frame (processor);
    (frame->addPage (makePage (processor, frame)), ...);
    // Has to follow the fold, since page 0 does not exist until the first addPage().
    frame->goToPage (0, false);
    return frame;
}
} // namespace

// Both loading checks are functions, so the overlay can ask again later instead of keeping the
// state from construction. The first one holds a reference to the processor, which must therefore
// outlive this view.
IphoneMainComponent::IphoneMainComponent (ZelAudioProcessor& p)
    : MainComponentBase (p), loading (*this, [&p] { return p.isLoading(); }, [] { return ZelAudioProcessor::isBuildingWaveTables(); })
{
    const auto left = juce::Justification::centredLeft;

    visualiserDisplay = std::make_unique<juce::AudioVisualiserComponent> (1);
    visualiserDisplay->setComponentID ("visualiserDisplay");
    addAndMakeVisible (*visualiserDisplay);

    makeLabel (pitchBendCaption, "pitchBendCaption", TRANS ("PITCH B."), 10.0f, left)
        ->setBounds (352, 296, 56, 24);
    makeLamp (pitchBendMeter, "pitchBendMeter", "HorizontalMeter140b@2x.png")->setBounds (400, 304, 152, 8);
    makeLabel (glideCaption, "glideCaption", TRANS ("GLIDE"), 10.0f, left)->setBounds (352, 280, 56, 24);
    makeLamp (glideMeter, "glideMeter", "HorizontalMeter140u@2x.png")->setBounds (400, 288, 152, 8);
    makeLabel (vibratoRawCaption, "vibratoRawCaption", TRANS ("VIB.RAW"), 10.0f, left)
        ->setBounds (352, 264, 56, 24);
    makeLamp (vibratoRawMeter, "vibratoRawMeter", "HorizontalMeter140u@2x.png")->setBounds (400, 272, 152, 8);
    makeLabel (vibratoCaption, "vibratoCaption", TRANS ("VIBRATO"), 10.0f, left)
        ->setBounds (352, 248, 56, 24);
    makeLamp (vibratoMeter, "vibratoMeter", "HorizontalMeter140b@2x.png")->setBounds (400, 256, 152, 8);
    makeLamp (breathMeter, "breathMeter", "HorizontalMeter140u@2x.png")->setBounds (400, 240, 152, 8);
    makeLabel (breathCaption, "breathCaption", TRANS ("BREATH"), 10.0f, left)->setBounds (352, 232, 56, 24);
    makeLabel (monitorCaption, "monitorCaption", TRANS ("MIDI MONITOR"), 12.0f, juce::Justification::centred)
        ->setBounds (400, 216, 152, 24);

    makeLabel (nameLabel, "nameLabel", TRANS ("PROGRAM NAME"), 17.0f, left)->setBounds (144, 184, 184, 24);
    // Replaces the (false, false) set by makeLabel(), so this has to come after it. A single or a
    // double click now opens the text editor.
    nameLabel->setEditable (true, true);
    nameLabel->addListener (this);

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    tabs->setComponentID ("tabs");
    tabs->setTabBarDepth (tabBarDepth);
    tabs->setOutline (0);
    tabs->setIndent (0);
    addAndMakeVisible (*tabs);

    // The text given here is never seen: setSize() below leads to resized(), which writes the real
    // size, "568 x 320" at the base size.
    makeLabel (sizeCaption, "sizeCaption", TRANS ("label text"), 12.0f, left)->setBounds (0, 0, 88, 16);
    sizeCaption->setColour (juce::Label::textColourId, dimText);

    // The image buttons get no bounds here, because their places depend on the width; layOut()
    // sets them.
    makeImageButton (settingsIcon, "settingsIcon", "settings");
    makeImageButton (keyboardIcon, "keyboardIcon", "keyboard");
    makeImageButton (shareIcon, "shareIcon", "share");
    makeImageButton (importIcon, "importIcon", "import");
    makeTextButton (previousButton, "previousButton", TRANS ("<"))->setBounds (8, 184, 40, 24);
    makeTextButton (nextButton, "nextButton", TRANS (">"))->setBounds (56, 184, 40, 24);
    makeImageButton (writeIcon, "writeIcon", "write");
    makeLabel (numberLabel, "numberLabel", TRANS ("001"), 17.0f, juce::Justification::centredRight)
        ->setBounds (104, 184, 40, 24);
    makeLabel (versionCaption, "versionCaption", TRANS ("(placeholder)"), 12.0f, left)
        ->setBounds (0, 304, 240, 16);
    versionCaption->setColour (juce::Label::textColourId, dimText);
    makeImageButton (infoIcon, "infoIcon", "info");

    screenKeyboard = std::make_unique<juce::MidiKeyboardComponent> (
        keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    screenKeyboard->setComponentID ("screenKeyboard");
    addAndMakeVisible (*screenKeyboard);

    // No bounds here, unlike octaveDown: this button sits at the right edge, which layOut() works
    // out from the width.
    makeTextButton (octaveUp, "octaveUp", TRANS (">"));
    makeTextButton (octaveDown, "octaveDown", TRANS ("<"))->setBounds (0, 216, 29, 64);
    for (auto* octave : {octaveUp.get(), octaveDown.get()})
        octave->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                                   juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);

    // Transparent: only catches clicks on the program number.
    numberButton = std::make_unique<juce::ImageButton>();
    numberButton->setComponentID ("numberButton");
    numberButton->addListener (this);
    addAndMakeVisible (*numberButton);
    // The same bounds as numberLabel. The button is added later, so it lies above the label and
    // takes its clicks.
    numberButton->setBounds (104, 184, 40, 24);

    makeTextButton (liveView, "liveView", TRANS ("LIVE VIEW"))->setBounds (8, 280, 72, 24);
    makeImageButton (uploadIcon, "uploadIcon", "upload");
    makeImageButton (listIcon, "listIcon", "list");

    addTabs();

    // The base's slots.
    visualiser.store (visualiserDisplay.get());
    // The slots do not own the widgets. They point into the unique_ptr members, so a widget that
    // is made anew must have its slot set again.
    pitchBendLamp = pitchBendMeter.get();
    glideLamp = glideMeter.get();
    vibratoRawLamp = vibratoRawMeter.get();
    vibratoLamp = vibratoMeter.get();
    breathLamp = breathMeter.get();
    programNameLabel = nameLabel.get();
    settingsButton = settingsIcon.get();
    keyboardButton = keyboardIcon.get();
    prevProgramButton = previousButton.get();
    nextProgramButton = nextButton.get();
    writeButton = writeIcon.get();
    programNumberLabel = numberLabel.get();
    versionLabel = versionCaption.get();
    infoButton = infoIcon.get();
    keyboard = screenKeyboard.get();
    octaveUpButton = octaveUp.get();
    octaveDownButton = octaveDown.get();
    listButton = numberButton.get();
    liveViewButton = liveView.get();
    uploadButton = uploadIcon.get();

    // Exporting and importing program files needs the application's own file dialogs; inside a
    // host the host's own preset handling takes their place.
    if (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        // Hidden, not deleted: layOut() still places both icons on every resize and does not test
        // for null.
        shareIcon->setVisible (false);
        importIcon->setVisible (false);
    }
    // The application shows the full program browser instead of the compact list.
    if (runsAsApplication())
        tabs->removeTab (listTab);

    // This flips the state and does not set it. The keyboard and its octave buttons were made
    // visible above, so exactly one call hides them, and it has to come after their slots are
    // filled.
    toggleKeyboard(); // starts hidden, with its octave buttons

    for (auto* step : {previousButton.get(), nextButton.get()})
    {
        // The first repeat comes after 500 ms and the next ones 100 ms apart; -1 means that the
        // rate does not speed up. As the click fires on the press itself, holding the button for
        // one second makes about seven steps: one at once, then at 500, 600 and so on up to 1000
        // ms.
        step->setRepeatSpeed (500, 100, -1);
        step->setTriggeredOnMouseDown (true);
    }

    // Called directly instead of being triggered, so the program labels are filled before the
    // constructor returns and not on a later message.
    handleAsyncUpdate();

    // Calls resized() and so layOut(), which uses the widgets without null checks. Any widget
    // placed there must be made before this line.
    setSize (baseWidth, baseHeight);
    initialise();

    // Comes after the other widgets have been added and the view has its size, as the overlay has
    // to cover them.
    loading.createIfLoading();

    // The base registered both already; adding again changes nothing.
    keyboardState.addListener (this);
    tabs->setIndent (0);
    tabs->setOutline (0);
    p.addListener (this);
}

IphoneMainComponent::~IphoneMainComponent()
{
    // No more notifications (the audio thread pushes into the oscilloscope) and no key events
    // before anything goes.
    detachFromProcessor();
    keyboardState.removeListener (this);

    visualiserDisplay.reset();
    pitchBendCaption.reset();
    pitchBendMeter.reset();
    glideCaption.reset();
    glideMeter.reset();
    vibratoRawCaption.reset();
    vibratoRawMeter.reset();
    vibratoCaption.reset();
    vibratoMeter.reset();
    breathMeter.reset();
    breathCaption.reset();
    monitorCaption.reset();
    nameLabel.reset();
    // Deletes the tab contents too, because addTabs() gave the tab set ownership of them.
    tabs.reset();
    sizeCaption.reset();
    settingsIcon.reset();
    keyboardIcon.reset();
    shareIcon.reset();
    importIcon.reset();
    previousButton.reset();
    nextButton.reset();
    writeIcon.reset();
    numberLabel.reset();
    versionCaption.reset();
    infoIcon.reset();
    screenKeyboard.reset();
    octaveUp.reset();
    octaveDown.reset();
    numberButton.reset();
    liveView.reset();
    uploadIcon.reset();
    listIcon.reset();
    // The loading overlay goes with its member, last.
}

// Stores the new label in the given member, which owns it, and returns a plain pointer so that the
// caller can chain setBounds(). The other make functions work the same way. Each adds its widget
// at once, so the order of the calls decides what lies on top.
juce::Label* IphoneMainComponent::makeLabel (std::unique_ptr<juce::Label>& label, const char* id,
                                             const juce::String& text, float fontHeight,
                                             juce::Justification justification)
{
    label = std::make_unique<juce::Label> (id, text);
    label->setComponentID (id);
    label->setFont (juce::FontOptions (fontHeight, juce::Font::plain));
    label->setJustificationType (justification);
    label->setEditable (false, false);
    // These two colours belong to the editor that opens while a label is being edited, not to the
    // label at rest. Among the labels made here they matter for nameLabel, the one made editable.
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*label);
    return label.get();
}

nxjuce::NxLed* IphoneMainComponent::makeLamp (std::unique_ptr<nxjuce::NxLed>& lamp, const char* id,
                                              const char* filmstrip)
{
    lamp = std::make_unique<nxjuce::NxLed> (zelui::embeddedImage (filmstrip), meterFrames);
    lamp->setComponentID (id);
    addAndMakeVisible (*lamp);
    return lamp.get();
}

// The role picks the images, while the id only names the component. Clicks reach buttonClicked(),
// which tells buttons apart by pointer and not by either string.
juce::ImageButton* IphoneMainComponent::makeImageButton (std::unique_ptr<juce::ImageButton>& button,
                                                         const char* id, const char* role)
{
    button = std::make_unique<juce::ImageButton> (id);
    button->setComponentID (id);
    zelui::setButtonImages (*button, role);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button.get();
}

juce::TextButton* IphoneMainComponent::makeTextButton (std::unique_ptr<juce::TextButton>& button,
                                                       const char* id, const juce::String& text)
{
    button = std::make_unique<juce::TextButton> (text);
    button->setComponentID (id);
    button->setColour (juce::TextButton::buttonColourId, buttonGrey);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button.get();
}

void IphoneMainComponent::addTabs()
{
    auto& p = processor;
    // The last argument makes the tab set the owner of the content, so the pages created with new
    // below need no other owner.
    const auto add = [this] (const char* name, juce::Component* content)
    { tabs->addTab (TRANS (name), tabColour, content, true); };

    // The order of these calls must match enum Tab, because tabs are addressed by index.
    add ("LIST", new IphoneMiniProgramList (p));
    add ("OSC", makeFrame<IphoneOscEditorFrame> (p, page<IphoneOscEditor> (0), page<IphoneOscEditor> (1),
                                                 page<IphoneOscEditor> (2), page<IphoneOscEditor> (3),
                                                 page<IphonePitchGlideEditor>()));
    add ("FLT",
         makeFrame<IphoneFilterEditorFrame> (p, page<IphoneFilterEditor> (0), page<IphoneFilterEditor> (1),
                                             page<IphoneFilter3Editor>(), page<IphoneRoutingEditor>()));
    add ("AMP", makeFrame<IphoneAmpEditorFrame> (p, page<IphoneAmpEditor>()));
    add ("EG/LFO", makeFrame<IphoneEgLfoEditorFrame> (p, page<IphoneEgEditor> (0), page<IphoneEgEditor> (1),
                                                      page<IphoneEgEditor> (2), page<IphoneEgEditor> (3),
                                                      page<IphoneLfoEditor>()));
    // Slot pairs 1-2, 3-4, 5-6 and 7-8.
    add ("MOD", makeFrame<IphoneModEditorFrame> (p, page<IphoneModEditor> (0), page<IphoneModEditor> (2),
                                                 page<IphoneModEditor> (4), page<IphoneModEditor> (6)));
    add ("FX", makeFrame<IphoneFxEditorFrame> (p, page<IphoneExciterEditor>(), page<IphonePhaserEditor>(),
                                               page<IphoneChorusEditor>(), page<IphoneDelayEditor> (0),
                                               page<IphoneDelayEditor> (1), page<IphoneReverbEditor>()));
    add ("MASTER", makeFrame<IphoneMasterEditorFrame> (p, page<IphoneMasterEditor>()));

    // Valid because LIST still has index 0 at this point. The constructor removes that tab only
    // after addTabs() has returned.
    tabs->setCurrentTabIndex (oscTab);
}

void IphoneMainComponent::buttonClicked (juce::Button* button)
{
    if (button == shareIcon.get())
    {
        exportCurrentProgram();
        return;
    }
    if (button == importIcon.get())
    {
        processor.showLoadProgramFileDialog();
        return;
    }
    // There may be no active editor, or one of another type; the cast then gives null and no panel
    // opens. Unlike the two cases above there is no return, so the click also goes on to the base.
    if (button == listIcon.get())
        if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor()))
            editor->showProgramListPanel (true, false);
    handleButtonClick (button);
}

void IphoneMainComponent::paint (juce::Graphics& g)
{
    g.fillAll (viewBackground);
    g.setColour (programRowBand);
    g.fillRect (0, getHeight() - programRowBandTop, getWidth(), programRowBandHeight);
}

void IphoneMainComponent::resized()
{
    if (screenKeyboard != nullptr && screenKeyboard->getWidth() > 0)
        screenKeyboard->setKeyWidth ((float)screenKeyboard->getWidth() / (float)keysPerKeyboardWidth);
    layOut();
    sizeCaption->setText (juce::String (getWidth()) + " x " + juce::String (getHeight()),
                          juce::dontSendNotification);
}

void IphoneMainComponent::layOut()
{
    // Items measured from mid keep their distance to the centre, and those measured from width
    // stay at the right edge. The lamps, captions and left-hand buttons got fixed bounds in the
    // constructor and do not move with the width.
    const int width = getWidth();
    const int mid = width / 2;
    // At the base width this is 568 - 216 = 352 wide and ends where the lamp captions begin; 216 +
    // 104 = 320 reaches the bottom edge.
    visualiserDisplay->setBounds (0, 216, width - 216, 104);
    tabs->setBounds (0, 0, width, tabSetHeight);
    settingsIcon->setBounds (mid + 252, 8, 24, 24);
    keyboardIcon->setBounds (mid + 252, 184, 24, 24);
    shareIcon->setBounds (mid + 156, 184, 24, 24);
    importIcon->setBounds (mid + 124, 184, 24, 24);
    writeIcon->setBounds (mid + 188, 184, 24, 24);
    infoIcon->setBounds (mid + 92, 184, 24, 24);
    // At the base width mid is 284, so the keyboard runs from 29 to 539 and fills the gap between
    // the two octave buttons, each 29 wide. When shown it covers the upper 64 pixels of the
    // oscilloscope and the top of the monitor, as it was added after them.
    screenKeyboard->setBounds (mid - 255, 216, 510, 64);
    octaveUp->setBounds (width - 29, 216, 29, 64);
    uploadIcon->setBounds (mid + 220, 184, 24, 24);
    // The icons in this row stand 32 pixels apart, from mid + 60 (list) to mid + 252 (keyboard).
    // At the base width the first is at 344, clear of nameLabel, which ends at 328.
    listIcon->setBounds (mid + 60, 184, 24, 24);
}

void IphoneMainComponent::timerCallback()
{
    loading.timerTick();
    // The base must still get each tick, since its own timer work, such as the lamps, hangs on
    // this override passing it on.
    MainComponentBase::timerCallback();
}
