/*
 * Builds the large performance view in its constructor: the controls are created and placed at
 * fixed pixels, and those the base drives are lent to MainComponentBase as raw pointers. Clicks
 * arrive in buttonClicked, which closes the view itself and passes the rest to the base. Order
 * matters at both ends: controls first, then the borrowed pointers, then setSize and initialise;
 * on destruction, the view detaches from the processor before the first control goes.
 */
#include "ui/IphoneLiveViewComponent.h"

#include "nxjuce/widgets/NxLed.h"
#include "ui/ZelImages.h"

namespace
{
// Passed to NxLed with either meter image, so both strips must share this frame count.
constexpr int meterFrames = 101;

// The text doubles as the translation key. The TextEditor colours concern only an inline editor,
// which clicks cannot open here, and leave the label's own text colour alone.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float height,
                                        juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (juce::String(), juce::translate (text));
    label->setFont (juce::FontOptions (height));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

std::unique_ptr<nxjuce::NxLed> makeMeter (bool bipolar)
{
    return std::make_unique<nxjuce::NxLed> (
        zelui::embeddedImage (bipolar ? "HorizontalMeter140b@2x.png" : "HorizontalMeter140u@2x.png"),
        meterFrames);
}

// With all four edges marked as connected, the stock look-and-feel draws square corners, so the
// button sits flush against the keyboard.
void makeOctaveButton (juce::TextButton& button)
{
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                              juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff505050));
}
} // namespace

IphoneLiveViewComponent::IphoneLiveViewComponent (ZelAudioProcessor& p) : MainComponentBase (p)
{
    const int width = baseWidth;
    // The member must already be filled, because it is dereferenced at once. The unique_ptr keeps
    // ownership; the returned reference only lets addListener be chained.
    const auto add = [this](auto& owned, juce::Rectangle<int> bounds) -> auto&
    {
        addAndMakeVisible (*owned);
        owned->setBounds (bounds);
        return *owned;
    };

    // Added first so that it lies at the back: the MAIN VIEW button (y 280 to 304) overlaps its
    // area (y 264 to 320) and must stay in front to get the clicks.
    scope = std::make_unique<juce::AudioVisualiserComponent> (1);
    add (scope, {0, 264, width, 56});

    mainViewButton = std::make_unique<juce::TextButton> (juce::translate ("MAIN VIEW"));
    add (mainViewButton, {8, 280, 72, 24}).addListener (this);
    prevButton = std::make_unique<juce::TextButton> (juce::translate ("<"));
    add (prevButton, {16, 72, 120, 112}).addListener (this);
    nextButton = std::make_unique<juce::TextButton> (juce::translate (">"));
    add (nextButton, {152, 72, 120, 112}).addListener (this);

    // The monitor rows are 24 pixels apart, from y 72 to 184, the same span as the two program
    // buttons.
    pitchBendCaption = makeLabel ("PITCH B.", 15.0f, juce::Justification::centredLeft);
    add (pitchBendCaption, {296, 168, 72, 16});
    pitchBendMeter = makeMeter (true);
    add (pitchBendMeter, {376, 168, 176, 16});
    glideCaption = makeLabel ("GLIDE", 15.0f, juce::Justification::centredLeft);
    add (glideCaption, {296, 144, 72, 16});
    glideMeter = makeMeter (false);
    add (glideMeter, {376, 144, 176, 16});
    vibratoRawCaption = makeLabel ("VIB.RAW", 15.0f, juce::Justification::centredLeft);
    add (vibratoRawCaption, {296, 120, 72, 16});
    vibratoRawMeter = makeMeter (false);
    add (vibratoRawMeter, {376, 120, 176, 16});
    vibratoCaption = makeLabel ("VIBRATO", 15.0f, juce::Justification::centredLeft);
    add (vibratoCaption, {296, 96, 72, 16});
    vibratoMeter = makeMeter (true);
    add (vibratoMeter, {376, 96, 176, 16});
    breathMeter = makeMeter (false);
    add (breathMeter, {376, 72, 176, 16});
    breathCaption = makeLabel ("BREATH", 15.0f, juce::Justification::centredLeft);
    add (breathCaption, {296, 72, 72, 16});

    nameLabel = makeLabel ("Program Name", 50.0f, juce::Justification::centredLeft);
    add (nameLabel, {120, 8, 432, 56});
    numberLabel = makeLabel ("000", 50.0f, juce::Justification::centredRight);
    add (numberLabel, {16, 8, 104, 56});

    keys = std::make_unique<juce::MidiKeyboardComponent> (keyboardState,
                                                          juce::MidiKeyboardComponent::horizontalKeyboard);
    add (keys, {width / 2 - 255, 200, 510, 64});
    octaveUp = std::make_unique<juce::TextButton> (juce::translate (">"));
    makeOctaveButton (*octaveUp);
    add (octaveUp, {width - 29, 200, 29, 64}).addListener (this);
    octaveDown = std::make_unique<juce::TextButton> (juce::translate ("<"));
    makeOctaveButton (*octaveDown);
    add (octaveDown, {0, 200, 29, 64}).addListener (this);

    // The base only borrows these pointers; the unique_ptr members stay the owners.
    visualiser = scope.get();
    prevProgramButton = prevButton.get();
    nextProgramButton = nextButton.get();
    pitchBendLamp = pitchBendMeter.get();
    glideLamp = glideMeter.get();
    vibratoRawLamp = vibratoRawMeter.get();
    vibratoLamp = vibratoMeter.get();
    breathLamp = breathMeter.get();
    programNameLabel = nameLabel.get();
    programNumberLabel = numberLabel.get();
    keyboard = keys.get();
    octaveUpButton = octaveUp.get();
    octaveDownButton = octaveDown.get();

    // Triggers resized, and initialise then works on controls that are complete and sized.
    setSize (baseWidth, baseHeight);
    initialise();
}

IphoneLiveViewComponent::~IphoneLiveViewComponent()
{
    // No audio may reach the oscilloscope once it starts going.
    detachFromProcessor();
    scope = nullptr;
    mainViewButton = nullptr;
    prevButton = nullptr;
    nextButton = nullptr;
    pitchBendCaption = nullptr;
    pitchBendMeter = nullptr;
    glideCaption = nullptr;
    glideMeter = nullptr;
    vibratoRawCaption = nullptr;
    vibratoRawMeter = nullptr;
    vibratoCaption = nullptr;
    vibratoMeter = nullptr;
    breathMeter = nullptr;
    breathCaption = nullptr;
    nameLabel = nullptr;
    numberLabel = nullptr;
    // The keyboard component unregisters itself from keyboardState as it dies; that state belongs
    // to the base and so is still alive here.
    keys = nullptr;
    octaveUp = nullptr;
    octaveDown = nullptr;
}

void IphoneLiveViewComponent::buttonClicked (juce::Button* button)
{
    if (button == mainViewButton.get())
    {
        // With no parent, or one that is not a MainComponentBase, the cast gives null and the
        // click does nothing.
        if (auto* parent = dynamic_cast<MainComponentBase*> (getParentComponent()))
            parent->showLiveView (false); // deletes this view: nothing may follow
        return;
    }
    handleButtonClick (button);
}

// The fill hides the mobile view lying underneath.
void IphoneLiveViewComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void IphoneLiveViewComponent::resized()
{
    // The base's resized would set the key width after the move; here it is set before it.
    const int width = getWidth();
    // A width of 0 is skipped, as it would give keys of width 0.
    if (keys != nullptr && keys->getWidth() > 0)
        keys->setKeyWidth ((float)keys->getWidth() / (float)keysPerKeyboardWidth);
    if (scope != nullptr)
        scope->setBounds (0, 264, width, 56);
    if (keys != nullptr)
        keys->setBounds (width / 2 - 255, 200, 510, 64);
    // At width 568 the keyboard spans x 29 to 539 and this button starts at 568 - 29 = 539, so
    // they meet without a gap. The lower octave button stays at x 0 and needs no move.
    if (octaveUp != nullptr)
        octaveUp->setBounds (width - 29, 200, 29, 64);
}
