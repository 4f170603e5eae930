/*
 * Builds a new picture of a label with its outline and shadow laid beneath the glyphs. The glyphs
 * are unpacked into premultiplied float planes, enlarged by a padding that makes room for the
 * effects, and packed back to straight 8-bit colour at the end. Each effect is a coverage plane
 * derived from the label's alpha, which is then slid underneath as one plain colour. The outline
 * has to go in before the shadow, because the shadow is cast from the alpha of glyphs and outline
 * together.
 */
#include "engine/render/TextEffects.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Bounds the memory as well as the surface: a Layer takes four floats, 16 bytes, per pixel, so
// 8192 by 8192 is already 1 GiB before any coverage plane.
constexpr int MAX_SURFACE_SIDE = 8192;

// A picture of premultiplied colour planes and coverage, one float per pixel.
struct Layer {
    // The planes start at zero, so whatever the glyphs do not reach, the padding included, is
    // transparent.
    int w = 0, h = 0;
    std::vector<float> r, g, b, a;
    Layer(int width, int height)
        : w(width),
          h(height),
          r(Size(width, height)),
          g(Size(width, height)),
          b(Size(width, height)),
          a(Size(width, height)) {}
    static size_t Size(int width, int height) {
        return static_cast<size_t>(width) * static_cast<size_t>(height);
    }
    size_t At(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    }
};

// The largest coverage within `radius` of each pixel. Offsets at a fractional
// distance from the rim count in part, so the outer edge stays smooth.
std::vector<float> Dilate(const std::vector<float>& alpha, int w, int h, float radius) {
    // One offset to look at and how much the coverage found there counts. With radius 2, a
    // distance of 1 weighs 1, a distance of 2 weighs 0.5, (2, 1) at about 2.24 weighs 0.26, and a
    // distance of 3 weighs 0 and is dropped.
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    const int reach = static_cast<int>(std::ceil(radius + 0.5f));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
            const float weight = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            if (weight > 0) taps.push_back({dx, dy, weight});
        }
    std::vector<float> out(alpha.size(), 0.0f);
    for (const Tap& t : taps) {
        // Keeps both the pixel and the one it looks at inside the picture: with w 10, dx 2 gives x
        // from 0 to 7, and dx -2 gives x from 2 to 9.
        const int x0 = std::max(0, -t.dx), x1 = std::min(w, w - t.dx);
        const int y0 = std::max(0, -t.dy), y1 = std::min(h, h - t.dy);
        for (int y = y0; y < y1; ++y) {
            float* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            const float* from =
                alpha.data() + static_cast<size_t>(y + t.dy) * static_cast<size_t>(w) + t.dx;
            // The maximum, not a sum, so overlapping taps cannot push coverage above the strongest
            // one and their order does not matter.
            for (int x = x0; x < x1; ++x) row[x] = std::max(row[x], from[x] * t.weight);
        }
    }
    return out;
}

// A Gaussian blur whose kernel reaches `radius` pixels each way (sigma = radius / 2).
void Blur(std::vector<float>& plane, int w, int h, float radius) {
    // A radius of zero leaves the plane as it is.
    const int reach = static_cast<int>(std::ceil(radius));
    if (reach <= 0) return;
    // The floor keeps the division below well away from zero for tiny radii. At radius 4 sigma is
    // 2, and the kernel's end value is exp(-2), about 0.14 of its centre.
    const float sigma = std::max(radius / 2, 0.25f);
    std::vector<float> kernel(static_cast<size_t>(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const float v = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
        kernel[static_cast<size_t>(i + reach)] = v;
        sum += v;
    }
    // Weights adding up to 1 preserve the total coverage, except for what would spill past the
    // picture's edge, which is dropped.
    for (float& v : kernel) v /= sum;
    std::vector<float> tmp(plane.size(), 0.0f);
    auto index = [w](int x, int y) {
        return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    };
    // The Gaussian splits into a horizontal and a vertical pass, so a pixel costs two runs of 2 *
    // reach + 1 steps instead of their square. This pass spreads each pixel along its row into
    // tmp; empty pixels add nothing and are skipped.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = plane[index(x, y)];
            if (v == 0) continue;
            for (int i = std::max(-reach, -x); i <= std::min(reach, w - 1 - x); ++i)
                tmp[index(x + i, y)] += v * kernel[static_cast<size_t>(i + reach)];
        }
    // The second pass adds into the plane, so the old values must be cleared first.
    std::fill(plane.begin(), plane.end(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int i = std::max(-reach, -y); i <= std::min(reach, h - 1 - y); ++i) {
            const float k = kernel[static_cast<size_t>(i + reach)];
            const float* from = tmp.data() + index(0, y);
            float* to = plane.data() + index(0, y + i);
            for (int x = 0; x < w; ++x) to[x] += from[x] * k;
        }
}

// Slides a plain colour of the given coverage under the layer.
void UnderPlain(Layer& top, const std::vector<float>& coverage, Color c) {
    for (size_t i = 0; i < coverage.size(); ++i) {
        const float a = coverage[i] * c.a;
        if (a <= 0) continue;
        // Only what the layer above lets through is filled. With 0.25 alpha on top and a colour
        // covering 0.8, rest is 0.75 * 0.8 = 0.6 and the alpha becomes 0.85. Multiplying the
        // straight colour by rest also premultiplies it.
        const float rest = (1 - top.a[i]) * a;
        top.r[i] += c.r * rest;
        top.g[i] += c.g * rest;
        top.b[i] += c.b * rest;
        top.a[i] += rest;
    }
}

}  // namespace

// The glyphs are only read and remain the caller's; a returned surface is new and the caller's to
// free.
SDL_Surface* DrawTextEffects(SDL_Surface* glyphs, const TextEffects& effects,
                             TextPadding& padding) {
    padding = {};
    if (!glyphs || !effects.Any()) return nullptr;
    const bool outline = effects.HasOutline(), shadow = effects.HasShadow();
    const float width = outline ? std::min(effects.outlineWidth, MAX_TEXT_EFFECT_RADIUS) : 0;
    // The same reach Dilate uses, so the outline's soft rim fits: a width of 1.5 needs 2 pixels.
    const int reach = outline ? static_cast<int>(std::ceil(width + 0.5f)) : 0;
    const float softness =
        shadow ? std::clamp(effects.shadowSoftness, 0.0f, MAX_TEXT_EFFECT_RADIUS) : 0;
    const int blur = static_cast<int>(std::ceil(softness));
    const int limit = static_cast<int>(MAX_TEXT_EFFECT_RADIUS) * 4;
    const int sx = shadow ? std::clamp(effects.shadowX, -limit, limit) : 0;
    const int sy = shadow ? std::clamp(effects.shadowY, -limit, limit) : 0;
    padding = {reach, reach, reach, reach};
    if (shadow) {
        // The shadow needs outline reach plus blur on each side, shifted by its offset, but the
        // outline's own room is never reduced. With reach 2, blur 3 and sx 4, left stays 2 and
        // right becomes 9.
        padding.left = std::max(padding.left, reach + blur - sx);
        padding.right = std::max(padding.right, reach + blur + sx);
        padding.top = std::max(padding.top, reach + blur - sy);
        padding.bottom = std::max(padding.bottom, reach + blur + sy);
    }
    const int w = glyphs->w + padding.left + padding.right;
    const int h = glyphs->h + padding.top + padding.bottom;
    if (w > MAX_SURFACE_SIDE || h > MAX_SURFACE_SIDE) {
        padding = {};
        return nullptr;
    }

    // Packed ARGB lets the shifts below pick out channels whatever the machine's byte order. A
    // converted copy is freed once read.
    SDL_Surface* source = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                              ? glyphs
                              : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!source) return nullptr;
    Layer label(w, h);
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    for (int y = 0; y < source->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(source->pixels) + y * source->pitch;
        for (int x = 0; x < source->w; ++x) {
            Uint32 v;
            std::memcpy(&v, row + x * 4, 4);
            const float a = static_cast<float>(v >> 24) / 255.0f;
            if (a <= 0) continue;
            const size_t i = label.At(x + padding.left, y + padding.top);
            label.r[i] = static_cast<float>((v >> 16) & 0xFF) / 255.0f * a;
            label.g[i] = static_cast<float>((v >> 8) & 0xFF) / 255.0f * a;
            label.b[i] = static_cast<float>(v & 0xFF) / 255.0f * a;
            label.a[i] = a;
        }
    }
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    if (source != glyphs) SDL_FreeSurface(source);

    if (outline) UnderPlain(label, Dilate(label.a, w, h, width), effects.outlineColor);
    if (shadow) {
        // The whole label's coverage, moved first and then blurred (the two
        // commute, and moving first keeps the blur inside the surface).
        std::vector<float> cast(label.a.size(), 0.0f);
        // Limits x and y so that the pixel read at (x - sx, y - sy) exists. The padding already
        // holds the moved label, so nothing visible is cut off.
        for (int y = std::max(0, sy); y < std::min(h, h + sy); ++y)
            for (int x = std::max(0, sx); x < std::min(w, w + sx); ++x)
                cast[label.At(x, y)] = label.a[label.At(x - sx, y - sy)];
        Blur(cast, w, h, softness);
        UnderPlain(label, cast, effects.shadowColor);
    }

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        padding = {};
        return nullptr;
    }
    // Rounds to the nearest step, 0.5 becoming 128; the clamp catches float results slightly above
    // 1.
    auto byte = [](float v) {
        return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < h; ++y) {
        Uint8* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x) {
            const size_t i = label.At(x, y);
            const float a = label.a[i];
            Uint32 v = 0;
            // Dividing by alpha turns premultiplied colour back into straight colour; pixels
            // without coverage skip the division and stay zero.
            if (a > 0)
                v = byte(a) << 24 | byte(label.r[i] / a) << 16 | byte(label.g[i] / a) << 8 |
                    byte(label.b[i] / a);
            std::memcpy(row + x * 4, &v, 4);
        }
    }
    return out;
}

}  // namespace engine
