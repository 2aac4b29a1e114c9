#pragma once
// Writes interleaved stereo 32-bit float samples as a RIFF/WAVE file (format 3, IEEE float).
#include <cstdint>
#include <string>
#include <vector>

namespace zelrender
{
/** Returns false (and leaves no partial file behind) when the file cannot be written. */
bool writeWavFloatStereo (const std::string& path, const std::vector<float>& interleaved,
                          uint32_t sampleRate);
} // namespace zelrender
