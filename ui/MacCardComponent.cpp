/*
 * Builds the large card that shows the section pages, effect, modulation and pitch tabs, header
 * knobs and buttons, keyboard, oscilloscope and meters at once. The constructor creates and places
 * the children, hands plain pointers to the base's slots, then sizes the card, calls initialise()
 * and puts the loading overlay on top. From then on most events go to the base classes; the card
 * itself adds the centred header, the buttons that open panels or move program files, and the lit
 * effect tabs. Those follow parameter changes through the base's asynchronous update.
 */
#include "ui/MacCardComponent.h"

#include "nxjuce/widgets/NxLed.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/ZelImages.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneReverbEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"
#include "ui/pages/ZelFxTabbedComponent.h"

namespace
{
// The grid leaves 8 pixels between columns (16 + 568 + 8 = 592) and 9 between rows (104 + 143 + 9
// = 256). The same step leads from the last row to the tab sets: 560 + 143 + 9 = 712. A change to
// the page size has to be carried through these tables by hand.
constexpr int pageWidth = 568, pageHeight = 143, tabBarDepth = 30;
constexpr int columnX[3] = {16, 592, 1168};
constexpr int rowY[4] = {104, 256, 408, 560};
constexpr int tabSetY = 712;
constexpr int meterFrames = 101;
const juce::Colour tabColour (0xffd3d3d3);
const juce::Colour headerTextColour (0xc0ffffff);

// Follows the order of the effect tabs from tab 1 on, as tab 0, the exciter, has no entry. Tab 3
// (DELAY 1) therefore reads entry 2. Inserting or moving a tab means changing this table too, or
// an indicator would follow the wrong unit.
const char* const fxUnitNames[] = {"ZEL Phaser", "ZEL Chorus", "ZEL Delay1", "ZEL Delay2", "ZEL Reverb"};

/** A plain label with the default typeface; its in-place editor draws black on transparent. */
std::unique_ptr<juce::Label> makeLabel (const juce::String& id, const juce::String& text, float height,
                                        const juce::String& style, juce::Justification justification)
{
    // Only the visible text is translated. The id stays the same in every language, so a lookup by
    // component ID does not depend on the translation.
    auto label = std::make_unique<juce::Label> (juce::String(), TRANS (text));
    label->setComponentID (id);
    label->setFont (juce::FontOptions (height).withStyle (style));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

// Makes a rotary knob without a text box. It is not connected to anything yet: the constructor
// adds the listener and registers the knob under its number later.
std::unique_ptr<juce::Slider> makeKnob (const juce::String& id, double minimum, double maximum, double step,
                                        juce::uint32 thumb)
{
    auto knob = std::make_unique<juce::Slider> (juce::Slider::Rotary, juce::Slider::NoTextBox);
    knob->setComponentID (id);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 56, 15);
    knob->setRange (minimum, maximum, step);
    knob->setColour (juce::Slider::thumbColourId, juce::Colour (thumb));
    return knob;
}

// The role serves both as the component ID and as the key for the images, so changing it for one
// purpose changes the other.
std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& role)
{
    auto button = std::make_unique<juce::ImageButton>();
    button->setComponentID (role);
    zelui::setButtonImages (*button, role);
    return button;
}

std::unique_ptr<juce::TextButton> makeOctaveButton (const juce::String& id, const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> (TRANS (text));
    button->setComponentID (id);
    // The stock look draws connected edges without rounded corners, so the button fits flush
    // against the end of the keyboard.
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                               juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff505050));
    return button;
}

// The flag only selects the image. Both images are read with the same number of frames, so a
// replacement for either has to keep that number.
std::unique_ptr<nxjuce::NxLed> makeMeter (const juce::String& id, bool bipolar)
{
    auto meter = std::make_unique<nxjuce::NxLed> (
        zelui::embeddedImage (bipolar ? "HorizontalMeter140b@2x.png" : "HorizontalMeter140u@2x.png"),
        meterFrames);
    meter->setComponentID (id);
    return meter;
}

void styleTabSet (juce::TabbedComponent& tabs)
{
    tabs.setTabBarDepth (tabBarDepth);
    tabs.setOutline (0);
    tabs.setIndent (0);
}

// Gives nullptr when no editor is open and also when the open one is of another type, so each
// caller has to test the result.
ZelAudioProcessorEditor* activeEditorOf (ZelAudioProcessor& processor)
{
    return dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor());
}
} // namespace

//==================================================================================================
MacCardComponent::LoaderQuery MacCardComponent::isLoaderRunning = [] (const ZelAudioProcessor& processor)
{ return processor.isLoading(); };
// The overlay's lambdas look up both static queries at each poll instead of copying them, so a
// query assigned later takes effect at the next tick.
MacCardComponent::BuildQuery MacCardComponent::isBuildingTables = [] { return ZelAudioProcessor::isBuildingWaveTables(); };

// The order of the steps matters: the children first, then the base's slots, the size,
// initialise() and the overlay. The message area given to the overlay comes to x = 592, y = 448,
// 568 wide and 112 high, which is the space below the top 40 pixels of the third row's page.
MacCardComponent::MacCardComponent (ZelAudioProcessor& p)
    : IphoneEditorBase (p, nullptr),
      // The loading message lies in the middle column between the FILTER 3 and AMP headers.
      loadingOverlay (
          *this, [&p] { return isLoaderRunning (p); }, [] { return isBuildingTables(); },
          {columnX[1], rowY[2] + 40, pageWidth, rowY[3] - rowY[2] - 40})
{
    // Adds a child in front of those already there and gives it bounds in the card's coordinates.
    // Ownership stays with the caller.
    const auto place = [this] (juce::Component& c, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (c);
        c.setBounds (bounds);
    };

    // Section pages, three columns of four.
    for (int i = 0; i < 4; ++i)
    {
        // The page gets the index from 0, while its component ID counts from 1: index 0 becomes
        // "osc1". The filter and envelope pages follow the same rule.
        oscPages[(size_t)i] = std::make_unique<IphoneOscEditor> (p, nullptr, i);
        oscPages[(size_t)i]->setComponentID ("osc" + juce::String (i + 1));
        place (*oscPages[(size_t)i], {columnX[0], rowY[i], pageWidth, pageHeight});
    }
    // The two filters take the upper half of the middle column; filter 3 and the amplifier fill
    // rows 2 and 3 below them.
    for (int i = 0; i < 2; ++i)
    {
        filterPages[(size_t)i] = std::make_unique<IphoneFilterEditor> (p, nullptr, i);
        filterPages[(size_t)i]->setComponentID ("filter" + juce::String (i + 1));
        place (*filterPages[(size_t)i], {columnX[1], rowY[i], pageWidth, pageHeight});
    }
    filter3Page = std::make_unique<IphoneFilter3Editor> (p, nullptr);
    filter3Page->setComponentID ("filter3");
    place (*filter3Page, {columnX[1], rowY[2], pageWidth, pageHeight});
    ampPage = std::make_unique<IphoneAmpEditor> (p, nullptr);
    ampPage->setComponentID ("amp");
    place (*ampPage, {columnX[1], rowY[3], pageWidth, pageHeight});
    for (int i = 0; i < 4; ++i)
    {
        egPages[(size_t)i] = std::make_unique<IphoneEgEditor> (p, nullptr, i);
        egPages[(size_t)i]->setComponentID ("eg" + juce::String (i + 1));
        place (*egPages[(size_t)i], {columnX[2], rowY[i], pageWidth, pageHeight});
    }

    // Tab sets; each owns and deletes its pages.
    fxTabs = std::make_unique<ZelFxTabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    fxTabs->setComponentID ("fxTabs");
    styleTabSet (*fxTabs);
    // The tabs' order is tied to fxUnitNames and to the tab numbers used for the indicators. The
    // last argument hands each page to the tab set, which is why the bare new needs no matching
    // delete.
    fxTabs->addTab (TRANS ("EXCITER"), tabColour, new IphoneExciterEditor (p, nullptr), true);
    fxTabs->addTab (TRANS ("PHASER"), tabColour, new IphonePhaserEditor (p, nullptr), true);
    fxTabs->addTab (TRANS ("CHORUS"), tabColour, new IphoneChorusEditor (p, nullptr), true);
    fxTabs->addTab (TRANS ("DELAY 1"), tabColour, new IphoneDelayEditor (p, nullptr, 0), true);
    fxTabs->addTab (TRANS ("DELAY 2"), tabColour, new IphoneDelayEditor (p, nullptr, 1), true);
    fxTabs->addTab (TRANS ("REVERB"), tabColour, new IphoneReverbEditor (p, nullptr), true);
    fxTabs->setCurrentTabIndex (0);
    // The depth of the tab bar is added to the page height, so that a page inside a tab set keeps
    // the 568 x 143 of the other pages. The set is 173 high and ends at y = 885, above the footer.
    place (*fxTabs, {columnX[1], tabSetY, pageWidth, pageHeight + tabBarDepth});

    modTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    modTabs->setComponentID ("modTabs");
    styleTabSet (*modTabs);
    modTabs->addTab (TRANS ("LFO"), tabColour, new IphoneLfoEditor (p, nullptr), true);
    // The number is the index, from 0, of the first of the two modulations on the page, so it goes
    // up by two: "MOD 7-8" starts at 6.
    modTabs->addTab (TRANS ("MOD 1-2"), tabColour, new IphoneModEditor (p, nullptr, 0), true);
    modTabs->addTab (TRANS ("MOD 3-4"), tabColour, new IphoneModEditor (p, nullptr, 2), true);
    modTabs->addTab (TRANS ("MOD 5-6"), tabColour, new IphoneModEditor (p, nullptr, 4), true);
    modTabs->addTab (TRANS ("MOD 7-8"), tabColour, new IphoneModEditor (p, nullptr, 6), true);
    // Opens on "MOD 1-2" rather than on the LFO page at index 0. A tab inserted in front would
    // shift this choice.
    modTabs->setCurrentTabIndex (1);
    place (*modTabs, {columnX[2], tabSetY, pageWidth, pageHeight + tabBarDepth});

    pitchTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    pitchTabs->setComponentID ("pitchTabs");
    styleTabSet (*pitchTabs);
    pitchTabs->addTab (TRANS ("PITCH/GLIDE"), tabColour, new IphonePitchGlideEditor (p, nullptr), true);
    pitchTabs->addTab (TRANS ("ROUTING"), tabColour, new IphoneRoutingEditor (p, nullptr), true);
    pitchTabs->setCurrentTabIndex (0);
    place (*pitchTabs, {columnX[0], tabSetY, pageWidth, pageHeight + tabBarDepth});

    // Header
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    logo = makeLabel ("logo", "ZEL", 56.0f, "Bold", left);
    place (*logo, {16, 16, 96, 56});
    tagline = makeLabel ("tagline", "AN INSTRUMENT FOR WIND CONTROLLERS", 15.0f, "Regular", left);
    place (*tagline, {16, 74, 280, 24});
    programNumber = makeLabel ("programNumber", "*001", 30.0f, "Regular", juce::Justification::centredRight);
    place (*programNumber, {136, 24, 72, 40});
    programName = makeLabel ("programName", "(placeholder)", 30.0f, "Regular", left);
    // Replaces the read-only setting from makeLabel: one click or a double click starts editing.
    // The last argument keeps the typed text when the focus is lost, instead of discarding it.
    programName->setEditable (true, true, false);
    programName->addListener (this);
    place (*programName, {208, 24, 376, 40});
    version = makeLabel ("version", "ver. X.XX.X", 15.0f, "Regular", left);
    place (*version, {304, 74, 96, 24});
    for (auto* label : {logo.get(), tagline.get(), programNumber.get(), programName.get(), version.get()})
        label->setColour (juce::Label::textColourId, headerTextColour);

    prevButton = makeImageButton ("left_arrow");
    nextButton = makeImageButton ("right_arrow");
    listImageButton = makeImageButton ("list");
    infoImageButton = makeImageButton ("info");
    importButton = makeImageButton ("import");
    shareButton = makeImageButton ("share");
    writeImageButton = makeImageButton ("write");
    uploadImageButton = makeImageButton ("upload");
    settingsImageButton = makeImageButton ("settings");
    for (auto* button : {prevButton.get(), nextButton.get(), listImageButton.get(), infoImageButton.get(),
                         importButton.get(), shareButton.get(), writeImageButton.get(),
                         uploadImageButton.get(), settingsImageButton.get()})
    {
        button->addListener (this);
        // All nine buttons lie on top of each other at x = 0 until setSize() below runs resized().
        // Only y and the size given here last.
        place (*button, {0, 24, 40, 40}); // x follows the card's width (resized)
    }

    breathResponseCaption =
        makeLabel ("breathResponseCaption", "BREATH\nRESPONSE", 15.0f, "Regular", centred);
    // The x positions of these captions are starting values, as resized() sets them again from the
    // card's centre. Moving a caption sideways therefore has to be done there; y and the size are
    // taken from here.
    place (*breathResponseCaption, {1200, 0, 88, 40});
    analogCaption = makeLabel ("analogCaption", "ANALOG", 15.0f, "Regular", centred);
    place (*analogCaption, {1288, 8, 72, 24});
    eqLowCaption = makeLabel ("eqLowCaption", "EQ LOW", 15.0f, "Regular", centred);
    place (*eqLowCaption, {1368, 8, 72, 24});
    eqHighCaption = makeLabel ("eqHighCaption", "EQ HIGH", 15.0f, "Regular", centred);
    place (*eqHighCaption, {1448, 8, 80, 24});
    tuneCaption = makeLabel ("tuneCaption", "TUNE", 15.0f, "Regular", centred);
    place (*tuneCaption, {1528, 8, 80, 24});
    volumeCaption = makeLabel ("volumeCaption", "VOLUME", 15.0f, "Regular", centred);
    place (*volumeCaption, {1616, 8, 72, 24});
    for (auto* label : {breathResponseCaption.get(), analogCaption.get(), eqLowCaption.get(),
                        eqHighCaption.get(), tuneCaption.get(), volumeCaption.get()})
        label->setColour (juce::Label::textColourId, headerTextColour);

    breathResponseKnob = makeKnob ("breathResponseKnob", 0.0, 25.0, 0.1, 0xff00c000);
    place (*breathResponseKnob, {1216, 40, 56, 56});
    analogKnob = makeKnob ("analogKnob", 0.0, 10.0, 0.1, 0xff00ffff);
    place (*analogKnob, {1296, 40, 56, 56});
    eqLowKnob = makeKnob ("eqLowKnob", -18.0, 18.0, 0.1, 0xff005fff);
    place (*eqLowKnob, {1376, 40, 56, 56});
    eqHighKnob = makeKnob ("eqHighKnob", -18.0, 18.0, 0.1, 0xff005fff);
    place (*eqHighKnob, {1460, 40, 56, 56});
    // The only knob with a step of 1, so it gives whole numbers from -50 to 50; the others move in
    // steps of 0.1.
    tuneKnob = makeKnob ("tuneKnob", -50.0, 50.0, 1.0, 0xff00ffff);
    place (*tuneKnob, {1540, 40, 56, 56});
    volumeKnob = makeKnob ("volumeKnob", 0.0, 10.0, 0.1, 0xffff0000);
    place (*volumeKnob, {1624, 40, 56, 56});
    for (auto* knob : {breathResponseKnob.get(), analogKnob.get(), eqLowKnob.get(), eqHighKnob.get(),
                       tuneKnob.get(), volumeKnob.get()})
        knob->addListener (this);

    // Footer
    octaveDown = makeOctaveButton ("octaveDown", "<");
    octaveDown->addListener (this);
    place (*octaveDown, {16, 896, 32, 64});
    // The keyboard component works on keyboardState by reference, so that state has to outlive it.
    // Its bounds meet the octave buttons without a gap: it starts at 48, where the left button
    // ends, and 48 + 744 = 792 is where the right one starts.
    keys = std::make_unique<juce::MidiKeyboardComponent> (keyboardState,
                                                          juce::MidiKeyboardComponent::horizontalKeyboard);
    keys->setComponentID ("keyboard");
    place (*keys, {48, 896, 744, 64});
    octaveUp = makeOctaveButton ("octaveUp", ">");
    octaveUp->addListener (this);
    place (*octaveUp, {792, 896, 32, 64});
    // The argument is the number of channels: the oscilloscope draws a single trace.
    scope = std::make_unique<juce::AudioVisualiserComponent> (1);
    scope->setComponentID ("oscilloscope");
    place (*scope, {832, 896, 456, 64});

    monitorTitle = makeLabel ("monitorTitle", "MIDI MONITOR", 12.0f, "Regular", centred);
    place (*monitorTitle, {1296, 888, 432, 16});
    breathCaption = makeLabel ("breathCaption", "BREATH", 10.0f, "Regular", left);
    place (*breathCaption, {1296, 912, 64, 8});
    // The meters form two columns, at x = 1352 and 1576, with 16 pixels from one line to the next.
    // paint() draws a black bar behind each of them from its bounds, so a meter can be moved here
    // alone, but a new one has to be added to the list there.
    breathMeter = makeMeter ("breathLamp", false);
    place (*breathMeter, {1352, 912, 152, 8});
    vibratoCaption = makeLabel ("vibratoCaption", "VIBRATO", 10.0f, "Regular", left);
    place (*vibratoCaption, {1296, 928, 64, 8});
    vibratoMeter = makeMeter ("vibratoLamp", true);
    place (*vibratoMeter, {1352, 928, 152, 8});
    vibratoRawCaption = makeLabel ("vibratoRawCaption", "VIB.RAW", 10.0f, "Regular", left);
    place (*vibratoRawCaption, {1296, 944, 64, 8});
    vibratoRawMeter = makeMeter ("vibratoRawLamp", false);
    place (*vibratoRawMeter, {1352, 944, 152, 8});
    glideCaption = makeLabel ("glideCaption", "GLIDE", 10.0f, "Regular", left);
    place (*glideCaption, {1520, 912, 64, 8});
    glideMeter = makeMeter ("glideLamp", false);
    place (*glideMeter, {1576, 912, 152, 8});
    pitchBendCaption = makeLabel ("pitchBendCaption", "PITCH B.", 10.0f, "Regular", left);
    place (*pitchBendCaption, {1520, 928, 64, 8});
    pitchBendMeter = makeMeter ("pitchBendLamp", true);
    place (*pitchBendMeter, {1576, 928, 152, 8});

    // Outside the standalone application program files are neither exported nor imported here.
    if (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        // The two buttons are hidden, not removed. resized() still places them, so the row keeps
        // its gap and the other buttons stay where they are in the standalone application.
        importButton->setVisible (false);
        shareButton->setVisible (false);
    }

    // Ties each knob to its number. The numbers neither run on without gaps nor follow the order
    // on the card: the leftmost knob, breath response, has 144. A mistaken pair would compile
    // without complaint.
    registerControl (121, eqLowKnob.get());
    registerControl (122, eqHighKnob.get());
    registerControl (128, tuneKnob.get());
    registerControl (129, volumeKnob.get());
    registerControl (144, breathResponseKnob.get());
    registerControl (151, analogKnob.get());

    // The base's slots; list, info, settings, write, keyboard toggle and live view stay empty:
    // the card handles its own buttons and always shows its keyboard.
    programNumberLabel = programNumber.get();
    // These pointers do not own anything; the card's own members do. Those members are destroyed
    // before the base's destructor runs, so the base must not follow the pointers there.
    programNameLabel = programName.get();
    versionLabel = version.get();
    prevProgramButton = prevButton.get();
    nextProgramButton = nextButton.get();
    uploadButton = uploadImageButton.get();
    octaveDownButton = octaveDown.get();
    octaveUpButton = octaveUp.get();
    keyboard = keys.get();
    visualiser = scope.get();
    breathLamp = breathMeter.get();
    vibratoLamp = vibratoMeter.get();
    vibratoRawLamp = vibratoRawMeter.get();
    glideLamp = glideMeter.get();
    pitchBendLamp = pitchBendMeter.get();

    const auto& parameters = p.getParameters();
    for (int tab = 1; tab < numFxTabs; ++tab)
    {
        const int index = p.getFxParameterOffset (fxUnitNames[tab - 1]);
        // The index is kept so that the destructor removes the listener from the same parameter
        // and the indicators read the same value. An index outside the parameter list gets no
        // listener.
        fxTabParameters[(size_t)tab] = index;
        if (juce::isPositiveAndBelow (index, parameters.size()))
            parameters[index]->addListener (this);
    }
    fxTabs->setTabIndicator (0, true); // the exciter has no bypass: always lit

    // Runs resized(), by now with every child in place, which moves the header buttons from x = 0
    // to their positions.
    setSize (baseWidth, baseHeight);
    initialise();
    programName->setInterceptsMouseClicks (true, true); // initialise let every label's clicks through
    // Comes last because a child added later would lie in front of the overlay.
    loadingOverlay.createIfLoading();
}

MacCardComponent::~MacCardComponent()
{
    // First of all: no more audio into the oscilloscope, no more ticks or notifications.
    detachFromProcessor();
    // The parameters belong to the processor and can outlive the card, so a listener left behind
    // would be called after its deletion. The range test matches the one in the constructor.
    const auto& parameters = processor.getParameters();
    for (int tab = 1; tab < numFxTabs; ++tab)
        if (juce::isPositiveAndBelow (fxTabParameters[(size_t)tab], parameters.size()))
            parameters[fxTabParameters[(size_t)tab]]->removeListener (this);
}

//==================================================================================================

void MacCardComponent::resized()
{
    // The base lays out first, so that the positions set below are the ones that remain.
    IphoneEditorBase::resized();
    // Offsets count from the centre to a child's left edge. With a width of 1752 the centre is
    // 876, and the offset 412 puts the ANALOG caption at 1288, the same x as in the constructor.
    const int centre = getWidth() / 2;
    // Changes x only and keeps the y from the constructor. The null test allows a call before the
    // children exist.
    const auto placeX = [centre] (juce::Component* c, int offset)
    {
        if (c != nullptr)
            c->setTopLeftPosition (centre + offset, c->getY());
    };
    placeX (eqLowCaption.get(), 492);
    placeX (eqHighCaption.get(), 572);
    placeX (tuneCaption.get(), 652);
    placeX (volumeCaption.get(), 740);
    placeX (analogCaption.get(), 412);
    placeX (breathResponseCaption.get(), 324);
    placeX (breathResponseKnob.get(), 340);
    // The buttons are 40 wide and follow each other every 56 pixels, which leaves gaps of 16. A
    // button added to the row needs the next step, 228.
    placeX (prevButton.get(), -276);
    placeX (nextButton.get(), -220);
    placeX (listImageButton.get(), -164);
    placeX (infoImageButton.get(), -108);
    placeX (importButton.get(), -52);
    placeX (shareButton.get(), 4);
    placeX (writeImageButton.get(), 60);
    placeX (uploadImageButton.get(), 116);
    placeX (settingsImageButton.get(), 172);
}

void MacCardComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));

    // The frame around the program number and name.
    const juce::Rectangle<float> frame (130.0f, 24.0f, 458.0f, 40.0f);
    // The frame spans x = 130 to 588 and so encloses the number and name labels, which run from
    // 136 to 584. It is fixed like them and does not follow the card's width.
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colour (0xffc0c0c0));
    g.drawRoundedRectangle (frame, 5.0f, 2.0f);

    // Black bars under the lamps.
    g.setColour (juce::Colour (0xff000000));
    // A component paints before its children, so the bars end up behind the meters.
    for (auto* meter : {breathMeter.get(), vibratoMeter.get(), vibratoRawMeter.get(), glideMeter.get(),
                        pitchBendMeter.get()})
        if (meter != nullptr)
            g.fillRect (meter->getBounds());
}

void MacCardComponent::timerCallback()
{
    // The overlay is served before the regular update, so it starts to fade on the first tick
    // after the loader has stopped.
    loadingOverlay.timerTick();
    // Names MainComponentBase directly, so a timerCallback() in IphoneEditorBase would not be run
    // from here.
    MainComponentBase::timerCallback();
}

void MacCardComponent::handleAsyncUpdate()
{
    IphoneEditorBase::handleAsyncUpdate();
    // Runs after every asynchronous update, whichever parameter caused it, since the call costs
    // little when no effect was switched.
    updateFxTabIndicators();
}

void MacCardComponent::updateFxTabIndicators()
{
    for (int tab = 1; tab < numFxTabs; ++tab)
    {
        // The parameter is a bypass, so its sense is reversed: 0 lights the tab and 1 darkens it.
        // A value of exactly 0.5 counts as bypassed.
        const bool runs = processor.getParameterValue (fxTabParameters[(size_t)tab]) < 0.5f;
        // Sets the indicator only on a change, which spares the tab bar needless work on updates
        // caused by other parameters.
        if (fxTabs->getTabIndicator (tab) != runs)
            fxTabs->setTabIndicator (tab, runs);
    }
}

// A host may change a parameter from the audio thread, so no component is touched here; the tabs
// wait for handleAsyncUpdate() on the message thread.
void MacCardComponent::parameterValueChanged (int parameterIndex, float newValue)
{
    // The base flags the parameter and asks for the update that also sets the tab indicators.
    IphoneEditorBase::parameterValueChanged (parameterIndex, newValue);
}

//==================================================================================================

void MacCardComponent::sliderValueChanged (juce::Slider* slider)
{
    // The card's knobs are registered with the base and need no case of their own here. The same
    // holds for the two drag callbacks below.
    IphoneEditorBase::sliderValueChanged (slider);
}

void MacCardComponent::sliderDragStarted (juce::Slider* slider)
{
    IphoneEditorBase::sliderDragStarted (slider);
}

void MacCardComponent::sliderDragEnded (juce::Slider* slider)
{
    IphoneEditorBase::sliderDragEnded (slider);
}

// Handles the buttons whose slots in the base stay empty; the rest, such as previous, next, upload
// and the octave buttons, go on to the base. A new button that is not tested here ends up there as
// well.
void MacCardComponent::buttonClicked (juce::Button* button)
{
    // Fetched anew for each click, as the editor can change or be missing. Without one, the
    // buttons that open a panel do nothing, while import and export still work.
    auto* editor = activeEditorOf (processor);
    if (button == settingsImageButton.get())
    {
        if (editor != nullptr)
            editor->showSettingsPanel (true);
    }
    else if (button == shareButton.get())
        exportCurrentProgram();
    else if (button == importButton.get())
        processor.showLoadProgramFileDialog();
    else if (button == writeImageButton.get())
    {
        // The write and list buttons open the same panel function; the second argument, true here
        // and false for the list, tells them apart.
        if (editor != nullptr)
            editor->showProgramListPanel (true, true);
    }
    else if (button == infoImageButton.get())
    {
        if (editor != nullptr)
            editor->showInfoPanel (true);
    }
    else if (button == listImageButton.get())
    {
        if (editor != nullptr)
            editor->showProgramListPanel (true, false);
    }
    else
        IphoneEditorBase::buttonClicked (button);
}
