#pragma once

#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

// Writes pictures as PNG, tuned for speed rather than size: zlib level 1, no
// row filter, and the rows compressed in up to four bands at once, each band
// its own run of deflate blocks inside the one zlib stream of the picture
// (libpng writes the chunks around it). A 1080 x 1920 screenshot takes about a
// sixteenth of the time the library defaults need, for a file a third larger;
// the pixels that come back when it is read are exactly the ones written.
//
// A surface with an alpha channel becomes an 8-bit RGBA picture, one without
// an 8-bit RGB picture; any pixel format is converted first.
class PngWriter {
  public:
    static constexpr int ZLIB_LEVEL = 1;

    // False, with the reason in error, when the file cannot be written.
    static bool Write(const std::string& path, SDL_Surface* surface, std::string& error);
    // The same PNG into memory.
    static bool Encode(SDL_Surface* surface, std::vector<unsigned char>& out, std::string& error);
};

}  // namespace engine
