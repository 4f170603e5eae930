/*
 * Paints the background pictures from formulas and queues a job for each that saves it. A maker
 * starts with one opaque pass over every pixel: a vertical gradient, then its pattern, then the
 * darkened corners. That pass overwrites the canvas, so discs and bubbles must be drawn after it
 * and are not darkened at the corners. Fixed seeds make each run give the same picture.
 */
#include "AssetLayout.h"
#include "Generator.h"

namespace assetgen {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int W = BACKGROUND_WIDTH;
constexpr int H = BACKGROUND_HEIGHT;

// Fills the whole canvas from a per-pixel function of the pixel centre.
template <class Shader>
void Shade(Canvas& c, Shader shader) {
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            Color col = shader(x + 0.5f, y + 0.5f);
            // The alpha of the shader's colour is dropped. With alpha 1 the stored premultiplied
            // colour equals the plain one, so no multiplication is needed.
            c.At(x, y) = {col.r, col.g, col.b, 1.0f};
        }
    }
}

Color Over(Color base, Color top, float alpha) {
    // The alpha of the top colour goes into the weight and is set to 1 in the colour itself, so it
    // counts once.
    return Mix(base, WithAlpha(top, 1.0f), alpha * top.a);
}

Color Vertical(Color top, Color bottom, float y) {
    return Mix(top, bottom, SmoothStep(0.0f, 1.0f, y / H));
}

// Darkens the corners a little so the eye rests on the board.
float Vignette(float x, float y) {
    // The distance is scaled to the canvas, so the dark rim is an ellipse. At a corner dx is 0.67
    // and dy 0.69, about 0.96 together, which gives a strength near 0.14; below 0.45 nothing is
    // darkened.
    float dx = (x - W * 0.5f) / (W * 0.75f);
    float dy = (y - H * 0.5f) / (H * 0.72f);
    return SmoothStep(0.45f, 1.1f, std::sqrt(dx * dx + dy * dy)) * 0.16f;
}

Color Finish(Color c, float x, float y) {
    return Over(c, Rgb(0x1A1030), Vignette(x, y));
}

// Soft out-of-focus discs scattered at random (seeded, so always the same).
void Bokeh(Canvas& c, uint64_t seed, int count, float minR, float maxR, float maxAlpha) {
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        // The order of these four draws is part of the picture: one draw more or less changes
        // every later disc. Centres may lie up to 40 pixels outside, so that some discs are cut by
        // the edge.
        float cx = random.Range(-40.0f, W + 40.0f);
        float cy = random.Range(-40.0f, H + 40.0f);
        float r = random.Range(minR, maxR);
        float a = random.Range(maxAlpha * 0.35f, maxAlpha);
        // The right and lower ends are exclusive and the casts cut fractions off, hence 3 there
        // against 2. With cx 100.7 and r 30 the box covers columns 68 to 132, two spare on each
        // side for the soft edge.
        Box box{static_cast<int>(cx - r - 2), static_cast<int>(cy - r - 2),
                static_cast<int>(cx + r + 3), static_cast<int>(cy + r + 3)};
        c.Fill(
            box, [&](float x, float y) { return CircleSdf(x, y, cx, cy, r); },
            [&](float x, float y) {
                float d = std::hypot(x - cx, y - cy) / r;
                // Brighter towards the rim, like a lens highlight.
                return Rgb(0xFFFFFF, a * (0.55f + 0.45f * SmoothStep(0.6f, 1.0f, d)));
            });
    }
}

Canvas Sky() {
    Canvas c(W, H);
    Color top = Rgb(0x8FD6FF);
    Color bottom = Rgb(0x4C95E6);
    Shade(c, [&](float x, float y) { return Finish(Vertical(top, bottom, y), x, y); });
    Bokeh(c, 11, 46, 30.0f, 140.0f, 0.10f);
    return c;
}

Canvas Peach() {
    Canvas c(W, H);
    Color top = Rgb(0xFFC49A);
    Color bottom = Rgb(0xEE7890);
    Shade(c, [&](float x, float y) {
        Color base = Vertical(top, bottom, y);
        // Broad diagonal stripes with soft edges.
        float u = (x + y * 0.6f) / 90.0f;
        // The doubled distance from the middle of a period runs from 0 at u = 2.5 to 1 at u = 2 or
        // 3. Values above 0.5 are full stripe, so stripe and gap are each roughly half of the 90
        // pixels.
        float stripe = SmoothStep(0.35f, 0.5f, std::fabs(u - std::floor(u) - 0.5f) * 2.0f);
        base = Over(base, Rgb(0xFFFFFF), stripe * 0.07f);
        return Finish(base, x, y);
    });
    return c;
}

Canvas Lavender() {
    Canvas c(W, H);
    Color top = Rgb(0xCDBDFF);
    Color bottom = Rgb(0x7C7CDF);
    const float step = 90.0f;
    Shade(c, [&](float x, float y) {
        Color base = Vertical(top, bottom, y);
        // Polka dots on a staggered grid.
        float row = std::floor(y / step);
        // Odd rows move by half a step: dots sit at x = 45, 135 and so on in even rows, and at 0,
        // 90 and so on in odd ones.
        float ox = (static_cast<int>(row) % 2) ? step * 0.5f : 0.0f;
        float gx = std::fmod(x + ox, step) - step * 0.5f;
        float gy = std::fmod(y, step) - step * 0.5f;
        float d = std::hypot(gx, gy) - 11.0f;
        // The edge is one pixel wide: full cover at d = -0.5, none at d = 0.5.
        base = Over(base, Rgb(0xFFFFFF), Clamp01(0.5f - d) * 0.10f);
        return Finish(base, x, y);
    });
    return c;
}

Canvas Meadow() {
    Canvas c(W, H);
    Color top = Rgb(0xC4F2A8);
    Color bottom = Rgb(0x58BE7E);
    // Rolling hills in three layers towards the bottom; each hill line is a
    // function of x alone.
    std::vector<float> hills[3];
    for (int layer = 0; layer < 3; ++layer) {
        float horizon = H * (0.74f + 0.08f * layer);
        for (int x = 0; x < W; ++x) {
            float px = x + 0.5f;
            // One height per column is enough, so the sines are worked out once per column and not
            // for each pixel.
            hills[layer].push_back(horizon +
                                   46.0f * std::sin(px / (260.0f + 70.0f * layer) + layer * 1.7f) +
                                   20.0f * std::sin(px / 97.0f + layer));
        }
    }
    Shade(c, [&](float x, float y) {
        Color base = Vertical(top, bottom, y);
        // A warm glow at the top, like a sun behind the screen.
        float g = 1.0f - SmoothStep(0.0f, 700.0f, std::hypot(x - W * 0.8f, y + 100.0f));
        base = Over(base, Rgb(0xFFF6C8), g * 0.45f);
        for (const auto& hill : hills) {
            // The shader gets pixel centres, so the cast gives back the column: 7.5 becomes 7.
            // Pixels below a line are covered, and the tints add up to about 34 percent below all
            // three lines.
            float cover = Clamp01(y - hill[static_cast<int>(x)] + 0.5f);
            base = Over(base, Rgb(0x2F8F5A), cover * 0.13f);
        }
        return Finish(base, x, y);
    });
    return c;
}

Canvas Sunset() {
    Canvas c(W, H);
    Color top = Rgb(0xFFDC8C);
    Color bottom = Rgb(0xFF8A5E);
    const float cx = W * 0.5f;
    const float cy = -260.0f;
    const int rays = 22;
    Shade(c, [&](float x, float y) {
        Color base = Vertical(top, bottom, y);
        float angle = std::atan2(y - cy, x - cx);
        float r = std::hypot(x - cx, y - cy);
        // The ray count must be whole, or the pattern would not close around the circle.
        float wave = 0.5f + 0.5f * std::cos(angle * rays);
        float ray = SmoothStep(0.55f, 0.75f, wave) * (1.0f - SmoothStep(300.0f, 2100.0f, r));
        base = Over(base, Rgb(0xFFFFFF), ray * 0.10f);
        return Finish(base, x, y);
    });
    return c;
}

Canvas Ocean() {
    Canvas c(W, H);
    Color top = Rgb(0x86E6DD);
    Color bottom = Rgb(0x2A86BE);
    // Thin wavy bands across the screen: the wave is built from tables of
    // sines by column and by row.
    std::vector<float> sx1(W), sx2(W), cx2(W), sy(H), cy(H);
    for (int x = 0; x < W; ++x) {
        float px = x + 0.5f;
        sx1[x] = 28.0f * std::sin(px / 150.0f);
        sx2[x] = std::sin(px / 53.0f);
        cx2[x] = std::cos(px / 53.0f);
    }
    for (int y = 0; y < H; ++y) {
        float py = y + 0.5f;
        sy[y] = std::sin(py / 300.0f);
        cy[y] = std::cos(py / 300.0f);
    }
    Shade(c, [&](float x, float y) {
        Color base = Vertical(top, bottom, y);
        int ix = static_cast<int>(x);
        int iy = static_cast<int>(y);
        // This is 12 * sin(px / 53 + py / 300), split by the sine addition rule so that the tables
        // replace a sine per pixel.
        float wave = 12.0f * (sx2[ix] * cy[iy] + cx2[ix] * sy[iy]);
        float v = (y + sx1[ix] + wave) / 120.0f;
        // A band is brightest where the fraction of v is 0.5 and fades out 0.12 * 120, or about 14
        // pixels, to either side.
        float band = 1.0f - SmoothStep(0.0f, 0.12f, std::fabs(v - std::floor(v) - 0.5f));
        base = Over(base, Rgb(0xFFFFFF), band * 0.08f);
        return Finish(base, x, y);
    });
    // Rising bubbles: small rings.
    Random random(606);
    for (int i = 0; i < 40; ++i) {
        float bx = random.Range(20.0f, W - 20.0f);
        float by = random.Range(20.0f, H - 20.0f);
        float r = random.Range(8.0f, 30.0f);
        Box box{static_cast<int>(bx - r - 4), static_cast<int>(by - r - 4),
                static_cast<int>(bx + r + 5), static_cast<int>(by + r + 5)};
        c.Stroke(
            box, [&](float x, float y) { return CircleSdf(x, y, bx, by, r); }, 3.0f, 0.0f,
            Rgb(0xFFFFFF, 0.16f));
        // The highlight reaches at most about 0.68 r from the bubble's centre, so the ring's box
        // holds it too.
        c.FillColor(
            box,
            [&](float x, float y) {
                return CircleSdf(x, y, bx - r * 0.35f, by - r * 0.35f, r * 0.18f);
            },
            Rgb(0xFFFFFF, 0.22f));
    }
    return c;
}

}  // namespace

void AddBackgroundJobs(Output& out, std::vector<Job>& jobs) {
    // The order sets the numbers in the file names: Sky is 1 and Ocean is 6.
    Canvas (*makers[BACKGROUND_COUNT])() = {Sky, Peach, Lavender, Meadow, Sunset, Ocean};
    for (int i = 0; i < BACKGROUND_COUNT; ++i) {
        auto make = makers[i];
        // The job runs later, so the maker and index are copied, while the output is held by
        // reference and must outlive the jobs.
        jobs.push_back([&out, make, i](std::string& error) {
            const Canvas canvas = make();
            const std::string name = BackgroundName(i + 1);
            // The raw pixels after the PNG: the game reads them only while
            // they are not older than the PNG, so a picture replaced later wins.
            if (!out.SaveImage(name, canvas, error, true)) return false;
            // For all but the loading background the left side is already true, and no raw pixels
            // are written.
            return i + 1 != LOADING_BACKGROUND || out.SaveRawPixels(name, canvas, error, true);
        });
    }
}

}  // namespace assetgen
