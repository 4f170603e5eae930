/*
 * Draws the interface pictures in code: panels, cards, buttons, bars, switches, icons and the
 * logo. Shapes are signed distance functions, negative inside, so adding a number to the distance
 * shrinks a shape, subtracting one grows it, and the minimum of two joins them. A typical piece
 * paints from back to front on a fresh canvas: drop shadow, body, then highlights.
 * MakeInterfaceArt renders these pieces and hands them to Output under their picture names,
 * stopping at the first failure with the reason in error. AddInterfaceArtJobs only queues that
 * work, with the ray burst as a job of its own; nothing is drawn until the jobs run.
 */
#include "Generator.h"
#include "Palette.h"

namespace assetgen {

namespace {

using namespace palette;

constexpr float PI = 3.14159265358979f;

Color Shadow(float alpha) {
    return Rgb(SHADOW, alpha);
}

// Darkens the inside of a shape along its upper edge, like a hollow.
template <class Sdf>
void InnerShadow(Canvas& c, Sdf sdf, float alpha, int blur, int offsetY) {
    // The shadow is built on a canvas of its own, so that the blur softens it alone and not what
    // the caller has already painted on c.
    Canvas s(c.Width(), c.Height());
    // The negated distance fills everything outside a copy of the shape moved down by offsetY.
    // With an offset of 4, the strip between the real upper edge and 4 pixels below it lies
    // outside the copy and so turns dark.
    s.FillColor(
        s.Bounds(), [&](float x, float y) { return -sdf(x, y - offsetY); }, Shadow(alpha));
    s.Blur(blur);
    // Cutting comes after the blur: the dark area also covers the canvas around the shape, and the
    // mask keeps just the part that falls inside the unmoved outline.
    Canvas mask(c.Width(), c.Height());
    mask.FillColor(mask.Bounds(), sdf, Rgb(0xFFFFFF));
    s.MaskBy(mask);
    c.Draw(s, 0, 0);
}

// One stretchable picture waiting to be saved. The border widths are in pixels and have to contain
// the rounded corners, because the part between them is what gets stretched.
struct NineSlice {
    std::string name;
    Canvas canvas;
    std::array<int, 4> border;  // left, bottom, right, top
};

// The shape and the DrawBody rectangle describe the same box in two ways, centre with half sizes
// and corner with full sizes, and must be changed together or the shadow parts from the body. Here
// centre 96, 93 with halves 88, 89 spans x 8 to 184 and y 4 to 182, which is the corner 8, 4 with
// size 176 by 178. The 10 rows left below hold the shadow. Card, TitleBar, Button and RoundButton
// pair their numbers the same way.
Canvas Panel() {
    Canvas c(192, 192);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 96, 93, 88, 89, 40); };
    DropShadow(c, shape, 0.35f, 5, 5);
    BodyStyle style{Rgb(PANEL_FACE),
                    Rgb(PANEL_FACE_LOW),
                    Rgb(PANEL_EDGE),
                    Rgb(PANEL_OUTLINE),
                    40.0f,
                    10.0f,
                    4.0f,
                    0.0f};
    DrawBody(c, 8, 4, 176, 178, style);
    // A thin light line just inside the outline.
    c.Stroke(
        c.Bounds(), [](float x, float y) { return RoundedBoxSdf(x, y, 96, 88, 88, 84, 40); }, 2.0f,
        7.0f, Rgb(0xFFFFFF, 0.8f));
    return c;
}

// A sunken area, so it has an inner shadow in place of a drop shadow.
Canvas PanelInner() {
    Canvas c(96, 96);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 48, 48, 44, 44, 22); };
    c.FillColor(c.Bounds(), shape, Rgb(PANEL_INNER));
    InnerShadow(c, shape, 0.30f, 3, 4);
    // This box is 2 pixels shorter at the top than the filled one (y 6 to 92 against 4 to 92), so
    // the light line follows the lower edge exactly but sits a little below the upper one, under
    // the inner shadow.
    c.Stroke(
        c.Bounds(), [](float x, float y) { return RoundedBoxSdf(x, y, 48, 49, 44, 43, 22); }, 1.5f,
        0.75f, Rgb(0xFFFFFF, 0.6f));
    return c;
}

Canvas Card() {
    Canvas c(160, 160);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 80, 79, 74, 73, 28); };
    DropShadow(c, shape, 0.28f, 4, 4);
    BodyStyle style{Rgb(CARD_FACE), Rgb(0xFFF9EE), Rgb(0xEBD3AE), Rgb(0xDDBF90),
                    28.0f,          6.0f,          2.0f,          0.0f};
    DrawBody(c, 6, 6, 148, 146, style);
    return c;
}

Canvas TitleBar() {
    Canvas c(192, 96);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 96, 48, 92, 44, 34); };
    DropShadow(c, shape, 0.3f, 3, 3);
    BodyStyle style{Rgb(TITLE_BAND),
                    Rgb(TITLE_BAND_LOW),
                    Rgb(0xC45E10),
                    Rgb(0x9C4A0C),
                    34.0f,
                    8.0f,
                    3.0f,
                    0.4f};
    style.glossEnd = 0.42f;
    DrawBody(c, 4, 4, 184, 88, style);
    return c;
}

Canvas Button(const ButtonColors& colors) {
    Canvas c(176, 120);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 88, 58, 82, 54, 36); };
    DropShadow(c, shape, 0.35f, 4, 4);
    BodyStyle style{Rgb(colors.top),
                    Rgb(colors.bottom),
                    Rgb(colors.edge),
                    Shade(Rgb(colors.edge), 0.8f),
                    36.0f,
                    10.0f,
                    4.0f,
                    0.45f};
    style.glossEnd = 0.42f;
    DrawBody(c, 6, 4, 164, 108, style);
    return c;
}

// The corner radius equals the half width of 56, so the ends are full half circles. The body is
// 118 high and 112 wide, which leaves 6 pixels of straight side between them.
Canvas RoundButton(const ButtonColors& colors) {
    Canvas c(128, 128);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 64, 61, 56, 59, 56); };
    DropShadow(c, shape, 0.35f, 4, 4);
    BodyStyle style{Rgb(colors.top),
                    Rgb(colors.bottom),
                    Rgb(colors.edge),
                    Shade(Rgb(colors.edge), 0.8f),
                    56.0f,
                    8.0f,
                    4.0f,
                    0.4f};
    style.glossEnd = 0.45f;
    DrawBody(c, 8, 2, 112, 118, style);
    return c;
}

// A see-through dark plate: the fill is only partly opaque, so what lies behind the counter shows
// through it.
Canvas Counter() {
    Canvas c(160, 72);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 80, 36, 76, 30, 22); };
    c.FillColor(c.Bounds(), shape, Shadow(0.38f));
    InnerShadow(c, shape, 0.35f, 2, 3);
    c.Stroke(c.Bounds(), shape, 2.0f, 1.0f, Rgb(0xFFFFFF, 0.45f));
    return c;
}

// A light plate with a dark groove inside it. Adding 3 to the distance pulls the groove in by 3
// pixels on every side, from x 2 to 126 down to 5 to 123 and from y 4 to 52 down to 7 to 49, and
// the uncovered rim stays white.
Canvas BarBackground() {
    Canvas c(128, 56);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 64, 28, 62, 24, 20); };
    c.FillColor(c.Bounds(), shape, Rgb(0xFFFFFF, 0.85f));
    c.FillColor(
        c.Bounds(), [&](float x, float y) { return shape(x, y) + 3.0f; }, Rgb(0x7A4B27));
    InnerShadow(
        c, [&](float x, float y) { return shape(x, y) + 3.0f; }, 0.5f, 2, 3);
    return c;
}

// The fill of a bar track of the given width: the same 8-pixel inset at any
// width, so a fill drawn at its own size lines up with a sliced track.
Canvas BarFill(int width = 128) {
    // The height matches BarBackground. The body covers y 10 to 46 inside a groove of 7 to 49,
    // leaving 3 pixels of groove above and below, and its corner radius of 14 is the track's 20
    // less the same 6 pixels of inset. Changing either function's numbers alone breaks the fit.
    Canvas c(width, 56);
    BodyStyle style{Rgb(BUTTON_GREEN.top),
                    Rgb(BUTTON_GREEN.bottom),
                    Rgb(BUTTON_GREEN.edge),
                    Rgb(BUTTON_GREEN.edge, 0.0f),
                    14.0f,
                    4.0f,
                    0.0f,
                    0.5f};
    style.glossEnd = 0.45f;
    // Taking 16 off the width keeps 8 clear pixels at each end: 128 gives a body of 112, and 840
    // gives 824.
    DrawBody(c, 8, 10, static_cast<float>(width - 16), 36, style);
    return c;
}

// Both states share one track and differ in colour and knob position, so the two pictures can be
// swapped in place.
Canvas Switch(bool on) {
    Canvas c(128, 68);
    auto track = [](float x, float y) { return RoundedBoxSdf(x, y, 64, 34, 60, 30, 30); };
    const ButtonColors& colors = on ? BUTTON_GREEN : BUTTON_GREY;
    c.FillColor(c.Bounds(), track, Rgb(colors.edge));
    c.Fill(
        c.Bounds(), [&](float x, float y) { return track(x, y) + 3.0f; },
        [&](float, float y) {
            // The gradient runs from the bottom colour at the upper edge to the top colour at the
            // lower one, the reverse of how the names read, which suits a hollow. The inset track
            // spans y 7 to 61, hence the offset 7 and the divisor 54.
            return Mix(Rgb(colors.bottom), Rgb(colors.top), Clamp01((y - 7.0f) / 54.0f));
        });
    InnerShadow(
        c, [&](float x, float y) { return track(x, y) + 3.0f; }, 0.35f, 2, 3);
    // The track runs from x 4 to 124 with end radius 30, so 34 and 94 are the centres of its round
    // ends and the knob sits evenly in either one.
    float kx = on ? 94.0f : 34.0f;
    auto knob = [&](float x, float y) { return CircleSdf(x, y, kx, 33, 24); };
    DropShadow(c, knob, 0.4f, 2, 3);
    // A greyer disc goes down first; the lighter face is 2.5 pixels smaller and 1 pixel higher, so
    // the grey shows as a rim that is thickest at the bottom.
    c.FillColor(c.Bounds(), knob, Rgb(0xE9E4DC));
    c.Fill(
        c.Bounds(), [&](float x, float y) { return CircleSdf(x, y, kx, 32, 21.5f); },
        [&](float, float y) { return Mix(Rgb(0xFFFFFF), Rgb(0xF1ECE4), Clamp01((y - 10) / 44)); });
    return c;
}

// A burst of 16 light wedges around a soft central glow, computed pixel by pixel because the
// brightness depends on both angle and radius.
Canvas Ray(int size) {
    Canvas c(size, size);
    const int rays = 16;
    float cx = size * 0.5f;
    float radius = size * 0.5f;
    Color light = Rgb(0xFFF1A8);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Half a pixel is added to measure from the pixel's centre. With an even size no
            // centre falls on the middle of the picture, so r does not reach zero.
            float dx = x + 0.5f - cx;
            float dy = y + 0.5f - cx;
            float r = std::hypot(dx, dy);
            if (r >= radius) {
                continue;
            }
            // Adding PI moves the angle into 0 to 2 PI. Without it std::fmod would return negative
            // remainders for half the circle and the wedges there would be misplaced.
            float angle = std::atan2(dy, dx) + PI;
            float sector = 2.0f * PI / rays;
            // The angle measured from the middle of its sector. A sector is 22.5 degrees, so this
            // runs from -11.25 to 11.25 and the wedge fills the part within 4.5 degrees of zero.
            float local = std::fmod(angle, sector) - sector * 0.5f;
            // Distance to the wedge's edge in pixels along the arc; a wedge
            // covers 40 % of its sector.
            float edge = (std::fabs(local) - sector * 0.2f) * std::max(r, 1.0f);
            // Turns the pixel distance into coverage over a one-pixel ramp: 0.5 or more outside
            // gives 0, exactly on the edge gives a half, and 0.5 inside gives 1.
            float wedge = Clamp01(0.5f - edge);
            // Rays weaken from 15 % of the radius and reach zero at the rim, so the circle has no
            // visible border. The glow is gone by 45 %: for size 512 that is about 115 pixels out.
            float fade = 1.0f - SmoothStep(radius * 0.15f, radius, r);
            float glow = (1.0f - SmoothStep(0.0f, radius * 0.45f, r)) * 0.55f;
            // The larger of the two is taken, not the sum, so the centre does not burn out where
            // glow and wedges overlap.
            float a = std::max(wedge * fade * 0.75f, glow);
            c.Blend(x, y, light, a);
        }
    }
    return c;
}

// The waiting indicator: twelve round beads on a ring, the lead bead bright
// gold and each one behind it fainter, so that turned a twelfth of a turn at
// a time the ring seems to chase its lead. Each bead has the soft shadow of
// the other pieces, so it reads on the dark waiting mask and on a light form.
Canvas Spinner(int size) {
    Canvas c(size, size);
    const int beads = 12;
    const float m = size * 0.5f;
    // At size 160 the ring radius is 57.6 and the largest bead 13.6, which leaves 8.8 pixels to
    // the canvas edge for the shadow.
    const float ring = size * 0.36f;
    for (int i = 0; i < beads; ++i) {
        // Bead 0 leads at the top; the others follow anticlockwise behind it.
        float angle = -PI * 0.5f - 2.0f * PI * static_cast<float>(i) / beads;
        float bx = m + ring * std::cos(angle);
        float by = m + ring * std::sin(angle);
        // Dividing by beads - 1 makes the last bead reach exactly 1. Over the ring the bead radius
        // falls from 8.5 % to 5.5 % of the size and the opacity from 1 to 0.2.
        float t = static_cast<float>(i) / (beads - 1);
        float radius = size * (0.085f - 0.03f * t);
        float alpha = 1.0f - 0.8f * t;
        auto bead = [&](float x, float y) { return CircleSdf(x, y, bx, by, radius); };
        // The shadow is scaled by the bead's own opacity; at full strength it would outweigh the
        // faint beads at the tail.
        DropShadow(c, bead, 0.3f * alpha, 2, 2);
        c.Fill(c.Bounds(), bead, [&](float, float y) {
            Color face =
                Mix(Rgb(STAR), Rgb(TITLE_BAND), Clamp01((y - (by - radius)) / (2 * radius)));
            return WithAlpha(Mix(face, Rgb(PANEL_FACE), t * 0.6f), alpha);
        });
    }
    return c;
}

// The shape fills the canvas to its edges, with no margin and no drop shadow.
Canvas LockCover() {
    Canvas c(128, 128);
    auto shape = [](float x, float y) { return RoundedBoxSdf(x, y, 64, 64, 64, 64, 20); };
    c.FillColor(c.Bounds(), shape, Rgb(0x2E2140, 0.58f));
    c.Stroke(c.Bounds(), shape, 2.0f, 1.0f, Rgb(0xFFFFFF, 0.25f));
    return c;
}

// The white symbols drawn for the icon buttons: a dark rim and a soft
// shadow keep them readable on any button colour.
template <class Sdf>
Canvas WhiteSymbol(int size, Sdf sdf) {
    // The order matters: the shadow lies at the back, then the dark copy grown by 3 pixels, then
    // the white symbol, which leaves just the 3-pixel rim of the dark copy in view. A symbol must
    // therefore keep some distance from the canvas edge.
    Canvas c(size, size);
    DropShadow(c, sdf, 0.35f, 2, 3);
    c.FillColor(
        c.Bounds(), [&](float x, float y) { return sdf(x, y) - 3.0f; }, Shadow(0.45f));
    c.Fill(c.Bounds(), sdf,
           [&](float, float y) { return Mix(Rgb(0xFFFFFF), Rgb(0xF3EEE6), Clamp01(y / size)); });
    return c;
}

float ArrowArcSdf(float x, float y, float cx, float cy, float r, float w, float from, float to) {
    // An arc of the circle from angle `from` to `to` (radians, increasing),
    // with a round start and a triangular head at its end.
    float angle = std::atan2(y - cy, x - cx);
    float mid = (from + to) * 0.5f;
    float half = (to - from) * 0.5f;
    // Measures the angle from the arc's middle, wrapped to the range -PI to PI, so arcs that cross
    // the jump in std::atan2 work. For the restart arrow the middle is 0.425 PI and the half span
    // 0.775 PI; a point at 1.1 PI is reported as -0.9 PI, which wraps to 0.675 PI and is rightly
    // inside. The span from `from` to `to` must stay under a full turn.
    float rel = std::remainder(angle - mid, 2.0f * PI);
    float band = std::fabs(std::hypot(x - cx, y - cy) - r) - w * 0.5f;
    float arc;
    if (std::fabs(rel) <= half) {
        arc = band;
    } else {
        // Beyond the arc's span the nearest part is one of its two ends, so the distance to the
        // end points, less half the width, gives round caps.
        float ax = cx + r * std::cos(from);
        float ay = cy + r * std::sin(from);
        float bx = cx + r * std::cos(to);
        float by = cy + r * std::sin(to);
        arc = std::min(std::hypot(x - ax, y - ay), std::hypot(x - bx, y - by)) - w * 0.5f;
    }
    // The head: a triangle at the end, pointing along the direction of travel.
    float ex = cx + r * std::cos(to);
    float ey = cy + r * std::sin(to);
    float tx = -std::sin(to);  // tangent, towards larger angles
    float ty = std::cos(to);
    float nx = std::cos(to);
    float ny = std::sin(to);
    // The head is wider than the band: for w = 12 it is 15 to each side of the ring line and its
    // tip lies 16.5 past the end. The tip reaches beyond `to`, so callers have to leave a gap
    // there.
    float head = w * 1.25f;
    std::vector<Point2> tri = {{ex + tx * head * 1.1f, ey + ty * head * 1.1f},
                               {ex + nx * head, ey + ny * head},
                               {ex - nx * head, ey - ny * head}};
    return std::min(arc, PolygonSdf(x, y, tri));
}

Canvas Coin(int size) {
    // All measures are given for a 96-pixel coin and scaled by k, so the proportions hold at other
    // sizes.
    float k = size / 96.0f;
    float c0 = size * 0.5f;
    Canvas c(size, size);
    auto rim = [&](float x, float y) { return CircleSdf(x, y, c0, c0, 42 * k); };
    DropShadow(c, rim, 0.35f, static_cast<int>(2 * k), static_cast<int>(3 * k));
    // Three discs of radius 42, 39 and 31 are stacked, each leaving a ring of the one below: the
    // dark rim, the raised border and the face.
    c.FillColor(c.Bounds(), rim, Rgb(0xB8650A));
    c.Fill(
        c.Bounds(), [&](float x, float y) { return CircleSdf(x, y, c0, c0, 39 * k); },
        [&](float, float y) { return Mix(Rgb(0xFFC94A), Rgb(0xE8890F), Clamp01(y / size)); });
    c.Fill(
        c.Bounds(), [&](float x, float y) { return CircleSdf(x, y, c0, c0, 31 * k); },
        [&](float, float y) { return Mix(Rgb(0xFFEB8A), Rgb(0xFFC22E), Clamp01(y / size)); });
    c.Stroke(
        c.Bounds(), [&](float x, float y) { return CircleSdf(x, y, c0, c0, 31 * k); }, 2.0f * k,
        0.0f, Rgb(0xE08A10));
    std::vector<Point2> star = StarPoints(c0, c0 + 1 * k, 17 * k, 8 * k, 5);
    c.FillColor(
        c.Bounds(), [&](float x, float y) { return PolygonSdf(x, y, star) - 1.5f * k; },
        Rgb(0xF0A21C));
    // The highlight is a circle test with y stretched 1.8 times about the middle, which flattens
    // it into an ellipse. At size 96 it is centred near 34, 32.4 and reaches 9 pixels sideways but
    // only 5 up and down.
    c.FillColor(
        c.Bounds(),
        [&](float x, float y) {
            return CircleSdf(x * 1.0f, (y - c0) * 1.8f + c0, c0 - 14 * k, c0 - 28 * k, 9 * k);
        },
        Rgb(0xFFFFFF, 0.7f));
    return c;
}

// An emoji icon: the glyph fitted into the square with a soft shadow.
Canvas EmojiIcon(const Fonts& fonts, char32_t cp, int size, std::string& error) {
    // The multiplication comes first because this is integer arithmetic: 88 / 96 on its own would
    // be 0. For a 96-pixel icon the glyph gets 88, leaving room for the shadow.
    Canvas glyph = fonts.EmojiFitted(cp, size * 88 / 96, error);
    // A canvas of zero width stands for failure. It is passed on as an empty canvas, which the
    // caller tests in the same way.
    if (glyph.Width() == 0) {
        return {};
    }
    Canvas c(size, size);
    int dx = (size - glyph.Width()) / 2;
    int dy = (size - glyph.Height()) / 2;
    // The shadow has its own canvas so that the blur leaves the glyph sharp.
    Canvas shadow(size, size);
    shadow.Draw(glyph.Tinted(Shadow(0.3f)), dx, dy + 2);
    shadow.Blur(2);
    c.Draw(shadow, 0, 0);
    c.Draw(glyph, dx, dy);
    return c;
}

// Builds the title in layers, from the back: blurred shadow, dark rim, outlined text, gradient
// text.
Canvas Logo(const Fonts& fonts) {
    const int size = 132;
    Canvas fill = fonts.Text("PairLink", size, Rgb(0xFFFFFF));
    // The text is drawn white first, so multiplying gives the gradient colour itself: white down
    // to 35 % of the height, then blending to gold, which is reached at 80 %.
    fill.MultiplyColor([&](float, float y) {
        return Mix(Rgb(0xFFFFFF), Rgb(0xFFD54A), SmoothStep(0.35f, 0.8f, y / fill.Height()));
    });
    Canvas outlined = fonts.OutlinedText("PairLink", size, Rgb(0xFFFFFF), 9, Rgb(0xE8681A));
    // Put the gradient text over the outline, then add a darker rim and a shadow.
    Canvas body(outlined.Width(), outlined.Height());
    body.Draw(outlined, 0, 0);
    // The shift of 9 is the outline width passed above; the two must stay equal for the gradient
    // letters to cover the white ones inside the outline.
    body.Draw(fill, 9, 9);
    Canvas c(body.Width() + 24, body.Height() + 24);
    Canvas rim(c.Width(), c.Height());
    // The body goes in at y 12, the rim at 16 and the shadow at 20, so the rim shows 4 pixels
    // below the letters and gives them thickness. The 24 added pixels put a margin of 12 around
    // the body.
    rim.Draw(body.Tinted(Rgb(0x8A3A0A)), 12, 16);
    rim.Blur(1);
    Canvas shadow(c.Width(), c.Height());
    shadow.Draw(body.Tinted(Shadow(0.45f)), 12, 20);
    shadow.Blur(5);
    c.Draw(shadow, 0, 0);
    c.Draw(rim, 0, 0);
    c.Draw(body, 12, 12);
    return c;
}

bool MakeInterfaceArt(const Fonts& fonts, Output& out, std::string& error) {
    // Each border has to cover the empty margin plus the corner radius. For the panel that is 8 +
    // 40 = 48 at the sides and 10 + 40 = 50 at the bottom, both within 56. Changing a drawing's
    // size or radius means checking its numbers here.
    std::vector<NineSlice> slices = {
        {"ui_panel", Panel(), {56, 56, 56, 56}},
        {"ui_panel_inner", PanelInner(), {28, 28, 28, 28}},
        {"ui_card", Card(), {48, 48, 48, 48}},
        {"ui_title_bar", TitleBar(), {48, 40, 48, 40}},
        {"ui_counter", Counter(), {36, 28, 36, 28}},
        {"ui_bar_bg", BarBackground(), {24, 24, 24, 24}},
        {"ui_bar_fill", BarFill(), {24, 24, 24, 24}},
    };
    const std::pair<const char*, ButtonColors> buttons[] = {
        {"green", BUTTON_GREEN}, {"blue", BUTTON_BLUE},     {"orange", BUTTON_ORANGE},
        {"red", BUTTON_RED},     {"purple", BUTTON_PURPLE}, {"grey", BUTTON_GREY},
    };
    for (const auto& [name, colors] : buttons) {
        // The bottom border is larger than the top one because the shadow sits below: 8 + 36 = 44
        // pixels are needed there against 4 + 36 = 40 above. A middle of 72 by 16 pixels is left
        // to stretch.
        slices.push_back({std::string("ui_btn_") + name, Button(colors), {52, 56, 52, 48}});
    }
    for (const NineSlice& s : slices) {
        if (!out.SaveNineSlice(s.name, s.canvas, s.border, error)) {
            return false;
        }
    }
    // Round buttons are saved as plain images, without borders.
    for (const auto& [name, colors] : buttons) {
        if (!out.SaveImage(std::string("ui_btn_round_") + name, RoundButton(colors), error)) {
            return false;
        }
    }

    Canvas white(8, 8);
    white.Clear(Rgb(0xFFFFFF));
    // The chain runs from left to right and ends at the first save that fails, so a later picture
    // is not even drawn after a failure.
    if (!out.SaveImage("ui_white", white, error) ||
        !out.SaveImage("ui_switch_on", Switch(true), error) ||
        !out.SaveImage("ui_switch_off", Switch(false), error) ||
        !out.SaveImage("ui_logo", Logo(fonts), error) ||
        !out.SaveImage("ui_bar_fill_long", BarFill(840), error) ||
        !out.SaveImage("ui_spinner", Spinner(160), error)) {
        return false;
    }
    Canvas lock = LockCover();
    // The padlock is fitted into 56 pixels and centred on the 128-pixel cover by halving what is
    // left over; a glyph 50 wide would start at x 39.
    Canvas padlock = fonts.EmojiFitted(0x1F512, 56, error);
    if (padlock.Width() == 0) {
        return false;
    }
    lock.Draw(padlock, (128 - padlock.Width()) / 2, (128 - padlock.Height()) / 2);
    if (!out.SaveImage("ui_lock", lock, error)) {
        return false;
    }

    // Icons, 96 x 96.
    const int size = 96;
    const std::pair<const char*, char32_t> emojiIcons[] = {
        {"icon_clock", 0x23F0},      {"icon_heart", 0x2764},  {"icon_hint", 0x1F4A1},
        {"icon_picture", 0x1F5BC},   {"icon_gift", 0x1F381},  {"icon_settings", 0x2699},
        {"icon_help", 0x2753},       {"icon_home", 0x1F3E0},  {"icon_sound", 0x1F50A},
        {"icon_sound_off", 0x1F507}, {"icon_music", 0x1F3B5}, {"icon_video", 0x1F3AC},
        {"icon_noads", 0x1F6AB},     {"icon_check", 0x2705},  {"icon_lock", 0x1F512},
        {"icon_trophy", 0x1F3C6},    {"icon_bomb", 0x1F4A3},  {"icon_bell", 0x1F514},
    };
    for (const auto& [name, cp] : emojiIcons) {
        Canvas icon = EmojiIcon(fonts, cp, size, error);
        if (icon.Width() == 0) {
            // Puts the icon's name in front of the drawing error, since one code point among many
            // would be hard to find otherwise.
            error = std::string(name) + ": " + error;
            return false;
        }
        if (!out.SaveImage(name, icon, error)) {
            return false;
        }
    }
    float m = size * 0.5f;
    // Two bars, 26 to 42 and 54 to 70 across, joined by taking the smaller distance.
    Canvas pause = WhiteSymbol(size, [&](float x, float y) {
        return std::min(RoundedBoxSdf(x, y, m - 14, m, 8, 26, 4),
                        RoundedBoxSdf(x, y, m + 14, m, 8, 26, 4));
    });
    Canvas play = WhiteSymbol(size, [&](float x, float y) {
        // The triangle reaches further right (26) than left (16) of the middle, which puts its
        // centre of area at x 46, close to the middle at 48. Growing it by 4 also rounds the
        // corners.
        std::vector<Point2> tri = {{m - 16, m - 26}, {m + 26, m}, {m - 16, m + 26}};
        return PolygonSdf(x, y, tri) - 4.0f;
    });
    Canvas close = WhiteSymbol(size, [&](float x, float y) {
        return std::min(SegmentSdf(x, y, m - 22, m - 22, m + 22, m + 22, 8),
                        SegmentSdf(x, y, m - 22, m + 22, m + 22, m - 22, 8));
    });
    Canvas restart = WhiteSymbol(size, [&](float x, float y) {
        // With y pointing down, larger angles run clockwise. The arc covers 1.55 PI, and the
        // remaining 0.45 PI is the gap that takes the arrow head.
        return ArrowArcSdf(x, y, m, m, 26, 12, -PI * 0.35f, PI * 1.2f);
    });
    Canvas shuffle = WhiteSymbol(size, [&](float x, float y) {
        // The second arrow is the first turned by half a circle: both its angles are larger by PI.
        // Each covers 0.75 PI, leaving a quarter PI before the next arrow for the head.
        return std::min(ArrowArcSdf(x, y, m, m, 27, 11, -PI * 0.95f, -PI * 0.2f),
                        ArrowArcSdf(x, y, m, m, 27, 11, PI * 0.05f, PI * 0.8f));
    });
    if (!out.SaveImage("icon_pause", pause, error) || !out.SaveImage("icon_play", play, error) ||
        !out.SaveImage("icon_close", close, error) ||
        !out.SaveImage("icon_restart", restart, error) ||
        !out.SaveImage("icon_shuffle", shuffle, error) ||
        !out.SaveImage("icon_gold", Coin(size), error)) {
        return false;
    }
    return out.SaveImage("icon_star", MakeStar(size), error);
}

}  // namespace

// The jobs keep references to fonts and out, so both must stay alive until the jobs have run.
void AddInterfaceArtJobs(const Fonts& fonts, Output& out, std::vector<Job>& jobs) {
    jobs.push_back(
        [&fonts, &out](std::string& error) { return MakeInterfaceArt(fonts, out, error); });
    jobs.push_back([&out](std::string& error) { return out.SaveImage("ui_ray", Ray(512), error); });
}

}  // namespace assetgen
