#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

// Tells the window loop whether drawing the scene now would paint anything
// other than the picture already on screen. Every frame it walks the scene as
// drawing does (so canvas scalers lay out exactly as they would) and writes
// down everything the renderer reads: the target's size and clear colour, each
// canvas layer's clip and raster scale, and for each graphic in drawing order
// its matrix, group opacity, rectangle, colour, sprite and settings, or its
// label's text and style. Two frames with the same record paint the same pixels.
//
// Game code writes these values straight into public fields, so no setter
// could see every change; comparing what drawing reads catches them all,
// whoever made them (a tween, a task, a click, a clock label, a new scene).
// Whatever the renderer starts to read must be written down here as well.
class Sprite;

class FrameWatch {
  public:
    // Records the scene for a target of the given size; true when the record
    // differs from the previous call's (always on the first call and after
    // Invalidate). The record is kept for the next call either way.
    bool Changed(int width, int height, Color clearColor);
    // The next Changed answers true (the picture on screen was lost).
    void Invalidate() { _valid = false; }
    // Bytes in the last record.
    size_t RecordSize() const { return _record.size(); }

  private:
    DrawList _list;
    std::vector<unsigned char> _record;
    std::vector<unsigned char> _previous;
    // The sprites of the last record, kept alive until the next one is made:
    // a sprite at the same address is then the same sprite, never a new one
    // that took a dead one's place.
    std::vector<std::shared_ptr<Sprite>> _sprites;
    std::vector<std::shared_ptr<Sprite>> _previousSprites;
    bool _valid = false;
};

}  // namespace engine
