/*
 * Implements a floating-point picture with premultiplied alpha, along with the distance functions
 * and random numbers used to draw on it. Drawing, blurring and resampling work directly on the
 * premultiplied pixels; the colour is divided by alpha only on the way to 8-bit bytes, which are
 * copied into an SDL surface and written by libpng. Distances are negative inside a shape and
 * positive outside. Boxes include their left and top ends and exclude their right and lower ones.
 */
#include "Canvas.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace assetgen {

namespace {

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// WriteFastToDecode.
void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Written once, read at every start of the game: no row filter and the
// strongest compression, which the game decodes about twice as fast as
// SDL_image's default (adaptive filters) for files of about the same size.
// Only plain data lives in this frame: libpng leaves it by a long jump.
bool WriteFastToDecode(SDL_Surface* surface, std::FILE* out) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The first pass gets 0 and goes on; any later libpng error lands here with a nonzero value.
    // Both pointers are set before this point and not changed until cleanup, so they still hold
    // their values after the jump. The file and the surface stay with the caller.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Every other format is written as three bytes per pixel, so the caller must pass either
    // RGBA32 or RGB24.
    const bool alpha = surface->format->format == SDL_PIXELFORMAT_RGBA32;
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->w),
                 static_cast<png_uint_32>(surface->h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Rows are found by pitch, since SDL may pad them: three-byte pixels often do not fill a
    // multiple of four.
    for (int y = 0; y < surface->h; ++y)
        png_write_row(png, static_cast<png_bytep>(surface->pixels) + y * surface->pitch);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// The cast comes before the multiplication, so the pixel count is not computed in int. Neither
// length may be negative, as it would turn into a huge count.
Canvas::Canvas(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height) {}

// Replaces the pixels and does not blend, so a transparent colour erases the canvas.
void Canvas::Clear(Color c) {
    Pixel p{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    std::fill(_pixels.begin(), _pixels.end(), p);
}

// Takes a plain colour and premultiplies it here. Nothing is clipped, so the position must lie
// inside the canvas. White with alpha 0.5 at coverage 0.5 over opaque black gives a = 0.25: grey
// 0.25, alpha still 1.
void Canvas::Blend(int x, int y, Color c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0.0f) {
        return;
    }
    Pixel& p = At(x, y);
    float keep = 1.0f - a;
    p.r = c.r * a + p.r * keep;
    p.g = c.g * a + p.g * keep;
    p.b = c.b * a + p.b * keep;
    p.a = a + p.a * keep;
}

// A box fully outside comes back with its ends crossed: columns 10 to 20 on a canvas 5 wide become
// 10 to 5. Loops over it then do nothing, but its width is negative.
Box Canvas::Clip(Box box) const {
    return {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, _width),
            std::min(box.y1, _height)};
}

void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity) {
    Box box = Clip({dx, dy, dx + src.Width(), dy + src.Height()});
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const Pixel& s = src.At(x - dx, y - dy);
            float a = s.a * opacity;
            if (a <= 0.0f) {
                continue;
            }
            Pixel& p = At(x, y);
            float keep = 1.0f - a;
            // The source colour already contains its alpha, so it is scaled by the opacity alone;
            // using a here would darken soft edges.
            p.r = s.r * opacity + p.r * keep;
            p.g = s.g * opacity + p.g * keep;
            p.b = s.b * opacity + p.b * keep;
            p.a = a + p.a * keep;
        }
    }
}

void Canvas::MaskBy(const Canvas& mask) {
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            // The mask lies at the top left corner, and whatever it does not reach is erased. All
            // four channels are scaled to keep the colour premultiplied.
            float m = (x < mask.Width() && y < mask.Height()) ? mask.At(x, y).a : 0.0f;
            Pixel& p = At(x, y);
            p.r *= m;
            p.g *= m;
            p.b *= m;
            p.a *= m;
        }
    }
}

// Only the alpha of the picture survives, as a stencil for the new colour.
Canvas Canvas::Tinted(Color c) const {
    Canvas out(_width, _height);
    for (size_t i = 0; i < _pixels.size(); ++i) {
        float a = _pixels[i].a * c.a;
        out._pixels[i] = {c.r * a, c.g * a, c.b * a, a};
    }
    return out;
}

namespace {

// One box blur pass along rows (step 1) or columns (step width), with
// transparent pixels outside the canvas.
void BoxPass(std::vector<Pixel>& data, int count, int length, int stride, int step, int radius) {
    // The row or column is copied first because results go back into the same data, while the
    // sliding sum still needs the old values behind it.
    std::vector<Pixel> line(length);
    // The divisor stays the same at the borders, where cells outside count as transparent, so the
    // picture fades there.
    float norm = 1.0f / (2 * radius + 1);
    for (int c = 0; c < count; ++c) {
        size_t base = static_cast<size_t>(c) * stride;
        for (int i = 0; i < length; ++i) {
            line[i] = data[base + static_cast<size_t>(i) * step];
        }
        Pixel sum;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) {
                sum.r += line[i].r;
                sum.g += line[i].g;
                sum.b += line[i].b;
                sum.a += line[i].a;
            }
        }
        // The sum moves along by one cell at a time, so the cost does not grow with the radius.
        // With radius 3 at i = 5 it holds cells 2 to 8; cell 2 leaves and cell 9 enters.
        for (int i = 0; i < length; ++i) {
            Pixel& out = data[base + static_cast<size_t>(i) * step];
            out = {sum.r * norm, sum.g * norm, sum.b * norm, sum.a * norm};
            int leave = i - radius;
            int enter = i + radius + 1;
            if (leave >= 0) {
                sum.r -= line[leave].r;
                sum.g -= line[leave].g;
                sum.b -= line[leave].b;
                sum.a -= line[leave].a;
            }
            if (enter < length) {
                sum.r += line[enter].r;
                sum.g += line[enter].g;
                sum.b += line[enter].b;
                sum.a += line[enter].a;
            }
        }
    }
}

}  // namespace

// Three box passes come close to a Gaussian blur. Colour spreads up to three times the radius, so
// radius 3 needs 9 free pixels around a shape or the blur is cut off.
void Canvas::Blur(int radius) {
    if (radius <= 0 || _pixels.empty()) {
        return;
    }
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(_pixels, _height, _width, _width, 1, radius);
        BoxPass(_pixels, _width, _height, 1, _width, radius);
    }
    // Adding and subtracting floats can leave a sum slightly below zero where it should be empty.
    for (Pixel& p : _pixels) {
        p.a = std::max(p.a, 0.0f);
        p.r = std::max(p.r, 0.0f);
        p.g = std::max(p.g, 0.0f);
        p.b = std::max(p.b, 0.0f);
    }
}

Box Canvas::OpaqueBounds(float threshold) const {
    // Starts inside out, so the first pixel found sets all four sides: a lone pixel at (3, 4)
    // gives 3, 4, 4, 5. If none is found, the box is still inverted and an empty one is returned.
    Box box{_width, _height, 0, 0};
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            if (At(x, y).a > threshold) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
        }
    }
    if (box.Empty()) {
        return {};
    }
    return box;
}

Canvas Canvas::Cropped(Box box) const {
    box = Clip(box);
    // Clipping can make the result smaller than the box asked for, and a box outside the canvas
    // gives an empty picture instead of a negative size.
    Canvas out(std::max(box.Width(), 0), std::max(box.Height(), 0));
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x) {
            out.At(x, y) = At(box.x0 + x, box.y0 + y);
        }
    }
    return out;
}

namespace {

// Weights of the source cells that one destination cell covers, for an
// area-averaging resample along one axis.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> AreaTaps(int srcLen, int dstLen) {
    std::vector<Tap> taps(dstLen);
    // Source cells per destination cell. Both lengths must be above zero, which Resized checks
    // first.
    double scale = static_cast<double>(srcLen) / dstLen;
    for (int i = 0; i < dstLen; ++i) {
        double lo = i * scale;
        double hi = (i + 1) * scale;
        if (scale < 1.0) {
            // Enlarging: a tent over the two nearest source cells.
            double centre = (i + 0.5) * scale - 0.5;
            int left = static_cast<int>(std::floor(centre));
            double t = centre - left;
            int a = std::clamp(left, 0, srcLen - 1);
            int b = std::clamp(left + 1, 0, srcLen - 1);
            taps[i].first = std::min(a, b);
            taps[i].weights.assign(b - taps[i].first + 1, 0.0f);
            // At the borders both neighbours clamp to the same cell, so the weights are added, not
            // assigned. From 2 to 4 cells, cell 0 has its centre at -0.25 and gives source cell 0
            // the weights 0.25 and 0.75, in all 1.
            taps[i].weights[a - taps[i].first] += static_cast<float>(1.0 - t);
            taps[i].weights[b - taps[i].first] += static_cast<float>(t);
            continue;
        }
        int first = static_cast<int>(std::floor(lo));
        // The limit keeps a rounding error in hi from reaching past the last source cell. From 5
        // to 2 cells the scale is 2.5, and cell 0 takes source cells 0 to 2 with weights 0.4, 0.4
        // and 0.2.
        int last = std::min(static_cast<int>(std::ceil(hi)), srcLen) - 1;
        taps[i].first = first;
        for (int s = first; s <= last; ++s) {
            double overlap = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
            taps[i].weights.push_back(static_cast<float>(overlap / scale));
        }
    }
    return taps;
}

}  // namespace

// Resamples across first and then down, which costs far fewer reads than weighting a whole block
// for each pixel. Since colours are premultiplied, transparent pixels do not tint the edges.
Canvas Canvas::Resized(int width, int height) const {
    // With nothing to read or to fill, the result is a blank canvas of the wanted size.
    if (width <= 0 || height <= 0 || _width == 0 || _height == 0) {
        return Canvas(std::max(width, 0), std::max(height, 0));
    }
    std::vector<Tap> tx = AreaTaps(_width, width);
    std::vector<Tap> ty = AreaTaps(_height, height);
    Canvas across(width, _height);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel sum;
            const Tap& t = tx[x];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel& p = At(t.first + static_cast<int>(k), y);
                sum.r += p.r * t.weights[k];
                sum.g += p.g * t.weights[k];
                sum.b += p.b * t.weights[k];
                sum.a += p.a * t.weights[k];
            }
            across.At(x, y) = sum;
        }
    }
    Canvas out(width, height);
    for (int y = 0; y < height; ++y) {
        const Tap& t = ty[y];
        for (int x = 0; x < width; ++x) {
            Pixel sum;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel& p = across.At(x, t.first + static_cast<int>(k));
                sum.r += p.r * t.weights[k];
                sum.g += p.g * t.weights[k];
                sum.b += p.b * t.weights[k];
                sum.a += p.a * t.weights[k];
            }
            out.At(x, y) = sum;
        }
    }
    return out;
}

Canvas Canvas::FlippedX() const {
    Canvas out(_width, _height);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            out.At(x, y) = At(_width - 1 - x, y);
        }
    }
    return out;
}

Canvas Canvas::RotatedLeft() const {
    // Width and height change places. In a picture 80 wide, the pixel at (79, 0) goes to (0, 0)
    // and the one at (0, 0) to (0, 79).
    Canvas out(_height, _width);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            // The right edge becomes the top edge.
            out.At(y, _width - 1 - x) = At(x, y);
        }
    }
    return out;
}

namespace {

uint8_t To8(float v) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128. The clamp comes first because a
    // value outside 0 to 1 would not fit the byte.
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> bytes(_pixels.size() * 4);
    for (size_t i = 0; i < _pixels.size(); ++i) {
        const Pixel& p = _pixels[i];
        uint8_t* out = &bytes[i * 4];
        uint8_t a8 = To8(p.a);
        // Pixels whose alpha rounds to zero become all zero, which also avoids the division by
        // zero below.
        if (a8 == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        // Turns the colour back into a plain one: red 0.25 at alpha 0.5 is stored as 128 with
        // alpha 128.
        float inv = 1.0f / Clamp01(p.a);
        out[0] = To8(p.r * inv);
        out[1] = To8(p.g * inv);
        out[2] = To8(p.b * inv);
        out[3] = a8;
    }
    return bytes;
}

// The pitch is in bytes and may exceed four times the width. The colour is multiplied by alpha,
// the reverse of ToRgba8.
Canvas Canvas::FromRgba8(const uint8_t* rgba, int width, int height, int pitch) {
    Canvas out(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = row + x * 4;
            float a = s[3] / 255.0f;
            out.At(x, y) = {s[0] / 255.0f * a, s[1] / 255.0f * a, s[2] / 255.0f * a, a};
        }
    }
    return out;
}

bool Canvas::SavePng(const std::filesystem::path& path, bool opaque, std::string& error) const {
    std::vector<uint8_t> bytes = ToRgba8();
    SDL_Surface* surface = nullptr;
    // The opaque form simply leaves alpha out and does not blend with a backdrop, so it suits
    // pictures that cover their whole canvas.
    if (opaque) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 24, SDL_PIXELFORMAT_RGB24);
        if (surface) {
            for (int y = 0; y < _height; ++y) {
                auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
                for (int x = 0; x < _width; ++x) {
                    const uint8_t* s = &bytes[(static_cast<size_t>(y) * _width + x) * 4];
                    row[x * 3 + 0] = s[0];
                    row[x * 3 + 1] = s[1];
                    row[x * 3 + 2] = s[2];
                }
            }
        }
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            for (int y = 0; y < _height; ++y) {
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                            &bytes[static_cast<size_t>(y) * _width * 4],
                            static_cast<size_t>(_width) * 4);
            }
        }
    }
    if (!surface) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    bool written = out && WriteFastToDecode(surface, out);
    // The last buffered bytes may reach the disk only on closing, so a failed close counts as a
    // failed write.
    if (out && std::fclose(out) != 0) written = false;
    SDL_FreeSurface(surface);
    if (!written) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

float RoundedBoxSdf(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    // The corner cannot be rounder than half the shorter side, or the inner box would get a
    // negative size.
    radius = std::min({radius, halfW, halfH});
    float qx = std::fabs(x - cx) - (halfW - radius);
    float qy = std::fabs(y - cy) - (halfH - radius);
    float ox = std::max(qx, 0.0f);
    float oy = std::max(qy, 0.0f);
    // The root measures points beyond the inner box, the min term those within it. For half sides
    // of 10 and radius 2 the centre gives 0 - 8 - 2 = -10.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CircleSdf(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

float SegmentSdf(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    float px = x - ax;
    float py = y - ay;
    float dx = bx - ax;
    float dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Position of the nearest point along the segment, held between 0 and 1 so that the ends come
    // out round. A segment of no length is treated as a dot.
    float h = len2 > 0.0f ? Clamp01((px * dx + py * dy) / len2) : 0.0f;
    return std::hypot(px - dx * h, py - dy * h) - halfWidth;
}

float PolygonSdf(float x, float y, const std::vector<Point2>& v) {
    size_t n = v.size();
    if (n < 3) {
        // Fewer than three points enclose nothing, so every position counts as far outside.
        return 1e9f;
    }
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    // Pairs each point with the one before it, starting from the last, so the outline closes
    // without repeating its first point.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        float ex = v[j].x - v[i].x;
        float ey = v[j].y - v[i].y;
        float wx = x - v[i].x;
        float wy = y - v[i].y;
        // Neighbouring points must differ, as an edge of no length would divide zero by zero.
        float h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        float bx = wx - ex * h;
        float by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // One end counts and the other does not, so a ray through a shared corner is not counted
        // twice. Each edge crossed flips the sign, whichever way round the points run.
        bool c1 = y >= v[i].y;
        bool c2 = y < v[j].y;
        bool c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

std::vector<Point2> StarPoints(float cx, float cy, float outer, float inner, int n) {
    std::vector<Point2> points;
    const float pi = 3.14159265358979f;
    for (int i = 0; i < n * 2; ++i) {
        // Starts straight up, as y grows downwards, and alternates outer and inner points. Five
        // tips give ten points, 36 degrees apart.
        float angle = -pi / 2.0f + i * pi / n;
        float r = (i % 2 == 0) ? outer : inner;
        points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return points;
}

uint64_t Random::Next() {
    // A xorshift step. A state of 0 would stay 0 for ever, so the seed must not be 0.
    _state ^= _state << 13;
    _state ^= _state >> 7;
    _state ^= _state << 17;
    return _state;
}

float Random::Unit() {
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and never
    // rounds up to 1.
    return static_cast<float>((Next() >> 40) * (1.0 / 16777216.0));
}

}  // namespace assetgen
