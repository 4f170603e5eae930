#pragma once

#include "engine/GameObject.h"

namespace engine {

class Canvas;

// Maps the portrait reference canvas (1080 x 1920 units) onto the window. It
// sits on a root canvas and sets that canvas's size, position and scale so that
// canvas units map to window pixels: the width is matched, so the canvas is
// 1080 units wide and as tall as the window allows; when the window is wider
// than the reference shape the height is matched instead and the canvas keeps
// the reference size with bars left and right (letterboxing; drawing stays
// inside the canvas). Follows window resizes.
//
// Canvas coordinates have y up and the origin at the canvas centre. The world
// space of a scaled root canvas is the window in pixels with y up and the
// origin at the bottom left.
class CanvasScaler : public Component {
    PL_COMPONENT(CanvasScaler)
  public:
    Vector2 referenceResolution{1080, 1920};
    // False: always match the width, even on a wide window (the canvas then
    // gets shorter than the reference height and nothing is letterboxed).
    bool letterbox = true;

    // How the canvas lies on a window of a given size.
    struct Layout {
        float scale = 1;     // window pixels per canvas unit
        Vector2 canvasSize;  // in canvas units
        Rect viewport;       // the canvas in window pixels, origin top left
        bool letterboxed = false;
    };
    static Layout ComputeLayout(Vector2 reference, bool letterbox, int width, int height);
    Layout CurrentLayout() const;
    Layout LayoutFor(int width, int height) const;

    // Sets the canvas's rectangle transform for the current screen size (and
    // for a given one); does nothing when the values are already right.
    void Apply();
    void Apply(int width, int height);
    // Apply() on every enabled scaler.
    static void ApplyAll();

    // Window pixel (origin top left, y down) to canvas coordinates and back,
    // for the current screen size.
    Vector2 ScreenToCanvas(Vector2 pixel) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;
    // The reference canvas with its origin at the top left and y down (the
    // automation driver's coordinates) to a window pixel and back.
    Vector2 ReferenceToScreen(Vector2 reference) const;
    Vector2 ScreenToReference(Vector2 pixel) const;

    // The first enabled scaler on an active root canvas, or null.
    static CanvasScaler* Active();

    // The map from a root canvas's world space to window pixels of a target
    // of the given size, as drawing uses it: through the canvas scaler when the
    // canvas has one, else the canvas rectangle stretched over the window.
    static Matrix4 WorldToPixelMatrix(const Canvas& root, int width, int height);
    // The same map taken from the root canvas's own space (what its children's
    // local matrices multiply onto).
    static Matrix4 CanvasToPixelMatrix(const Canvas& root, int width, int height);
    // For input: a window pixel to the world space of a root canvas and back,
    // at the current screen size.
    static Vector2 PixelToWorld(const Canvas& root, Vector2 pixel);
    static Vector2 WorldToPixel(const Canvas& root, Vector3 world);
    // Hands these maps to the event system and the reference mapping of the
    // input; done when a scaler is enabled.
    static void InstallScreenMapping();

    void Configure(const Json& fields, TemplateContext& context) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace engine
