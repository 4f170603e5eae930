/*
 * Checks that pictures written as PNG come back unchanged when SDL_image, a separate decoder,
 * reads them. Both sides of a comparison go through RgbaBytes, so pixel format and row padding
 * drop out and only size, colour and alpha count. The fixture gives each test a directory of its
 * own for its files. The last test follows the whole path, from a scene through the renderer to
 * the file, and compares it with a frame drawn again in memory.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The picture as RGBA bytes, row after row, whatever its format and pitch.
std::vector<uint8_t> RgbaBytes(SDL_Surface* surface) {
    // RGBA32 means the byte order R, G, B, A on any machine. A source without alpha converts to
    // opaque pixels, so it compares equal to a file that has no alpha channel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<uint8_t> bytes;
    if (!rgba) return bytes;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows start pitch bytes apart, but only the first w * 4 bytes of each are pixels.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        bytes.insert(bytes.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return bytes;
}

// Every byte differs from its neighbours: colours, alpha from clear to opaque.
void FillPattern(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // The casts wrap at 256. Alpha is 0 at (0, 0) and 255 at (0, 15), as 15 * 17 = 255;
            // formats without alpha drop it.
            const Uint32 v =
                SDL_MapRGBA(s->format, static_cast<Uint8>(x * 7 + y), static_cast<Uint8>(y * 13),
                            static_cast<Uint8>(x ^ y), static_cast<Uint8>((x * 31 + y * 17) & 255));
            SDL_Rect px{x, y, 1, 1};
            // SDL_FillRect stores the mapped value without blending and copes with 3 as well as 4
            // bytes a pixel, so one loop serves all the formats.
            SDL_FillRect(s, &px, v);
        }
}

// Adds a temporary directory to the drawing set-up, made before each test and removed with its
// content afterwards.
class PngWriterTest : public DrawingTest {
  protected:
    fs::path dir;
    void SetUp() override {
        DrawingTest::SetUp();
        // The test name keeps the tests of one run apart, so none finds files left by another.
        dir = fs::temp_directory_path() /
              ("pairlink-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        DrawingTest::TearDown();
        fs::remove_all(dir);
    }
};

TEST_F(PngWriterTest, PicturesReadBackPixelForPixelInEveryFormat) {
    // One picture to write and read back; alphaInFile says whether the decoded file must have an
    // alpha channel.
    struct Case {
        const char* name;
        Uint32 format;
        int width, height;
        bool alphaInFile;
    };
    const Case cases[] = {
        {"rgba", SDL_PIXELFORMAT_RGBA32, 37, 23, true},
        {"argb", SDL_PIXELFORMAT_ARGB8888, 16, 9, true},
        {"rgb", SDL_PIXELFORMAT_RGB24, 33, 5, false},
        {"rgbx", SDL_PIXELFORMAT_RGB888, 7, 31, false},
        {"one pixel", SDL_PIXELFORMAT_RGBA32, 1, 1, true},
        // Tall enough to be compressed in several bands at once.
        {"tall rgba", SDL_PIXELFORMAT_RGBA32, 19, 300, true},
        {"tall rgb", SDL_PIXELFORMAT_RGB24, 21, 257, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height,
                                                             SDL_BITSPERPIXEL(c.format), c.format);
        ASSERT_NE(source, nullptr);
        FillPattern(source);
        const std::string file = (dir / (std::string(c.name) + ".png")).string();
        std::string error;
        ASSERT_TRUE(PngWriter::Write(file, source, error)) << error;

        SDL_Surface* back = IMG_Load(file.c_str());
        ASSERT_NE(back, nullptr) << IMG_GetError();
        EXPECT_EQ(back->w, c.width);
        EXPECT_EQ(back->h, c.height);
        // A mask of 0 means no alpha channel. The rgbx format has a fourth byte that carries
        // nothing, and it must not turn up as alpha in the file.
        EXPECT_EQ(back->format->Amask != 0, c.alphaInFile);
        EXPECT_EQ(RgbaBytes(back), RgbaBytes(source));

        // Into memory: the same bytes as the file.
        std::vector<unsigned char> memory;
        ASSERT_TRUE(PngWriter::Encode(source, memory, error)) << error;
        // Sized from the file, so a difference in length fails the comparison as well as a
        // difference in content.
        std::vector<unsigned char> onDisk(fs::file_size(file));
        SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        SDL_RWread(in, onDisk.data(), 1, onDisk.size());
        SDL_RWclose(in);
        EXPECT_EQ(memory, onDisk);
        SDL_FreeSurface(back);
        SDL_FreeSurface(source);
    }
}

TEST_F(PngWriterTest, RowsWithPaddingAreWrittenWithoutIt) {
    // 10 pixels a row, 64 bytes between rows: the padding must not leak in.
    const int width = 10, height = 6, pitch = 64;
    // Everything starts as 0xAB and the loop overwrites only the pixels: 40 of the 64 bytes in
    // each row, which leaves 24 bytes of padding. The highest pixel value is 39 + 5 * 40 = 239, so
    // nothing wraps.
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * height, 0xAB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            memory[y * pitch + x] = static_cast<uint8_t>(x + y * 40);
    // The surface borrows this memory and does not free it, so the vector must outlive the
    // surface.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(memory.data(), width, height, 32,
                                                             pitch, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(source, nullptr);
    const std::string file = (dir / "padded.png").string();
    std::string error;
    ASSERT_TRUE(PngWriter::Write(file, source, error)) << error;
    SDL_Surface* back = IMG_Load(file.c_str());
    ASSERT_NE(back, nullptr);
    std::vector<uint8_t> expected;
    // Takes the first 40 bytes of each row, which is what the file should hold.
    for (int y = 0; y < height; ++y)
        expected.insert(expected.end(), memory.begin() + y * pitch,
                        memory.begin() + y * pitch + width * 4);
    EXPECT_EQ(RgbaBytes(back), expected);
    SDL_FreeSurface(back);
    SDL_FreeSurface(source);
}

TEST_F(PngWriterTest, FailuresAnswerFalseWithAReasonAndLeaveNoFile) {
    // A valid picture, so the first failure can only come from the directory that does not exist.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    std::string error;
    EXPECT_FALSE(PngWriter::Write((dir / "no-such-dir" / "x.png").string(), source, error));
    EXPECT_FALSE(error.empty());

    // Cleared so that the reason checked next comes from the second call and not from the first.
    error.clear();
    const std::string file = (dir / "nothing.png").string();
    // The directory exists this time, so the null picture is the only cause, and the refusal must
    // not leave an empty file behind.
    EXPECT_FALSE(PngWriter::Write(file, nullptr, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(file));
    SDL_FreeSurface(source);
}

TEST_F(PngWriterTest, ScreenshotFileHoldsExactlyTheRenderedFrame) {
    // A frame with blending, a half-transparent group, a gradient-like row of
    // colours and text: everything the renderer's buffer can hold.
    auto* canvas = GameObject::Create("Canvas", true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    // The parent is set with false, so the child does not keep its world position; its place and
    // size then come from the two values assigned here.
    auto child = [&](Vector2 pos, Vector2 size) {
        auto* go = GameObject::Create("e", true);
        go->GetTransform()->SetParent(canvas->GetTransform(), false);
        go->GetAnchoredRect()->anchoredPosition = pos;
        go->GetAnchoredRect()->sizeDelta = size;
        return go;
    };
    child({}, {1080, 1920})->AddComponent<Image>()->color = {0.2f, 0.5f, 0.8f, 1};
    // Eight squares centred at x = -420 to 420 in steps of 120. Red rises from 0 to 1 while green
    // falls, and alpha goes from 0.3 to 1, so each blends differently with the background.
    for (int i = 0; i < 8; ++i)
        child({-420.0f + 120.0f * i, 300}, {100, 100})->AddComponent<Image>()->color = {
            i / 7.0f, 1 - i / 7.0f, 0.5f, 0.3f + i * 0.1f};
    GameObject* faded = child({0, -300}, {600, 200});
    faded->AddComponent<Image>()->color = {1, 1, 1, 1};
    faded->AddComponent<CanvasGroup>()->alpha = 0.4f;
    auto* label = child({0, 0}, {800, 200})->AddComponent<Text>();
    label->text = "PairLink 你好";
    label->fontSize = 64;

    const std::string file = (dir / "shot.png").string();
    // 270 x 480 is a quarter of the 1080 x 1920 background in each direction, so the shape is
    // kept.
    ASSERT_TRUE(Renderer::Screenshot(file, 270, 480));
    SDL_Surface* back = IMG_Load(file.c_str());
    ASSERT_NE(back, nullptr);
    // The same frame once more, straight from the renderer's buffer.
    SDL_Surface* frame = Renderer::DrawOffscreen(270, 480);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(back->w, frame->w);
    EXPECT_EQ(back->h, frame->h);
    EXPECT_EQ(RgbaBytes(back), RgbaBytes(frame));
    // Only the decoded picture is freed; the frame is the renderer's own buffer.
    SDL_FreeSurface(back);

    // The capture must exist before the failing call to catch its message. The echo is off only
    // around that call, which keeps an expected error out of the test output.
    LogCapture log;
    Log::SetEchoToStderr(false);
    EXPECT_FALSE(Renderer::Screenshot((dir / "missing" / "x.png").string(), 10, 10));
    Log::SetEchoToStderr(true);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "The screenshot could not be written: "));
}

}  // namespace
