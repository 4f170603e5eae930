#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

// Draws stretched copies and blended rectangles straight into the pixels of a
// software renderer's surface, with the very result SDL's software renderer
// gives for the same call, only faster:
// - a stretched piece of a picture is stretched once and kept at its final
//   size (SDL stretches it into a new surface on every draw);
// - a piece that comes out as one colour, and a blended filled rectangle, are
//   blended through a per-channel table learnt from SDL's own blitter on a
//   probe (a table that is a multiply and a divide runs as one, many pixels at
//   a time); so is a piece whose rows are all alike or each of one colour,
//   a line at a time;
// - any other piece, and a copy at the picture's own size, untinted, is
//   blended by the rule SDL's blitter follows (checked against it on a probe
//   first), its clear ends skipped and its opaque run copied.
// Only 32-bit targets are served; anything else is left to SDL.
class DirectTarget {
  public:
    // The surface is not owned; it must outlive this.
    explicit DirectTarget(SDL_Surface* surface);
    ~DirectTarget();
    DirectTarget(const DirectTarget&) = delete;
    DirectTarget& operator=(const DirectTarget&) = delete;

    // Off: the blends keep to 16-byte vectors even where the processor has
    // wider ones (the tests hold both to SDL's pixels).
    static inline bool wideVectors = true;

    // A 32-bit target with byte-sized channels.
    bool Usable() const { return _usable; }
    SDL_Surface* Surface() const { return _surface; }

    // The renderer's clip rectangle (null: none), as SDL_RenderSetClipRect takes it.
    void SetClip(const SDL_Rect* clip);
    // A further cut (null: none) applied only to what is put down: pictures
    // are stretched as under the clip alone, so a part of the target drawn
    // again under a cut gets the very pixels drawing all of it gives.
    void SetCut(const SDL_Rect* cut);

    enum class Outcome {
        DONE,    // drawn (or nothing to draw), as SDL would have
        USE_SDL  // not served here: draw it through SDL
    };
    // What SDL_RenderCopyF draws for a texture whose pixels are `pixels` (the
    // texture's own, in its format) with these modulations and blend mode.
    // An unstretched copy is served when untinted and blended, USE_SDL
    // otherwise. `texture` names the kept stretched pieces.
    Outcome CopyStretched(SDL_Surface* pixels, const void* texture, SDL_Rect src, SDL_FRect dst,
                          SDL_Color mod, SDL_BlendMode blend);
    // What SDL_RenderFillRectF draws for a blended rectangle.
    Outcome FillBlended(SDL_FRect rect, SDL_Color color);
    // The clip SDL's software renderer gives its surface: the whole target cut
    // down to the clip rectangle (null: none).
    static SDL_Rect EffectiveClip(int targetWidth, int targetHeight, const SDL_Rect* clip);

    // Drops the pieces cut from this texture (it is about to go).
    void Forget(const void* texture);
    // Pieces not drawn for this many frames are let go.
    static constexpr int64_t PIECE_LIFETIME = 300;
    // Stretched pieces kept at most, in bytes; beyond it, copies go through SDL.
    static constexpr size_t PIECE_BUDGET = 16u << 20;
    void EndFrame();
    size_t PieceBytes() const { return _pieceBytes; }
    int PieceCount() const { return static_cast<int>(_pieces.size()); }
    int KernelCount() const { return static_cast<int>(_kernels.size()); }

  private:
    struct PieceKey {
        const void* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;  // the source rectangle
        int width = 0, height = 0;       // the stretched size
        bool operator==(const PieceKey&) const = default;
    };
    struct PieceHash {
        size_t operator()(const PieceKey& k) const;
    };
    struct Piece {
        SDL_Surface* surface = nullptr;  // null when one colour, or when over budget
        bool uniform = false;
        // Every row like the first (one colour down each column), or every
        // row of one colour: the surface then holds only the first row, or
        // only the first column.
        bool sameRows = false;
        bool flatRows = false;
        // Per row, where its visible pixels and its longest run of opaque
        // ones lie (see RowSpans); empty for lines.
        std::vector<uint16_t> rowSpans;
        uint32_t pixel = 0;  // the colour of a one-colour piece, in the texture's format
        int64_t lastUsed = 0;
    };
    struct KernelKey {
        uint32_t format = 0;  // the source's pixel format; 0 for a filled rectangle
        uint32_t pixel = 0;
        uint32_t mod = 0;  // r, g, b, a
        int blend = 0;
        bool operator==(const KernelKey&) const = default;
    };
    struct KernelHash {
        size_t operator()(const KernelKey& k) const;
    };
    // What one blend does to each byte of a target pixel, whatever the others hold.
    struct Kernel {
        uint8_t table[4][256];
        // When every byte follows out = add + in * mul / 255 (or / 256, by round).
        bool linear = false;
        uint16_t add[16], mul[16], round[16];
    };

    const Piece* FindPiece(SDL_Surface* pixels, const PieceKey& key);
    const Kernel* CopyKernel(uint32_t format, uint32_t pixel, SDL_Color mod, SDL_BlendMode blend);
    const Kernel* FillKernel(SDL_Color color);
    void Fit(Kernel& kernel) const;
    void Apply(const Kernel& kernel, SDL_Rect area);
    // True when a copy from `from` with these modulations and blend is a
    // blend that BlendArea gives as SDL would (alpha modulated or not).
    bool OwnBlend(SDL_Surface* from, SDL_Color mod, SDL_BlendMode blend);
    bool BlendMatchesSdl(uint32_t alphaMod) const;
    // Blends `from` (its first pixel at origin) over the area of the target.
    void BlendArea(SDL_Surface* from, SDL_Point origin, SDL_Rect area, uint8_t alphaMod,
                   const std::vector<uint16_t>* rowSpans = nullptr);
    bool BlendLines(const Piece& piece, uint32_t format, SDL_Color mod, SDL_BlendMode blend,
                    SDL_Point origin, SDL_Rect area);
    void ApplyClip();
    // Cuts area to the cut; false when nothing is left.
    bool Cut(SDL_Rect& area) const;

    SDL_Surface* _surface = nullptr;
    bool _usable = false;
    SDL_Rect _clip{};  // the surface's clip for SDL's drawing: the viewport and the clip
    bool _cutting = false;
    SDL_Rect _cut{};
    int64_t _frame = 0;
    size_t _pieceBytes = 0;
    std::unordered_map<PieceKey, Piece, PieceHash> _pieces;
    // The row spans (as a piece's) of textures copied at their own size.
    std::unordered_map<const void*, std::vector<uint16_t>> _sourceSpans;
    std::unordered_map<KernelKey, std::unique_ptr<Kernel>, KernelHash> _kernels;
    SDL_Surface* _probe = nullptr;  // 256 x 1 in the target's format
    // BlendMatchesSdl without and with an alpha modulation, once asked (-1: not yet).
    int _blendMatches = -1;
    int _modulatedBlendMatches = -1;
    std::vector<const Kernel*> _lineKernels;
    SDL_Renderer* _probeRenderer = nullptr;
};

}  // namespace engine
