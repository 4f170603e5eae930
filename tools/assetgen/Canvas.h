#pragma once

// A small software canvas: premultiplied RGBA floats, shapes drawn from signed
// distance functions with one pixel of anti-aliasing, box blur for soft
// shadows, area resampling and PNG output. Everything is plain arithmetic, so
// the same drawing calls always give the same pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// 0xRRGGBB with an alpha.
inline Color Rgb(uint32_t hex, float alpha = 1.0f) {
    return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f,
            alpha};
}
inline Color Mix(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}
inline Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}
// Multiplies the colour channels (a shade of the same hue): below 1 darker.
inline Color Shade(Color c, float factor) {
    return {Clamp01(c.r * factor), Clamp01(c.g * factor), Clamp01(c.b * factor), c.a};
}
inline float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

struct Pixel {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;  // r, g, b are premultiplied by a
};

// An integer rectangle, x0/y0 inclusive, x1/y1 exclusive.
struct Box {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    Box Bounds() const { return {0, 0, _width, _height}; }

    Pixel& At(int x, int y) { return _pixels[static_cast<size_t>(y) * _width + x]; }
    const Pixel& At(int x, int y) const { return _pixels[static_cast<size_t>(y) * _width + x]; }

    void Clear(Color c);
    // Source-over of colour c, weighted by coverage 0..1.
    void Blend(int x, int y, Color c, float coverage);

    // Fills the shape whose signed distance (pixels, negative inside) is
    // sdf(x, y), coloured by paint(x, y), inside box. Points are pixel centres.
    template <class Sdf, class Paint>
    void Fill(Box box, Sdf sdf, Paint paint) {
        box = Clip(box);
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                float px = x + 0.5f;
                float py = y + 0.5f;
                float coverage = Clamp01(0.5f - sdf(px, py));
                if (coverage > 0.0f) {
                    Blend(x, y, paint(px, py), coverage);
                }
            }
        }
    }
    template <class Sdf>
    void FillColor(Box box, Sdf sdf, Color c) {
        Fill(box, sdf, [c](float, float) { return c; });
    }
    // Strokes the outline of a shape: a band of the given width centred on
    // the shape's edge, shifted inwards by inset.
    template <class Sdf>
    void Stroke(Box box, Sdf sdf, float width, float inset, Color c) {
        FillColor(
            box, [&](float x, float y) { return std::fabs(sdf(x, y) + inset) - width * 0.5f; }, c);
    }

    // Draws src with its top-left corner at (dx, dy), source-over.
    void Draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    // Keeps only the parts of this canvas where mask has alpha (destination-in).
    void MaskBy(const Canvas& mask);
    // Every pixel takes colour c with its own alpha times c's alpha.
    Canvas Tinted(Color c) const;
    // Gaussian-like blur: three box blurs of the given radius.
    void Blur(int radius);
    // Multiplies every pixel's colour (not alpha) by paint(x, y)'s colour.
    template <class Paint>
    void MultiplyColor(Paint paint) {
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                Color m = paint(x + 0.5f, y + 0.5f);
                Pixel& p = At(x, y);
                p.r *= m.r;
                p.g *= m.g;
                p.b *= m.b;
            }
        }
    }

    // The smallest box holding every pixel with alpha above threshold.
    Box OpaqueBounds(float threshold = 1.0f / 255.0f) const;
    Canvas Cropped(Box box) const;
    // Area-averaging resample to the given size.
    Canvas Resized(int width, int height) const;
    // Mirror and quarter-turn copies.
    Canvas FlippedX() const;
    Canvas RotatedLeft() const;  // a quarter turn counter-clockwise

    // Writes a PNG; opaque drops the alpha channel. False and a message on
    // failure.
    bool SavePng(const std::filesystem::path& path, bool opaque, std::string& error) const;

    // Straight-alpha 8-bit RGBA bytes, row by row.
    std::vector<uint8_t> ToRgba8() const;
    static Canvas FromRgba8(const uint8_t* rgba, int width, int height, int pitch);

  private:
    Box Clip(Box box) const;

    int _width = 0;
    int _height = 0;
    std::vector<Pixel> _pixels;
};

// Signed distance functions (pixels, negative inside).
float RoundedBoxSdf(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float CircleSdf(float x, float y, float cx, float cy, float radius);
float SegmentSdf(float x, float y, float ax, float ay, float bx, float by, float halfWidth);

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};
float PolygonSdf(float x, float y, const std::vector<Point2>& points);
// The outline of a star with n points, the first pointing up.
std::vector<Point2> StarPoints(float cx, float cy, float outer, float inner, int n);

// A deterministic random source (xorshift), the same sequence everywhere.
class Random {
  public:
    explicit Random(uint64_t seed) : _state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next();
    // Uniform in [0, 1).
    float Unit();
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

  private:
    uint64_t _state;
};

}  // namespace assetgen
