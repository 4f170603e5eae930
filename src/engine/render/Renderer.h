#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/render/ChangedRegion.h"
#include "engine/render/DrawList.h"
#include "engine/render/ImageMesh.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Color;

namespace engine {

class DirectTarget;
class FrameWatch;
class Image;
class Sprite;
class Text;

// Draws the canvases of the loaded scenes through an SDL renderer: canvases
// by sorting order, graphics in hierarchy order, each with its object's world
// transform, colour and group opacity. Keeps the textures of sprites and of
// rendered text; text textures nobody drew for a while are let go.
//
// Given the surface a software renderer draws into, it draws stretched
// pictures and blended rectangles into that surface itself (see DirectTarget)
// with the same pixels SDL would give. Whatever lies under a graphic that
// fills the whole target with opaque pixels is not drawn, and the target is
// then not cleared either.
class Renderer {
  public:
    // Neither is owned. surface: the one the software renderer target draws
    // into, when it is one; null draws everything through SDL.
    explicit Renderer(SDL_Renderer* target, SDL_Surface* surface = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the target and draws every canvas onto it (with the shortcuts,
    // not clearing it when an opaque graphic covers it all).
    void DrawScene();
    // Draws a list built for this target only inside the given rectangles,
    // each cleared and drawn as the whole target would be there; the pixels
    // outside them are left as they are. itemBounds, when it holds every
    // graphic of the list in drawing order (FrameWatch::Bounds), lets the
    // graphics outside a rectangle be passed over. A picture stretched by SDL
    // samples from where its clip cuts it: one cut by a rectangle (it was not
    // marked whole) sends the whole target to be drawn instead, and the
    // answer is false.
    bool DrawRegion(const DrawList& list, const std::vector<PixelRect>& region,
                    const std::vector<PixelRect>& itemBounds);
    // The frame the watch saw, drawn where it differs from the last one
    // drawn (all of it when `whole`: the target's pixels were lost or are
    // not kept). Answers the rectangles drawn; none when nothing changed.
    std::vector<PixelRect> DrawChanges(FrameWatch& watch, bool whole);
    // Every pixel drawing this graphic of the layer may touch; whole (when
    // given) is set when cutting it with a clip would change its pixels.
    PixelRect Bounds(const DrawItem& item, const DrawLayer& layer, bool* whole = nullptr);
    // The software renderer's surface, when it changed (a resized window).
    void SetSurface(SDL_Surface* surface);
    // Off: every graphic goes through SDL and the target is always cleared
    // first, the reference the shortcuts are held to.
    static inline bool fastDrawing = true;
    SDL_Renderer* Target() const { return _target; }
    // The letterbox bars and whatever no canvas covers.
    Color clearColor{0, 0, 0, 1};

    // Text textures are let go after this many frames without use.
    static constexpr int64_t TEXT_TEXTURE_LIFETIME = 300;
    // Beyond this many text textures, those not drawn in the last frames go at once.
    static constexpr size_t TEXT_TEXTURE_BUDGET = 1024;

    // The last frame: graphics drawn, and the textures kept.
    int DrawnGraphics() const { return _drawn; }
    int TextTextureCount() const { return static_cast<int>(_texts.size()); }
    int SpriteTextureCount() const { return static_cast<int>(_sprites.size()); }
    // Graphics of the last frame left undrawn under an opaque full-target one.
    int CoveredGraphics() const { return _covered; }
    // The stretched pieces kept for the software target (null without one).
    const DirectTarget* Direct() const { return _direct.get(); }
    void ClearCaches();

    // Draws the scene offscreen at the given size into an RGBA surface. The
    // screen takes that size while drawing (canvas scalers lay out for it).
    // The surface belongs to the offscreen target: valid until the next call
    // or ReleaseOffscreen.
    static SDL_Surface* DrawOffscreen(int width, int height);
    // Draws offscreen and writes a PNG; false (with a log line) on failure.
    static bool Screenshot(const std::string& pngPath, int width, int height);
    static void ReleaseOffscreen();

  private:
    // The outline and shadow part of a label's key, in raster pixels: widths
    // and softness in quarter pixels, colours as 0xAARRGGBB; all zero when off.
    struct TextLook {
        uint32_t outlineArgb = 0;
        int outlineQuarters = 0;
        uint32_t shadowArgb = 0;
        int shadowX = 0, shadowY = 0;
        int shadowQuarters = 0;
        constexpr bool operator==(const TextLook&) const = default;
    };
    struct TextKey {
        std::string text;
        int pixelSize = 0;
        uint32_t rgb = 0;
        int wrapWidth = 0;
        int lineAlign = 0;
        bool bold = false;
        TextLook look;
    };
    struct TextKeyView {
        std::string_view text;
        int pixelSize = 0;
        uint32_t rgb = 0;
        int wrapWidth = 0;
        int lineAlign = 0;
        bool bold = false;
        TextLook look;
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(const TextKeyView& k) const;
        size_t operator()(const TextKey& k) const;
    };
    struct TextEqual {
        using is_transparent = void;
        static TextKeyView View(const TextKey& k) {
            return {k.text, k.pixelSize, k.rgb, k.wrapWidth, k.lineAlign, k.bold, k.look};
        }
        static const TextKeyView& View(const TextKeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const TextKeyView x = View(a), y = View(b);
            return x.text == y.text && x.pixelSize == y.pixelSize && x.rgb == y.rgb &&
                   x.wrapWidth == y.wrapWidth && x.lineAlign == y.lineAlign && x.bold == y.bold &&
                   x.look == y.look;
        }
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (empty or blank text)
        int width = 0, height = 0;       // the glyphs' block
        // The texture reaches this far past the block on each side (outline, shadow).
        int padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
        int64_t lastUsed = 0;
    };
    struct SpriteEntry {
        std::weak_ptr<Sprite> owner;
        SDL_Texture* texture = nullptr;
        int version = 0;
        bool opaque = false;
        // The texture's pixels on a software target (not owned: they are the
        // texture's); null elsewhere.
        SDL_Surface* pixels = nullptr;
    };

    void DrawCanvasLayer(const DrawLayer& layer, int firstDrawn, const PixelRect* itemBounds);
    void DrawGraphic(const DrawItem& item, float unitScale);
    void DrawImage(const DrawItem& item, const Image& image);
    bool DrawStraight(const DrawItem& item, const Image& image, Color color);
    void DrawText(const DrawItem& item, const Text& text, float canvasScale);
    void Submit(SDL_Texture* texture, const Matrix4& toPixel, Color color, bool snap);
    void SubmitRects(SDL_Texture* texture, const Matrix4& toPixel, SDL_Color color, bool snap);
    // The last graphic, as layer and item, that fills the target with opaque
    // pixels; false when none does.
    bool FindCover(const DrawList& list, int& layerIndex, int& itemIndex);
    bool CoversTarget(const DrawItem& item, const DrawLayer& layer);
    void SetClip(const SDL_Rect* clip);
    void DestroySpriteTexture(SpriteEntry& entry);
    SpriteEntry* SpriteTexture(const std::shared_ptr<Sprite>& sprite);
    TextEntry* TextTexture(const TextKeyView& key);
    void Sweep();

    SDL_Renderer* _target = nullptr;
    SDL_Surface* _surface = nullptr;
    std::unique_ptr<DirectTarget> _direct;
    // While a region is drawn: the rectangle of this pass, which every clip is cut to.
    bool _inRegion = false;
    PixelRect _region;
    PixelRect _clip;           // the clip drawing uses now, in pixels
    PixelRect _layerClip;      // the same without the region's cut
    bool _cutStretch = false;  // a stretch through SDL was cut by the region
    // Pictures SDL stretches, stretched once whole at their drawn size, for
    // the parts of them a region cuts (SDL would sample from the cut).
    struct StretchKey {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0, width = 0, height = 0;
        bool operator==(const StretchKey&) const = default;
    };
    struct StretchHash {
        size_t operator()(const StretchKey& k) const;
    };
    struct Stretched {
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
        int64_t lastUsed = 0;
    };
    static constexpr size_t STRETCHED_BUDGET = 32u << 20;
    SDL_Texture* StretchedWhole(SDL_Texture* texture, const SDL_Rect& src, int width, int height);
    void ForgetStretched(SDL_Texture* texture);
    std::unordered_map<StretchKey, Stretched, StretchHash> _stretched;
    size_t _stretchedBytes = 0;
    PixelRect* _measuring = nullptr;  // set: Submit only adds to these bounds
    bool* _measuringWhole = nullptr;
    bool _fast = false;              // this frame's fastDrawing
    SDL_Surface* _pixels = nullptr;  // the next Submit's texture's pixels, when known
    int _covered = 0;
    int _width = 0, _height = 0;
    DrawList _list;
    Mesh _mesh;
    std::vector<SDL_Vertex> _vertices;
    std::unordered_map<TextKey, TextEntry, TextHash, TextEqual> _texts;
    std::unordered_map<const Sprite*, SpriteEntry> _sprites;
    // This frame's cover (see FindCover), null when none.
    const DrawItem* _coverItem = nullptr;
    // Pictures drawn once straight from their file, without a texture.
    std::unordered_map<const Sprite*, std::weak_ptr<Sprite>> _drawnStraight;
    int64_t _frame = 0;
    int _drawn = 0;
};

}  // namespace engine
