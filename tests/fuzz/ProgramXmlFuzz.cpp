// Fuzzes the engine's program reader: any input must either fail (leaving the program as it
// was) or load a program whose values are finite and inside their rows, and whose printed form
// reads back to the same text.
#include "engine/ZelCore.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::string printed (const ZelCore& engine)
{
    char* text = nullptr;
    const int size = engine.getStateXml (&text);
    std::string s (text, (size_t)size - 1);
    delete[] text;
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ZelCore* engine = []
    {
        std::freopen ("/dev/null", "w", stdout); // the reader's messages
        auto* e = new ZelCore();
        e->resetAll();
        return e;
    }();
    const std::string xml (reinterpret_cast<const char*> (data), size); // zero-terminated copy
    const std::string before = printed (*engine);
    if (!engine->setStateXml (xml.c_str()))
    {
        if (printed (*engine) != before)
            std::abort(); // a failed read changed the program
        return 0;
    }
    for (int i = 0; i < kNumParameters; ++i)
    {
        const ParameterInfo& row = *getParameterInfo (i);
        const float v = engine->getParameter (i);
        if (!std::isfinite (v) || v < row.minValue || v > row.maxValue)
            std::abort();
    }
    const std::string once = printed (*engine);
    if (!engine->setStateXml (once.c_str()) || printed (*engine) != once)
        std::abort(); // what the engine writes it must read back unchanged
    return 0;
}
