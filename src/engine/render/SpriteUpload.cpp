/*
 * Moves picture pixels into SDL textures and surfaces, either from a sprite's file or from a
 * surface already in memory, and can show the pixels of a software texture in place. The two paths
 * that start from a file hand PngReader a callback that checks and stores one band of rows, and
 * mark the sprite unreadable when decoding fails. The two upload paths ask the renderer for its
 * preferred format with the same one-pixel probe, and convert rows only when that format differs
 * from the one they hold.
 */
#include "engine/render/SpriteUpload.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/PngReader.h"

namespace engine {

namespace {

// Rows decoded at a time: a quarter of a megabyte for a 1080-pixel-wide picture.
constexpr int BAND_ROWS = 64;

// The format SDL_CreateTextureFromSurface picks on this renderer for an
// RGBA32 picture, found by asking it to make a one-pixel texture.
Uint32 TextureFormatFor(SDL_Renderer* target) {
    // The pixel's content does not matter, only the format SDL settles on. The texture has its own
    // copy, so the probe surface can go before the texture is queried. SDL_PIXELFORMAT_UNKNOWN is
    // the answer for each failure, and callers test for it.
    SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (!probe) return SDL_PIXELFORMAT_UNKNOWN;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(target, probe);
    SDL_FreeSurface(probe);
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    if (texture) {
        SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
        SDL_DestroyTexture(texture);
    }
    return format;
}

// True when no pixel of the row is see-through: the pixels are ANDed
// together whole, which the compiler does many at a time, and the alpha
// byte of the result tells.
bool RowOpaque(const unsigned char* row, int width) {
    // All ones is the neutral start for AND. Alphas 255 and 254 give 254, so one see-through pixel
    // is enough to fail the row. Copying in and out with memcpy keeps the byte order, so byte 3 is
    // alpha on any machine.
    uint32_t all = 0xFFFFFFFFu;
    for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
        all &= pixel;
    }
    unsigned char bytes[4];
    std::memcpy(bytes, &all, 4);
    return bytes[3] == 255;
}

}  // namespace

bool UploadSpriteFromFile(SDL_Renderer* target, Sprite& sprite, SDL_Texture*& texture, bool& opaque,
                          int access) {
    SpritePixels& pixels = sprite.surface;
    if (pixels.InMemory() || pixels.File().empty() || !pixels) return false;
    // The outputs are first touched here, after the test that answers false, so a caller told
    // false still has its own values.
    texture = nullptr;
    opaque = false;
    const Uint32 format = TextureFormatFor(target);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return true;
    texture = SDL_CreateTexture(target, format, access, sprite.width, sprite.height);
    if (!texture) return true;
    bool allOpaque = true;
    std::vector<unsigned char> converted;
    // Captures this function's locals by reference, allOpaque and converted included, so it must
    // not be kept beyond this call.
    const PngReader::Band band = [&](const unsigned char* rows, size_t pitch, int firstRow,
                                     int count) {
        const int width = sprite.width;
        // The file no longer matches what its header said when it was loaded.
        if (firstRow + count > sprite.height || pitch < static_cast<size_t>(width) * 4)
            return false;
        // allOpaque carries over from band to band: after the first see-through row no later row
        // is examined, though every band is still uploaded.
        for (int r = 0; r < count && allOpaque; ++r)
            allOpaque = RowOpaque(rows + static_cast<size_t>(r) * pitch, width);
        const SDL_Rect rect{0, firstRow, width, count};
        if (format == SDL_PIXELFORMAT_RGBA32)
            return SDL_UpdateTexture(texture, &rect, rows, static_cast<int>(pitch)) == 0;
        // Another 32-bit order: the same values, moved.
        const int outPitch = width * SDL_BYTESPERPIXEL(format);
        // The buffer lives outside the callback so that later bands reuse its storage. Its rows
        // are packed tightly, hence outPitch in the update instead of the decoder's pitch.
        converted.resize(static_cast<size_t>(outPitch) * static_cast<size_t>(count));
        if (SDL_ConvertPixels(width, count, SDL_PIXELFORMAT_RGBA32, rows, static_cast<int>(pitch),
                              format, converted.data(), outPitch) != 0)
            return false;
        return SDL_UpdateTexture(texture, &rect, converted.data(), outPitch) == 0;
    };
    std::string error;
    if (!PngReader::DecodeBands(pixels.File(), BAND_ROWS, band, error)) {
        Log::Error("Picture could not be read: " + pixels.File() + " " + error);
        pixels.MarkUnreadable();
        // Earlier bands may already be in the texture, so a half-filled picture is thrown away
        // instead of being handed out.
        SDL_DestroyTexture(texture);
        texture = nullptr;
        return true;
    }
    // Set only after decoding succeeded; on the failure paths opaque stays false.
    opaque = allOpaque;
    return true;
}

bool DecodeSpriteInto(Sprite& sprite, SDL_Surface* target) {
    SpritePixels& pixels = sprite.surface;
    // Rows are copied byte for byte below, so format and size must match exactly. A surface that
    // needs locking is refused because its pixels are written here without a lock.
    if (pixels.InMemory() || pixels.File().empty() || !pixels || !target ||
        target->format->format != SDL_PIXELFORMAT_RGBA32 || target->w != sprite.width ||
        target->h != sprite.height || SDL_MUSTLOCK(target))
        return false;
    const PngReader::Band band = [&](const unsigned char* rows, size_t pitch, int firstRow,
                                     int count) {
        const size_t rowBytes = static_cast<size_t>(sprite.width) * 4;
        if (firstRow + count > sprite.height || pitch < rowBytes) return false;
        auto* out = static_cast<unsigned char*>(target->pixels);
        // Row by row, because the two pitches may differ; bytes past rowBytes in the target's rows
        // are left alone.
        for (int r = 0; r < count; ++r)
            std::memcpy(out + static_cast<size_t>(firstRow + r) * target->pitch,
                        rows + static_cast<size_t>(r) * pitch, rowBytes);
        return true;
    };
    std::string error;
    // Bands copied before a failure stay in the target, so after false its pixels may be partly
    // overwritten.
    if (!PngReader::DecodeBands(pixels.File(), BAND_ROWS, band, error)) {
        Log::Error("Picture could not be read: " + pixels.File() + " " + error);
        pixels.MarkUnreadable();
        return false;
    }
    return true;
}

SDL_Texture* UploadSurface(SDL_Renderer* target, SDL_Surface* surface, int access) {
    if (!surface) return nullptr;
    // SDL's own call makes static textures only; any other access needs the texture created by
    // hand in the format SDL would have picked.
    if (access == SDL_TEXTUREACCESS_STATIC) return SDL_CreateTextureFromSurface(target, surface);
    const Uint32 format = TextureFormatFor(target);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(target, format, access, surface->w, surface->h);
    if (!texture) return nullptr;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // Follows SDL's convention: zero is success, anything else sends the new texture to be
    // destroyed below.
    int failed = 0;
    if (format == surface->format->format) {
        failed = SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
    } else {
        // Another 32-bit order: the same values, moved.
        const int pitch = surface->w * SDL_BYTESPERPIXEL(format);
        std::vector<unsigned char> converted(static_cast<size_t>(pitch) *
                                             static_cast<size_t>(surface->h));
        failed = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                   surface->pitch, format, converted.data(), pitch);
        if (!failed) failed = SDL_UpdateTexture(texture, nullptr, converted.data(), pitch);
    }
    // Unlocked before the result is looked at, so success and failure both release the surface.
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (failed) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

SDL_Surface* TexturePixels(SDL_Renderer* target, SDL_Texture* texture) {
    SDL_RendererInfo info;
    if (!target || SDL_GetRendererInfo(target, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return nullptr;
    int access = 0, w = 0, h = 0;
    Uint32 format = 0;
    // The surface made below is declared 32 bits deep, so only formats of four bytes per pixel
    // fit.
    if (!texture || SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_BYTESPERPIXEL(format) != 4)
        return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    // The software renderer hands out its own pixels and copies nothing back
    // when they are unlocked; nothing here writes to them.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    SDL_UnlockTexture(texture);
    // Wraps the texture's memory without copying it: later changes to the texture show through,
    // and freeing the surface leaves the pixels in place.
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
}

}  // namespace engine
