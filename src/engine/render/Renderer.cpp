/*
 * Turns a list of graphics into SDL draws: each graphic is meshed in its own units, taken to
 * pixels by its matrix, and put down as rectangle copies when nothing turns it, as triangles
 * otherwise. A frame is drawn whole, or only in the rectangles a FrameWatch reports; where a
 * partial redraw could not match the whole picture's pixels, everything is drawn again. Measuring
 * runs through the same code as drawing, with a pointer set that makes the last step record pixels
 * instead of drawing them. Textures of sprites, texts and stretched pieces are cached and aged by
 * a counter that goes up with each draw. Mesh, clip and pixel pointer are shared scratch state, so
 * one draw or measurement must end before the next begins.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Assets.h"
#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/PngReader.h"
#include "engine/Screen.h"
#include "engine/render/DirectTarget.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameWatch.h"
#include "engine/render/PngWriter.h"
#include "engine/render/SpriteUpload.h"
#include "engine/render/TextEffects.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace engine {

namespace {

// Rounds to the nearest step, halves away from zero: 0.5 is 127.5 and becomes 128. Opacity tests
// elsewhere compare this byte, so they agree with the colour SDL is given.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// Below this an element is invisible.
constexpr float MIN_ALPHA = 0.5f / 255.0f;

// The renderer borrows the other two as raw pointers, and no destructor frees those;
// ReleaseOffscreen has to take all three down, in the reverse order of their making.
struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

// Kept for the whole run of the engine (screenshots of one size reuse it);
// released at its shutdown, while SDL still runs, and never at the end of the
// process, when SDL may be gone.
Offscreen& OffscreenState() {
    return EngineContext::Get<Offscreen>(EngineContext::Part::RENDERER);
}

// True when every pixel is fully opaque (such pictures are copied without blending).
bool IsOpaque(SDL_Surface* surface) {
    // False also stands for "not known": a format without four bytes per pixel and an alpha mask
    // is simply blended, which costs time but no correctness. True must be certain, since it lets
    // the picture overwrite what lies beneath.
    if (!surface || surface->format->BytesPerPixel != 4 || !surface->format->Amask) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    const Uint32 mask = surface->format->Amask;
    // The break leaves only the inner loop; the flag in this condition ends the outer one, so the
    // scan stops at the first pixel that is not opaque.
    for (int y = 0; y < surface->h && opaque; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 v;
            // Copied out rather than read through a cast pointer, so neither alignment nor
            // aliasing rules matter.
            std::memcpy(&v, row + x * 4, 4);
            if ((v & mask) != mask) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return opaque;
}

}  // namespace

namespace detail {
// The release function travels with the state because destroying the struct alone would leave the
// SDL renderer and surface behind.
EngineContext::PartState RendererPart() {
    return EngineContext::Make<Offscreen>(&Renderer::ReleaseOffscreen);
}
}  // namespace detail

// Hashes a view of the key, so a cached label is found without building a string. Every field
// mixed here takes part in what the label looks like once rasterised.
size_t Renderer::TextHash::operator()(const TextKeyView& k) const {
    size_t h = std::hash<std::string_view>()(k.text);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.pixelSize));
    mix(static_cast<size_t>(k.rgb));
    mix(static_cast<size_t>(k.wrapWidth));
    mix(static_cast<size_t>(k.lineAlign) * 2 + (k.bold ? 1 : 0));
    // Plain labels skip the five effect fields. Equal keys take the same branch, so they still
    // hash alike.
    if (k.look != TextLook{}) {
        mix(static_cast<size_t>(k.look.outlineArgb));
        mix(static_cast<size_t>(k.look.outlineQuarters));
        mix(static_cast<size_t>(k.look.shadowArgb));
        // The horizontal offset goes above the low 16 bits: offsets 1 and 2 give 65536 ^ 2 =
        // 65538, while 2 and 1 give 131073. The step through uint32_t keeps a negative offset from
        // filling the upper half with sign bits.
        mix(static_cast<size_t>(static_cast<uint32_t>(k.look.shadowX)) << 16 ^
            static_cast<size_t>(static_cast<uint32_t>(k.look.shadowY)));
        mix(static_cast<size_t>(k.look.shadowQuarters));
    }
    return h;
}

// Stored keys go through the same view; a lookup by view would miss them if the two hashes ever
// differed.
size_t Renderer::TextHash::operator()(const TextKey& k) const {
    return (*this)(TextEqual::View(k));
}

// Target and surface are borrowed. Without a surface everything goes through SDL alone.
Renderer::Renderer(SDL_Renderer* target, SDL_Surface* surface) : _target(target) {
    SetSurface(surface);
}

void Renderer::SetSurface(SDL_Surface* surface) {
    // The same surface again keeps the existing direct target and whatever it holds.
    if (surface == _surface) return;
    _surface = surface;
    _direct.reset();
    if (surface) {
        // An unusable direct target is dropped at once, so elsewhere a non-null _direct is enough
        // to know that the pixels can be written directly.
        _direct = std::make_unique<DirectTarget>(surface);
        if (!_direct->Usable()) _direct.reset();
    }
}

// The cached textures belong to the SDL renderer, which destroys its textures along with itself;
// this object therefore has to go first.
Renderer::~Renderer() {
    ClearCaches();
}

void Renderer::ClearCaches() {
    // Null means every stretched piece. With that cache emptied first, the sprite loop below need
    // not search it for each texture.
    ForgetStretched(nullptr);
    for (auto& [key, entry] : _texts)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    _texts.clear();
    for (auto& [sprite, entry] : _sprites) DestroySpriteTexture(entry);
    _sprites.clear();
    _drawnStraight.clear();
}

// Leaves both pointers null but the entry in its map; the caller erases or clears it. The surface
// goes before the texture whose pixels it stands for.
void Renderer::DestroySpriteTexture(SpriteEntry& entry) {
    if (entry.pixels) SDL_FreeSurface(entry.pixels);
    entry.pixels = nullptr;
    if (!entry.texture) return;
    // Both caches know the texture by its address. SDL may hand the same address to a later
    // texture, which would then be drawn with the old picture's pixels.
    if (_direct) _direct->Forget(entry.texture);
    if (!_stretched.empty()) ForgetStretched(entry.texture);
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
}

// Passes no item bounds, so no graphic is skipped for lying outside the area drawn.
void Renderer::DrawScene() {
    if (!_target) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_target, &w, &h);
    _list.Build(w, h, true);
    DrawRegion(_list, {PixelRect{0, 0, w, h}}, {});
}

// Runs the whole list once for each rectangle, clipped to it. False means the region could not be
// drawn faithfully and the full target was drawn instead, so the caller has to present all of it.
bool Renderer::DrawRegion(const DrawList& list, const std::vector<PixelRect>& region,
                          const std::vector<PixelRect>& itemBounds) {
    if (!_target) return true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_target, &w, &h);
    // Counts calls, not screen refreshes: a partial draw that falls back to the whole target
    // counts twice. Cache ages are measured in this unit.
    ++_frame;
    _drawn = 0;
    _covered = 0;
    _fast = fastDrawing;
    _width = w;
    _height = h;
    const PixelRect target{0, 0, w, h};
    const bool whole = region.size() == 1 && region[0] == target;
    // Bounds are used only with exactly one for each item of the list; any other number would pair
    // items with the wrong boxes, so then nothing is skipped.
    const PixelRect* bounds =
        static_cast<int>(itemBounds.size()) == list.ItemCount() ? itemBounds.data() : nullptr;
    // Under an opaque graphic that fills the target nothing shows, not even the clear.
    int coverLayer = -1, coverItem = -1;
    _inRegion = false;
    _cutStretch = false;
    SetClip(nullptr);
    // Searched once, before the passes, since the answer concerns the whole target and holds for
    // every rectangle in it.
    const bool covered = _fast && FindCover(list, coverLayer, coverItem);
    // DrawImage recognises the cover by this address. That works because the items are passed on
    // by reference from the list and not copied.
    _coverItem = covered ? &list.Layer(coverLayer).items[static_cast<size_t>(coverItem)] : nullptr;
    for (size_t pass = 0; pass < region.size(); ++pass) {
        _region = region[pass].Intersect(target);
        if (_region.Empty()) continue;
        // Stays false when the one rectangle is the full target, which leaves decoding straight
        // into the target allowed and the clip off.
        _inRegion = !whole;
        SetClip(nullptr);
        // Without blending the clear colour replaces the old pixels, alpha included, even when it
        // is translucent.
        SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_NONE);
        if (!covered) {
            SDL_SetRenderDrawColor(_target, ToByte(clearColor.r), ToByte(clearColor.g),
                                   ToByte(clearColor.b), ToByte(clearColor.a));
            if (whole) {
                SDL_RenderClear(_target);
            } else {
                // SDL_RenderClear ignores the clip rectangle and would wipe the pixels outside the
                // region, hence a filled rectangle.
                const SDL_Rect r{_region.x0, _region.y0, _region.x1 - _region.x0,
                                 _region.y1 - _region.y0};
                SDL_RenderFillRect(_target, &r);
            }
        }
        // Plain colour rectangles blend like textures do.
        SDL_SetRenderDrawBlendMode(_target, SDL_BLENDMODE_BLEND);
        // Index of the layer's first item in the flat list of bounds, which runs through all
        // layers in order.
        int first = 0;
        for (int i = 0; i < list.LayerCount(); ++i) {
            const DrawLayer& layer = list.Layer(i);
            // With the cover at layer 1, item 3, layer 0 is skipped whole, layer 1 starts at item
            // 3 and layer 2 at item 0. Without a cover coverLayer is -1, so each layer starts at
            // 0.
            const int firstDrawn = i < coverLayer    ? std::numeric_limits<int>::max()
                                   : i == coverLayer ? coverItem
                                                     : 0;
            DrawCanvasLayer(layer, firstDrawn, bounds ? bounds + first : nullptr);
            first += static_cast<int>(layer.items.size());
        }
    }
    _inRegion = false;
    SetClip(nullptr);
    // Raised by SubmitRects, and only while drawing in a region. The call below has the full
    // target as its region, so it cannot raise the flag again and the recursion ends after one
    // step; that call also does the end-of-frame work skipped here.
    if (_cutStretch) {
        // Pixels that would differ from the whole picture's: all of it, then.
        DrawRegion(list, {target}, itemBounds);
        return false;
    }
    if (_direct) _direct->EndFrame();
    // Every 30th draw, or at once when too many texts are held. It comes after drawing, so
    // whatever this frame used carries the current number and counts as fresh.
    if (_frame % 30 == 0 || _texts.size() > TEXT_TEXTURE_BUDGET) Sweep();
    return true;
}

// Returns the rectangles actually redrawn, widened to the full target after a fallback; empty
// means nothing changed. The size is read first because Bounds, called from within the watch,
// clips to it before DrawRegion has run.
std::vector<PixelRect> Renderer::DrawChanges(FrameWatch& watch, bool whole) {
    if (_target) SDL_GetRendererOutputSize(_target, &_width, &_height);
    std::vector<PixelRect> region =
        watch.Region([this](const DrawItem& item, const DrawLayer& layer,
                            bool& all) { return Bounds(item, layer, &all); },
                     whole);
    if (!region.empty() && !DrawRegion(watch.List(), region, watch.Bounds()))
        region.assign(1, PixelRect{0, 0, _width, _height});
    return region;
}

// Keeps two clips: _layerClip is the canvas's within the target, _clip is that cut by the region
// too. With a canvas from x 10 to 60 and a region from 40 to 80 they span 10 to 60 and 40 to 60.
// SubmitRects compares them to tell whether the region, rather than the canvas, cuts a picture.
void Renderer::SetClip(const SDL_Rect* clip) {
    PixelRect r = clip ? PixelRect{clip->x, clip->y, clip->x + clip->w, clip->y + clip->h}
                       : PixelRect{0, 0, _width, _height};
    _layerClip = r.Intersect({0, 0, _width, _height});
    if (_inRegion) r = r.Intersect(_region);
    _clip = r;
    // The direct path stretches as it would for the whole target and cuts
    // only what it then puts down.
    if (_direct) {
        _direct->SetClip(clip);
        const SDL_Rect region{_region.x0, _region.y0, _region.x1 - _region.x0,
                              _region.y1 - _region.y0};
        _direct->SetCut(_inRegion ? &region : nullptr);
    }
    // Neither canvas nor region limits anything, so SDL's clip is switched off instead of set to
    // the full size.
    if (!clip && !_inRegion) {
        SDL_RenderSetClipRect(_target, nullptr);
        return;
    }
    const SDL_Rect cut{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(_target, &cut);
}

namespace {
// Corner rounded down and size rounded up, each on its own: x 10.5 with width 20.2 becomes 10 with
// 21. Drawing, measuring and the cover test all take the clip from here, so they agree on its
// pixels.
SDL_Rect LayerClip(const DrawLayer& layer) {
    return {static_cast<int>(std::floor(layer.clipRect.x)),
            static_cast<int>(std::floor(layer.clipRect.y)),
            static_cast<int>(std::ceil(layer.clipRect.width)),
            static_cast<int>(std::ceil(layer.clipRect.height))};
}
}  // namespace

// firstDrawn is the index of the first item worth drawing, itemBounds points at this layer's own
// first box or is null. Order in the list is order on screen: later items land on top.
void Renderer::DrawCanvasLayer(const DrawLayer& layer, int firstDrawn,
                               const PixelRect* itemBounds) {
    if (layer.clip) {
        const SDL_Rect clip = LayerClip(layer);
        SetClip(&clip);
    } else {
        SetClip(nullptr);
    }
    // Nothing of this canvas shows in the rectangle drawn.
    if (_clip.Empty()) return;
    const int count = static_cast<int>(layer.items.size());
    for (int k = 0; k < count; ++k) {
        const DrawItem& item = layer.items[static_cast<size_t>(k)];
        // Tested before the cover, so _covered counts only graphics that would otherwise have been
        // drawn.
        if (item.alpha < MIN_ALPHA) continue;
        if (k < firstDrawn) {
            ++_covered;
            continue;
        }
        if (itemBounds && !itemBounds[k].Intersects(_clip)) continue;
        DrawGraphic(item, layer.unitScale);
    }
}

// Measures by running the drawing code with _measuring set: Submit and SubmitRects then add to the
// box and draw nothing. Sprites and labels still get their textures on the way, because sizes
// depend on them. whole comes back true when a partial redraw could not reproduce the graphic. An
// invisible item gives an empty box.
PixelRect Renderer::Bounds(const DrawItem& item, const DrawLayer& layer, bool* whole) {
    if (whole) *whole = false;
    if (!_target || item.alpha < MIN_ALPHA) return {};
    PixelRect box;
    bool all = false;
    // Set directly rather than by SetClip, which would also change SDL's clip; SubmitRects needs
    // it to see whether the canvas cuts a stretched picture.
    _layerClip = {0, 0, _width, _height};
    if (layer.clip) {
        const SDL_Rect c = LayerClip(layer);
        _layerClip = _layerClip.Intersect({c.x, c.y, c.x + c.w, c.y + c.h});
    }
    _measuring = &box;
    _measuringWhole = &all;
    DrawGraphic(item, layer.unitScale);
    // Both point at locals of this call. Left set, the next draw would write into dead variables
    // and put nothing on the target.
    _measuring = nullptr;
    _measuringWhole = nullptr;
    if (whole) *whole = all;
    if (layer.clip) {
        const SDL_Rect c = LayerClip(layer);
        box = box.Intersect({c.x, c.y, c.x + c.w, c.y + c.h});
    }
    return box;
}

// Graphics of other kinds draw nothing and so measure as empty.
void Renderer::DrawGraphic(const DrawItem& item, float unitScale) {
    if (auto* image = dynamic_cast<const Image*>(item.graphic))
        DrawImage(item, *image);
    else if (auto* text = dynamic_cast<const Text*>(item.graphic))
        DrawText(item, *text, unitScale);
}

// Goes on after a hit, so the last cover in drawing order wins: it hides the most. With covers at
// items 2 and 7 of one layer, drawing starts at 7.
bool Renderer::FindCover(const DrawList& list, int& layerIndex, int& itemIndex) {
    bool found = false;
    for (int i = 0; i < list.LayerCount(); ++i) {
        const DrawLayer& layer = list.Layer(i);
        for (int k = 0; k < static_cast<int>(layer.items.size()); ++k)
            if (CoversTarget(layer.items[static_cast<size_t>(k)], layer)) {
                layerIndex = i;
                itemIndex = k;
                found = true;
            }
    }
    return found;
}

namespace {
// The pixel rectangle of a quad of the mesh, as SubmitRects places it.
SDL_FRect QuadPixels(const Mesh& mesh, size_t q, const Matrix4& toPixel) {
    // Corners q and q + 2 lie opposite each other, and min and fabs put them in order when an axis
    // is negative. With scale -2 and offset 100, y from 10 to 30 becomes 80 and 40, hence top 40
    // and height 40. The result is not rounded, and holds only for an upright matrix, as the
    // off-diagonal terms are ignored.
    const float ax = toPixel.m[0][0], tx = toPixel.m[0][3];
    const float dy = toPixel.m[1][1], ty = toPixel.m[1][3];
    const Vector2 a = mesh.positions[q], b = mesh.positions[q + 2];
    const float px0 = ax * a.x + tx, px1 = ax * b.x + tx;
    const float py0 = dy * a.y + ty, py1 = dy * b.y + ty;
    return {std::min(px0, px1), std::min(py0, py1), std::fabs(px1 - px0), std::fabs(py1 - py0)};
}

// Scaling and mirroring pass, turning and skewing do not. A quarter turn fails too, although its
// outline would still be a plain rectangle.
bool Upright(const Matrix4& toPixel) {
    return std::fabs(toPixel.m[0][1]) < 1e-5f && std::fabs(toPixel.m[1][0]) < 1e-5f;
}
}  // namespace

// True lets DrawRegion leave out the clear and everything beneath, so each doubtful case answers
// false, which merely costs drawing time.
bool Renderer::CoversTarget(const DrawItem& item, const DrawLayer& layer) {
    if (item.alpha < MIN_ALPHA || !Upright(item.toPixel)) return false;
    const auto* image = dynamic_cast<const Image*>(item.graphic);
    if (!image) return false;
    if (layer.clip) {
        const SDL_Rect clip = LayerClip(layer);
        // A canvas clip inside the target would leave a rim that this picture does not reach.
        if (clip.x > 0 || clip.y > 0 || clip.x + clip.w < _width || clip.y + clip.h < _height)
            return false;
    }
    AnchoredRect* rt = image->GetGameObject()->GetAnchoredRect();
    if (!rt) return false;
    // A cheap look at the whole rectangle first.
    const Rect rect = rt->GetRect();
    // Settles most graphics with a little arithmetic, before the steps below that may open a file
    // or upload a texture.
    const float x0 = item.toPixel.m[0][0] * rect.XMin() + item.toPixel.m[0][3];
    const float x1 = item.toPixel.m[0][0] * rect.XMax() + item.toPixel.m[0][3];
    const float y0 = item.toPixel.m[1][1] * rect.YMin() + item.toPixel.m[1][3];
    const float y1 = item.toPixel.m[1][1] * rect.YMax() + item.toPixel.m[1][3];
    if (std::min(x0, x1) > 0 || std::min(y0, y1) > 0 ||
        std::max(x0, x1) < static_cast<float>(_width) ||
        std::max(y0, y1) < static_cast<float>(_height))
        return false;
    const float alpha = image->color.a * item.alpha;
    Vector2 spriteSize;
    float border[4] = {0, 0, 0, 0};
    const Sprite* sprite = image->sprite.get();
    if (sprite && sprite->surface) {
        // Copied without blending: every pixel is replaced. A picture not
        // drawn yet tells from its file's header.
        if (alpha < 1) return false;
        const auto known = _sprites.find(sprite);
        // Asking the header keeps the sprite out of _sprites. An entry made here would stop
        // DrawStraight from decoding the picture directly, as it accepts only sprites without one.
        if (known == _sprites.end() && !sprite->surface.InMemory() &&
            !sprite->surface.File().empty()) {
            if (!PngReader::ReadOpaque(sprite->surface.File())) return false;
        } else {
            const SpriteEntry* entry = SpriteTexture(image->sprite);
            if (!entry || !entry->texture || !entry->opaque) return false;
        }
        spriteSize = {static_cast<float>(sprite->width > 0 ? sprite->width : sprite->surface->w),
                      static_cast<float>(sprite->height > 0 ? sprite->height : sprite->surface->h)};
        for (int i = 0; i < 4; ++i) border[i] = sprite->border[i];
    } else if (ToByte(alpha) < 255) {
        // A plain colour at full opacity replaces every pixel too.
        return false;
    }
    // Only one quad can qualify; a picture cut into several pieces is not examined piece by piece.
    BuildImageMesh(*image, rect, spriteSize, border, _mesh);
    if (!_mesh.quadsOnly || _mesh.positions.size() != 4) return false;
    const SDL_FRect f = QuadPixels(_mesh, 0, item.toPixel);
    // The whole pixels SDL's software renderer keeps of it.
    const int left = static_cast<int>(f.x), top = static_cast<int>(f.y);
    const int right = left + std::max(static_cast<int>(f.w), 1);
    const int bottom = top + std::max(static_cast<int>(f.h), 1);
    if (sprite && sprite->surface) {
        // A mirrored or empty piece of the picture is left to the ordinary drawing.
        const Vector2 uvA = _mesh.uvs[0], uvB = _mesh.uvs[2];
        if (std::min(uvA.x, uvB.x) != 0 || std::max(uvA.x, uvB.x) != 1 ||
            std::min(uvA.y, uvB.y) != 0 || std::max(uvA.y, uvB.y) != 1)
            return false;
        // The product is positive when texture and pixels run the same way. Units run up and rows
        // down, so a negative y scale with v falling from 1 to 0 is the ordinary, unmirrored case.
        if (item.toPixel.m[0][0] * (uvB.x - uvA.x) <= 0 ||
            item.toPixel.m[1][1] * (uvB.y - uvA.y) <= 0)
            return false;
        if (static_cast<int>(f.w) <= 0 || static_cast<int>(f.h) <= 0) return false;
    }
    return left <= 0 && top <= 0 && right >= _width && bottom >= _height;
}

void Renderer::DrawImage(const DrawItem& item, const Image& image) {
    AnchoredRect* rt = image.GetGameObject()->GetAnchoredRect();
    if (!rt) return;
    Color color = image.color;
    color.a *= item.alpha;
    if (color.a < MIN_ALPHA) return;
    // Tried before SpriteTexture, because once a texture exists there is nothing left to save. On
    // false the picture takes the ordinary way below.
    if (&item == _coverItem && DrawStraight(item, image, color)) return;
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    Vector2 spriteSize;
    float border[4] = {0, 0, 0, 0};
    // Shared with SubmitRects. Left over from the previous image, it would have the direct path
    // copy that picture's pixels.
    _pixels = nullptr;
    if (const Sprite* sprite = image.sprite.get(); sprite && sprite->surface) {
        if (const SpriteEntry* entry = SpriteTexture(image.sprite)) {
            texture = entry->texture;
            opaque = entry->opaque;
            // The texture's own pixels, where the direct drawing can read them.
            _pixels = entry->pixels;
        }
        spriteSize = {static_cast<float>(sprite->width > 0 ? sprite->width : sprite->surface->w),
                      static_cast<float>(sprite->height > 0 ? sprite->height : sprite->surface->h)};
        for (int i = 0; i < 4; ++i) border[i] = sprite->border[i];
    }
    BuildImageMesh(image, rt->GetRect(), spriteSize, border, _mesh);
    // Set on each draw since images can share one sprite texture: a fully opaque one may skip
    // blending, a fading one may not.
    if (texture)
        SDL_SetTextureBlendMode(texture,
                                opaque && color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Submit(texture, item.toPixel, color, false);
}

// A picture that covers the whole target at its own size, drawn for the first
// time, is decoded straight into the target and nothing of it is kept: a
// frame drawn once (a screenshot) never holds it twice. Drawn again, it gets
// its texture like any other.
bool Renderer::DrawStraight(const DrawItem& item, const Image& image, Color color) {
    Sprite* sprite = image.sprite.get();
    // Only a whole frame: decoded straight, the picture would cover what a
    // region's redraw leaves as it is.
    if (_inRegion) return false;
    // Needs a picture still in its file, without a texture so far, and exactly as large as the
    // target, because decoding does no scaling.
    if (!_fast || !_direct || !sprite || _sprites.count(sprite) || sprite->surface.InMemory() ||
        sprite->width != _width || sprite->height != _height)
        return false;
    // The map is keyed by address, which a new sprite may inherit from a dead one; the weak
    // pointer tells them apart. For the same sprite this is the second drawing: the note is
    // erased, the caller makes a texture, and from then on the test above refuses it.
    auto drawn = _drawnStraight.find(sprite);
    if (drawn != _drawnStraight.end()) {
        const bool same = drawn->second.lock() == image.sprite;
        _drawnStraight.erase(drawn);
        if (same) return false;
    }
    // Decoded pixels go down as they are, so a tint or any transparency rules this way out.
    if (ToByte(color.r) != 255 || ToByte(color.g) != 255 || ToByte(color.b) != 255 ||
        ToByte(color.a) != 255)
        return false;
    AnchoredRect* rt = image.GetGameObject()->GetAnchoredRect();
    const float border[4] = {sprite->border[0], sprite->border[1], sprite->border[2],
                             sprite->border[3]};
    BuildImageMesh(image, rt->GetRect(),
                   {static_cast<float>(sprite->width), static_cast<float>(sprite->height)}, border,
                   _mesh);
    if (!_mesh.quadsOnly || _mesh.positions.size() != 4) return false;
    // Exactly the target, whole pixels as SubmitRects rounds them, not mirrored.
    const Vector2 uvA = _mesh.uvs[0], uvB = _mesh.uvs[2];
    const SDL_FRect f = QuadPixels(_mesh, 0, item.toPixel);
    const float ax = item.toPixel.m[0][0], dy = item.toPixel.m[1][1];
    // The last two tests multiply the quad's direction, the axis scale and the texture's
    // direction; a mirrored picture makes a product negative, an empty one makes it zero.
    if (std::round(f.x) != 0 || std::round(f.y) != 0 ||
        std::round(f.x + f.w) != static_cast<float>(_width) ||
        std::round(f.y + f.h) != static_cast<float>(_height) || std::min(uvA.x, uvB.x) != 0 ||
        std::max(uvA.x, uvB.x) != 1 || std::min(uvA.y, uvB.y) != 0 || std::max(uvA.y, uvB.y) != 1 ||
        (_mesh.positions[2].x - _mesh.positions[0].x) * ax * (uvB.x - uvA.x) <= 0 ||
        (_mesh.positions[2].y - _mesh.positions[0].y) * dy * (uvB.y - uvA.y) <= 0)
        return false;
    // SDL queues its draws. Run later, those queued before this point would paint over the decoded
    // picture.
    SDL_RenderFlush(_target);
    if (!DecodeSpriteInto(*sprite, _direct->Surface())) return false;
    // Held weakly, so the note does not keep the sprite alive; Sweep drops it once the sprite is
    // gone.
    _drawnStraight[sprite] = image.sprite;
    ++_drawn;
    return true;
}

namespace {
// Alpha on top, then red, green and blue: opaque red is 0xFFFF0000. Colours less than a byte step
// apart become equal here and share one label texture.
uint32_t PackArgb(Color c) {
    return static_cast<uint32_t>(ToByte(c.a)) << 24 | static_cast<uint32_t>(ToByte(c.r)) << 16 |
           static_cast<uint32_t>(ToByte(c.g)) << 8 | ToByte(c.b);
}

// Color takes red first and alpha last, hence shifts 16, 8, 0 and then 24.
Color UnpackArgb(uint32_t v) {
    auto part = [v](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
    return {part(16), part(8), part(0), part(24)};
}

// Sizes in quarter pixels, so nearly equal ones share a texture: 1.3 becomes 5, drawn as 1.25.
int Quarters(float pixels) {
    return static_cast<int>(std::lround(std::clamp(pixels, 0.0f, MAX_TEXT_EFFECT_RADIUS) * 4.0f));
}

// The pixels per unit a label is rasterised at: its canvas's, unless the
// objects above it scale it clearly up or down (a fitted area on a wide
// screen); then the nearest half octave, so that a scale animation does not
// rasterise the text anew on every frame.
float RasterScale(const Matrix4& toPixel, float unitScale) {
    // Length of the matrix's y column: the pixels one unit upwards takes, which stays right when
    // the label is turned.
    const float actual = std::hypot(toPixel.m[0][1], toPixel.m[1][1]);
    if (unitScale <= 0 || actual <= 0) return unitScale;
    const float ratio = actual / unitScale;
    if (ratio > 0.8f && ratio < 1.25f) return unitScale;
    // Half an octave is a factor of about 1.41. A ratio of 1.5 has log2 0.585, doubled 1.17,
    // rounded 1, so the scale is 1.41 times the canvas's; a ratio of 2.1 gives 2. The matrix makes
    // up the difference when the texture is drawn.
    return unitScale * std::exp2(std::round(std::log2(ratio) * 2) / 2);
}
}  // namespace

// Rasterises through the text cache, then places the result as one quad. All that changes the
// glyphs' pixels goes into the key; opacity stays out of it, so a fading label keeps its texture.
void Renderer::DrawText(const DrawItem& item, const Text& text, float canvasScale) {
    AnchoredRect* rt = text.GetGameObject()->GetAnchoredRect();
    const float unitScale = RasterScale(item.toPixel, canvasScale);
    if (!rt || text.text.empty() || unitScale <= 0) return;
    const float alpha = text.color.a * item.alpha;
    if (alpha < MIN_ALPHA) return;
    const Rect rect = rt->GetRect();
    // Alignments count row by row: value 5 is column 2 and row 1, right and middle.
    const int column = static_cast<int>(text.alignment) % 3;
    const int row = static_cast<int>(text.alignment) / 3;
    TextKeyView key;
    key.text = text.text;
    key.pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * unitScale)));
    key.rgb = (static_cast<uint32_t>(ToByte(text.color.r)) << 16) |
              (static_cast<uint32_t>(ToByte(text.color.g)) << 8) | ToByte(text.color.b);
    // Zero means no wrapping, so a wrapping label in a rectangle without width gets 1 instead.
    key.wrapWidth =
        text.wrap ? std::max(1, static_cast<int>(std::lround(rect.width * unitScale))) : 0;
    key.lineAlign = column;
    key.bold = text.bold;
    if (text.HasOutline()) {
        key.look.outlineQuarters = Quarters(text.outlineWidth * unitScale);
        key.look.outlineArgb = PackArgb(text.outlineColor);
        // An outline too thin or fully transparent shows nothing. Both fields go back to zero so
        // that the key equals that of a label without outline and finds the same texture.
        if (key.look.outlineQuarters == 0 || key.look.outlineArgb >> 24 == 0) {
            key.look.outlineQuarters = 0;
            key.look.outlineArgb = 0;
        }
    }
    if (text.HasShadow()) {
        key.look.shadowArgb = PackArgb(text.shadowColor);
        // The same for an invisible shadow: offset and softness keep their defaults, so they
        // cannot split the cache.
        if (key.look.shadowArgb >> 24 == 0) {
            key.look.shadowArgb = 0;
        } else {
            // Surface rows run down, reference y up.
            key.look.shadowX = static_cast<int>(std::lround(text.shadowOffset.x * unitScale));
            key.look.shadowY = static_cast<int>(std::lround(-text.shadowOffset.y * unitScale));
            key.look.shadowQuarters = Quarters(text.shadowSoftness * unitScale);
        }
    }
    const TextEntry* entry = TextTexture(key);
    if (!entry || !entry->texture) return;
    // Only sprites offer pixels to the direct path; the label is copied by SDL.
    _pixels = nullptr;

    // The block sits in the rectangle by the alignment; it may overflow it.
    const float w = static_cast<float>(entry->width) / unitScale;
    // From raster pixels back to the label's units: 90 pixels at scale 1.5 are 60 units. Width and
    // height leave out the padding, so an outline does not shift the alignment.
    const float h = static_cast<float>(entry->height) / unitScale;
    const float x0 = column == 0   ? rect.XMin()
                     : column == 1 ? rect.Center().x - w / 2
                                   : rect.XMax() - w;
    // Upper edge of the block. Units run up, so the top row starts at YMax and the bottom row lies
    // one block height above YMin.
    const float top = row == 0 ? rect.YMax() : row == 1 ? rect.Center().y + h / 2 : rect.YMin() + h;
    // Outline and shadow reach past the block; the glyphs stay where they would be without.
    const float left = x0 - static_cast<float>(entry->padLeft) / unitScale;
    const float right = x0 + w + static_cast<float>(entry->padRight) / unitScale;
    const float upper = top + static_cast<float>(entry->padTop) / unitScale;
    const float lower = top - h - static_cast<float>(entry->padBottom) / unitScale;
    _mesh.Clear();
    // The lower edge takes v = 1 and the upper v = 0, as surface rows run down.
    _mesh.AddQuad(left, lower, right, upper, 0, 1, 1, 0);
    // The text is coloured already; only its opacity changes here (emoji keep their colours).
    Submit(entry->texture, item.toPixel, Color(1, 1, 1, alpha), true);
}

// Sends _mesh to SDL, or into the box while measuring. Upright quads take the cheaper rectangle
// way; everything else is drawn as triangles.
void Renderer::Submit(SDL_Texture* texture, const Matrix4& toPixel, Color color, bool snap) {
    const size_t n = _mesh.positions.size();
    if (n == 0 || _mesh.indices.empty()) return;
    const SDL_Color c{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    const bool upright = Upright(toPixel);
    if (_measuring && !(upright && _mesh.quadsOnly)) {
        // What the triangles below may touch, with pixels to spare for their
        // rounding.
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (size_t i = 0; i < n; ++i) {
            const Vector3 p =
                toPixel.MultiplyPoint({_mesh.positions[i].x, _mesh.positions[i].y, 0});
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // Coordinates that are not finite, or no usable point at all, leave the box as it was.
        if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(x0) || !std::isfinite(x1) ||
            !std::isfinite(y0) || !std::isfinite(y1))
            return;
        // 16777216, far beyond a target's size. The limit keeps the casts to int defined for huge
        // coordinates, where converting an out-of-range float is undefined.
        constexpr float LIMIT = 1 << 24;
        auto whole = [&](float v) { return static_cast<int>(std::clamp(v, -LIMIT, LIMIT)); };
        *_measuring = _measuring->Union({whole(std::floor(x0)) - 2, whole(std::floor(y0)) - 2,
                                         whole(std::ceil(x1)) + 2, whole(std::ceil(y1)) + 2});
        return;
    }
    // Measuring must not count as drawing.
    if (!_measuring) ++_drawn;
    if (upright && _mesh.quadsOnly) {
        SubmitRects(texture, toPixel, c, snap);
        return;
    }
    _vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 p = toPixel.MultiplyPoint({_mesh.positions[i].x, _mesh.positions[i].y, 0});
        _vertices[i].position = {p.x, p.y};
        _vertices[i].color = c;
        _vertices[i].tex_coord = {_mesh.uvs[i].x, _mesh.uvs[i].y};
    }
    SDL_RenderGeometry(_target, texture, _vertices.data(), static_cast<int>(n),
                       _mesh.indices.data(), static_cast<int>(_mesh.indices.size()));
}

// Rectangles that nothing turns are plain copies, much cheaper than
// triangles for the software renderer.
void Renderer::SubmitRects(SDL_Texture* texture, const Matrix4& toPixel, SDL_Color c, bool snap) {
    int tw = 0, th = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // Measuring needs the texture's size for the stretch test below, but none of the colour
    // settings, as nothing is put down.
    if (_measuring) {
        if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    } else if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        SDL_GetTextureBlendMode(texture, &blend);
        // These stay on the texture after the draw, and cached textures are shared, so they are
        // set anew for each submission.
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
    } else {
        SDL_SetRenderDrawColor(_target, c.r, c.g, c.b, c.a);
    }
    // Straight into the software target's pixels, where that gives SDL's result faster.
    DirectTarget* direct = _fast ? _direct.get() : nullptr;
    const float ax = toPixel.m[0][0], tx = toPixel.m[0][3];
    const float dy = toPixel.m[1][1], ty = toPixel.m[1][3];
    // Four corners make a quad; the test with q + 3 leaves out an incomplete one at the end.
    for (size_t q = 0; q + 3 < _mesh.positions.size(); q += 4) {
        // AddQuad's corners: (x0, y0), (x1, y0), (x1, y1), (x0, y1).
        const Vector2 a = _mesh.positions[q], b = _mesh.positions[q + 2];
        const Vector2 uvA = _mesh.uvs[q], uvB = _mesh.uvs[q + 2];
        float px0 = ax * a.x + tx, px1 = ax * b.x + tx;
        float py0 = dy * a.y + ty, py1 = dy * b.y + ty;
        int flip = SDL_FLIP_NONE;
        // Negative when pixels and texture run in opposite directions: x going from 100 to 0 while
        // u goes from 0 to 1 is mirrored. Two negatives cancel, which is the ordinary case for y.
        if ((px1 - px0) * (uvB.x - uvA.x) < 0) flip |= SDL_FLIP_HORIZONTAL;
        if ((py1 - py0) * (uvB.y - uvA.y) < 0) flip |= SDL_FLIP_VERTICAL;
        SDL_FRect dst{std::min(px0, px1), std::min(py0, py1), std::fabs(px1 - px0),
                      std::fabs(py1 - py0)};
        if (snap) {
            // Labels round only their corner and keep their size. Rounding both edges could make
            // the rectangle a pixel wider or narrower than the texture, and the glyphs would be
            // resampled.
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        } else {
            // Whole pixels from rounded edges: the software renderer cuts the
            // corner and the size towards zero each on its own, which opens a
            // pixel between the pieces of a sliced picture; rounding each edge
            // makes neighbours share it.
            const float left = std::round(dst.x), top = std::round(dst.y);
            // A piece from 10.4 to 20.6 becomes 10 to 21, its neighbour from 20.6 to 30.4 becomes
            // 21 to 30: no gap and no overlap.
            dst.w = std::round(dst.x + dst.w) - left;
            dst.h = std::round(dst.y + dst.h) - top;
            dst.x = left;
            dst.y = top;
        }
        // Very thin pieces can round away: 10.1 to 10.4 has both edges at 10 and is left out.
        if (dst.w <= 0 || dst.h <= 0) continue;
        // The whole pixels SDL's software renderer keeps of the target rectangle.
        const SDL_Rect kept{static_cast<int>(dst.x), static_cast<int>(dst.y),
                            static_cast<int>(dst.w), static_cast<int>(dst.h)};
        // Taken from the rounded rectangle, so the box matches what drawing will touch, with one
        // pixel to spare on each side.
        if (_measuring) {
            *_measuring = _measuring->Union({kept.x - 1, kept.y - 1,
                                             static_cast<int>(std::ceil(dst.x + dst.w)) + 1,
                                             static_cast<int>(std::ceil(dst.y + dst.h)) + 1});
            // A plain colour is the same wherever a region cuts it, so it needs no further check.
            if (!texture || !_measuringWhole) continue;
            const float u0 = std::min(uvA.x, uvB.x), u1 = std::max(uvA.x, uvB.x);
            const float v0 = std::min(uvA.y, uvB.y), v1 = std::max(uvA.y, uvB.y);
            // Rounded as in the drawing part below. The two must stay alike, or a picture could be
            // measured as unstretched and then drawn stretched.
            const int sx = static_cast<int>(std::lround(u0 * static_cast<float>(tw)));
            const int sy = static_cast<int>(std::lround(v0 * static_cast<float>(th)));
            const int sw = static_cast<int>(std::lround(u1 * static_cast<float>(tw))) - sx;
            const int sh = static_cast<int>(std::lround(v1 * static_cast<float>(th))) - sy;
            // SDL stretches it sampling from its clipped corner; the direct
            // path stretches it whole first.
            const bool stretched = sw != kept.w || sh != kept.h;
            // A mirrored one, or one its canvas's clip cuts, cannot be
            // stretched whole ahead. The direct path serves the latter, never
            // the former.
            if (stretched &&
                (flip != SDL_FLIP_NONE ||
                 (!(direct && _pixels) &&
                  PixelRect{kept.x, kept.y, kept.x + kept.w, kept.y + kept.h}.Intersect(
                      _layerClip) !=
                      PixelRect{kept.x, kept.y, kept.x + kept.w, kept.y + kept.h}.Intersect(
                          {0, 0, _width, _height}))))
                *_measuringWhole = true;
            continue;
        }
        if (!texture) {
            if (direct) {
                // The direct path writes to the surface at once, while SDL's earlier draws may
                // still be queued; they have to land first to stay underneath. Any outcome but
                // DONE leaves the rectangle to SDL.
                SDL_RenderFlush(_target);
                if (direct->FillBlended(dst, c) == DirectTarget::Outcome::DONE) continue;
            }
            SDL_RenderFillRectF(_target, &dst);
            continue;
        }
        const float u0 = std::min(uvA.x, uvB.x), u1 = std::max(uvA.x, uvB.x);
        const float v0 = std::min(uvA.y, uvB.y), v1 = std::max(uvA.y, uvB.y);
        // In whole texels, from rounded edges: u from 0.25 to 0.5 of a texture 128 wide is 32 to
        // 64. Neighbouring pieces share the texel edge.
        SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(tw))),
                     static_cast<int>(std::lround(v0 * static_cast<float>(th))), 0, 0};
        src.w = static_cast<int>(std::lround(u1 * static_cast<float>(tw))) - src.x;
        src.h = static_cast<int>(std::lround(v1 * static_cast<float>(th))) - src.y;
        if (src.w <= 0 || src.h <= 0) continue;
        // Mirrored pictures, labels and sprites without readable pixels go on to SDL.
        if (flip == SDL_FLIP_NONE && direct && _pixels) {
            SDL_RenderFlush(_target);
            if (direct->CopyStretched(_pixels, texture, src, dst, c, blend) ==
                DirectTarget::Outcome::DONE)
                continue;
        }
        // A copy at its own size, not mirrored, gives the same pixels however it is clipped; only
        // resampled or mirrored ones can change when the region cuts them.
        if (_inRegion && (flip != SDL_FLIP_NONE || src.w != kept.w || src.h != kept.h)) {
            const PixelRect r{kept.x, kept.y, kept.x + kept.w, kept.y + kept.h};
            if (r.Intersect(_layerClip) != r.Intersect(_clip)) {
                // Cut by the region: stretched whole, then only the part put down,
                // as SDL does it for a picture reaching past the target's edges.
                const PixelRect onTarget = r.Intersect({0, 0, _width, _height});
                // Holds only if the canvas's clip leaves the visible part uncut. Otherwise the
                // whole picture itself would have been sampled from a clipped corner, and a full
                // stretch would not match it.
                SDL_Texture* whole = flip == SDL_FLIP_NONE && r.Intersect(_layerClip) == onTarget
                                         ? StretchedWhole(texture, src, kept.w, kept.h)
                                         : nullptr;
                if (!whole) {
                    // Leaves a hole for now; DrawRegion sees the flag after its passes and draws
                    // the full target.
                    _cutStretch = true;
                    continue;
                }
                SDL_SetTextureBlendMode(whole, blend);
                SDL_SetTextureColorMod(whole, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(whole, c.a);
                const SDL_Rect all{0, 0, kept.w, kept.h};
                // Source and target are equal in size, so nothing is resampled here and the clip
                // merely cuts.
                SDL_RenderCopy(_target, whole, &all, &kept);
                continue;
            }
        }
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(_target, texture, &src, &dst);
        else
            SDL_RenderCopyExF(_target, texture, &src, &dst, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    }
}

// The source rectangle and the final size count as well as the texture: one picture may be held at
// several sizes or in several pieces.
size_t Renderer::StretchHash::operator()(const StretchKey& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height})
        h ^= static_cast<size_t>(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Returns the part of the texture stretched to the full size, from the cache where possible. The
// cache owns the result. Null when it would exceed the budget or cannot be made; the caller then
// asks for a whole redraw.
SDL_Texture* Renderer::StretchedWhole(SDL_Texture* texture, const SDL_Rect& src, int width,
                                      int height) {
    const StretchKey key{texture, src.x, src.y, src.w, src.h, width, height};
    if (auto it = _stretched.find(key); it != _stretched.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    // Four bytes a pixel: a piece of 200 x 100 counts 80000. Nothing is evicted to make room;
    // Sweep and ForgetStretched give the space back.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (_stretchedBytes + bytes > STRETCHED_BUDGET) return nullptr;
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    SDL_Texture* piece =
        SDL_CreateTexture(_target, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!piece) return nullptr;
    // The stretch alone, as SDL makes it before blending it in.
    SDL_Texture* previous = SDL_GetRenderTarget(_target);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    // The caller has already set blend mode and tint on this texture for its draw. They are saved,
    // neutralised for the plain stretch and restored; otherwise the tint would apply twice, once
    // here and once when the piece is drawn.
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetRenderTarget(_target, piece);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Rect all{0, 0, width, height};
    SDL_RenderCopy(_target, texture, &src, &all);
    SDL_SetRenderTarget(_target, previous);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    // The target's clip is its own again; the renderer's is set anew.
    const SDL_Rect clip{_clip.x0, _clip.y0, _clip.x1 - _clip.x0, _clip.y1 - _clip.y0};
    SDL_RenderSetClipRect(_target, &clip);
    _stretchedBytes += bytes;
    _stretched[key] = {piece, bytes, _frame};
    return piece;
}

// Drops the pieces made from one texture, or all of them for null. The byte count goes down with
// each, as StretchedWhole relies on it for the budget.
void Renderer::ForgetStretched(SDL_Texture* texture) {
    for (auto it = _stretched.begin(); it != _stretched.end();) {
        if (texture == nullptr || it->first.texture == texture) {
            SDL_DestroyTexture(it->second.texture);
            _stretchedBytes -= it->second.bytes;
            it = _stretched.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds or makes the texture of a sprite. The result is not null, but its texture is when the
// upload failed, so callers check that.
Renderer::SpriteEntry* Renderer::SpriteTexture(const std::shared_ptr<Sprite>& sprite) {
    auto it = _sprites.find(sprite.get());
    if (it != _sprites.end()) {
        // The key is a bare address, so a hit counts only if the entry's owner is this very sprite
        // and its pixels have not changed since the upload.
        if (it->second.owner.lock() == sprite && it->second.version == sprite->version)
            return &it->second;
        // Changed pixels, or another sprite at the address of a dead one.
        DestroySpriteTexture(it->second);
        _sprites.erase(it);
    }
    // A picture still in its file goes into its texture without ever being
    // held whole in memory; pixels in memory are copied from their surface.
    // On a software target the texture is the one copy of the pixels that
    // both SDL and the direct drawing read (a streaming texture hands them out).
    const int access = _direct ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    if (!UploadSpriteFromFile(_target, *sprite, texture, opaque, access)) {
        texture = UploadSurface(_target, sprite->surface, access);
        // The upload from a file reports opacity itself; pixels in memory have to be scanned.
        opaque = IsOpaque(sprite->surface);
    }
    SpriteEntry entry{sprite, texture, sprite->version, opaque};
    if (!texture) {
        // The failed entry is stored all the same, so upload and message are not repeated on every
        // frame, only after the sprite's version changes.
        Log::Error("A sprite could not be uploaded: " + sprite->path + ": " + SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        if (_direct) entry.pixels = TexturePixels(_target, texture);
    }
    return &(_sprites[sprite.get()] = entry);
}

// Finds the label by its view, or rasterises it now. A label that yields no texture is stored too,
// and not tried again while its entry lives.
Renderer::TextEntry* Renderer::TextTexture(const TextKeyView& key) {
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    TextStyle style;
    style.pixelSize = key.pixelSize;
    style.bold = key.bold;
    style.color = Color(static_cast<float>((key.rgb >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((key.rgb >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(key.rgb & 0xFF) / 255.0f);
    style.wrapWidth = key.wrapWidth;
    style.lineAlign = key.lineAlign;
    TextEntry entry;
    entry.lastUsed = _frame;
    if (SDL_Surface* surface = Fonts::Render(key.text, style)) {
        // Taken before outline and shadow enlarge the surface. DrawText aligns by this bare size
        // and adds the padding outside it.
        entry.width = surface->w;
        entry.height = surface->h;
        TextEffects effects;
        effects.outlineColor = UnpackArgb(key.look.outlineArgb);
        effects.outlineWidth = static_cast<float>(key.look.outlineQuarters) / 4.0f;
        effects.shadowColor = UnpackArgb(key.look.shadowArgb);
        effects.shadowX = key.look.shadowX;
        effects.shadowY = key.look.shadowY;
        effects.shadowSoftness = static_cast<float>(key.look.shadowQuarters) / 4.0f;
        TextPadding pad;
        // The effects come back as a surface of their own, so the plain one is freed. If they
        // cannot be drawn the label appears without them, with zero padding.
        if (SDL_Surface* framed =
                effects.Any() ? DrawTextEffects(surface, effects, pad) : nullptr) {
            SDL_FreeSurface(surface);
            surface = framed;
            entry.padLeft = pad.left;
            entry.padTop = pad.top;
            entry.padRight = pad.right;
            entry.padBottom = pad.bottom;
        }
        // SDL copies the pixels into the texture, so the surface can go right after.
        entry.texture = SDL_CreateTextureFromSurface(_target, surface);
        SDL_FreeSurface(surface);
        if (entry.texture) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
        }
    }
    // Only a miss pays for copying the text; the view would dangle once the label's string
    // changed.
    TextKey stored{std::string(key.text), key.pixelSize, key.rgb, key.wrapWidth,
                   key.lineAlign,         key.bold,      key.look};
    return &_texts.emplace(std::move(stored), entry).first->second;
}

// Frees what has not been drawn for a while and what belongs to dead sprites. Ages are differences
// of _frame, so nothing grows old while nothing is drawn.
void Renderer::Sweep() {
    for (auto it = _stretched.begin(); it != _stretched.end();) {
        if (_frame - it->second.lastUsed > TEXT_TEXTURE_LIFETIME) {
            SDL_DestroyTexture(it->second.texture);
            _stretchedBytes -= it->second.bytes;
            it = _stretched.erase(it);
        } else {
            ++it;
        }
    }
    // Over budget, anything not drawn in the last two frames goes.
    const int64_t lifetime = _texts.size() > TEXT_TEXTURE_BUDGET ? 2 : TEXT_TEXTURE_LIFETIME;
    for (auto it = _texts.begin(); it != _texts.end();) {
        // With a lifetime of 2 at frame 100, a label last used in frame 98 stays and one from 97
        // goes.
        if (_frame - it->second.lastUsed > lifetime) {
            if (it->second.texture) {
                // Stretched pieces are keyed by the texture's address and must not outlive it.
                if (!_stretched.empty()) ForgetStretched(it->second.texture);
                SDL_DestroyTexture(it->second.texture);
            }
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _drawnStraight.begin(); it != _drawnStraight.end();)
        it = it->second.expired() ? _drawnStraight.erase(it) : std::next(it);
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        // The entry holds its sprite weakly, so the texture stays until the first sweep after the
        // last owner let go.
        if (it->second.owner.expired()) {
            DestroySpriteTexture(it->second);
            it = _sprites.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws the scene at a given size into a surface kept between calls. The surface stays owned here:
// the next call draws over it, and one of another size or a release frees it. Null for a size that
// is not positive or when SDL cannot make the target.
SDL_Surface* Renderer::DrawOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("An offscreen picture needs a size: " + std::to_string(width) + "x" +
                   std::to_string(height));
        return nullptr;
    }
    Offscreen& o = OffscreenState();
    if (o.surface && (o.surface->w != width || o.surface->h != height)) ReleaseOffscreen();
    if (!o.surface) {
        o.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (o.surface) o.sdl = SDL_CreateSoftwareRenderer(o.surface);
        if (!o.surface || !o.sdl) {
            Log::Error(std::string("The offscreen target could not be made: ") + SDL_GetError());
            // One of the two may exist already; releasing clears both, so the next call starts
            // afresh.
            ReleaseOffscreen();
            return nullptr;
        }
        o.renderer = std::make_unique<Renderer>(o.sdl, o.surface);
    }
    const int oldWidth = Screen::Width(), oldHeight = Screen::Height();
    const bool resized = oldWidth != width || oldHeight != height;
    // The layout follows the screen size, so the screen takes on the picture's size for this one
    // draw.
    if (resized) Screen::SetSize(width, height);
    o.renderer->DrawScene();
    // The caller reads the surface, so SDL's queued draws have to reach it first.
    SDL_RenderFlush(o.sdl);
    if (resized) {
        Screen::SetSize(oldWidth, oldHeight);
        // The canvases were laid out for the picture's size and are fitted to the real screen
        // again.
        CanvasScaler::ApplyAll();
    }
    return o.surface;
}

// False when there is no picture or the file cannot be written; both are logged by then.
bool Renderer::Screenshot(const std::string& pngPath, int width, int height) {
    SDL_Surface* surface = DrawOffscreen(width, height);
    if (!surface) return false;
    std::string error;
    if (!PngWriter::Write(pngPath, surface, error)) {
        Log::Error("The screenshot could not be written: " + pngPath + ": " + error);
        return false;
    }
    return true;
}

void Renderer::ReleaseOffscreen() {
    Offscreen& o = OffscreenState();
    // Its destructor destroys textures that belong to the SDL renderer, which in turn draws on the
    // surface, hence this order. With nothing made yet, all three steps do nothing.
    o.renderer.reset();
    if (o.sdl) SDL_DestroyRenderer(o.sdl);
    if (o.surface) SDL_FreeSurface(o.surface);
    // Cleared so that a second release is harmless and the next DrawOffscreen makes a new target.
    o.sdl = nullptr;
    o.surface = nullptr;
}

}  // namespace engine
