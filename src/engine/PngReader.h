#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct SDL_Surface;

namespace engine {

// Reads PNG pictures for the asset store: the size alone from the header, so
// that a sprite knows its size before its pixels are needed, and the pixels as
// RGBA32. Plain 8-bit RGB and RGBA pictures (all the game's own) are decoded
// straight through libpng; any other kind goes through SDL_image and a
// conversion. Either way the pixels are the ones SDL_image's loader gives.
//
// A picture may also be stored undecoded beside its PNG, for the pictures a
// start shows first ("name.rgba": the 8 bytes RAW_MAGIC, width and height as
// 32-bit little-endian numbers, then the RGBA rows from the top). Those pixels
// are read instead of inflating the PNG while the file is not older than the
// PNG and its header and length match the PNG's size.
class PngReader {
  public:
    static constexpr const char* RAW_EXTENSION = ".rgba";
    static constexpr char RAW_MAGIC[] = "RGBA8RAW";

    // The widest and tallest picture the game reads: a larger one is refused
    // from its header, before any pixel memory is asked for.
    static constexpr int MAX_SIDE = 4096;

    // Rows [firstRow, firstRow + count) of the picture, RGBA32, pitch bytes
    // apart. False stops the decoding.
    using Band =
        std::function<bool(const unsigned char* pixels, size_t pitch, int firstRow, int count)>;

    // False when the file cannot be opened or does not start like a PNG. The
    // size may exceed MAX_SIDE; Decode and DecodeBands refuse such a picture.
    static bool ReadSize(const std::string& file, int& width, int& height);
    // True when the header says every pixel is opaque: a grey, RGB or
    // palette picture without a tRNS chunk (false also when unreadable).
    static bool ReadOpaque(const std::string& file);
    // A new RGBA32 surface (the caller frees it); null, with the reason in
    // error, when the file cannot be decoded.
    static SDL_Surface* Decode(const std::string& file, std::string& error);
    // Decodes bandRows rows at a time into one small buffer and hands each
    // band on, so that the whole picture never sits in memory at once (kinds
    // left to SDL_image come as one band). False, with the reason in error,
    // when the file cannot be decoded or a band was refused.
    static bool DecodeBands(const std::string& file, int bandRows, const Band& band,
                            std::string& error);
    // How many pictures were decoded so far, whole or in bands (tests).
    static int Decodes();
};

}  // namespace engine
