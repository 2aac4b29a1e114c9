#pragma once
// The tokens a device-flow sign-in ends with, as the sign-in component hands them to its owner and
// the owner hands them to a cloud provider's setTokens.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace nxjuce
{
struct NxSignInTokens
{
    juce::String accessToken;
    juce::String refreshToken;
    /** The access token's lifetime as the service gave it ("expires_in"); 0 when it gave none. */
    juce::int64 expiresInSeconds = 0;

    /** Seconds before the service's end of validity at which a token is no longer used. */
    static constexpr juce::int64 expiryMarginSeconds = 100;

    /** The end of validity (milliseconds since 1970) of a token of that lifetime received at nowMs:
        the lifetime less the margin. A lifetime from a server is bounded first: negative or
        non-finite reads as 0, and a huge one cannot overflow the time. */
    static juce::int64 expiryAfter (juce::int64 nowMs, double lifetimeSeconds)
    {
        if (!(lifetimeSeconds >= 0.0)) // (also NaN)
            lifetimeSeconds = 0.0;
        const auto seconds = (juce::int64)std::floor (std::min (lifetimeSeconds, 1.0e9));
        return nowMs + (seconds - expiryMarginSeconds) * 1000;
    }
};
} // namespace nxjuce
