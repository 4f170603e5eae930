/*
 * Draws stretched copies and blended fills straight into a 32-bit SDL surface, so as to leave the
 * bytes SDL's software renderer would, and answers USE_SDL for what it can't do itself.
 * CopyStretched works out the geometry, gets the stretched picture from a cache of pieces
 * (FindPiece) and puts it down as one colour, as a repeated line, through its own alpha blend or
 * through SDL's blit. Single colours go through kernels: byte tables learned by letting SDL blend
 * over a probe surface, which Fit turns into arithmetic where possible. Forget drops what was
 * cached for a texture, and EndFrame ages the caches.
 */
#include "engine/render/DirectTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

constexpr int MAX_STRETCH = 65535;  // SDL refuses to stretch anything larger

// Folds v into h. The shifted h in the sum makes the result depend on the order of the values, so
// that a key with x and y swapped usually lands elsewhere.
size_t Mix(size_t h, size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Red goes in the top byte and alpha in the lowest, whatever the surface's format, as this only
// serves as part of a kernel's key: {255, 0, 0, 128} gives 0xFF000080.
uint32_t PackColor(SDL_Color c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}

// Modulations or a blend: SDL then stretches into a surface of its own and blends that.
bool Complex(SDL_Color mod, SDL_BlendMode blend) {
    // The AND of the three colours is 0xFF only when each of them is 0xFF, so one comparison
    // covers all three.
    return (mod.r & mod.g & mod.b) != 0xFF || mod.a != 0xFF || blend != SDL_BLENDMODE_NONE;
}

// The settings stay on the surface after the blit. A cached piece may be drawn with other ones
// next time, so they are set before each blit that reads them.
void SetMods(SDL_Surface* s, SDL_Color mod, SDL_BlendMode blend) {
    SDL_SetSurfaceColorMod(s, mod.r, mod.g, mod.b);
    SDL_SetSurfaceAlphaMod(s, mod.a);
    SDL_SetSurfaceBlendMode(s, blend);
}

// Where SDL's scaled blit puts a stretched copy inside the clip rectangle, and
// which part of the source feeds it (the rounding is SDL's own).
bool ClipStretch(SDL_Rect src, SDL_Rect dst, const SDL_Rect& clip, SDL_Rect& finalSrc,
                 SDL_Rect& finalDst, int srcWidth, int srcHeight) {
    // Both divisions need a source and a target that aren't empty; CopyStretched has returned for
    // empty ones by now.
    const double scaleW = static_cast<double>(dst.w) / src.w;
    const double scaleH = static_cast<double>(dst.h) / src.h;
    double dx0 = dst.x, dy0 = dst.y;
    double dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
    double sx0 = src.x, sy0 = src.y;
    double sx1 = sx0 + src.w, sy1 = sy0 + src.h;
    // From here the target edges are relative to the clip rectangle, so that its own edges are 0
    // and clip.w or clip.h. Each edge that is cut moves the matching source edge by the same
    // distance divided by the scale.
    dx0 -= clip.x;
    dx1 -= clip.x;
    dy0 -= clip.y;
    dy1 -= clip.y;
    if (dx0 < 0) {
        sx0 -= dx0 / scaleW;
        dx0 = 0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / scaleW;
        dx1 = clip.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scaleH;
        dy0 = 0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / scaleH;
        dy1 = clip.h;
    }
    dx0 += clip.x;
    dx1 += clip.x;
    dy0 += clip.y;
    dy1 += clip.y;
    // A 10 x 10 source stretched to 20 x 20 at 0,0 under a clip from x 5 to 15: the scale is 2,
    // the source runs from 2.5 to 7.5, and rounding gives x 3, width 5 for a target at x 5, width
    // 10. Halves round away from zero.
    finalSrc = {static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
    finalDst = {static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)),
                static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))};
    const SDL_Rect whole{0, 0, srcWidth, srcHeight};
    // Rounding may push either rectangle a pixel past its limits, so both are cut once more. False
    // then means that there is nothing to draw.
    SDL_IntersectRect(&whole, &finalSrc, &finalSrc);
    SDL_IntersectRect(&clip, &finalDst, &finalDst);
    return finalDst.w != 0 && finalDst.h != 0 && finalSrc.w > 0 && finalSrc.h > 0;
}

// out = add + in * mul / 255 (round 1) or in * mul / 256 (round 0), per byte;
// the patterns repeat every 16 bytes (four pixels).
uint8_t BlendByte(uint8_t v, uint16_t add, uint16_t mul, uint16_t round) {
    // The product is at most 255 * 255 = 65025 and fits 16 bits; adding 1 and its high byte
    // reaches 65280 at most, which still fits. The vector loops count on the same bound.
    const uint16_t x = static_cast<uint16_t>(v * mul);
    // 0u - round is all ones for round 1 and zero for round 0, which switches the correction for
    // 255 on or off without a branch. With v and mul both 255, round 1 gives 65280 >> 8 = 255 and
    // round 0 gives 65025 >> 8 = 254.
    const uint16_t d = static_cast<uint16_t>((x + round + ((x >> 8) & (0u - round))) >> 8);
    return static_cast<uint8_t>(add + d);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PAIRLINK_WIDE_VECTORS 1
// The same as BlendLinear's loop, 32 bytes at a time, where the processor has AVX2.
__attribute__((target("avx2"))) size_t BlendLinearWide(uint8_t* p, size_t bytes,
                                                       const uint16_t* add, const uint16_t* mul,
                                                       const uint16_t* round) {
    // The 16-byte patterns twice over, as AVX2's byte unpacking works within each half.
    const __m256i zero = _mm256_setzero_si256();
#define PAIRLINK_TWICE(v, at) \
    _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>((v) + (at))))
    // Unpacking the low bytes of a half yields its bytes 0 to 7 and the high ones 8 to 15, so the
    // pattern is split at entry 8 in the same way.
    const __m256i addLo = PAIRLINK_TWICE(add, 0), addHi = PAIRLINK_TWICE(add, 8);
    const __m256i mulLo = PAIRLINK_TWICE(mul, 0), mulHi = PAIRLINK_TWICE(mul, 8);
    const __m256i rndLo = PAIRLINK_TWICE(round, 0), rndHi = PAIRLINK_TWICE(round, 8);
#undef PAIRLINK_TWICE
    // 0 - 1 wraps to all ones and 0 - 0 stays zero: the mask BlendByte makes from round, one per
    // lane.
    const __m256i maskLo = _mm256_sub_epi16(zero, rndLo);
    const __m256i maskHi = _mm256_sub_epi16(zero, rndHi);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), mulLo);
        __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), mulHi);
        lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, rndLo),
                                                _mm256_and_si256(_mm256_srli_epi16(lo, 8), maskLo)),
                               8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, rndHi),
                                                _mm256_and_si256(_mm256_srli_epi16(hi, 8), maskHi)),
                               8);
        lo = _mm256_add_epi16(lo, addLo);
        hi = _mm256_add_epi16(hi, addHi);
        // Packing also works within each half and so undoes the unpacking: the bytes return to
        // their places.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), _mm256_packus_epi16(lo, hi));
    }
    // The answer is a multiple of 32, so the caller goes on at the start of the 16-entry pattern.
    return i;
}
#endif

// Applies a kernel's arithmetic to a run of bytes in place: the widest loop first, then 16 bytes
// at a time, then single bytes. Each loop takes up where the one before stopped and computes the
// same as BlendByte. The run must start on a pixel, since entry 0 of the patterns belongs to a
// pixel's first byte.
void BlendLinear(uint8_t* p, size_t bytes, const uint16_t* add, const uint16_t* mul,
                 const uint16_t* round) {
    size_t i = 0;
#if defined(PAIRLINK_WIDE_VECTORS)
    // The processor is asked once; wideVectors is read on each call, so the wide loop can be
    // switched while running.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && DirectTarget::wideVectors) i = BlendLinearWide(p, bytes, add, mul, round);
#endif
#if defined(__SSE2__)
    // x / 255 for x <= 255 * 255 is (x + 1 + (x >> 8)) >> 8.
    const __m128i zero = _mm_setzero_si128();
    const __m128i addLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add));
    const __m128i addHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + 8));
    const __m128i mulLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mul));
    const __m128i mulHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mul + 8));
    const __m128i rndLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(round));
    const __m128i rndHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(round + 8));
    const __m128i maskLo = _mm_sub_epi16(zero, rndLo);
    const __m128i maskHi = _mm_sub_epi16(zero, rndHi);
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mulLo);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mulHi);
        lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(lo, rndLo), _mm_and_si128(_mm_srli_epi16(lo, 8), maskLo)),
            8);
        hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(hi, rndHi), _mm_and_si128(_mm_srli_epi16(hi, 8), maskHi)),
            8);
        lo = _mm_add_epi16(lo, addLo);
        hi = _mm_add_epi16(hi, addHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // The loops above leave i at a multiple of 16, so i & 15 finds the right pattern entry. Where
    // neither was compiled in, this one does the whole run.
    for (; i < bytes; ++i) {
        const size_t j = i & 15;
        p[i] = BlendByte(p[i], add[j], mul[j], round[j]);
    }
}

// A picture's pixel over a target pixel as SDL's blitter blends them (format
// with alpha in the top byte, colours not modulated). Whether SDL blends so
// here is checked on a probe before it is used (BlendMatchesSdl).
// - Alpha not modulated: a clear pixel leaves the target, an opaque one
//   replaces it, and otherwise each colour byte is (s * a >> 8) +
//   (d * (255 - a) >> 8), alpha (255 * a >> 8) + (d * (255 - a) >> 8).
// - Alpha modulated by m: with a' = a * m / 255, each colour byte is
//   s * a' / 255 + (255 - a') * d / 255, alpha a' + (255 - a') * d / 255.
uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t m) {
    uint32_t a = s >> 24;
    // The shift by 8 divides by 256 and would lose one step here: a clear pixel would turn a
    // target byte of 255 into 254, and an opaque one would do the same to the source. Both cases
    // therefore leave before the formula.
    if (m == 255 && a == 0) return d;
    if (m == 255 && a == 255) return s;
    if (m != 255) a = a * m / 255;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The alpha byte blends 255 instead of its own value, which yields the combined coverage.
        // For a colour byte with s 200, a 128, d 100 and no modulation, 25600 >> 8 = 100 plus
        // 12700 >> 8 = 49 makes 149. The two parts never exceed 255 together, so nothing carries
        // into the next byte.
        const uint32_t sc = shift == 24 ? 255 : (s >> shift) & 0xFF;
        const uint32_t dc = (d >> shift) & 0xFF;
        out |= (m == 255 ? ((sc * a) >> 8) + ((dc * (255 - a)) >> 8)
                         : sc * a / 255 + (255 - a) * dc / 255)
               << shift;
    }
    return out;
}

#if defined(__SSE2__)
// x / 255 for 16-bit lanes x <= 255 * 255.
__m128i Div255(__m128i x) {
    // The sum is at most 65280, so it doesn't overflow the lane, and the shift is the unsigned
    // one, which keeps values above 32767 right.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)),
                          8);
}

// Four pixels' bytes as 16-bit lanes (low or high pair) blended by BlendPixel's rules.
__m128i BlendLanes(__m128i s, __m128i d, __m128i m, bool modulated) {
    const __m128i full = _mm_set1_epi16(255);
    // Copies each pixel's alpha, the fourth of its lanes, over all four of them. This has to come
    // before the alpha lane is overwritten with 255 below.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    // The alpha byte blends 255 in, not itself.
    s = _mm_or_si128(s, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    // Without modulation this formula is wrong for fully clear and fully opaque pixels, as in
    // BlendPixel. The span loops put those right afterwards with their masks.
    if (!modulated)
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
    a = Div255(_mm_mullo_epi16(a, m));
    return _mm_add_epi16(Div255(_mm_mullo_epi16(s, a)),
                         Div255(_mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
}
#endif

#if defined(PAIRLINK_WIDE_VECTORS)
__attribute__((target("avx2"))) __m256i Div255Wide(__m256i x) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// BlendLanes, eight pixels' bytes at a time (four in each half).
__attribute__((target("avx2"))) __m256i BlendLanesWide(__m256i s, __m256i d, __m256i m,
                                                       bool modulated) {
    const __m256i full = _mm256_set1_epi16(255);
    // These shuffles work within each 128-bit half, so the same constant spreads the alpha of
    // every pixel in the register, as in BlendLanes.
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    s = _mm256_or_si256(s,
                        _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0));
    if (!modulated)
        return _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(s, a), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)), 8));
    a = Div255Wide(_mm256_mullo_epi16(a, m));
    return _mm256_add_epi16(Div255Wide(_mm256_mullo_epi16(s, a)),
                            Div255Wide(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
}

// BlendSpan's loop eight pixels at a time; answers how many it did.
__attribute__((target("avx2"))) int BlendSpanWide(const uint32_t* src, uint32_t* dst, int count,
                                                  uint32_t m) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaqueAlpha = _mm256_set1_epi32(255);
    const __m256i mod = _mm256_set1_epi16(static_cast<short>(m));
    const bool modulated = m != 255;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        // Eight clear pixels leave the target as it is, modulated or not, so it is neither read
        // nor written.
        if (_mm256_movemask_epi8(clear) == -1) continue;
        // Under a modulation an opaque pixel is no longer opaque and takes the formula like the
        // others; the empty mask keeps it from being copied.
        const __m256i opaque = modulated ? zero : _mm256_cmpeq_epi32(a, opaqueAlpha);
        if (!modulated && _mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i lo = BlendLanesWide(_mm256_unpacklo_epi8(s, zero),
                                          _mm256_unpacklo_epi8(d, zero), mod, modulated);
        const __m256i hi = BlendLanesWide(_mm256_unpackhi_epi8(s, zero),
                                          _mm256_unpackhi_epi8(d, zero), mod, modulated);
        __m256i out = _mm256_packus_epi16(lo, hi);
        // The formula ran over all eight pixels. Opaque ones now take the source and clear ones
        // the old target, which are BlendPixel's two early exits.
        out = _mm256_blendv_epi8(out, s, opaque);
        out = _mm256_blendv_epi8(out, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}
#endif

// Blends count source pixels over the target in place, with m as the alpha modulation (255 for
// none). The vector loops and BlendPixel must agree byte for byte: BlendMatchesSdl tests this
// function as a whole, and its answer then stands for spans of other lengths, which split
// differently between the loops.
void BlendSpan(const uint32_t* src, uint32_t* dst, int count, uint32_t m) {
    int i = 0;
#if defined(PAIRLINK_WIDE_VECTORS)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && DirectTarget::wideVectors && count >= 8) i = BlendSpanWide(src, dst, count, m);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaqueAlpha = _mm_set1_epi32(255);
    const __m128i mod = _mm_set1_epi16(static_cast<short>(m));
    const bool modulated = m != 255;
    // After the wide loop at most seven pixels are left, so this one runs once or not at all;
    // without the wide loop it carries the span.
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i opaque = modulated ? zero : _mm_cmpeq_epi32(a, opaqueAlpha);
        if (!modulated && _mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo =
            BlendLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod, modulated);
        const __m128i hi =
            BlendLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod, modulated);
        __m128i out = _mm_packus_epi16(lo, hi);
        // SSE2 has no instruction to pick bytes by a mask, so and, andnot and or do what the wide
        // loop does with blendv.
        out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    // The last pixels that don't fill a register. An empty span, which BlendArea often passes,
    // falls through every loop.
    for (; i < count; ++i) dst[i] = BlendPixel(src[i], dst[i], m);
}

// The pitch counts bytes and may be larger than four times the width, so the row is found in bytes
// and only x counts pixels. Right for surfaces of four bytes per pixel only, and x and y aren't
// checked.
uint32_t* PixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                       static_cast<size_t>(y) * s->pitch) +
           x;
}

// Per row of a picture with alpha in the top byte, four numbers: where its
// first and past its last pixel that is not fully clear lie, and where its
// longest run of fully opaque pixels starts and ends, in the order visible
// start, opaque start, opaque end, visible end. Empty when too wide to say.
std::vector<uint16_t> RowSpans(SDL_Surface* s) {
    std::vector<uint16_t> spans;
    // The numbers are stored in 16 bits. BlendArea takes an empty list to mean that whole rows
    // have to be blended.
    if (s->w > 0xFFFF) return spans;
    spans.assign(static_cast<size_t>(s->h) * 4, 0);
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = PixelAt(s, 0, y);
        // first starts past the row and last before it, so a row without a visible pixel shows as
        // first > last. Alphas 0, 128, 255, 255, 0 give the four numbers 1, 2, 4, 4.
        int first = s->w, last = 0, best = 0, bestStart = 0;
        for (int x = 0; x < s->w;) {
            const uint32_t a = row[x] >> 24;
            if (a != 0) {
                first = std::min(first, x);
                last = x + 1;
            }
            if (a != 0xFF) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < s->w && row[x] >> 24 == 0xFF) ++x;
            last = x;
            // Of runs of equal length the first is kept. Opaque pixels outside the chosen run are
            // still drawn right, as BlendSpan handles them.
            if (x - start > best) {
                best = x - start;
                bestStart = start;
            }
        }
        // A fully clear row gets an empty visible range at 0, and a row without opaque pixels an
        // empty run at its first visible one, so the four numbers never fall from one to the next.
        if (first > last) first = last = 0;
        if (best == 0) bestStart = first;
        uint16_t* out = &spans[static_cast<size_t>(y) * 4];
        out[0] = static_cast<uint16_t>(first);
        out[1] = static_cast<uint16_t>(bestStart);
        out[2] = static_cast<uint16_t>(bestStart + best);
        out[3] = static_cast<uint16_t>(last);
    }
    return spans;
}

}  // namespace

size_t DirectTarget::PieceHash::operator()(const PieceKey& k) const {
    // The texture counts by its address alone. Should another picture come to use that address,
    // its entries have to be dropped with Forget first, or the old pixels would be found.
    size_t h = std::hash<const void*>()(k.texture);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) h = Mix(h, static_cast<size_t>(v));
    return h;
}

size_t DirectTarget::KernelHash::operator()(const KernelKey& k) const {
    size_t h = Mix(k.format, k.pixel);
    h = Mix(h, k.mod);
    return Mix(h, static_cast<size_t>(k.blend));
}

DirectTarget::DirectTarget(SDL_Surface* surface) : _surface(surface) {
    // Pixels are read and written directly as four separate bytes. That rules out palettes,
    // surfaces that need locking, and ARGB2101010, whose channels cross byte borders.
    _usable = surface && surface->format && surface->format->BytesPerPixel == 4 &&
              !SDL_ISPIXELFORMAT_INDEXED(surface->format->format) &&
              surface->format->format != SDL_PIXELFORMAT_ARGB2101010 && !SDL_MUSTLOCK(surface);
    if (!_usable) return;
    // One pixel for each value a byte can have, in the target's own format, so that SDL blends
    // over it just as it would over the target. The renderer draws into it for FillKernel.
    _probe = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, surface->format->format);
    if (_probe) _probeRenderer = SDL_CreateSoftwareRenderer(_probe);
    if (!_probe || !_probeRenderer) _usable = false;
    SetClip(nullptr);
}

DirectTarget::~DirectTarget() {
    // Entries without a surface are those of one colour or those that went over the budget. The
    // target surface itself isn't freed here, as it was handed in.
    for (auto& [key, piece] : _pieces)
        if (piece.surface) SDL_FreeSurface(piece.surface);
    // The renderer draws into the probe, so it goes first.
    if (_probeRenderer) SDL_DestroyRenderer(_probeRenderer);
    if (_probe) SDL_FreeSurface(_probe);
}

// A null clip means the whole target, and one that misses the target becomes an empty rectangle.
// The result never reaches past the target, which the direct pixel writes depend on.
SDL_Rect DirectTarget::EffectiveClip(int targetWidth, int targetHeight, const SDL_Rect* clip) {
    const SDL_Rect viewport{0, 0, targetWidth, targetHeight};
    SDL_Rect result = viewport;
    if (clip && !SDL_IntersectRect(&viewport, clip, &result)) result = {0, 0, 0, 0};
    return result;
}

void DirectTarget::SetClip(const SDL_Rect* clip) {
    if (_surface) _clip = EffectiveClip(_surface->w, _surface->h, clip);
}

// The cut is kept apart from the clip on purpose: a stretch samples its source by the clip, so
// folding the cut into it would change the rounding and with it the pixels. Null turns the cut
// off.
void DirectTarget::SetCut(const SDL_Rect* cut) {
    _cutting = cut != nullptr;
    if (cut) _cut = *cut;
}

// Shrinks area to the cut in place and answers whether a pixel is left. Without a cut only the
// size is tested.
bool DirectTarget::Cut(SDL_Rect& area) const {
    if (!_cutting) return area.w > 0 && area.h > 0;
    return SDL_IntersectRect(&area, &_cut, &area) == SDL_TRUE;
}

// Only SDL_BlitSurface looks at the surface's clip rectangle, so this runs just before that call.
// An empty rectangle stands for nothing to draw.
void DirectTarget::ApplyClip() {
    SDL_Rect clip = _clip;
    if (!Cut(clip)) clip = {0, 0, 0, 0};
    SDL_SetClipRect(_surface, &clip);
}

// Follows the steps of SDL_RenderCopyF on the software renderer: cut the source, reject what
// misses the target, drop fractions, then copy or stretch. DONE also covers cases with nothing to
// draw. The texture is only a key for the caches; the pixels are read from the surface given with
// it.
DirectTarget::Outcome DirectTarget::CopyStretched(SDL_Surface* pixels, const void* texture,
                                                  SDL_Rect src, SDL_FRect dst, SDL_Color mod,
                                                  SDL_BlendMode blend) {
    if (!_usable || !pixels || pixels->format->BytesPerPixel != 4 ||
        pixels->format->format == SDL_PIXELFORMAT_ARGB2101010 || SDL_MUSTLOCK(pixels))
        return Outcome::USE_SDL;
    // SDL_RenderCopyF: the source inside the texture, the target touched at all.
    const SDL_Rect whole{0, 0, pixels->w, pixels->h};
    if (!SDL_IntersectRect(&src, &whole, &src)) return Outcome::DONE;
    const SDL_FRect viewport{0, 0, static_cast<float>(_surface->w),
                             static_cast<float>(_surface->h)};
    if (!SDL_HasIntersectionF(&dst, &viewport)) return Outcome::DONE;
    // The software renderer's queue keeps whole pixels, cut towards zero.
    const SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                     static_cast<int>(dst.h)};
    const bool complex = Complex(mod, blend);
    if (src.w == d.w && src.h == d.h) {
        // Unstretched, SDL blits straight from the texture; a plain blend is done here.
        if (!OwnBlend(pixels, mod, blend)) return Outcome::USE_SDL;
        SDL_Rect area;
        if (!SDL_IntersectRect(&d, &_clip, &area)) return Outcome::DONE;
        // The spans are measured once per texture and reused until Forget, so a texture whose
        // pixels change needs that call.
        auto known = _sourceSpans.find(texture);
        if (known == _sourceSpans.end())
            known = _sourceSpans.emplace(texture, RowSpans(pixels)).first;
        // The origin is where the texture's own pixel 0,0 would land, so that a target position
        // minus the origin is a position in the texture, even for a source that starts further in.
        BlendArea(pixels, {d.x - src.x, d.y - src.y}, area, mod.a, &known->second);
        return Outcome::DONE;
    }
    if (d.w <= 0 || d.h <= 0) return Outcome::DONE;
    if (src.w > MAX_STRETCH || src.h > MAX_STRETCH || d.w > MAX_STRETCH || d.h > MAX_STRETCH)
        return Outcome::USE_SDL;
    // SDL treats the two cases differently, and their rounding differs with them: a target that
    // lies wholly on the surface is cut by the clip before stretching, and one that sticks out is
    // stretched in full and cut afterwards.
    const bool inside =
        d.x >= 0 && d.y >= 0 && d.x + d.w <= _surface->w && d.y + d.h <= _surface->h;

    SDL_Rect from = src, to = d, area = d;
    if (inside) {
        // Stretched straight into the clip rectangle, the source cut to match.
        if (!ClipStretch(src, d, _clip, from, to, pixels->w, pixels->h)) return Outcome::DONE;
        area = to;
    } else {
        // Stretched whole into a surface of its own, then blitted and clipped.
        if (!SDL_IntersectRect(&d, &_clip, &area)) area = {0, 0, 0, 0};
    }
    // The key holds the source part and the stretched size but not the position, so a graphic that
    // only moves finds its piece again. A clip that cuts it differently makes another piece.
    const Piece* piece = FindPiece(pixels, {texture, from.x, from.y, from.w, from.h, to.w, to.h});
    if (!piece) return Outcome::USE_SDL;
    if (area.w <= 0 || area.h <= 0 || !Cut(area)) return Outcome::DONE;
    // Without modulations or blending, SDL stretches straight into the target
    // (same format) or converts on the way (others): a plain copy of the piece.
    const SDL_Color applied = complex ? mod : SDL_Color{255, 255, 255, 255};
    const SDL_BlendMode mode = complex ? blend : SDL_BLENDMODE_NONE;
    // The cheapest forms come first: one colour needs one kernel for the whole area, and a single
    // kept line one kernel per row or column. These must be tried before the blits below, which
    // expect a surface of the piece's full size.
    if (piece->uniform) {
        const Kernel* kernel = CopyKernel(pixels->format->format, piece->pixel, applied, mode);
        if (!kernel) return Outcome::USE_SDL;
        Apply(*kernel, area);
        return Outcome::DONE;
    }
    // Where the piece's first pixel lands.
    const SDL_Point origin = inside ? SDL_Point{to.x, to.y} : SDL_Point{d.x, d.y};
    if (piece->sameRows || piece->flatRows)
        return BlendLines(*piece, pixels->format->format, applied, mode, origin, area)
                   ? Outcome::DONE
                   : Outcome::USE_SDL;
    if (OwnBlend(piece->surface, applied, mode)) {
        BlendArea(piece->surface, origin, area, applied.a, &piece->rowSpans);
        return Outcome::DONE;
    }
    SetMods(piece->surface, applied, mode);
    // SDL_LowerBlit doesn't clip, so it gets the area already cut and the matching part of the
    // piece. The other branch passes the whole piece and leaves the cutting to the surface's clip
    // rectangle.
    if (inside) {
        SDL_Rect at = area;
        SDL_Rect part{area.x - to.x, area.y - to.y, area.w, area.h};
        SDL_LowerBlit(piece->surface, &part, _surface, &at);
    } else {
        ApplyClip();
        SDL_Rect at = d;
        SDL_BlitSurface(piece->surface, nullptr, _surface, &at);
    }
    return Outcome::DONE;
}

// Tells whether BlendSpan may stand in for SDL's blit: a plain alpha blend without colour
// modulation, between equal formats with alpha in the top byte. The first call that gets this far
// runs the probe, and the result is kept, separately for faded and unfaded blends.
bool DirectTarget::OwnBlend(SDL_Surface* from, SDL_Color mod, SDL_BlendMode blend) {
    if (blend != SDL_BLENDMODE_BLEND || (mod.r & mod.g & mod.b) != 0xFF) return false;
    if (from->format->format != _surface->format->format || from->format->Amask != 0xFF000000u)
        return false;
    int& matches = mod.a == 255 ? _blendMatches : _modulatedBlendMatches;
    // Below 0 means not tested yet. A mismatch is stored as 0 and the probe isn't run again for
    // this target.
    if (matches < 0) {
        matches = 1;
        // Modulated blends are one rule for every alpha: a few stand for all.
        for (uint32_t m :
             mod.a == 255 ? std::vector<uint32_t>{255} : std::vector<uint32_t>{1, 89, 200, 254})
            if (!BlendMatchesSdl(m)) matches = 0;
    }
    return matches == 1;
}

// SDL's blit of a probe that holds every colour byte at every alpha (the
// alphas mixed along each row), over two targets, against BlendSpan's.
bool DirectTarget::BlendMatchesSdl(uint32_t alphaMod) const {
    const Uint32 format = _surface->format->format;
    // If either surface can't be made, the answer is false, and the blend is left to SDL.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format);
    SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format);
    bool same = from && onto;
    for (int pass = 0; pass < 2 && same; ++pass) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // x runs through all colour values and the alpha is v + y modulo 256, so over 256
                // rows each value meets each alpha: x 10 has alpha 10 in row 0 and 9 in row 255.
                // The other colours are derived from v so that mixed-up channels would show.
                const auto v = static_cast<uint32_t>(x);
                *PixelAt(from, x, y) = v | (v ^ 0x55) << 8 | (255 - v) << 16 |
                                       ((v + static_cast<uint32_t>(y)) & 0xFF) << 24;
                const auto w = static_cast<uint32_t>(pass ? 255 - x : (x * 7 + y) & 0xFF);
                *PixelAt(onto, x, y) = w | (w ^ 0xAA) << 8 | ((w * 3) & 0xFF) << 16 |
                                       static_cast<uint32_t>(pass ? y : 255 - y) << 24;
            }
        // What BlendSpan makes of it, odd row lengths and all.
        std::vector<uint32_t> expected(256 * 256);
        for (int y = 0; y < 256; ++y) {
            uint32_t* row = &expected[static_cast<size_t>(y) * 256];
            std::memcpy(row, PixelAt(onto, 0, y), 256 * 4);
            // Splitting the row after 0 to 6 pixels makes the second call start at varying places
            // and leave uneven ends, so the vector loops and the single-pixel loop all get tested.
            const int split = y % 7;
            BlendSpan(PixelAt(from, 0, y), row, split, alphaMod);
            BlendSpan(PixelAt(from, split, y), row + split, 256 - split, alphaMod);
        }
        // The expected rows were computed from the untouched target, so SDL's blit, which
        // overwrites it, comes after them.
        SetMods(from, {255, 255, 255, static_cast<Uint8>(alphaMod)}, SDL_BLENDMODE_BLEND);
        SDL_Rect all{0, 0, 256, 256}, at = all;
        same = SDL_LowerBlit(from, &all, onto, &at) == 0;
        for (int y = 0; y < 256 && same; ++y)
            same = std::memcmp(PixelAt(onto, 0, y), &expected[static_cast<size_t>(y) * 256],
                               256 * 4) == 0;
    }
    if (from) SDL_FreeSurface(from);
    if (onto) SDL_FreeSurface(onto);
    return same;
}

// Blends a part of a picture onto the target row by row, using the row spans to skip and copy
// instead of blending. The area must lie on the target and, seen from origin, inside the picture,
// as nothing is checked here.
void DirectTarget::BlendArea(SDL_Surface* from, SDL_Point origin, SDL_Rect area, uint8_t alphaMod,
                             const std::vector<uint16_t>* rowSpans) {
    const bool spans = rowSpans && !rowSpans->empty();
    for (int y = area.y; y < area.y + area.h; ++y) {
        const int row = y - origin.y, x0 = area.x - origin.x;
        const uint32_t* src = PixelAt(from, x0, row);
        uint32_t* dst = PixelAt(_surface, area.x, y);
        // Clear pixels leave the target as it is; without a fade, opaque ones
        // replace it: only what lies between is blended.
        int visible = 0, opaque = area.w, opaqueEnd = area.w, end = area.w;
        if (spans) {
            const uint16_t* span = &(*rowSpans)[static_cast<size_t>(row) * 4];
            // The spans count from the picture's left edge, and x0 is where the area starts in it.
            // Each clamp uses the one before as its lower bound, so visible <= opaque <= opaqueEnd
            // <= end holds even when the area misses the span. With numbers 1, 2, 4, 4, x0 0 and
            // width 5, pixel 1 is blended, 2 and 3 are copied, 0 and 4 are left.
            visible = std::clamp<int>(span[0] - x0, 0, area.w);
            end = std::clamp<int>(span[3] - x0, visible, area.w);
            opaque = end;
            opaqueEnd = end;
            // Only without a fade may opaque pixels be copied. Otherwise the run stays empty and
            // the first BlendSpan takes everything visible.
            if (alphaMod == 255) {
                opaque = std::clamp<int>(span[1] - x0, visible, end);
                opaqueEnd = std::clamp<int>(span[2] - x0, opaque, end);
            }
        }
        BlendSpan(src + visible, dst + visible, opaque - visible, alphaMod);
        if (opaqueEnd > opaque)
            std::memcpy(dst + opaque, src + opaque, static_cast<size_t>(opaqueEnd - opaque) * 4);
        BlendSpan(src + opaqueEnd, dst + opaqueEnd, end - opaqueEnd, alphaMod);
    }
}

// A piece whose rows are all alike is one colour down each column, one whose
// rows are each one colour is one colour along each row: either is blended a
// line at a time through the blend SDL gives that colour.
bool DirectTarget::BlendLines(const Piece& piece, uint32_t format, SDL_Color mod,
                              SDL_BlendMode blend, SDL_Point origin, SDL_Rect area) {
    if (piece.flatRows) {
        for (int y = area.y; y < area.y + area.h; ++y) {
            // Column 0 holds the colour of the row, as such a piece keeps just its first column.
            const Kernel* kernel =
                CopyKernel(format, *PixelAt(piece.surface, 0, y - origin.y), mod, blend);
            if (!kernel) return false;
            Apply(*kernel, {area.x, y, area.w, 1});
        }
        return true;
    }
    // One kernel per column, fetched once and used for all rows. The pointers stay good while
    // kernels are added, since each kernel is allocated on its own, but EndFrame may free them, so
    // the list is filled anew on each call.
    _lineKernels.resize(static_cast<size_t>(area.w));
    for (int x = 0; x < area.w; ++x) {
        _lineKernels[static_cast<size_t>(x)] =
            CopyKernel(format, *PixelAt(piece.surface, area.x + x - origin.x, 0), mod, blend);
        if (!_lineKernels[static_cast<size_t>(x)]) return false;
    }
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(PixelAt(_surface, area.x, y));
        for (int x = 0; x < area.w; ++x) {
            const Kernel& k = *_lineKernels[static_cast<size_t>(x)];
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            // Neighbouring pixels have different kernels here, so the tables are used directly
            // instead of BlendLinear, which needs one kernel for the whole run.
            p[0] = k.table[0][p[0]];
            p[1] = k.table[1][p[1]];
            p[2] = k.table[2][p[2]];
            p[3] = k.table[3][p[3]];
        }
    }
    return true;
}

DirectTarget::Outcome DirectTarget::FillBlended(SDL_FRect rect, SDL_Color color) {
    if (!_usable) return Outcome::USE_SDL;
    // The position and size lose their fraction, and a size below one pixel becomes one: x 3.7
    // with width 0.4 fills column 3.
    SDL_Rect r{static_cast<int>(rect.x), static_cast<int>(rect.y),
               std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
    SDL_Rect area;
    if (!SDL_IntersectRect(&r, &_clip, &area) || !Cut(area)) return Outcome::DONE;
    const Kernel* kernel = FillKernel(color);
    if (!kernel) return Outcome::USE_SDL;
    Apply(*kernel, area);
    return Outcome::DONE;
}

// Gives the stretched picture for a key, made on first use and kept in a reduced form where its
// pixels allow it. Null means that the caller has to leave the copy to SDL. The pointer is meant
// for the current draw, as Forget and EndFrame erase entries.
const DirectTarget::Piece* DirectTarget::FindPiece(SDL_Surface* pixels, const PieceKey& key) {
    auto it = _pieces.find(key);
    if (it != _pieces.end()) {
        it->second.lastUsed = _frame;
        if (!it->second.uniform && !it->second.surface) return nullptr;  // over budget
        return &it->second;
    }
    Piece piece;
    piece.lastUsed = _frame;
    size_t bytes = static_cast<size_t>(key.width) * static_cast<size_t>(key.height) * 4;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, key.width, key.height, 32, pixels->format->format);
    SDL_Rect from{key.x, key.y, key.w, key.h};
    // A failed stretch isn't remembered, so the next call tries again.
    if (!s || SDL_SoftStretchLinear(pixels, &from, s, nullptr) != 0) {
        if (s) SDL_FreeSurface(s);
        return nullptr;
    }
    // One colour throughout: only that is kept.
    const auto* first = static_cast<const uint8_t*>(s->pixels);
    std::memcpy(&piece.pixel, first, 4);
    bool uniform = true;
    for (int y = 0; y < s->h && uniform; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(first + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != piece.pixel) {
                uniform = false;
                break;
            }
    }
    if (!uniform) {
        // Rows all alike, or each row one colour.
        piece.sameRows = true;
        piece.flatRows = true;
        // Both properties start as true and are disproved row by row; the scan ends when neither
        // is left. They can't both survive, as that would make the piece one colour, which was
        // ruled out before.
        for (int y = 0; y < s->h && (piece.sameRows || piece.flatRows); ++y) {
            const uint32_t* row = PixelAt(s, 0, y);
            if (piece.sameRows && std::memcmp(row, PixelAt(s, 0, 0), static_cast<size_t>(s->w) * 4))
                piece.sameRows = false;
            for (int x = 1; x < s->w && piece.flatRows; ++x)
                if (row[x] != row[0]) piece.flatRows = false;
        }
        // Only the one line is kept: the first row, or the first column.
        if (piece.sameRows || piece.flatRows) {
            SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(
                0, piece.sameRows ? s->w : 1, piece.sameRows ? 1 : s->h, 32, s->format->format);
            // If the line can't be allocated, the full picture is kept and the piece treated as an
            // ordinary one.
            if (line) {
                for (int y = 0; y < line->h; ++y)
                    std::memcpy(PixelAt(line, 0, y), PixelAt(s, 0, y),
                                static_cast<size_t>(line->w) * 4);
                // The budget must count what is really kept, as Forget and EndFrame later subtract
                // the size of the stored surface.
                bytes = static_cast<size_t>(line->w) * static_cast<size_t>(line->h) * 4;
                SDL_FreeSurface(s);
                s = line;
            } else {
                piece.sameRows = piece.flatRows = false;
            }
        }
    }
    // Made after the reduction because BlendArea alone reads them, and it only gets full-size
    // pieces.
    if (!uniform && !piece.sameRows && !piece.flatRows) piece.rowSpans = RowSpans(s);
    if (uniform) {
        SDL_FreeSurface(s);
        piece.uniform = true;
    } else if (_pieceBytes + bytes > PIECE_BUDGET) {
        // The entry is stored without a surface, so later calls for this key answer null at once
        // instead of stretching again.
        SDL_FreeSurface(s);
    } else {
        piece.surface = s;
        _pieceBytes += bytes;
    }
    Piece& stored = _pieces.emplace(key, piece).first->second;
    if (!stored.uniform && !stored.surface) return nullptr;
    return &stored;
}

// Each byte of the target's 256 x 1 probe holds its own index; one blend of
// the source (or one fill) over it shows what the blend makes of every value.
const DirectTarget::Kernel* DirectTarget::CopyKernel(uint32_t format, uint32_t pixel, SDL_Color mod,
                                                     SDL_BlendMode blend) {
    // The pixel is only meaningful together with its format, so both are part of the key, along
    // with everything else that SDL's blend depends on here.
    const KernelKey key{format, pixel, PackColor(mod), static_cast<int>(blend)};
    auto it = _kernels.find(key);
    if (it != _kernels.end()) return it->second.get();
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, format);
    if (!source) return nullptr;
    for (int i = 0; i < 256; ++i)
        std::memcpy(static_cast<uint8_t*>(source->pixels) + i * 4, &pixel, 4);
    SetMods(source, mod, blend);
    auto* bytes = static_cast<uint8_t*>(_probe->pixels);
    // The probe still holds the result of the last kernel, so it is reset before each use. All
    // four bytes of pixel i are set to i, which lets one blit fill the tables of all four.
    for (int i = 0; i < 256; ++i) std::memset(bytes + i * 4, i, 4);
    SDL_Rect all{0, 0, 256, 1};
    SDL_Rect at = all;
    const int failed = SDL_LowerBlit(source, &all, _probe, &at);
    SDL_FreeSurface(source);
    if (failed) return nullptr;
    auto kernel = std::make_unique<Kernel>();
    // Table c belongs to byte c in memory, not to a named channel, so the same code serves any
    // order of the channels.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) kernel->table[c][i] = bytes[i * 4 + c];
    Fit(*kernel);
    return _kernels.emplace(key, std::move(kernel)).first->second.get();
}

const DirectTarget::Kernel* DirectTarget::FillKernel(SDL_Color color) {
    // Format 0 is SDL's unknown format, which no surface here has, so a fill never shares a key
    // with a copy.
    const KernelKey key{0, 0, PackColor(color), static_cast<int>(SDL_BLENDMODE_BLEND)};
    auto it = _kernels.find(key);
    if (it != _kernels.end()) return it->second.get();
    auto* bytes = static_cast<uint8_t*>(_probe->pixels);
    for (int i = 0; i < 256; ++i) std::memset(bytes + i * 4, i, 4);
    SDL_SetRenderDrawBlendMode(_probeRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_probeRenderer, color.r, color.g, color.b, color.a);
    const SDL_FRect all{0, 0, 256, 1};
    if (SDL_RenderFillRectF(_probeRenderer, &all) != 0) return nullptr;
    // The renderer queues its drawing; without the flush the probe would still hold the untouched
    // values.
    SDL_RenderFlush(_probeRenderer);
    auto kernel = std::make_unique<Kernel>();
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) kernel->table[c][i] = bytes[i * 4 + c];
    Fit(*kernel);
    return _kernels.emplace(key, std::move(kernel)).first->second.get();
}

// Looks for add and mul (and the divisor) that give every entry of each byte's table.
void DirectTarget::Fit(Kernel& kernel) const {
    kernel.linear = true;
    for (int c = 0; c < 4 && kernel.linear; ++c) {
        const uint8_t* t = kernel.table[c];
        bool found = false;
        // Division by 255 is tried before the shift. With round 1, v = 255 adds exactly mul, so
        // only one mul can fit: a table from 100 to 227 needs mul 127. An opaque colour gives the
        // same entry everywhere and fits with mul 0.
        for (int round = 1; round >= 0 && !found; --round)
            for (int mul = 0; mul <= 255 && !found; ++mul) {
                bool all = true;
                for (int v = 0; v < 256 && all; ++v) {
                    const int x = v * mul;
                    const int d = round ? x / 255 : x >> 8;
                    // A match means that t[0] + d equals a byte for all 256 values, so the sums in
                    // BlendLinear never pass 255.
                    all = t[0] + d == t[v];
                }
                if (all) {
                    found = true;
                    // Repeats the byte's numbers for four pixels, which makes the 16-entry pattern
                    // BlendLinear loads.
                    for (int j = c; j < 16; j += 4) {
                        kernel.add[j] = t[0];
                        kernel.mul[j] = static_cast<uint16_t>(mul);
                        kernel.round[j] = static_cast<uint16_t>(round);
                    }
                }
            }
        // One byte without a fit ends the search, and Apply then uses the tables for the whole
        // pixel.
        kernel.linear = found;
    }
}

// Runs one colour's blend over an area of the target in place. Both ways give the same bytes, as
// Fit checked the arithmetic against every table entry. The area must already be cut to the
// surface.
void DirectTarget::Apply(const Kernel& kernel, SDL_Rect area) {
    auto* base = static_cast<uint8_t*>(_surface->pixels);
    const size_t bytes = static_cast<size_t>(area.w) * 4;
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint8_t* row =
            base + static_cast<size_t>(y) * _surface->pitch + static_cast<size_t>(area.x) * 4;
        if (kernel.linear) {
            BlendLinear(row, bytes, kernel.add, kernel.mul, kernel.round);
        } else {
            for (size_t i = 0; i < bytes; i += 4) {
                row[i] = kernel.table[0][row[i]];
                row[i + 1] = kernel.table[1][row[i + 1]];
                row[i + 2] = kernel.table[2][row[i + 2]];
                row[i + 3] = kernel.table[3][row[i + 3]];
            }
        }
    }
}

// Drops the row spans and all pieces made from a texture. Kernels stay, since they depend on
// colours and formats only.
void DirectTarget::Forget(const void* texture) {
    _sourceSpans.erase(texture);
    for (auto it = _pieces.begin(); it != _pieces.end();) {
        if (it->first.texture == texture) {
            if (it->second.surface) {
                // Frees the amount FindPiece counted: the stored surface may be a single line, so
                // its own size is used and not the key's.
                _pieceBytes -=
                    static_cast<size_t>(it->second.surface->w) * it->second.surface->h * 4;
                SDL_FreeSurface(it->second.surface);
            }
            it = _pieces.erase(it);
        } else {
            ++it;
        }
    }
}

void DirectTarget::EndFrame() {
    ++_frame;
    // The sweep runs on every thirtieth frame only, so a piece may stay somewhat longer than
    // PIECE_LIFETIME.
    if (_frame % 30 != 0) return;
    for (auto it = _pieces.begin(); it != _pieces.end();) {
        if (_frame - it->second.lastUsed > PIECE_LIFETIME) {
            if (it->second.surface) {
                _pieceBytes -=
                    static_cast<size_t>(it->second.surface->w) * it->second.surface->h * 4;
                SDL_FreeSurface(it->second.surface);
            }
            it = _pieces.erase(it);
        } else {
            ++it;
        }
    }
    // Blends of colours not seen for a while are cheap to learn again.
    if (_kernels.size() > 256) _kernels.clear();
}

}  // namespace engine
