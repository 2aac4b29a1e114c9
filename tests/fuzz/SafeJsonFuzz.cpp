// libFuzzer target of the safe JSON reader, fed raw bytes as a server sends them. Whatever the
// reader lets through must be read by the framework's text type byte for byte (no over-read, no
// byte lost) and must parse into values nested no deeper than the reader's bound.
#include "platform/SafeJson.h"

#include <cstddef>
#include <cstdint>

namespace
{
int depthOf (const juce::var& value)
{
    int deepest = 0;
    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            deepest = juce::jmax (deepest, depthOf (element));
    else if (const auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            deepest = juce::jmax (deepest, depthOf (property.value));
    else
        return 0;
    return deepest + 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    if (checkOutsideJsonBytes (bytes, size).isEmpty() &&
        juce::String::fromUTF8 (bytes, (int)size).getNumBytesAsUTF8() != size)
        __builtin_trap();

    const auto reply = parseOutsideJson (data, size);
    if (reply.isParsed() && depthOf (reply.value) > maxOutsideJsonDepth)
        __builtin_trap();
    if (reply.isParsed() != (reply.value.isArray() || reply.value.isObject()))
        __builtin_trap();
    return 0;
}
