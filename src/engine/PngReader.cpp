#include "engine/PngReader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/LazyLibraries.h"  // SDL_image, loaded on first use
#include "engine/RegularFile.h"

namespace engine {

namespace {

int decodes = 0;

constexpr const char* TOO_LARGE = "the picture is larger than 4096 x 4096";
static_assert(PngReader::MAX_SIDE == 4096, "the message names the bound");

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t BigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Where decoded rows go: a buffer of some rows, filled and handed on in turn.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // Room for BandRows() rows of width * 4 bytes, Pitch() apart; null when none.
    virtual unsigned char* Begin(int width, int height) = 0;
    virtual size_t Pitch() const = 0;
    virtual int BandRows() const = 0;
    // The buffer holds rows [firstRow, firstRow + count); false stops.
    virtual bool Band(int firstRow, int count) = 0;
};

// The whole picture into one surface.
class SurfaceSink : public RowSink {
  public:
    SDL_Surface* surface = nullptr;
    unsigned char* Begin(int width, int height) override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        return surface ? static_cast<unsigned char*>(surface->pixels) : nullptr;
    }
    size_t Pitch() const override { return static_cast<size_t>(surface->pitch); }
    int BandRows() const override { return surface->h; }
    bool Band(int, int) override { return true; }
};

// A few rows at a time, handed to a caller's function.
class BandSink : public RowSink {
  public:
    BandSink(int rows, const PngReader::Band& band) : _rows(std::max(1, rows)), _band(band) {}
    unsigned char* Begin(int width, int height) override {
        _rows = std::min(_rows, height);
        _pitch = static_cast<size_t>(width) * 4;
        _buffer.resize(_pitch * static_cast<size_t>(_rows));
        return _buffer.data();
    }
    size_t Pitch() const override { return _pitch; }
    int BandRows() const override { return _rows; }
    bool Band(int firstRow, int count) override {
        return _band(_buffer.data(), _pitch, firstRow, count);
    }

  private:
    int _rows;
    size_t _pitch = 0;
    std::vector<unsigned char> _buffer;
    const PngReader::Band& _band;
};

// What the direct decoder works on. libpng leaves a failing call by a long
// jump, so everything that must survive one lives here, outside its frame.
struct Decoding {
    std::FILE* file = nullptr;
    RowSink* sink = nullptr;
    bool plain = true;  // false: a kind of picture left to SDL_image
    char message[256] = {0};
};

void OnError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
    if (d && d->message[0] == 0)
        std::snprintf(d->message, sizeof d->message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Decodes an 8-bit RGB or RGBA picture without interlacing or a transparency
// chunk into d->sink. Any other kind clears d->plain and decodes nothing.
// Nothing in this frame needs cleaning up after a long jump but libpng's own.
bool DecodePlain(Decoding* d) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, d->file);
    // Every chunk's CRC is still checked; the sum over the pixels adds nothing to that.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // Refused before any memory is asked for, whichever decoder would go on.
    if (width > PngReader::MAX_SIDE || height > PngReader::MAX_SIDE) png_error(png, TOO_LARGE);
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA) ||
        interlace != PNG_INTERLACE_NONE || png_get_valid(png, info, PNG_INFO_tRNS)) {
        d->plain = false;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unexpected row size");
    unsigned char* buffer = d->sink->Begin(static_cast<int>(width), static_cast<int>(height));
    if (!buffer) png_error(png, "out of memory");
    const size_t pitch = d->sink->Pitch();
    const int bandRows = d->sink->BandRows();
    for (int first = 0; first < static_cast<int>(height); first += bandRows) {
        const int count = std::min(bandRows, static_cast<int>(height) - first);
        for (int r = 0; r < count; ++r)
            png_read_row(png, buffer + static_cast<size_t>(r) * pitch, nullptr);
        if (!d->sink->Band(first, count)) png_error(png, "the picture was refused");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Through SDL_image, converted to RGBA32: the kinds the direct decoder leaves.
SDL_Surface* LoadOtherKind(const std::string& file, std::string& error) {
    if (!LoadImageLibrary(error)) return nullptr;
    SDL_RWops* stream = OpenRegularStream(file, error);
    if (!stream) return nullptr;
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    if (loaded->w > PngReader::MAX_SIDE || loaded->h > PngReader::MAX_SIDE) {
        SDL_FreeSurface(loaded);
        error = TOO_LARGE;
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) error = SDL_GetError();
    return rgba;
}

constexpr size_t RAW_HEADER = 16;

// The picture's raw pixels beside it, when they are there for it: a regular
// file of exactly the right size whose header names the PNG's size, and not
// older than the PNG (a picture replaced later wins). Null otherwise.
std::FILE* OpenRawPixels(const std::string& file, int width, int height) {
    const std::string suffix = ".png";
    if (file.size() <= suffix.size() || file.compare(file.size() - 4, 4, suffix) != 0)
        return nullptr;
    const std::string raw = file.substr(0, file.size() - 4) + PngReader::RAW_EXTENSION;
    struct stat png {};
    struct stat info {};
    if (stat(file.c_str(), &png) != 0) return nullptr;
    std::string error;
    std::FILE* in = OpenRegularFile(raw, error);
    if (!in) return nullptr;
    unsigned char head[RAW_HEADER];
    const uint64_t bytes =
        RAW_HEADER + uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    auto little = [&](int at) {
        return uint32_t{head[at]} | (uint32_t{head[at + 1]} << 8) | (uint32_t{head[at + 2]} << 16) |
               (uint32_t{head[at + 3]} << 24);
    };
    const bool fits =
        fstat(fileno(in), &info) == 0 && static_cast<uint64_t>(info.st_size) == bytes &&
        (info.st_mtim.tv_sec > png.st_mtim.tv_sec ||
         (info.st_mtim.tv_sec == png.st_mtim.tv_sec &&
          info.st_mtim.tv_nsec >= png.st_mtim.tv_nsec)) &&
        std::fread(head, 1, RAW_HEADER, in) == RAW_HEADER &&
        std::memcmp(head, PngReader::RAW_MAGIC, 8) == 0 &&
        little(8) == static_cast<uint32_t>(width) && little(12) == static_cast<uint32_t>(height);
    if (fits) return in;
    std::fclose(in);
    return nullptr;
}

// The rows read straight from raw pixels into the sink. 1: done; 0: failed.
int DecodeRaw(std::FILE* in, int width, int height, RowSink& sink, std::string& error) {
    unsigned char* buffer = sink.Begin(width, height);
    bool ok = buffer != nullptr;
    if (!ok) error = "out of memory";
    const size_t pitch = ok ? sink.Pitch() : 0, rowBytes = static_cast<size_t>(width) * 4;
    const int bandRows = ok ? sink.BandRows() : 0;
    for (int first = 0; ok && first < height; first += bandRows) {
        const int count = std::min(bandRows, height - first);
        if (pitch == rowBytes) {
            ok = std::fread(buffer, rowBytes, static_cast<size_t>(count), in) ==
                 static_cast<size_t>(count);
        } else {
            for (int r = 0; ok && r < count; ++r)
                ok = std::fread(buffer + static_cast<size_t>(r) * pitch, 1, rowBytes, in) ==
                     rowBytes;
        }
        if (!ok) error = "the raw pixels could not be read";
        if (ok && !sink.Band(first, count)) {
            error = "the picture was refused";
            ok = false;
        }
    }
    std::fclose(in);
    return ok ? 1 : 0;
}

// 1: decoded directly; 0: failed (error set); -1: a kind for SDL_image.
int DecodeInto(const std::string& file, RowSink& sink, std::string& error) {
    ++decodes;
    int width = 0, height = 0;
    if (PngReader::ReadSize(file, width, height)) {
        if (width > PngReader::MAX_SIDE || height > PngReader::MAX_SIDE) {
            error = TOO_LARGE;
            return 0;
        }
        if (std::FILE* raw = OpenRawPixels(file, width, height))
            return DecodeRaw(raw, width, height, sink, error);
    }
    Decoding d;
    d.sink = &sink;
    d.file = OpenRegularFile(file, error);
    if (!d.file) return 0;
    const bool done = DecodePlain(&d);
    std::fclose(d.file);
    if (done) return 1;
    if (!d.plain) return -1;
    error = d.message[0] ? d.message : "not a PNG picture";
    return 0;
}

}  // namespace

bool PngReader::ReadSize(const std::string& file, int& width, int& height) {
    std::string error;
    std::FILE* in = OpenRegularFile(file, error);
    if (!in) return false;
    // The signature, then the header chunk: length, "IHDR", width, height.
    unsigned char head[24];
    const bool read = std::fread(head, 1, sizeof head, in) == sizeof head;
    std::fclose(in);
    if (!read || std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = BigEndian(head + 16), h = BigEndian(head + 20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool PngReader::ReadOpaque(const std::string& file) {
    std::string error;
    std::FILE* in = OpenRegularFile(file, error);
    if (!in) return false;
    unsigned char head[33];
    bool opaque = std::fread(head, 1, sizeof head, in) == sizeof head &&
                  std::memcmp(head, SIGNATURE, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0 &&
                  BigEndian(head + 8) == 13;
    // Grey, RGB and palette pictures carry no alpha of their own.
    const unsigned char colour = head[25];
    opaque = opaque && (colour == 0 || colour == 2 || colour == 3);
    // Nor any transparency, when no tRNS chunk comes before the pixels.
    for (int chunk = 0; opaque && chunk < 64; ++chunk) {
        unsigned char at[8];
        if (std::fread(at, 1, sizeof at, in) != sizeof at) {
            opaque = false;
            break;
        }
        if (std::memcmp(at + 4, "IDAT", 4) == 0) break;
        if (std::memcmp(at + 4, "tRNS", 4) == 0 ||
            std::fseek(in, static_cast<long>(BigEndian(at)) + 4, SEEK_CUR) != 0)
            opaque = false;
    }
    std::fclose(in);
    return opaque;
}

SDL_Surface* PngReader::Decode(const std::string& file, std::string& error) {
    SurfaceSink sink;
    const int result = DecodeInto(file, sink, error);
    if (result == 1) return sink.surface;
    if (sink.surface) SDL_FreeSurface(sink.surface);
    return result < 0 ? LoadOtherKind(file, error) : nullptr;
}

bool PngReader::DecodeBands(const std::string& file, int bandRows, const Band& band,
                            std::string& error) {
    BandSink sink(bandRows, band);
    const int result = DecodeInto(file, sink, error);
    if (result >= 0) return result == 1;
    SDL_Surface* whole = LoadOtherKind(file, error);
    if (!whole) return false;
    const bool ok = band(static_cast<const unsigned char*>(whole->pixels),
                         static_cast<size_t>(whole->pitch), 0, whole->h);
    SDL_FreeSurface(whole);
    if (!ok) error = "the picture was refused";
    return ok;
}

int PngReader::Decodes() {
    return decodes;
}

}  // namespace engine
