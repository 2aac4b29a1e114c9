#pragma once
// The LV2 bundle's description, finished after the framework's writer has written manifest.ttl,
// dsp.ttl and ui.ttl beside the library (the build's manifest helper runs this inside the module).
//
// - The factory programs become presets that carry their whole program (presets/NNN.ttl, listed
//   in manifest.ttl under the framework's preset addresses), not a bank index: a host's preset
//   loads the sound of its name whatever the user did to the bank since.
// - The state property the presets and hosts' saved states use is described (label, range).
// - What the LV2 schemas reject is left out: empty maintainer homepage and mailbox (written as
//   "<>", which names the file itself), port properties on parameters, ui:noUserResize as
//   extension data and opts:interface as a feature; the plug-in is declared a doap:Project,
//   the domain of its maintainer and release.
// Each edit checks that the framework wrote what it replaces, so a changed writer fails the build.
// Declarations only: the LV2 entry file includes this ahead of the framework's wrapper, which
// includes the framework in its own order.
namespace juce
{
class AudioProcessor;
class File;
class Result;
} // namespace juce

namespace zellv2
{
/** Rewrites the TTL files beside libraryPath and writes the preset files. Same signature as the
    framework's writers. */
juce::Result finishTurtle (juce::AudioProcessor& processor, const juce::File& libraryPath);
} // namespace zellv2
