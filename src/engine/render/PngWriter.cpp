#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace engine {

namespace {

// Room for compressed bytes that grows without filling itself: only what is
// written is ever touched.
struct Bytes {
    std::unique_ptr<unsigned char[]> buffer;
    size_t capacity = 0;
    size_t size = 0;  // bytes written, kept when growing
    unsigned char* data() const { return buffer.get(); }
    void Reserve(size_t wanted) {
        if (wanted <= capacity) return;
        std::unique_ptr<unsigned char[]> bigger(new unsigned char[wanted]);
        if (size > 0) std::memcpy(bigger.get(), buffer.get(), size);
        buffer = std::move(bigger);
        capacity = wanted;
    }
};

// One band of rows compressed on its own: raw deflate data that ends on a
// byte boundary (a sync flush) unless it is the last band, and the Adler-32
// sum of the bytes it stands for.
struct Band {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    Bytes data;
    uLong adler = 0;
    uLong inputBytes = 0;
    bool ok = false;
};

// Runs deflate until it has taken all its input (or, when flushing, until it
// has given out everything), making room in the band's data as needed.
bool Pump(z_stream& z, Bytes& data, int flush) {
    for (;;) {
        if (z.avail_out == 0) {
            data.size = z.total_out;
            data.Reserve(std::max<size_t>(data.capacity * 2, 1 << 16));
            z.next_out = data.data() + z.total_out;
            z.avail_out = static_cast<uInt>(data.capacity - z.total_out);
        }
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) return false;
        if (flush == Z_NO_FLUSH) {
            if (z.avail_in == 0) return true;
        } else if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END) return true;
        } else if (z.avail_out != 0) {
            return true;  // a flush is complete once deflate leaves room over
        }
    }
}

// Each row goes in as filter type 0 (none) followed by its pixels.
void CompressBand(const SDL_Surface* surface, size_t rowBytes, Band& band) {
    z_stream z{};
    // Negative window bits: raw deflate; the zlib header and sum are added once
    // for the whole picture.
    if (deflateInit2(&z, PngWriter::ZLIB_LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    band.inputBytes = static_cast<uLong>(band.rows) * static_cast<uLong>(rowBytes + 1);
    // Screens compress to about a tenth; more room is made when a quarter is not enough.
    band.data.Reserve(band.inputBytes / 4 + 1024);
    z.next_out = band.data.data();
    z.avail_out = static_cast<uInt>(band.data.capacity);
    band.adler = adler32(0L, Z_NULL, 0);
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    unsigned char filter = 0;
    bool ok = true;
    for (int r = 0; r < band.rows && ok; ++r) {
        auto* row = const_cast<unsigned char*>(pixels) +
                    static_cast<size_t>(band.firstRow + r) * static_cast<size_t>(surface->pitch);
        band.adler = adler32(band.adler, &filter, 1);
        band.adler = adler32(band.adler, row, static_cast<uInt>(rowBytes));
        z.next_in = &filter;
        z.avail_in = 1;
        ok = Pump(z, band.data, Z_NO_FLUSH);
        z.next_in = row;
        z.avail_in = static_cast<uInt>(rowBytes);
        ok = ok && Pump(z, band.data, Z_NO_FLUSH);
    }
    ok = ok && Pump(z, band.data, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    band.data.size = z.total_out;
    deflateEnd(&z);
    band.ok = ok;
}

// Bands of at least this many rows, at most this many at once: a 1080 x 1920
// screenshot is compressed by four threads. The count depends only on the
// picture, so a picture always makes the same file.
constexpr int MIN_BAND_ROWS = 64;
constexpr int MAX_BANDS = 4;

// The zlib stream of the picture's rows: a header, the bands one after the
// other, the Adler-32 sum of everything. False when zlib failed.
bool CompressRows(const SDL_Surface* surface, size_t rowBytes, std::vector<Band>& bands) {
    const int count = std::clamp(surface->h / MIN_BAND_ROWS, 1, MAX_BANDS);
    bands.clear();
    bands.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[i].firstRow = surface->h * i / count;
        bands[i].rows = surface->h * (i + 1) / count - bands[i].firstRow;
        bands[i].last = i == count - 1;
    }
    std::vector<std::thread> helpers;
    for (int i = 1; i < count; ++i)
        helpers.emplace_back(CompressBand, surface, rowBytes, std::ref(bands[i]));
    CompressBand(surface, rowBytes, bands[0]);
    for (std::thread& t : helpers) t.join();
    return std::all_of(bands.begin(), bands.end(), [](const Band& b) { return b.ok; });
}

// Where libpng's bytes go, and what went wrong. libpng leaves a failing call
// by a long jump, so everything it touches is plain data.
struct Sink {
    std::FILE* file = nullptr;
    std::vector<unsigned char>* memory = nullptr;
    char message[256] = {0};
};

void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    if (sink && sink->message[0] == 0)
        std::snprintf(sink->message, sizeof sink->message, "%s",
                      message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->memory) {
        sink->memory->insert(sink->memory->end(), data, data + length);
        return;
    }
    if (std::fwrite(data, 1, length, sink->file) != length) {
        std::snprintf(sink->message, sizeof sink->message, "%s", std::strerror(errno));
        png_error(png, "write failed");
    }
}

void OnFlush(png_structp) {}

// The file around the compressed rows: signature and header, the rows as one
// IDAT chunk per band (the first opens the zlib stream, the last closes it),
// the end chunk. Only plain data lives in this frame.
bool WriteChunks(Sink* sink, int width, int height, bool alpha, const unsigned char* head,
                 const Band* bands, int bandCount, const unsigned char* tail) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
    if (!png) {
        std::snprintf(sink->message, sizeof sink->message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink->message, sizeof sink->message, "libpng could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, OnWrite, OnFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    static const png_byte IDAT[5] = {'I', 'D', 'A', 'T', 0};
    static const png_byte IEND[5] = {'I', 'E', 'N', 'D', 0};
    for (int i = 0; i < bandCount; ++i) {
        const Band& band = bands[i];
        const png_uint_32 extra = (i == 0 ? 2u : 0u) + (i == bandCount - 1 ? 4u : 0u);
        png_write_chunk_start(png, IDAT, static_cast<png_uint_32>(band.data.size) + extra);
        if (i == 0) png_write_chunk_data(png, head, 2);
        png_write_chunk_data(png, band.data.data(), band.data.size);
        if (i == bandCount - 1) png_write_chunk_data(png, tail, 4);
        png_write_chunk_end(png);
    }
    png_write_chunk(png, IEND, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The surface as RGBA32 (with alpha) or RGB24 (without), converted when it is
// in another format; null with error set when it cannot be.
SDL_Surface* Prepared(SDL_Surface* surface, bool& alpha, bool& converted, std::string& error) {
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        error = "there is no picture to write";
        return nullptr;
    }
    // A palette may carry alpha per colour: such pictures keep it.
    alpha = surface->format->Amask != 0 || surface->format->palette != nullptr;
    const Uint32 wanted = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    converted = surface->format->format != wanted;
    if (!converted) return surface;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, wanted, 0);
    if (!copy) error = std::string("the picture could not be converted: ") + SDL_GetError();
    return copy;
}

bool EncodeSurface(SDL_Surface* surface, Sink& sink, std::string& error) {
    bool alpha = false, converted = false;
    SDL_Surface* rows = Prepared(surface, alpha, converted, error);
    if (!rows) return false;
    const bool locked = SDL_MUSTLOCK(rows) && SDL_LockSurface(rows) == 0;
    const size_t rowBytes = static_cast<size_t>(rows->w) * (alpha ? 4 : 3);
    std::vector<Band> bands;
    bool ok = CompressRows(rows, rowBytes, bands);
    if (locked) SDL_UnlockSurface(rows);
    const int width = rows->w, height = rows->h;
    if (converted) SDL_FreeSurface(rows);
    if (!ok) {
        error = "the picture could not be compressed";
        return false;
    }
    uLong adler = bands[0].adler;
    for (size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].inputBytes));
    // Deflate with a 32 KiB window, fastest level, no preset dictionary.
    const unsigned char head[2] = {0x78, 0x01};
    const unsigned char tail[4] = {
        static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
        static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    ok = WriteChunks(&sink, width, height, alpha, head, bands.data(),
                     static_cast<int>(bands.size()), tail);
    if (!ok) error = sink.message;
    return ok;
}

}  // namespace

bool PngWriter::Encode(SDL_Surface* surface, std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    Sink sink;
    sink.memory = &out;
    return EncodeSurface(surface, sink, error);
}

bool PngWriter::Write(const std::string& path, SDL_Surface* surface, std::string& error) {
    // A new file rather than a truncated old one: ext4 flushes a file that was
    // truncated and written again to disk as it is closed.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    Sink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file) {
        error = std::strerror(errno);
        return false;
    }
    // Large writes: a screenshot is about a megabyte.
    std::setvbuf(sink.file, nullptr, _IOFBF, 1 << 18);
    bool ok = EncodeSurface(surface, sink, error);
    if (std::fclose(sink.file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    // A half-written file is no picture (a device or a pipe is left alone).
    if (!ok && std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return ok;
}

}  // namespace engine
