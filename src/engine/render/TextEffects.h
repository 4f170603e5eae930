#pragma once

#include "engine/Math.h"

struct SDL_Surface;

namespace engine {

// The outline and shadow of a label, in the pixels it is rasterised at.
struct TextEffects {
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;
    Color shadowColor = Color::Clear();
    // Where the shadow lies from the glyphs, in surface pixels (y down).
    int shadowX = 0, shadowY = 0;
    // The blur radius of the shadow; 0 keeps its edge hard.
    float shadowSoftness = 0;

    bool HasOutline() const { return outlineWidth > 0 && outlineColor.a > 0; }
    bool HasShadow() const { return shadowColor.a > 0; }
    bool Any() const { return HasOutline() || HasShadow(); }
};

// How far the glyphs moved into the surface that carries their effects.
struct TextPadding {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Widths and blur radii beyond this many pixels are cut to it.
constexpr float MAX_TEXT_EFFECT_RADIUS = 64;

// A new ARGB surface (the caller frees it) holding the glyphs of an ARGB text
// surface over their outline, over their shadow; padding tells where the
// glyphs sit in it. Null when there is no effect to draw or the surface would
// be too large; the glyph surface is left as it is.
SDL_Surface* DrawTextEffects(SDL_Surface* glyphs, const TextEffects& effects, TextPadding& padding);

}  // namespace engine
