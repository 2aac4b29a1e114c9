/*
 * Gives render code one set of four-lane operations with two implementations, SSE2 intrinsics or
 * per-lane loops, chosen once by the preprocessor. Values enter through splat, set or the loads,
 * pass by value through free operators, and leave through store or lane access. Comparisons return
 * their result as a Vec4 of bit masks, which select, the bitwise helpers and anyLane consume, so a
 * per-lane choice needs no branch. Nothing here holds shared state. A change to an operation in
 * one branch has to be matched in the other, because callers such as filter3 use the same names in
 * both.
 */
#pragma once
// Four-lane float and int32 vectors for the render (oscillators, envelopes, LFOs and both ladder
// filters run as one vector each). SSE2 on x86-64, a plain scalar fallback elsewhere. Both types
// are 16 bytes, 16-byte aligned and trivially copyable, so they can live inside the zero-filled
// render state block and a single lane can be the target of a queued float write (lanePtr).
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
// Defined as 0 or 1 in both cases, so the later tests must use #if; an #ifdef would be true in the
// scalar build too.
#define ZEL_VEC4_SSE2 1
#include <emmintrin.h>
#else
#define ZEL_VEC4_SSE2 0
#endif

// There are no member initialisers, which keeps the type trivial: a local Vec4 holds indeterminate
// lanes until it is assigned, while zero-filled memory reads as four lanes of 0.0f.
struct alignas (16) Vec4
{
#if ZEL_VEC4_SSE2
    __m128 v;
    // Exists in the SSE2 branch alone, so code meant to build in both has to use splat, set or the
    // loads instead.
    static Vec4 fromNative (__m128 x) noexcept
    {
        Vec4 r;
        r.v = x;
        return r;
    }
    static Vec4 splat (float x) noexcept
    {
        return fromNative (_mm_set1_ps (x));
    }
    static Vec4 set (float a, float b, float c, float d) noexcept
    {
        // The setr form puts a in lane 0, the lowest address, matching the scalar set and the
        // order lanePtr walks; _mm_set_ps would reverse the lanes.
        return fromNative (_mm_setr_ps (a, b, c, d));
    }
    static Vec4 load (const float* p) noexcept
    {
        // Faults on a pointer that is not a multiple of 16 bytes, so stepping through an aligned
        // array has to go four floats at a time.
        return fromNative (_mm_load_ps (p));
    } // 16-byte aligned
    // For addresses between the 16-byte steps: filter3 reads state + j + 1 this way, which lies 4
    // bytes past an aligned address when j is a multiple of 4.
    static Vec4 loadUnaligned (const float* p) noexcept
    {
        return fromNative (_mm_loadu_ps (p));
    }
    void store (float* p) const noexcept
    {
        _mm_store_ps (p, v);
    } // 16-byte aligned
#else
    float v[4];
    static Vec4 splat (float x) noexcept
    {
        return set (x, x, x, x);
    }
    static Vec4 set (float a, float b, float c, float d) noexcept
    {
        Vec4 r;
        r.v[0] = a;
        r.v[1] = b;
        r.v[2] = c;
        r.v[3] = d;
        return r;
    }
    static Vec4 load (const float* p) noexcept
    {
        Vec4 r;
        // The copy accepts any address, so a misaligned pointer passes unnoticed here but breaks
        // the SSE2 build; callers must keep to the alignment rule in both.
        std::memcpy (r.v, p, 16);
        return r;
    }
    static Vec4 loadUnaligned (const float* p) noexcept
    {
        return load (p);
    }
    void store (float* p) const noexcept
    {
        std::memcpy (p, v, 16);
    }
#endif
    static Vec4 zero() noexcept
    {
        return splat (0.0f);
    }

    /** Address of one lane, for queued writes and routing pointers (lane 0..3). */
    float* lanePtr (int lane) noexcept
    {
        // The lane number is not checked. The pointer refers into this object, so it is valid only
        // while the object stays alive and in place.
        return reinterpret_cast<float*> (&v) + lane;
    }
    const float* lanePtr (int lane) const noexcept
    {
        return reinterpret_cast<const float*> (&v) + lane;
    }
    float operator[] (int lane) const noexcept
    {
        return *lanePtr (lane);
    }
    float& operator[] (int lane) noexcept
    {
        return *lanePtr (lane);
    }
};

// Integer companion of Vec4, reached from floats by truncToInt and turned back by toFloat. It has
// no load or store, so lanes are filled by splat, set or lane access.
struct alignas (16) Vec4i
{
#if ZEL_VEC4_SSE2
    __m128i v;
    static Vec4i fromNative (__m128i x) noexcept
    {
        Vec4i r;
        r.v = x;
        return r;
    }
    static Vec4i splat (int32_t x) noexcept
    {
        return fromNative (_mm_set1_epi32 (x));
    }
    static Vec4i set (int32_t a, int32_t b, int32_t c, int32_t d) noexcept
    {
        return fromNative (_mm_setr_epi32 (a, b, c, d));
    }
#else
    int32_t v[4];
    static Vec4i splat (int32_t x) noexcept
    {
        return set (x, x, x, x);
    }
    static Vec4i set (int32_t a, int32_t b, int32_t c, int32_t d) noexcept
    {
        Vec4i r;
        r.v[0] = a;
        r.v[1] = b;
        r.v[2] = c;
        r.v[3] = d;
        return r;
    }
#endif
    int32_t* lanePtr (int lane) noexcept
    {
        return reinterpret_cast<int32_t*> (&v) + lane;
    }
    const int32_t* lanePtr (int lane) const noexcept
    {
        return reinterpret_cast<const int32_t*> (&v) + lane;
    }
    int32_t operator[] (int lane) const noexcept
    {
        return *lanePtr (lane);
    }
    int32_t& operator[] (int lane) noexcept
    {
        return *lanePtr (lane);
    }
};

// The 16-byte copies, the aligned loads and the lane pointers all rest on this layout, so an added
// member stops the build here.
static_assert (sizeof (Vec4) == 16 && alignof (Vec4) == 16);
static_assert (sizeof (Vec4i) == 16 && alignof (Vec4i) == 16);

// ---- arithmetic ----------------------------------------------------------------------------
#if ZEL_VEC4_SSE2
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_add_ps (a.v, b.v));
}
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_sub_ps (a.v, b.v));
}
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_mul_ps (a.v, b.v));
}
inline Vec4 operator/ (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_div_ps (a.v, b.v));
}
// When either lane is NaN the result is b, so the operands are not interchangeable: pass the value
// first and the bound second.
inline Vec4 vmin (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_min_ps (a.v, b.v));
}
inline Vec4 vmax (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_max_ps (a.v, b.v));
}
/** Bit masks: all ones in a lane where the comparison holds. */
inline Vec4 cmpLt (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_cmplt_ps (a.v, b.v));
}
// Any comparison with NaN is false, so cmpGe is not the inverse of cmpLt: for a NaN lane both give
// a zero mask, and select then takes its third argument.
inline Vec4 cmpGe (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_cmpge_ps (a.v, b.v));
}
inline Vec4 cmpGt (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_cmpgt_ps (a.v, b.v));
}
inline Vec4 bitAnd (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_and_ps (a.v, b.v));
}
inline Vec4 bitOr (Vec4 a, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_or_ps (a.v, b.v));
}
// The first operand is the one inverted: the result is ~mask & b, which keeps b where the mask is
// clear.
inline Vec4 bitAndNot (Vec4 mask, Vec4 b) noexcept
{
    return Vec4::fromNative (_mm_andnot_ps (mask.v, b.v));
}
/** mask ? a : b, lane by lane (mask from a comparison). */
inline Vec4 select (Vec4 mask, Vec4 a, Vec4 b) noexcept
{
    // Works on bits, so each mask lane must be all ones or all zeros; a partial mask would blend
    // the bit patterns of a and b into an unrelated number.
    return bitOr (bitAnd (mask, a), bitAndNot (mask, b));
}
inline Vec4 vabs (Vec4 a) noexcept
{
    // Clears the sign bit alone, so -2.5 becomes 2.5 and -0.0 becomes +0.0, with no comparison
    // needed.
    return Vec4::fromNative (_mm_and_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))));
}
/** Truncation toward zero to int32 lanes, and back. */
inline Vec4i truncToInt (Vec4 a) noexcept
{
    // Drops the fraction, so 2.9 gives 2 and -2.9 gives -2, which is not floor for negative input.
    // Lanes must lie within the int32 range; here a NaN or a value outside it yields 0x80000000.
    return Vec4i::fromNative (_mm_cvttps_epi32 (a.v));
}
inline Vec4 toFloat (Vec4i a) noexcept
{
    // A float holds 24 significant bits, so integers beyond 16777216 in magnitude may be rounded:
    // 16777217 becomes 16777216.
    return Vec4::fromNative (_mm_cvtepi32_ps (a.v));
}
inline Vec4i operator+ (Vec4i a, Vec4i b) noexcept
{
    // Overflow wraps modulo 2^32 in each lane, with no saturation: 0x7fffffff + 1 gives
    // -2147483648.
    return Vec4i::fromNative (_mm_add_epi32 (a.v, b.v));
}
inline Vec4i operator- (Vec4i a, Vec4i b) noexcept
{
    return Vec4i::fromNative (_mm_sub_epi32 (a.v, b.v));
}
inline Vec4i operator^ (Vec4i a, Vec4i b) noexcept
{
    return Vec4i::fromNative (_mm_xor_si128 (a.v, b.v));
}
inline Vec4i operator& (Vec4i a, Vec4i b) noexcept
{
    return Vec4i::fromNative (_mm_and_si128 (a.v, b.v));
}
#else
// Applies f to matching lanes; the scalar arithmetic, comparison and bitwise operators are all
// built on it, so each needs only its one-lane rule.
template <typename F> inline Vec4 vmap (Vec4 a, Vec4 b, F f) noexcept
{
    Vec4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = f (a.v[i], b.v[i]);
    return r;
}
inline float maskOf (bool b) noexcept
{
    // All ones read as a float is a NaN, so a mask may only go through the bitwise helpers, select
    // or anyLane; arithmetic or comparisons on it lose its meaning.
    uint32_t bits = b ? 0xffffffffu : 0u;
    float f;
    std::memcpy (&f, &bits, 4);
    return f;
}
inline uint32_t bitsOf (float f) noexcept
{
    uint32_t b;
    // Copying the bytes reads the representation without breaking the aliasing rules, which a
    // pointer cast from float to uint32_t would do.
    std::memcpy (&b, &f, 4);
    return b;
}
inline float floatOf (uint32_t b) noexcept
{
    float f;
    std::memcpy (&f, &b, 4);
    return f;
}
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return x + y; });
}
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return x - y; });
}
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return x * y; });
}
inline Vec4 operator/ (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return x / y; });
}
// Same operand order as minps/maxps: the second operand wins when either is NaN.
inline Vec4 vmin (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return x < y ? x : y; });
}
inline Vec4 vmax (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return x > y ? x : y; });
}
inline Vec4 cmpLt (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return maskOf (x < y); });
}
inline Vec4 cmpGe (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return maskOf (x >= y); });
}
inline Vec4 cmpGt (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return maskOf (x > y); });
}
inline Vec4 bitAnd (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return floatOf (bitsOf (x) & bitsOf (y)); });
}
inline Vec4 bitOr (Vec4 a, Vec4 b) noexcept
{
    return vmap (a, b, [] (float x, float y) { return floatOf (bitsOf (x) | bitsOf (y)); });
}
inline Vec4 bitAndNot (Vec4 mask, Vec4 b) noexcept
{
    return vmap (mask, b, [] (float x, float y) { return floatOf (~bitsOf (x) & bitsOf (y)); });
}
inline Vec4 select (Vec4 mask, Vec4 a, Vec4 b) noexcept
{
    return bitOr (bitAnd (mask, a), bitAndNot (mask, b));
}
inline Vec4 vabs (Vec4 a) noexcept
{
    // 0x7fffffff has every bit set but the sign, the same mask as in the SSE2 version.
    return bitAnd (a, Vec4::splat (floatOf (0x7fffffffu)));
}
inline Vec4i truncToInt (Vec4 a) noexcept
{
    return Vec4i::set ((int32_t)a.v[0], (int32_t)a.v[1], (int32_t)a.v[2], (int32_t)a.v[3]);
}
inline Vec4 toFloat (Vec4i a) noexcept
{
    return Vec4::set ((float)a.v[0], (float)a.v[1], (float)a.v[2], (float)a.v[3]);
}
// Lanes go to f as unsigned values, because signed overflow is undefined in C++ while unsigned
// arithmetic wraps, as the SSE2 integer instructions do.
template <typename F> inline Vec4i vmapi (Vec4i a, Vec4i b, F f) noexcept
{
    Vec4i r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (int32_t)f ((uint32_t)a.v[i], (uint32_t)b.v[i]);
    return r;
}
inline Vec4i operator+ (Vec4i a, Vec4i b) noexcept
{
    return vmapi (a, b, [] (uint32_t x, uint32_t y) { return x + y; });
}
inline Vec4i operator- (Vec4i a, Vec4i b) noexcept
{
    return vmapi (a, b, [] (uint32_t x, uint32_t y) { return x - y; });
}
inline Vec4i operator^ (Vec4i a, Vec4i b) noexcept
{
    return vmapi (a, b, [] (uint32_t x, uint32_t y) { return x ^ y; });
}
inline Vec4i operator& (Vec4i a, Vec4i b) noexcept
{
    return vmapi (a, b, [] (uint32_t x, uint32_t y) { return x & y; });
}
#endif

/** Whether any lane of a comparison mask is set. */
inline bool anyLane (Vec4 mask) noexcept
{
#if ZEL_VEC4_SSE2
    // movemask gathers only the sign bit of each lane, while the scalar branch looks at all bits.
    // The two agree for comparison masks but not for ordinary floats: a lane of 1.0f counts as
    // clear here and as set there.
    return _mm_movemask_ps (mask.v) != 0;
#else
    return (bitsOf (mask.v[0]) | bitsOf (mask.v[1]) | bitsOf (mask.v[2]) | bitsOf (mask.v[3])) != 0;
#endif
}

/** min(max(a, lo), hi) lane by lane. */
inline Vec4 vclamp (Vec4 a, Vec4 lo, Vec4 hi) noexcept
{
    // The operand order makes a NaN lane come out as lo, as clampSafe does: vmax returns its
    // second operand, lo, and vmin then passes it on if lo is not above hi.
    return vmin (vmax (a, lo), hi);
}
inline Vec4& operator+= (Vec4& a, Vec4 b) noexcept
{
    return a = a + b;
}
inline Vec4& operator-= (Vec4& a, Vec4 b) noexcept
{
    return a = a - b;
}
inline Vec4& operator*= (Vec4& a, Vec4 b) noexcept
{
    return a = a * b;
}
