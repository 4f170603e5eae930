#pragma once

// The parts of the asset generator. Each part adds jobs that write files into
// the output tree; a job answers false with a message in error when it cannot.
// Jobs write different files, so they may run side by side.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Fonts.h"

namespace assetgen {

// Where generated files go: Images/<name>.png, Images/<name>.meta.json and
// Sound/<name>.wav under the root.
class Output {
  public:
    explicit Output(std::filesystem::path root) : _root(std::move(root)) {}

    bool Prepare(std::string& error);
    bool SaveImage(const std::string& name, const Canvas& canvas, std::string& error,
                   bool opaque = false);
    // The same pixels undecoded beside the PNG (AssetLayout.h says how).
    bool SaveRawPixels(const std::string& name, const Canvas& canvas, std::string& error,
                       bool opaque = false);
    // A nine-slice sprite: the picture and its border sidecar, in pixels, in
    // the order left, bottom, right, top.
    bool SaveNineSlice(const std::string& name, const Canvas& canvas,
                       const std::array<int, 4>& border, std::string& error);
    // Mono samples in -1..1, written as 16-bit PCM.
    bool SaveSound(const std::string& name, const std::vector<float>& samples, std::string& error);

    const std::filesystem::path& Root() const { return _root; }

  private:
    std::filesystem::path _root;
};

// One record of the gallery document.
struct GalleryEntry {
    int id = -1;
    std::string imgName;
    std::string name;
    std::string unlockType;
    int gold = 0;
    int typeCount = 0;
};

// Reads <configRoot>/Config/Gallery.json.
bool ReadGalleries(const std::filesystem::path& configRoot, std::vector<GalleryEntry>& galleries,
                   std::string& error);

// Checks that the generator has enough pictures for every gallery.
bool CheckGalleries(const std::vector<GalleryEntry>& galleries, std::string& error);

// One tile picture: the emoji centred on a transparent square.
Canvas TilePicture(const Fonts& fonts, char32_t codePoint, std::string& error);

using Job = std::function<bool(std::string& error)>;

void AddTilePictureJobs(const Fonts& fonts, const std::vector<GalleryEntry>& galleries, Output& out,
                        std::vector<Job>& jobs);
void AddBoardArtJobs(const Fonts& fonts, Output& out, std::vector<Job>& jobs);
void AddInterfaceArtJobs(const Fonts& fonts, Output& out, std::vector<Job>& jobs);
void AddBackgroundJobs(Output& out, std::vector<Job>& jobs);
void AddSoundJobs(Output& out, std::vector<Job>& jobs);
// Runs the jobs on a few threads. False with the error of the first failed
// job (in list order).
bool RunJobs(const std::vector<Job>& jobs, std::string& error);

bool MakeContactSheet(const Fonts& fonts, const std::vector<GalleryEntry>& galleries,
                      const std::filesystem::path& file, std::string& error);
// The tile background at a square size (128 in the asset tree).
Canvas MakeTileBackground(int size);
// The score star (also the star icon) at a square size.
Canvas MakeStar(int size);

// Shared drawing helpers.

// A soft drop shadow of a shape: the shape filled in the shadow colour,
// blurred, and drawn under whatever comes next.
template <class Sdf>
void DropShadow(Canvas& canvas, Sdf sdf, float alpha, int blur, int offsetY);

// A glossy rounded body: vertical gradient face, darker lower edge, outline
// and a soft highlight on the upper part.
struct BodyStyle {
    Color top;
    Color bottom;
    Color edge;
    Color outline;
    float radius = 16.0f;
    float edgeDepth = 8.0f;  // height of the 3D lower edge
    float outlineWidth = 3.0f;
    float gloss = 0.35f;     // alpha of the highlight
    float glossEnd = 0.48f;  // where the highlight ends, as a share of the face height
};
// Draws the body into the rectangle (x, y, w, h), the lower edge included.
void DrawBody(Canvas& canvas, float x, float y, float w, float h, const BodyStyle& style);

template <class Sdf>
void DropShadow(Canvas& canvas, Sdf sdf, float alpha, int blur, int offsetY) {
    Canvas shadow(canvas.Width(), canvas.Height());
    shadow.FillColor(
        shadow.Bounds(), [&](float x, float y) { return sdf(x, y - offsetY); },
        Color{0.23f, 0.14f, 0.08f, alpha});
    shadow.Blur(blur);
    canvas.Draw(shadow, 0, 0);
}

}  // namespace assetgen
