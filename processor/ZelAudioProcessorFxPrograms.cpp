// The built-in effect programs, one per unit of the chain, used when a program carries no effect
// part. Each is an XML document with CRLF line ends and four-space indentation.
#include "processor/ZelAudioProcessor.h"

namespace
{
// The FxName text equals the first entry of fxUnitNames in the program store, the names by which
// loadProgramXml finds the units to bypass. A rename has to be made in both places. Bypass is Off
// here, but loadProgramXml switches each named unit to bypass after it has applied the defaults,
// so the Off does not last on that path.
constexpr const char* phaserProgram = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "<Phaser>\r\n"
                                      "    <FxName>ZEL Phaser</FxName>\r\n"
                                      "    <Parameters>\r\n"
                                      "        <Bypass>Off</Bypass>\r\n"
                                      "        <Stereo>2.5</Stereo>\r\n"
                                      "        <Speed>1.0</Speed>\r\n"
                                      "        <Feedback>5.0</Feedback>\r\n"
                                      "        <Lowpass>4.0</Lowpass>\r\n"
                                      "        <WetDry>5.0</WetDry>\r\n"
                                      "    </Parameters>\r\n"
                                      "</Phaser>\r\n";

// The blend element is called Mix here, where the other four programs have WetDry. Element names
// therefore cannot be copied from one unit's program to another.
constexpr const char* chorusProgram = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "<Chorus>\r\n"
                                      "    <FxName>ZEL Chorus</FxName>\r\n"
                                      "    <Parameters>\r\n"
                                      "        <Bypass>Off</Bypass>\r\n"
                                      "        <Rate>0.3</Rate>\r\n"
                                      "        <Depth>7.0</Depth>\r\n"
                                      "        <Mix>10.0</Mix>\r\n"
                                      "    </Parameters>\r\n"
                                      "</Chorus>\r\n";

// Both delay programs have the root element Delay, so the root does not tell them apart. Only the
// FxName, "ZEL Delay1" or "ZEL Delay2", does.
constexpr const char* delay1Program = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "<Delay>\r\n"
                                      "    <FxName>ZEL Delay1</FxName>\r\n"
                                      "    <Parameters>\r\n"
                                      "        <Bypass>Off</Bypass>\r\n"
                                      "        <Time>0.04</Time>\r\n"
                                      "        <Depth>0.9</Depth>\r\n"
                                      "        <Lowpass>15000</Lowpass>\r\n"
                                      "        <Highpass>10</Highpass>\r\n"
                                      "        <WetDry>5.0</WetDry>\r\n"
                                      "    </Parameters>\r\n"
                                      "</Delay>\r\n";

// Has the same elements as the first delay, with other values for Time, Depth, Lowpass and WetDry.
// Bypass and Highpass are equal in both.
constexpr const char* delay2Program = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "<Delay>\r\n"
                                      "    <FxName>ZEL Delay2</FxName>\r\n"
                                      "    <Parameters>\r\n"
                                      "        <Bypass>Off</Bypass>\r\n"
                                      "        <Time>0.25</Time>\r\n"
                                      "        <Depth>2.9</Depth>\r\n"
                                      "        <Lowpass>890</Lowpass>\r\n"
                                      "        <Highpass>10</Highpass>\r\n"
                                      "        <WetDry>1.0</WetDry>\r\n"
                                      "    </Parameters>\r\n"
                                      "</Delay>\r\n";

constexpr const char* reverbProgram = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "<Reverb>\r\n"
                                      "    <FxName>ZEL Reverb</FxName>\r\n"
                                      "    <Parameters>\r\n"
                                      "        <Bypass>Off</Bypass>\r\n"
                                      "        <Size>7</Size>\r\n"
                                      "        <Width>7.5</Width>\r\n"
                                      "        <HighDamp>3</HighDamp>\r\n"
                                      "        <WetDry>2</WetDry>\r\n"
                                      "    </Parameters>\r\n"
                                      "</Reverb>\r\n";

// The position is the unit number, in the same order as fxUnitNames: entry 0 is the phaser and
// entry 2 the first delay. With more programs than numFxUnits this does not compile, while a
// larger numFxUnits would leave null entries at the end.
constexpr const char* defaultPrograms[ZelAudioProcessor::numFxUnits] = {
    phaserProgram, chorusProgram, delay1Program, delay2Program, reverbProgram};
} // namespace

const char* ZelAudioProcessor::getDefaultFxProgramText (int unit) noexcept
{
    // Both bounds are tested before the array is read, so unit -1 gives nullptr and unit 3 gives
    // the second delay. The text has static storage, so the caller must not free it and may keep
    // the pointer.
    return unit >= 0 && unit < numFxUnits ? defaultPrograms[unit] : nullptr;
}
