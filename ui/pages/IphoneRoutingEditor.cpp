/*
 * Builds the routing page from a three-item chooser and a three-frame picture strip, and ties both
 * to one parameter so that they show the same connection. The controls are created and registered
 * first; initialise() runs last, once the page has its size.
 */
#include "ui/pages/IphoneRoutingEditor.h"

#include "nxjuce/widgets/NxLed.h"
#include "ui/ZelImages.h"

using namespace sectionpage;

IphoneRoutingEditor::IphoneRoutingEditor (ZelAudioProcessor& p,
                                          IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::plain)
{
    controls.title ("title", "ROUTING", at (8, 8, 128, 24));
    auto* connection =
        controls.comboBox ("connection", at (32, 64, 168, 24), juce::Justification::centredLeft,
                           {"SERIAL", "PARALLEL 1", "PARALLEL 2"});
    auto* diagram = controls.add (
        "diagram",
        std::make_unique<nxjuce::NxLed> (zelui::embeddedImage ("routing_diagram@2x.png"), diagramFrames),
        at (200, 16, 352, 112));

    // Both controls are registered under index 46: one parameter with two views.
    registerControl (46, connection);
    registerControl (46, diagram);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneRoutingEditor::~IphoneRoutingEditor() = default;

void IphoneRoutingEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneRoutingEditor::resized()
{
    // Every control of this page has an absolute position.
}
