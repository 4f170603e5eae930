/*
 * Small value types for positions, colours, rectangles and affine transforms, all defined in the
 * header. Vectors feed the matrix builders, whose results are chained by multiplication and then
 * applied to points or directions. In a product the right-hand matrix acts first, so the order of
 * factors matters throughout. Angles come in as degrees and are turned into radians only where the
 * sines and cosines are taken.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    // Compares the floats exactly, without a tolerance, so two results that differ only by
    // rounding are unequal.
    constexpr bool operator==(const Vector2&) const = default;
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // t is not clamped: from 0 to 10, a t of 1.5 gives 15. Callers that must stay between the ends
    // can pass t through Clamp01.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 can be passed wherever a Vector3 is expected and lands at z 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector2 XY() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
};

struct Color {
    // The default is opaque white, the neutral value of the product below.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Tints channel by channel, alpha included: 0.5 times 0.5 gives 0.25. Results are not clamped.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    // Transparent black. Since Lerp blends colour and alpha independently, halfway from White to
    // this is a grey of 0.5 with alpha 0.5.
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// An axis-aligned rectangle: position of its minimum corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool Contains(Vector2 p) const {
        // Both edges count as inside: with x 0 and width 10, a point at 10 is contained. Two
        // rectangles that share an edge therefore both contain a point on it.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

// A 4x4 affine matrix, column vectors: m[row][col].
struct Matrix4 {
    // Starts as the identity, so the builders below write only the cells that differ from it.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translate(Vector3 t) {
        Matrix4 r;
        r.m[0][3] = t.x;
        r.m[1][3] = t.y;
        r.m[2][3] = t.z;
        return r;
    }
    static Matrix4 Scale(Vector3 s) {
        Matrix4 r;
        r.m[0][0] = s.x;
        r.m[1][1] = s.y;
        r.m[2][2] = s.z;
        return r;
    }
    // Euler angles in degrees, applied z first, then x, then y.
    static Matrix4 Rotate(Vector3 euler) {
        float cx = std::cos(euler.x * DEG2RAD), sx = std::sin(euler.x * DEG2RAD);
        float cy = std::cos(euler.y * DEG2RAD), sy = std::sin(euler.y * DEG2RAD);
        float cz = std::cos(euler.z * DEG2RAD), sz = std::sin(euler.z * DEG2RAD);
        Matrix4 rx, ry, rz;
        // Each of the three turns about one axis and leaves that axis alone. With z at 90 degrees,
        // rz takes (1, 0, 0) to (0, 1, 0), up to rounding.
        rx.m[1][1] = cx, rx.m[1][2] = -sx, rx.m[2][1] = sx, rx.m[2][2] = cx;
        ry.m[0][0] = cy, ry.m[0][2] = sy, ry.m[2][0] = -sy, ry.m[2][2] = cy;
        rz.m[0][0] = cz, rz.m[0][1] = -sz, rz.m[1][0] = sz, rz.m[1][1] = cz;
        return ry * rx * rz;
    }
    static Matrix4 TRS(Vector3 t, Vector3 euler, Vector3 s) {
        // Unturned (most of a scene): the very values the products give.
        if (euler.x == 0 && euler.y == 0 && euler.z == 0) {
            // Scale stays on the diagonal and the translation is not scaled: with t.x 5 and s.x 2,
            // a point at x 1 goes to 7.
            Matrix4 r;
            r.m[0][0] = s.x;
            r.m[1][1] = s.y;
            r.m[2][2] = s.z;
            r.m[0][3] = t.x;
            r.m[1][3] = t.y;
            r.m[2][3] = t.z;
            return r;
        }
        // Read from the right: scale about the origin, then turn, then move. Another order would
        // scale or turn the translation too.
        return Translate(t) * Rotate(euler) * Scale(s);
    }

    Matrix4 operator*(const Matrix4& o) const {
        // The sums go into a separate matrix, because both operands are still being read while the
        // cells are filled.
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float v = 0;
                for (int k = 0; k < 4; ++k) v += m[i][k] * o.m[k][j];
                r.m[i][j] = v;
            }
        return r;
    }
    Vector3 MultiplyPoint(Vector3 p) const {
        // The point counts as having a fourth coordinate of 1, which brings in the translation
        // column. The bottom row is ignored, so there is no perspective divide.
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    Vector3 MultiplyVector(Vector3 p) const {
        // Leaves out the translation column, as a direction or offset must not move with the
        // origin. Scale still applies, so the length can change.
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
    // Inverse of an affine matrix; a singular one (a zero scale) answers identity.
    Matrix4 Inverse() const {
        float a = m[0][0], b = m[0][1], c = m[0][2];
        float d = m[1][0], e = m[1][1], f = m[1][2];
        float g = m[2][0], h = m[2][1], i = m[2][2];
        float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        // The limit also catches very small scales: 0.00001 on all three axes gives a determinant
        // of about 1e-15 and so the identity.
        if (std::fabs(det) < 1e-12f) return Identity();
        float inv = 1.0f / det;
        Matrix4 r;
        // The inverse of the upper 3x3 part is its transposed cofactors divided by the
        // determinant, hence the swapped row and column order of the letters.
        r.m[0][0] = (e * i - f * h) * inv;
        r.m[0][1] = (c * h - b * i) * inv;
        r.m[0][2] = (b * f - c * e) * inv;
        r.m[1][0] = (f * g - d * i) * inv;
        r.m[1][1] = (a * i - c * g) * inv;
        r.m[1][2] = (c * d - a * f) * inv;
        r.m[2][0] = (d * h - e * g) * inv;
        r.m[2][1] = (b * g - a * h) * inv;
        r.m[2][2] = (a * e - b * d) * inv;
        Vector3 t{m[0][3], m[1][3], m[2][3]};
        // Undoing p' = A p + t gives p = A⁻¹ p' - A⁻¹ t, so the translation must pass through the
        // finished 3x3 inverse before it is negated. For scale 2 and translation 6 the inverse has
        // scale 0.5 and translation -3: 1 goes to 8 and back to 1.
        Vector3 nt = r.MultiplyVector(t);
        r.m[0][3] = -nt.x;
        r.m[1][3] = -nt.y;
        r.m[2][3] = -nt.z;
        return r;
    }
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace engine
