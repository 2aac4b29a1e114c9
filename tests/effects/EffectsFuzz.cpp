// libFuzzer entry: every output sample of the chain stays finite whatever the parameter stream.
#include "FxFuzzDriver.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fxtest::FuzzDriver driver; // units persist across inputs, as in a long session
    if (!driver.run (data, size))
        std::abort();
    return 0;
}
