/*
 * Turns an image's rectangle and fill settings into triangles with texture coordinates.
 * BuildImageMesh empties the caller's mesh, fits the rectangle to the sprite's aspect if asked,
 * and passes it to the builder for the image's type, which appends to the mesh. Since y runs up
 * and v runs down, the bottom edge takes v = 1 and the top edge v = 0.
 */
#include "engine/render/ImageMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/widgets/Image.h"

namespace engine {

void Mesh::AddQuad(float x0, float y0, float x1, float y1, float u0, float vAtY0, float u1,
                   float vAtY1) {
    // Four corners in order around the rectangle; the two triangles share the diagonal from a to
    // c.
    int a = AddVertex({x0, y0}, {u0, vAtY0});
    int b = AddVertex({x1, y0}, {u1, vAtY0});
    int c = AddVertex({x1, y1}, {u1, vAtY1});
    int d = AddVertex({x0, y1}, {u0, vAtY1});
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

namespace {

Rect FitAspect(Rect r, Vector2 spriteSize) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteAspect = spriteSize.x / spriteSize.y;
    // A 200 x 100 sprite has aspect 2. In a 300 x 100 rectangle it becomes 200 wide, 50 in from
    // the left; in a 100 x 100 one it becomes 50 high, 25 up.
    if (r.width / r.height > spriteAspect) {
        float w = r.height * spriteAspect;
        return {r.x + (r.width - w) / 2, r.y, w, r.height};
    }
    float h = r.width / spriteAspect;
    return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

void AddSimple(Rect r, Mesh& out) {
    out.AddQuad(r.XMin(), r.YMin(), r.XMax(), r.YMax(), 0, 1, 1, 0);
}

void AddSliced(Rect r, Vector2 spriteSize, const float border[4], Mesh& out) {
    float l = border[0], b = border[1], rt = border[2], t = border[3];
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || (l <= 0 && b <= 0 && rt <= 0 && t <= 0)) {
        AddSimple(r, out);
        return;
    }
    // Borders keep their size unless the rectangle is too small for both.
    float sx = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1;
    // With bottom and top borders of 30 each in a height of 40 the scale is 2/3: both become 20
    // high and the middle row vanishes.
    float sy = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1;
    const float xs[4] = {r.XMin(), r.XMin() + l * sx, r.XMax() - rt * sx, r.XMax()};
    const float ys[4] = {r.YMin(), r.YMin() + b * sy, r.YMax() - t * sy, r.YMax()};
    // Taken from the unscaled borders, so a shrunken border shows its whole strip of the picture
    // squeezed, not cut off.
    const float us[4] = {0, l / spriteSize.x, 1 - rt / spriteSize.x, 1};
    const float vs[4] = {1, 1 - b / spriteSize.y, t / spriteSize.y, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                out.AddQuad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
}

// A point on the edge of the unit square [-1, 1]^2 in the direction of the angle.
Vector2 SquareEdge(float degrees) {
    float c = std::cos(degrees * DEG2RAD), s = std::sin(degrees * DEG2RAD);
    // The larger of the two is at least about 0.7, so the division is sound. At 30 degrees (0.87,
    // 0.5) becomes (1, 0.58).
    float m = std::max(std::fabs(c), std::fabs(s));
    return {c / m, s / m};
}

// Builds a fan of triangles around the centre. Each square corner inside the sweep gets its own
// vertex, as a straight edge past it would cut the corner off.
void AddRadial(Rect r, float amount, int origin, bool clockwise, Mesh& out) {
    // Origins: bottom, right, top, left.
    static const float START[4] = {-90, 0, 90, 180};
    const float start = START[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    float offsets[6];
    int n = 0;
    offsets[n++] = 0;
    float corners[4];
    int cn = 0;
    for (int k = 0; k < 4; ++k) {
        float corner = 45.0f + 90.0f * static_cast<float>(k);
        // How far the sweep turns before it reaches this corner, brought into 0 to 360. Clockwise
        // from the top (90), the corners give 45, 315, 225 and 135; a quarter fill sweeps 90,
        // keeps just the 45 and makes two triangles.
        float off = std::fmod(dir * (corner - start), 360.0f);
        if (off < 0) off += 360.0f;
        if (off <= 0 || off >= sweep) continue;
        // Kept in increasing order as they come (at most four).
        int at = cn++;
        while (at > 0 && corners[at - 1] > off) {
            corners[at] = corners[at - 1];
            --at;
        }
        corners[at] = off;
    }
    for (int k = 0; k < cn; ++k) offsets[n++] = corners[k];
    offsets[n++] = sweep;

    out.quadsOnly = false;
    const Vector2 centre = r.Center();
    const Vector2 half{r.width / 2, r.height / 2};
    auto vertex = [&](Vector2 unit) {
        return out.AddVertex({centre.x + unit.x * half.x, centre.y + unit.y * half.y},
                             {(unit.x + 1) / 2, (1 - unit.y) / 2});
    };
    int c = vertex({0, 0});
    int prev = vertex(SquareEdge(start));
    for (int k = 1; k < n; ++k) {
        int next = vertex(SquareEdge(start + dir * offsets[k]));
        out.indices.insert(out.indices.end(), {c, prev, next});
        prev = next;
    }
}

void AddFilled(const Image& image, Rect r, Mesh& out) {
    // Empty and full are settled here, so the cases below see a fraction strictly between 0 and 1,
    // and a full radial image stays a plain quad.
    const float f = Clamp01(image.fillAmount);
    if (f <= 0) return;
    if (f >= 1) {
        AddSimple(r, out);
        return;
    }
    switch (image.fillMethod) {
        case Image::FillMethod::HORIZONTAL:
            // The texture is cut along with the shape, not squeezed: at 0.25 of a width of 200,
            // origin 1 draws the right 50 with u from 0.75 to 1.
            if (image.fillOrigin == 1)
                out.AddQuad(r.XMax() - r.width * f, r.YMin(), r.XMax(), r.YMax(), 1 - f, 1, 1, 0);
            else
                out.AddQuad(r.XMin(), r.YMin(), r.XMin() + r.width * f, r.YMax(), 0, 1, f, 0);
            break;
        case Image::FillMethod::VERTICAL:
            if (image.fillOrigin == 1)
                out.AddQuad(r.XMin(), r.YMax() - r.height * f, r.XMax(), r.YMax(), 0, f, 1, 0);
            else
                out.AddQuad(r.XMin(), r.YMin(), r.XMax(), r.YMin() + r.height * f, 0, 1, 1, 1 - f);
            break;
        case Image::FillMethod::RADIAL360:
            AddRadial(r, f, image.fillOrigin, image.fillClockwise, out);
            break;
    }
}

}  // namespace

void BuildImageMesh(const Image& image, Rect rect, Vector2 spriteSize, const float border[4],
                    Mesh& out) {
    out.Clear();
    if (rect.width == 0 || rect.height == 0) return;
    Rect r = image.preserveAspect && image.type != Image::ImageType::SLICED
                 ? FitAspect(rect, spriteSize)
                 : rect;
    switch (image.type) {
        case Image::ImageType::SIMPLE:
            AddSimple(r, out);
            break;
        case Image::ImageType::SLICED:
            AddSliced(r, spriteSize, border, out);
            break;
        case Image::ImageType::FILLED:
            AddFilled(image, r, out);
            break;
    }
}

}  // namespace engine
