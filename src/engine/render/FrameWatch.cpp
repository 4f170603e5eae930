#include "engine/render/FrameWatch.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace engine {

namespace {

// Appends values as raw bytes; two records are compared byte for byte.
class Writer {
  public:
    explicit Writer(std::vector<unsigned char>& out) : _out(out) {}
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const size_t at = _out.size();
        _out.resize(at + sizeof(T));
        std::memcpy(_out.data() + at, &value, sizeof(T));
    }
    void Put(const std::string& text) {
        Put(text.size());
        _out.insert(_out.end(), text.begin(), text.end());
    }

  private:
    std::vector<unsigned char>& _out;
};

enum class Kind : unsigned char { OTHER, IMAGE, TEXT };

void PutRect(Writer& w, const Graphic& graphic) {
    AnchoredRect* rt =
        graphic.GetGameObject() ? graphic.GetGameObject()->GetAnchoredRect() : nullptr;
    w.Put(rt != nullptr);
    if (rt) w.Put(rt->GetRect());
}

void PutImage(Writer& w, const Image& image, std::vector<std::shared_ptr<Sprite>>& held) {
    w.Put(Kind::IMAGE);
    PutRect(w, image);
    w.Put(image.color);
    const Sprite* sprite = image.sprite.get();
    // The sprite by identity and pixel version: another picture, or the same
    // one with new pixels, shows as a change.
    w.Put(sprite);
    if (sprite) {
        held.push_back(image.sprite);
        w.Put(static_cast<const void*>(&sprite->surface));
        w.Put(sprite->version);
        w.Put(sprite->width);
        w.Put(sprite->height);
        w.Put(sprite->border);
    }
    w.Put(image.type);
    w.Put(image.fillMethod);
    w.Put(image.fillAmount);
    w.Put(image.fillOrigin);
    w.Put(image.fillClockwise);
    w.Put(image.preserveAspect);
}

void PutText(Writer& w, const Text& text) {
    w.Put(Kind::TEXT);
    PutRect(w, text);
    w.Put(text.text);
    w.Put(text.color);
    w.Put(text.fontSize);
    w.Put(text.alignment);
    w.Put(text.wrap);
    w.Put(text.bold);
    w.Put(text.outlineColor);
    w.Put(text.outlineWidth);
    w.Put(text.shadowColor);
    w.Put(text.shadowOffset);
    w.Put(text.shadowSoftness);
}

}  // namespace

bool FrameWatch::Changed(int width, int height, Color clearColor) {
    _previous.swap(_record);
    _record.clear();
    _previousSprites.swap(_sprites);
    _sprites.clear();
    Writer w(_record);
    w.Put(width);
    w.Put(height);
    w.Put(clearColor);
    _list.Build(width, height, true);
    w.Put(_list.LayerCount());
    for (int i = 0; i < _list.LayerCount(); ++i) {
        const DrawLayer& layer = _list.Layer(i);
        w.Put(layer.unitScale);
        w.Put(layer.clip);
        if (layer.clip) w.Put(layer.clipRect);
        w.Put(layer.items.size());
        for (const DrawItem& item : layer.items) {
            w.Put(item.toPixel);
            w.Put(item.alpha);
            if (auto* image = dynamic_cast<const Image*>(item.graphic))
                PutImage(w, *image, _sprites);
            else if (auto* text = dynamic_cast<const Text*>(item.graphic))
                PutText(w, *text);
            else
                w.Put(Kind::OTHER);
        }
    }
    const bool changed = !_valid || _record != _previous;
    _valid = true;
    _previousSprites.clear();
    return changed;
}

}  // namespace engine
