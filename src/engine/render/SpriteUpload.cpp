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

bool UploadSpriteFromFile(SDL_Renderer* target, Sprite& sprite, SDL_Texture*& texture,
                          bool& opaque) {
    SpritePixels& pixels = sprite.surface;
    if (pixels.InMemory() || pixels.File().empty() || !pixels) return false;
    texture = nullptr;
    opaque = false;
    const Uint32 format = TextureFormatFor(target);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return true;
    texture =
        SDL_CreateTexture(target, format, SDL_TEXTUREACCESS_STATIC, sprite.width, sprite.height);
    if (!texture) return true;
    bool allOpaque = true;
    std::vector<unsigned char> converted;
    const PngReader::Band band = [&](const unsigned char* rows, size_t pitch, int firstRow,
                                     int count) {
        const int width = sprite.width;
        // The file no longer matches what its header said when it was loaded.
        if (firstRow + count > sprite.height || pitch < static_cast<size_t>(width) * 4)
            return false;
        for (int r = 0; r < count && allOpaque; ++r)
            allOpaque = RowOpaque(rows + static_cast<size_t>(r) * pitch, width);
        const SDL_Rect rect{0, firstRow, width, count};
        if (format == SDL_PIXELFORMAT_RGBA32)
            return SDL_UpdateTexture(texture, &rect, rows, static_cast<int>(pitch)) == 0;
        // Another 32-bit order: the same values, moved.
        const int outPitch = width * SDL_BYTESPERPIXEL(format);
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
        SDL_DestroyTexture(texture);
        texture = nullptr;
        return true;
    }
    opaque = allOpaque;
    return true;
}

}  // namespace engine
