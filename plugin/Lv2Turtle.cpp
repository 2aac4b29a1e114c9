#include "plugin/Lv2Turtle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/HostState.h"
#include "processor/PatchDigest.h"
#include "resources/ZelResources.h"

#include <JuceLV2Defines.h>

namespace zellv2
{
namespace
{
const juce::String pluginUri (JucePlugin_LV2URI);
// The framework's names: the property its state save and restore use, its preset addresses.
const juce::String stateProperty = pluginUri + ":StateString";
const juce::String presetUriBase = pluginUri + ":preset";

juce::String turtleString (const juce::String& text)
{
    return "\"" +
           text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") +
           "\"";
}

/** Replaces every occurrence of from (there must be one) with to; notes a miss in problems. */
void replaceAll (juce::String& text, const juce::String& from, const juce::String& to,
                 juce::StringArray& problems, const juce::String& file)
{
    if (!text.contains (from))
        problems.add (file + ": the framework's writer no longer writes " + turtleString (from));
    text = text.replace (from, to);
}

struct Preset
{
    juce::String uri, label, state;
};

/** The factory bank's programs as presets, numbered from 1 as the framework numbers its own. Each
    state is the host state block of the program alone: restoring it loads the program and leaves
    the user's settings (tuning, controller numbers, view) as they are. */
std::vector<Preset> factoryPresets()
{
    std::vector<Preset> presets;
    const auto* resource = zelres::find ("FactoryPresets.xml");
    const auto bank = resource != nullptr
                          ? juce::parseXML (juce::String::fromUTF8 (resource->data, resource->size))
                          : nullptr;
    if (bank == nullptr)
        return presets;
    for (const auto* program : bank->getChildIterator())
    {
        const auto name = getProgramElementText (*program, "Name");
        juce::MemoryBlock block;
        hoststate::writeBlock (*program, block);
        presets.push_back (
            {presetUriBase + juce::String ((int)presets.size() + 1), name, block.toBase64Encoding()});
    }
    return presets;
}

bool write (const juce::File& file, const juce::String& text, juce::StringArray& problems)
{
    if (file.getParentDirectory().createDirectory() && file.replaceWithText (text, false, false, "\n"))
        return true;
    problems.add ("cannot write " + file.getFullPathName());
    return false;
}
} // namespace

juce::Result finishTurtle (juce::AudioProcessor&, const juce::File& libraryPath)
{
    juce::StringArray problems;
    const auto folder = libraryPath.getParentDirectory();

    // ---- presets: one file each, listed in the manifest ----
    const auto presets = factoryPresets();
    if (presets.empty())
        problems.add ("no factory programs");
    const auto presetFolder = folder.getChildFile ("presets");
    presetFolder.deleteRecursively();
    juce::String listing;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto fileName = juce::String (i + 1).paddedLeft ('0', 3) + ".ttl";
        juce::String head;
        head << "<" << preset.uri << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << turtleString (preset.label) << " ;\n";
        listing << "\n" << head << "\trdfs:seeAlso <presets/" << fileName << "> .\n";
        write (presetFolder.getChildFile (fileName),
               "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n" +
                   head + "\tstate:state [\n\t\t<" + stateProperty + "> " + turtleString (preset.state) +
                   "\n\t] .\n",
               problems);
    }

    // The framework lists the bank's programs by index (a state of one "Program" number): those go.
    auto manifest = folder.getChildFile ("manifest.ttl").loadFileAsString();
    const auto firstIndexPreset = manifest.indexOf ("<" + presetUriBase + "1>");
    if (firstIndexPreset < 0)
        problems.add ("manifest.ttl: the framework's preset list was not found");
    else
        manifest = manifest.substring (0, firstIndexPreset).trimEnd() + "\n";
    write (folder.getChildFile ("manifest.ttl"), manifest + listing, problems);

    // ---- dsp.ttl ----
    auto dsp = folder.getChildFile ("dsp.ttl").loadFileAsString();
    // Identity fields with no value are left out (an empty address is the file's own); a mailbox
    // is a mailto: address.
    for (const char* field : {"\t\tfoaf:homepage <> ;\n", "\t\tfoaf:mbox <> ;\n"})
        dsp = dsp.replace (field, "");
    const juce::String email (JucePlugin_ManufacturerEmail);
    if (email.isNotEmpty() && !email.startsWith ("mailto:"))
        replaceAll (dsp, "\t\tfoaf:mbox <" + email + "> ;\n", "\t\tfoaf:mbox <mailto:" + email + "> ;\n",
                    problems, "dsp.ttl");
    // Port properties describe ports: the parameters keep their scale points without them.
    replaceAll (dsp, "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n", "", problems, "dsp.ttl");
    replaceAll (dsp, "\tlv2:portProperty lv2:enumeration ;\n", "", problems, "dsp.ttl");
    replaceAll (dsp, "\ta lv2:InstrumentPlugin ;\n", "\ta lv2:InstrumentPlugin , doap:Project ;\n", problems,
                "dsp.ttl");
    dsp << "\n<" << stateProperty << ">\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"state\" ;\n"
        << "\trdfs:comment \"The whole state of an instance: the program and the instrument's settings.\" ;\n"
        << "\trdfs:range atom:String .\n";
    write (folder.getChildFile ("dsp.ttl"), dsp, problems);

    // ---- ui.ttl: ui:noUserResize is a feature, not extension data; opts:interface is extension
    // data, not a feature ----
    const auto uiFile = folder.getChildFile ("ui.ttl");
    if (uiFile.existsAsFile())
    {
        auto ui = uiFile.loadFileAsString();
        replaceAll (ui, "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n",
                    "\t\topts:interface ,\n\t\tui:resize ;\n", problems, "ui.ttl");
        replaceAll (ui, "\t\topts:interface ,\n\t\topts:options ;\n", "\t\topts:options ;\n", problems,
                    "ui.ttl");
        write (uiFile, ui, problems);
    }

    return problems.isEmpty() ? juce::Result::ok() : juce::Result::fail (problems.joinIntoString ("\n"));
}
} // namespace zellv2
