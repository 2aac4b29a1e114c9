/*
 * Builds the four settings pages on one pattern: the constructor lets a Builder make the controls,
 * keeps plain pointers to those needed later, calls refreshControls() and sets the size last.
 * Controls given empty bounds are placed by resized(), relative to the page centre; the others
 * keep the bounds from construction. Input events go straight on to the base's handlers. The
 * presets page adds two text fields, which it exchanges with the processor when their focus
 * changes.
 */
#include "ui/settings/IphoneSettingsTabs.h"

#include "platform/LinkLauncher.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/settings/SettingsControls.h"

using settingscontrols::Builder;

namespace
{
constexpr int pageWidth = 568, pageHeight = 111;
const juce::Colour pageColour (0xff202020);

Builder builderFor (juce::Component& page, std::vector<std::unique_ptr<juce::Component>>& controls)
{
    return Builder (page, controls, settingscontrols::Metric::portable);
}

/** A link that opens its page through the system's own launcher (an argument vector, https only). */
class LinkButton : public juce::HyperlinkButton
{
public:
    LinkButton (const juce::String& text, const juce::URL& url) : juce::HyperlinkButton (text, url) {}
    // Takes the place of the framework's own launch on a click. The true includes the URL's query
    // parameters in the string.
    void clicked() override { platform::openLink (getURL().toString (true).toStdString()); }
};
/** Shrinks a link to its text, drawn at the size its laid-out row gave it and centred on that row,
    but with its top at minTop or below. */
void fitLinkToText (juce::HyperlinkButton& link, int minTop)
{
    // The row must be read before setBounds below replaces it: its height sets the font size and
    // its centre the position. A 16-pixel row gives a font height of 11.2, hence bounds 11 pixels
    // high.
    const auto row = link.getBounds();
    const juce::Font font (
        link.withDefaultMetrics (juce::FontOptions ((float)row.getHeight() * 0.7f, juce::Font::underlined)));
    // The false keeps this font size; otherwise the button would derive one from its height, which
    // is about to shrink.
    link.setFont (font, false);
    const int width = juce::GlyphArrangement::getStringWidthInt (font, link.getButtonText()) + 6;
    const auto text =
        juce::Rectangle<int> (width, juce::roundToInt (font.getHeight())).withCentre (row.getCentre());
    // Only the top moves, and only downwards; the height stays. A row at y = 64 has its centre at
    // 72, so 11-pixel text starts at 67 and a minTop of 72 pushes it down by 5.
    link.setBounds (text.withY (std::max (text.getY(), minTop)));
}
} // namespace

// The URLs are put together from these hosts at each call, so a changed host reaches pages built
// afterwards, not links that already exist.
juce::String MobileSettingsLinks::licenceAgreementHost ("https://licence.invalid");
juce::String MobileSettingsLinks::privacyPolicyHost ("https://maker.invalid");

juce::URL MobileSettingsLinks::licenceAgreementUrl()
{
    return juce::URL (licenceAgreementHost + "/legal/internet-services/itunes/dev/stdeula/");
}

juce::URL MobileSettingsLinks::privacyPolicyUrl()
{
    return juce::URL (privacyPolicyHost + "/products/zel/privacypolicy.html");
}

//==================================================================================================
IphoneAudioSettingsComponent::IphoneAudioSettingsComponent (ZelAudioProcessor& p) : SettingsComponentBase (p)
{
    auto b = builderFor (*this, controls);
    audioSetupButton = &b.textButton ("Audio Device Settings...", {}, this);
    tuningSlider = &b.tuningSlider ({72, 8, 176, 24}, this);
    b.label ("Hz", {248, 8, 32, 24});
    b.label ("Tuning", {16, 8, 56, 24});
    backgroundToggle = &b.toggle ("Background", {304, 8, 112, 24}, this);
    b.label ("FX Bypass", {16, 32, 80, 24});
    // The array slot, not the order of these lines, says which unit a toggle stands for: Chorus is
    // made first but sits in slot 1, Phaser in slot 0.
    fxBypassToggles[1] = &b.toggle ("Chorus", {112, 56, 80, 24}, this);
    fxBypassToggles[0] = &b.toggle ("Phaser", {16, 56, 80, 24}, this);
    fxBypassToggles[2] = &b.toggle ("Delay 1", {208, 56, 80, 24}, this);
    fxBypassToggles[3] = &b.toggle ("Delay 2", {16, 80, 80, 24}, this);
    fxBypassToggles[4] = &b.toggle ("Reverb", {112, 80, 80, 24}, this);
    refreshControls();
    // Must follow the creation of audioSetupButton: the size change calls resized(), which
    // dereferences it.
    setSize (pageWidth, pageHeight);
}

void IphoneAudioSettingsComponent::buttonClicked (juce::Button* button)
{
    handleButtonClicked (button);
}

void IphoneAudioSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    handleSliderValueChanged (slider);
}

void IphoneAudioSettingsComponent::resized()
{
    audioSetupButton->setBounds (getWidth() / 2 + 20, 56, 248, 24);
}

void IphoneAudioSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
}

//==================================================================================================
IphoneMidiSettingsComponent::IphoneMidiSettingsComponent (ZelAudioProcessor& p) : SettingsComponentBase (p)
{
    auto b = builderFor (*this, controls);
    programChangeToggle = &b.toggle ("Receive MIDI Program Change", {304, 8, 248, 24}, this);
    breathControlChooser = &b.chooser ({}, this);
    b.label ("Breath Control", {16, 8, 112, 24});
    b.label ("Vibrato Control", {16, 40, 112, 24});
    vibratoControlChooser = &b.chooser ({}, this);
    b.label ("Glide Control", {16, 72, 112, 24});
    glideControlChooser = &b.chooser ({}, this);
    bluetoothMidiButton = &b.textButton ("Bluetooth MIDI Setup...", {}, this);
    refreshControls();
    setSize (pageWidth, pageHeight);
}

void IphoneMidiSettingsComponent::buttonClicked (juce::Button* button)
{
    handleButtonClicked (button);
}

void IphoneMidiSettingsComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    handleComboBoxChanged (comboBox);
}

void IphoneMidiSettingsComponent::resized()
{
    // At width 568 the choosers start at 284 - 156 = 128, exactly where their labels end (16 +
    // 112), and the button at 304, in line with the program change toggle.
    const int w = getWidth();
    breathControlChooser->setBounds (w / 2 - 156, 8, 136, 24);
    vibratoControlChooser->setBounds (w / 2 - 156, 40, 136, 24);
    glideControlChooser->setBounds (w / 2 - 156, 72, 136, 24);
    bluetoothMidiButton->setBounds (w / 2 + 20, 72, 248, 24);
}

void IphoneMidiSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
}

//==================================================================================================
IphonePresetsSettingsComponent::IphonePresetsSettingsComponent (ZelAudioProcessor& p)
    : SettingsComponentBase (p)
{
    auto b = builderFor (*this, controls);
    saveOnCloudToggle = &b.toggle ("Save State on iCloud", {280, 8, 248, 24}, this);
    restoreFactoryButton = &b.textButton ("Restore Factory Presets", {}, this);
    loadPresetsButton = &b.textButton ("Load Presets...", {}, this);
    backupPresetsButton = &b.textButton ("Backup Presets...", {}, this);
    b.label ("User Name:", {280, 40, 88, 24});
    b.label ("Trip Key:", {280, 72, 72, 24});
    tripHelpButton = &b.textButton ("?", {528, 72, 24, 24}, this);

    // The lambda holds the local builder by reference, so it must not outlive the constructor; the
    // pointer it returns does not own the field.
    const auto makeField = [&b] (juce::Rectangle<int> bounds)
    {
        auto& field = b.add (std::make_unique<nxjuce::NxTextEditor> (juce::String()));
        field.setMultiLine (false);
        field.setReturnKeyStartsNewLine (false);
        field.setReadOnly (false);
        field.setScrollbarsShown (true);
        field.setCaretVisible (true);
        field.setPopupMenuEnabled (true);
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff404040));
        field.setText ({}, false);
        field.setBounds (bounds);
        return &field;
    };
    userNameField = makeField ({360, 40, 192, 24});
    tripKeyField = makeField ({344, 72, 184, 24});

    refreshControls();

    // Filled without a change notification, and before the focus callback is set, so that loading
    // the name does not write it back.
    userNameField->setText (processor.getUserName(), false);
    userNameField->setKeyboardParentProvider ([this] { return getKeyboardParent(); });
    userNameField->setOnFocusChange ([this] (bool focused) { userNameFocusChanged (focused); });
    // Only the mask goes in, as a sign that a key is stored; the key itself is fetched when the
    // field gets the focus.
    if (processor.getTripKey().isNotEmpty())
        tripKeyField->setText (tripKeyMask, false);
    else
    {
        tripKeyField->clear();
        tripKeyField->repaint();
    }
    tripKeyField->setOnFocusChange ([this] (bool focused) { tripKeyFocusChanged (focused); });
    tripKeyField->setKeyboardParentProvider ([this] { return getKeyboardParent(); });

    setSize (pageWidth, pageHeight);
}

IphonePresetsSettingsComponent::~IphonePresetsSettingsComponent()
{
    // A field that still has the focus may report its loss while it is being destroyed, when this
    // page is already partly gone. Clearing the callbacks prevents that call; text typed since the
    // focus came is then not stored by them.
    userNameField->setOnFocusChange (nullptr);
    tripKeyField->setOnFocusChange (nullptr);
}

juce::Component* IphonePresetsSettingsComponent::getKeyboardParent()
{
    return processor.getEditorMainComponent();
}

void IphonePresetsSettingsComponent::userNameFocusChanged (bool focused)
{
    // Gaining the focus needs no work; leaving the field commits the text.
    if (!focused)
        processor.setUserName (userNameField->getText());
}

void IphonePresetsSettingsComponent::tripKeyFocusChanged (bool focused)
{
    // The key is edited in this field but never shown: while it is in the field, every character
    // is drawn as a password character; without the focus the field holds only the mask.
    if (focused)
    {
        // Set before the text, so that the key never stands in the field in readable form.
        tripKeyField->setPasswordCharacter (secretCharacter);
        tripKeyField->setText (processor.getTripKey(), false);
        return;
    }
    // Read before the mask replaces the text, or the mask would be stored as the key. For the same
    // reason a loss must follow a gain, which is what put the real key into the field.
    processor.setTripKey (tripKeyField->getText());
    // The stored key is trimmed: a blank entry is no key and shows no mask.
    tripKeyField->setText (processor.getTripKey().isNotEmpty() ? tripKeyMask : "", false);
    // Zero turns the hiding of characters off; it comes after the key has left the field.
    tripKeyField->setPasswordCharacter (0);
}

void IphonePresetsSettingsComponent::buttonClicked (juce::Button* button)
{
    handleButtonClicked (button);
}

void IphonePresetsSettingsComponent::resized()
{
    // At width 568 this is 284 - 268 = 16; the buttons then end at 264, clear of the right-hand
    // column at 280.
    const int x = getWidth() / 2 - 268;
    backupPresetsButton->setBounds (x, 8, 248, 24);
    loadPresetsButton->setBounds (x, 40, 248, 24);
    restoreFactoryButton->setBounds (x, 72, 248, 24);
}

void IphonePresetsSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
}

//==================================================================================================
IphoneUISerttingsComponent::IphoneUISerttingsComponent (ZelAudioProcessor& p) : SettingsComponentBase (p)
{
    auto b = builderFor (*this, controls);
    b.label ("Knob Mode", {16, 8, 104, 24});
    knobModeRotaryToggle = &b.toggle ("Rotary", {16, 32, 104, 24}, this);
    knobModeVerticalToggle = &b.toggle ("Vertical", {16, 64, 104, 24}, this);
    switchToDesktopButton = &b.textButton ("Switch to Desktop View", {328, 8, 224, 24}, this);
    viewSizeLabel = &b.label ("View Size", {328, 48, 80, 24});
    viewSizeSmallToggle = &b.textButton ("Small", {408, 48, 64, 24}, this);
    viewSizeLargeToggle = &b.textButton ("Large", {488, 48, 64, 24}, this);
    languageChooser = &b.chooser ({144, 32, 112, 24}, this);
    b.label ("Language", {144, 8, 112, 24});
    fullscreenToggle = &b.toggle ("Fullscreen", {408, 80, 110, 24}, nullptr);
    wifiButton = &b.textButton ("Wi-Fi Connection", {144, 80, 144, 24}, this);

    // The bounds given are the link's row, not its final area: fitLinkToText() takes the font size
    // and the centre from them.
    const auto makeLink = [&b] (const juce::String& text, const juce::URL& url, juce::Rectangle<int> bounds)
    {
        auto& link = b.add (std::make_unique<LinkButton> (TRANS (text), url));
        link.setTooltip (TRANS (url.toString (true)));
        link.setBounds (bounds);
        return &link;
    };
    licenceLink = makeLink ("End User License Agreement", MobileSettingsLinks::licenceAgreementUrl(),
                            {304, 64, 248, 16});
    privacyLink = makeLink ("Privacy Policy", MobileSettingsLinks::privacyPolicyUrl(), {304, 80, 248, 16});
    // The licence link's row reaches into the "Small" and "Large" buttons, where it took the lower
    // part of their presses and they hid its text: each link covers only its text, the licence
    // link just below the buttons and the privacy link below it where the two would touch.
    fitLinkToText (*licenceLink,
                   std::max (viewSizeSmallToggle->getBottom(), viewSizeLargeToggle->getBottom()));
    // Fitted second because it needs the licence link's final bottom edge, 72 + 11 = 83. The
    // privacy row's centre is 88, so its own text starts at 83 and the two links just meet.
    fitLinkToText (*privacyLink, licenceLink->getBottom());
    b.label ("* Restart is required", {144, 56, 112, 16}, 12.0f);

    refreshControls();
    setSize (pageWidth, pageHeight);
}

void IphoneUISerttingsComponent::buttonClicked (juce::Button* button)
{
    handleButtonClicked (button);
}

void IphoneUISerttingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
}
