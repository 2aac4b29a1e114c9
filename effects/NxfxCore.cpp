/*
 * Holds what the effect units share at run time: finding table rows by id, turning values into
 * text and back, and carrying queued writes into the audio state. The name and text setters end in
 * the virtual setParameter, whose conversions reach the ring through queueValue. process() is the
 * other end: it first recovers rows whose conversions were refused, then alternates between
 * draining due entries and running processGroup. Only one thread may drain at a time, so
 * resendParameters must not overlap a block.
 */
#include "effects/NxfxCore.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
constexpr size_t idCompareLength = 256;
constexpr size_t findCompareLength = 100;

// Only text is folded, and only A to Z, so word must already be lower case and the locale plays no
// part.
bool equalsIgnoringCase (const std::string& text, const char* word)
{
    const size_t length = std::strlen (word);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

/** The leading number of text as the C library's atof reads it in the "C" locale, whatever the
    process locale is: leading white space, a sign, digits with an optional fraction and exponent
    (or a hexadecimal number after "0x"). 0 when there is none; a number too large for a double
    reads as infinite. */
double leadingNumber (const std::string& text)
{
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // The sign is taken by hand because from_chars refuses a leading plus. It accepts a minus, so
    // without the second-sign test below "+-5" would read as -5.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    if (p < end && (*p == '+' || *p == '-'))
        return 0.0; // a second sign: atof reads nothing
    double value = 0.0;
    // from_chars does not take the 0x prefix, so parsing starts behind it: "0x1.8p3" gives 1.5 * 8
    // = 12.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        // A hexadecimal number ("0x1A", "0x1.8p3"), as atof reads it; "0x" without digits is the 0.
        const auto hex = std::from_chars (p + 2, end, value, std::chars_format::hex);
        if (hex.ec == std::errc::result_out_of_range)
            value = HUGE_VAL;
        else if (hex.ec != std::errc() || (p + 2 < end && (p[2] == '+' || p[2] == '-')))
            value = 0.0;
        return negative ? -value : value;
    }
    const auto result = std::from_chars (p, end, value, std::chars_format::general);
    // from_chars leaves value unchanged here, so the exponent's sign has to tell the cases apart:
    // "1e999" becomes infinite, "1e-999" becomes 0.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large reads as infinite, too small as 0, as atof does.
        const char* exponent = std::find_if (p, result.ptr, [] (char c) { return c == 'e' || c == 'E'; });
        value = (exponent + 1 < result.ptr && exponent[1] == '-') ? 0.0 : HUGE_VAL;
    }
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// to_chars ignores the locale, so the separator is a point everywhere. The buffer holds even the
// largest float: 39 digits, sign, point and two decimals make 43 characters.
std::string fixedText (double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string (text, result.ptr);
}
} // namespace

NxfxCore::NxfxCore() : queue (queueCapacity) {}

NxfxCore::~NxfxCore() = default;

float NxfxCore::getParameterByName (const char* id) const
{
    if (id == nullptr)
        return 0.0f;
    for (int i = 0; i < getNumParameters(); ++i)
        if (std::strncmp (getParameterInfo (i)->id, id, idCompareLength) == 0)
            return getParameter (i);
    return 0.0f;
}

void NxfxCore::setParameterByName (const char* id, float value, int sampleTime)
{
    if (id == nullptr)
        return;
    for (int i = 0; i < getNumParameters(); ++i)
        if (std::strncmp (getParameterInfo (i)->id, id, idCompareLength) == 0)
            setParameter (i, value, sampleTime);
}

float NxfxCore::getFactor() const
{
    return 1.0f;
}

std::string NxfxCore::getParameterText (int index) const
{
    const ParameterInfo* info = getParameterInfo (index);
    if (info == nullptr)
        return {};
    const float value = getParameter (index);
    switch (info->type)
    {
    case Switch:
        return value >= 0.5f ? "On" : "Off";
    case Choice:
    {
        int count = 0;
        const char* const* choices = getParameterChoices (index, &count);
        // The cast drops the fraction, so 2.9 selects entry 2.
        const int entry = static_cast<int> (value);
        if (choices != nullptr && entry >= 0 && entry < count)
            return choices[entry];
        return fixedText (value, 0);
    }
    case Cents:
    case Integer:
        return fixedText (value, 0);
    default:
        return fixedText (value, 2);
    }
}

void NxfxCore::setParameterFromText (int index, const std::string& text)
{
    const ParameterInfo* info = getParameterInfo (index);
    if (info == nullptr)
        return;
    float value = info->defaultValue;
    switch (info->type)
    {
    case Switch:
        if (equalsIgnoringCase (text, "off"))
            value = 0.0f;
        else if (equalsIgnoringCase (text, "on"))
            value = 1.0f;
        break;
    case Choice:
    {
        int count = 0;
        const char* const* choices = getParameterChoices (index, &count);
        for (int i = 0; choices != nullptr && i < count; ++i)
            if (text == choices[i])
            {
                value = static_cast<float> (i);
                break;
            }
        break;
    }
    default:
        // Text without a number gives 0, not the default; on a row from 0.02 to 10 the clamp in
        // setParameter then makes it 0.02.
        value = static_cast<float> (leadingNumber (text));
        break;
    }
    setParameter (index, value, 0);
}

const char* const* NxfxCore::getParameterChoices (int, int*) const
{
    return nullptr;
}

int NxfxCore::findParameterIndex (const char* id) const
{
    if (id == nullptr)
        return -1;
    for (int i = 0; i < getNumParameters(); ++i)
        if (std::strncmp (getParameterInfo (i)->id, id, findCompareLength) == 0)
            return i;
    return -1;
}

void NxfxCore::process (const float* const* input, float* const* output, int numSamples, bool forceBypass)
{
    // Decaying filter and smoother states would otherwise sink into denormal numbers, which are
    // slow to compute with on many processors.
    const juce::ScopedNoDenormals noDenormals;
    if (lostRows.load (std::memory_order_acquire) != 0)
        settleLostRows();
    for (int offset = 0; offset < numSamples; offset += drainInterval)
    {
        // Changes land on group starts, up to 63 samples early: an entry due at 70 is applied
        // before sample 64. A block of 100 runs as groups of 64 and 36.
        applyDueEntries (offset + drainInterval - 1);
        processGroup (input, output, offset, std::min (drainInterval, numSamples - offset), forceBypass);
    }
    // Sample times count from the start of this block, so an entry due beyond its end would be
    // mistimed in the next one.
    applyAllEntries();
}

void NxfxCore::reset() {}

// Units store the rate before converting anything, since conversions and smoothingCoefficient read
// it back.
void NxfxCore::setSampleRate (double rate)
{
    sampleRate.store (rate, std::memory_order_relaxed);
}

float NxfxCore::smoothingCoefficient (float speed) const
{
    // With speed 0.01 at 44100 Hz the exponent is 100 / 44100 and the factor about 0.9645, so a
    // step fades to 2^-23 in 441 samples, or 10 ms.
    return static_cast<float> (std::pow (std::pow (2.0, -23.0), speed * 10000.0 / getSampleRate()));
}

bool NxfxCore::queueValue (float* target, float value, int sampleTime) noexcept
{
    if (queue.push ({target, value, std::max (0, sampleTime)}))
        return true;
    // convertOrMarkLost compares this count before and after a conversion. A refusal on another
    // thread in between merely causes one extra conversion.
    refusedPushes.fetch_add (1, std::memory_order_relaxed);
    return false;
}

void NxfxCore::settleLostRows() noexcept
{
    // Makes room for the new conversions and lets older writes land first, so they cannot
    // overwrite the latest value.
    applyAllEntries();
    // The bits are taken before converting, so a row marked meanwhile stays marked for the next
    // block. Bits 101 convert rows 0 and 2.
    uint32_t rows = lostRows.exchange (0, std::memory_order_acquire);
    for (int index = 0; rows != 0; ++index, rows >>= 1)
        if ((rows & 1) != 0)
            reconvertRow (index); // marks the row again when the ring refuses it once more
    applyAllEntries();
}

void NxfxCore::applyDueEntries (int lastSample) noexcept
{
    while (const FxQueueEntry* entry = queue.front())
    {
        if (entry->sampleTime > lastSample)
            return;
        *entry->target = entry->value;
        queue.pop();
    }
}

void NxfxCore::applyAllEntries() noexcept
{
    while (const FxQueueEntry* entry = queue.front())
    {
        *entry->target = entry->value;
        queue.pop();
    }
}

void NxfxCore::resendParameters()
{
    // Drain first, so a ring filled while no device ran cannot swallow the re-send.
    applyAllEntries();
    lostRows.store (0, std::memory_order_relaxed); // every row is sent again here
    // The plain values stay as they are; only their conversions are made anew, at the current
    // sample rate.
    for (int i = 0; i < getNumParameters(); ++i)
        setParameter (i, getParameter (i), 0);
    applyAllEntries();
}

bool NxfxCore::sanitiseValue (int index, float& value) const noexcept
{
    const ParameterInfo* info = getParameterInfo (index);
    if (info == nullptr)
        return false;
    // This must precede the clamp, which lets NaN through because every comparison with it is
    // false.
    if (!std::isfinite (value))
        value = info->defaultValue;
    value = std::clamp (value, info->minValue, info->maxValue);
    return true;
}
