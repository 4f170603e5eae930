#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

class Image;

// Triangles of an image in its own space (y up) with texture coordinates
// (v down, as pictures are stored).
struct Mesh {
    std::vector<Vector2> positions;
    std::vector<Vector2> uvs;
    std::vector<int> indices;
    // Only rectangles made by AddQuad (drawn as copies when nothing turns them).
    bool quadsOnly = true;
    void Clear() {
        positions.clear();
        uvs.clear();
        indices.clear();
        quadsOnly = true;
    }
    int AddVertex(Vector2 position, Vector2 uv) {
        positions.push_back(position);
        uvs.push_back(uv);
        return static_cast<int>(positions.size()) - 1;
    }
    // A rectangle from (x0, y0) to (x1, y1) with the texture corners u0..u1, v at y0 and v at y1.
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float vAtY0, float u1,
                 float vAtY1);
};

// What an image looks like inside rect: a simple picture (kept to its aspect
// when asked), nine slices (borders left, bottom, right, top in canvas units,
// shrunk together when the rectangle is smaller than they are) or partly
// filled. spriteSize is the picture's size in pixels (0 when there is none).
void BuildImageMesh(const Image& image, Rect rect, Vector2 spriteSize, const float border[4],
                    Mesh& out);

}  // namespace engine
