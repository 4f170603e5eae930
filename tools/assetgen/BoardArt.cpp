#include "AssetLayout.h"
#include "Generator.h"
#include "Palette.h"

namespace assetgen {

namespace {

using namespace palette;

// The tile body inside its 128-pixel square: left, top, width and height
// (the 3D lower edge included), corner radius and edge depth.
struct TileShape {
    float x, y, w, h, radius, edge;
};

TileShape TileGeometry(float k) {
    return {6.0f * k, 4.0f * k, 116.0f * k, 118.0f * k, 20.0f * k, 8.0f * k};
}

// Signed distance to the whole tile body (face and lower edge).
auto TileBodySdf(const TileShape& t) {
    return [t](float x, float y) {
        return RoundedBoxSdf(x, y, t.x + t.w * 0.5f, t.y + t.h * 0.5f, t.w * 0.5f, t.h * 0.5f,
                             t.radius);
    };
}

// A frame that hugs the tile body: a crisp band with a glow around it and a
// faint tint over the face. Used by the selection mark and the bomb hint.
Canvas TileFrame(Color strong, Color deep, float glowAlpha, float tintAlpha) {
    const int size = TILE_PICTURE_SIZE;
    Canvas c(size, size);
    TileShape t = TileGeometry(1.0f);
    auto body = TileBodySdf(t);
    Canvas glow(size, size);
    glow.Stroke(glow.Bounds(), body, 8.0f, 0.0f, WithAlpha(strong, glowAlpha));
    glow.Blur(3);
    c.Draw(glow, 0, 0);
    c.FillColor(
        c.Bounds(), [&](float x, float y) { return body(x, y) + 3.0f; },
        WithAlpha(strong, tintAlpha));
    c.Fill(
        c.Bounds(), [&](float x, float y) { return std::fabs(body(x, y) + 2.0f) - 3.0f; },
        [&](float, float y) { return Mix(strong, deep, Clamp01((y - t.y) / t.h)); });
    c.Stroke(c.Bounds(), body, 1.2f, 2.0f, Rgb(0xFFFFFF, 0.75f));
    return c;
}

}  // namespace

Canvas MakeStar(int size) {
    float k = size / 96.0f;
    float cx = size * 0.5f;
    float cy = size * 0.53f;
    std::vector<Point2> points = StarPoints(cx, cy, 38.0f * k, 17.0f * k, 5);
    float round = 5.0f * k;
    auto star = [&](float x, float y) { return PolygonSdf(x, y, points) - round; };
    Canvas c(size, size);
    DropShadow(c, star, 0.35f, static_cast<int>(2 * k), static_cast<int>(3 * k));
    c.FillColor(c.Bounds(), star, Rgb(STAR_DEEP));
    Color top = Rgb(0xFFF08A);
    Color bottom = Rgb(STAR);
    float y0 = cy - 43.0f * k;
    float y1 = cy + 36.0f * k;
    c.Fill(
        c.Bounds(), [&](float x, float y) { return star(x, y) + 3.0f * k; },
        [&](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); });
    // A lit upper-left half, like a faceted gem.
    c.Fill(
        c.Bounds(),
        [&](float x, float y) {
            float side = (x - cx) * 0.45f + (y - cy);
            return std::max(star(x, y) + 3.0f * k, side);
        },
        [&](float, float) { return Rgb(0xFFFFFF, 0.22f); });
    c.FillColor(
        c.Bounds(),
        [&](float x, float y) { return CircleSdf(x, y, cx - 9.0f * k, cy - 10.0f * k, 4.0f * k); },
        Rgb(0xFFFFFF, 0.85f));
    return c;
}

namespace {

// The link line seen across its width: a pale core, a golden band and a soft
// fading rim. d is the distance from the line's middle in pixels.
Color LineProfile(float d, float half) {
    float core = half * 0.38f;
    float band = half * 0.74f;
    if (d <= core) {
        return Rgb(LINE_CORE);
    }
    if (d <= band) {
        return Mix(Rgb(LINE_CORE), Rgb(LINE_EDGE), SmoothStep(core, band, d));
    }
    float fade = 1.0f - SmoothStep(band, half, d);
    return WithAlpha(Rgb(LINE_EDGE), fade * 0.9f);
}

// The right-hand arm: from the cell centre (left end) towards the right edge;
// even along its length so the game can stretch it.
Canvas LineArm(int length, int thickness) {
    Canvas c(length, thickness);
    float half = thickness * 0.5f;
    for (int y = 0; y < thickness; ++y) {
        Color col = LineProfile(std::fabs(y + 0.5f - half), half);
        for (int x = 0; x < length; ++x) {
            c.Blend(x, y, col, 1.0f);
        }
    }
    return c;
}

Canvas LineDot(int thickness) {
    Canvas c(thickness, thickness);
    float half = thickness * 0.5f;
    for (int y = 0; y < thickness; ++y) {
        for (int x = 0; x < thickness; ++x) {
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half);
            if (d < half) {
                c.Blend(x, y, LineProfile(d, half), 1.0f);
            }
        }
    }
    return c;
}

Canvas Ring(int size, float outer, float width, Color inner, Color outerColor, bool highlight) {
    Canvas c(size, size);
    float cx = size * 0.5f;
    float mid = outer - width * 0.5f;
    auto ring = [&](float x, float y) {
        return std::fabs(CircleSdf(x, y, cx, cx, mid)) - width * 0.5f;
    };
    c.Fill(c.Bounds(), ring, [&](float x, float y) {
        float d = std::hypot(x - cx, y - cx);
        return Mix(inner, outerColor, Clamp01((d - (outer - width)) / width));
    });
    if (highlight) {
        c.FillColor(
            c.Bounds(),
            [&](float x, float y) {
                return std::fabs(CircleSdf(x, y, cx, cx, mid - width * 0.1f)) - width * 0.12f;
            },
            Rgb(0xFFFFFF, 0.35f));
    }
    return c;
}

}  // namespace

Canvas MakeTileBackground(int size) {
    float k = size / 128.0f;
    Canvas c(size, size);
    TileShape t = TileGeometry(k);
    DropShadow(c, TileBodySdf(t), 0.38f, static_cast<int>(std::lround(3 * k)),
               static_cast<int>(std::lround(3 * k)));
    BodyStyle style{Rgb(TILE_FACE), Rgb(TILE_FACE_LOW), Rgb(TILE_EDGE), Rgb(TILE_OUTLINE), t.radius,
                    t.edge,         2.5f * k,           0.55f};
    DrawBody(c, t.x, t.y, t.w, t.h, style);
    return c;
}

namespace {

bool MakeBoardArt(const Fonts& fonts, Output& out, std::string& error) {
    const int size = TILE_PICTURE_SIZE;
    if (!out.SaveImage("board_tile", MakeTileBackground(size), error)) {
        return false;
    }
    if (!out.SaveImage("board_select", TileFrame(Rgb(SELECT), Rgb(SELECT_DEEP), 0.9f, 0.10f),
                       error)) {
        return false;
    }
    if (!out.SaveImage("board_bomb_hint", TileFrame(Rgb(BOMB), Rgb(BOMB_DEEP), 1.0f, 0.14f),
                       error)) {
        return false;
    }

    // The bomb marker: a warm rim inside the tile and a bomb badge on its
    // upper right corner.
    {
        Canvas c(size, size);
        TileShape t = TileGeometry(1.0f);
        auto body = TileBodySdf(t);
        Canvas rim(size, size);
        rim.Stroke(rim.Bounds(), body, 7.0f, 6.0f, Rgb(BOMB, 0.55f));
        rim.Blur(3);
        c.Draw(rim, 0, 0);
        float bx = 104.0f;
        float by = 22.0f;
        DropShadow(
            c, [&](float x, float y) { return CircleSdf(x, y, bx, by, 21.0f); }, 0.35f, 2, 2);
        c.FillColor(
            c.Bounds(), [&](float x, float y) { return CircleSdf(x, y, bx, by, 21.0f); },
            Rgb(BOMB_DEEP));
        c.FillColor(
            c.Bounds(), [&](float x, float y) { return CircleSdf(x, y, bx, by, 18.0f); },
            Rgb(0xFFF4E8));
        Canvas bomb = fonts.EmojiFitted(0x1F4A3, 30, error);
        if (bomb.Width() == 0) {
            return false;
        }
        c.Draw(bomb, static_cast<int>(bx) - bomb.Width() / 2,
               static_cast<int>(by) - bomb.Height() / 2);
        if (!out.SaveImage("board_bomb", c, error)) {
            return false;
        }
    }

    // The bomb countdown ring (filled radially by the game) and its track.
    if (!out.SaveImage("board_bomb_ring", Ring(size, 61.0f, 9.0f, Rgb(0xFF8A3D), Rgb(BOMB), true),
                       error) ||
        !out.SaveImage("board_bomb_ring_track",
                       Ring(size, 61.0f, 9.0f, Rgb(SHADOW, 0.25f), Rgb(SHADOW, 0.30f), false),
                       error)) {
        return false;
    }

    // The arms of a path piece, each from the cell centre to the cell edge.
    const int armLength = 80;
    const int armThickness = 24;
    Canvas right = LineArm(armLength, armThickness);
    Canvas left = right.FlippedX();
    Canvas up = right.RotatedLeft();
    Canvas down = left.RotatedLeft();
    if (!out.SaveImage("board_line_r", right, error) ||
        !out.SaveImage("board_line_l", left, error) || !out.SaveImage("board_line_u", up, error) ||
        !out.SaveImage("board_line_d", down, error) ||
        !out.SaveImage("board_line_dot", LineDot(armThickness), error)) {
        return false;
    }

    return out.SaveImage("board_star", MakeStar(96), error);
}

}  // namespace

void AddBoardArtJobs(const Fonts& fonts, Output& out, std::vector<Job>& jobs) {
    jobs.push_back([&fonts, &out](std::string& error) { return MakeBoardArt(fonts, out, error); });
}

}  // namespace assetgen
