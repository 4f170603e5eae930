/*
 * Checks that a sprite loaded from a PNG knows its size and borders at once, while its pixels are
 * decoded only when they are read or drawn. Helpers write pictures with known contents into a
 * temporary asset root, which the fixture sets up and removes again. The expected pixels come from
 * SDL_image, or from drawing a sprite already held in memory, and PngReader::Decodes() is compared
 * before and after a step to count the decoding. Further tests cover input that must be refused or
 * logged, raw pixel files beside a picture, and drawing straight into a frame.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/PngReader.h"
#include "engine/RegularFile.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The picture as RGBA bytes, row after row.
std::vector<uint8_t> RgbaBytes(SDL_Surface* surface) {
    // The conversion makes a new surface, which is freed here, and leaves the caller's surface
    // alone. If it fails, the result is an empty vector.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<uint8_t> bytes;
    if (!rgba) return bytes;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one at a time because the pitch may be larger than width * 4, and
        // padding bytes would spoil the comparisons.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        bytes.insert(bytes.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return bytes;
}

// One way of storing a PNG. WritePng hands the numbers to libpng as they are, so they must form a
// combination that the format allows.
struct Kind {
    const char* name;
    int colour;  // PNG_COLOR_TYPE_...
    int depth;
    int interlace;
    bool keyed;  // a tRNS chunk
};

// A PNG of the given kind with every value different from its neighbours.
void WritePng(const fs::path& file, const Kind& kind, int width, int height) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    // The assertion leaves only this helper, which is possible because it returns void. The
    // calling test runs on and fails later, where it needs the file.
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, kind.depth, kind.colour, kind.interlace,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9),
                          static_cast<png_byte>(i * 5)};
        png_set_PLTE(png, info, palette, 16);
        if (kind.keyed) {
            // Only the first four palette entries get an alpha value. PNG treats the entries
            // without one, here 4 to 15, as opaque.
            png_byte alpha[4] = {0, 80, 160, 255};
            png_set_tRNS(png, info, alpha, 4, nullptr);
        }
    } else if (kind.keyed) {
        // Only a pixel whose samples are all 3 would be transparent. Neighbouring samples written
        // below differ by 37, so no RGB pixel matches: the file has the chunk but no see-through
        // pixel.
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 3;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int bytesPerValue = kind.depth == 16 ? 2 : 1;
    // This is room for one or two whole bytes per value. At depth 4 two pixels share a byte, so
    // libpng reads only the first 15 of the 29 bytes for a row 29 pixels wide.
    std::vector<png_byte> row(static_cast<size_t>(width) * channels * bytesPerValue);
    // For Adam7 libpng asks for the whole picture seven times and picks the pixels of each pass
    // itself. The row contents must therefore depend on i and y alone, never on the pass.
    const int passes = kind.interlace == PNG_INTERLACE_ADAM7 ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            for (size_t i = 0; i < row.size(); ++i) {
                const int v = static_cast<int>(i * 37 + y * 11);
                // The remainder keeps an index inside the 16 palette entries. It also leaves the
                // upper half of the byte 0, so at depth 4 the first pixel of each pair is entry 0,
                // the fully clear one.
                row[i] = static_cast<png_byte>(kind.colour == PNG_COLOR_TYPE_PALETTE ? v % 16 : v);
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// Gives each test an asset root of its own and puts the previous one back afterwards. Tests write
// their files to root / "Images" and load them by a path without the extension, such as
// "Images/bg".
class LazySpriteTest : public DrawingTest {
  protected:
    fs::path root;
    std::string previousRoot;
    void SetUp() override {
        DrawingTest::SetUp();
        // The run's seed and the test's name go into the directory name, so two tests of one run
        // don't see each other's files.
        root =
            fs::temp_directory_path() /
            ("pairlink-lazy-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Images");
        previousRoot = Assets::Root();
        Assets::SetRoot(root.string());
    }
    void TearDown() override {
        DrawingTest::TearDown();
        // Cached assets are dropped before the directory is deleted, since a sprite goes back to
        // its file whenever its pixels are wanted again. The next test may also use the same asset
        // paths for other pictures.
        Assets::UnloadUnusedAssets();
        Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }
    GameObject* Canvas1080() {
        auto* canvas = GameObject::Create("Canvas", true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        return canvas;
    }
    // The size is in canvas units, so the image covers a 9:16 target of any resolution: on 270 x
    // 480 the scale is 0.25 and 1080 x 1920 units fill it exactly.
    Image* FullScreenImage(GameObject* canvas, const char* name) {
        auto* go = GameObject::Create(name, true);
        go->GetTransform()->SetParent(canvas->GetTransform(), false);
        go->GetAnchoredRect()->sizeDelta = {1080, 1920};
        return go->AddComponent<Image>();
    }
};

// Tests pick entries by index (0 is opaque RGB, 1 has alpha, 4 is a palette), and the table of
// opaque kinds follows this order. Add new kinds at the end and extend that table too.
const Kind KINDS[] = {
    {"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false},
    {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, false},
    {"grey", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, false},
    {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, false},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, false},
    {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 4, PNG_INTERLACE_NONE, true},
    {"rgb keyed", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, true},
    {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE, false},
    {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7, false},
};

// The odd size of 29 x 13 makes rows whose length is no round number and bands that don't divide
// evenly. SDL_image serves as the independent reference for the pixels.
TEST_F(LazySpriteTest, EveryKindOfPictureDecodesToWhatSdlImageGives) {
    for (const Kind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        const fs::path file = root / "Images" / "pic.png";
        WritePng(file, kind, 29, 13);
        SDL_Surface* expected = IMG_Load(file.string().c_str());
        ASSERT_NE(expected, nullptr);
        std::string error;
        SDL_Surface* decoded = PngReader::Decode(file.string(), error);
        ASSERT_NE(decoded, nullptr) << error;
        EXPECT_EQ(decoded->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        EXPECT_EQ(RgbaBytes(decoded), RgbaBytes(expected));

        // In bands of any height, the same rows in order.
        for (int bandRows : {1, 5, 13, 100}) {
            // Collects the bands into one picture. With 5 rows to a band the 13 rows arrive as 5,
            // 5 and 3, and with 100 they fit into a single band.
            std::vector<uint8_t> joined;
            int nextRow = 0;
            ASSERT_TRUE(PngReader::DecodeBands(
                file.string(), bandRows,
                [&](const unsigned char* pixels, size_t pitch, int firstRow, int count) {
                    // Each band must start where the last one ended, so a skipped, repeated or
                    // swapped band fails here even if its pixels look right.
                    EXPECT_EQ(firstRow, nextRow);
                    nextRow = firstRow + count;
                    for (int r = 0; r < count; ++r)
                        joined.insert(joined.end(), pixels + r * pitch,
                                      pixels + r * pitch + 29 * 4);
                    return true;
                },
                error))
                << error;
            EXPECT_EQ(nextRow, 13);
            EXPECT_EQ(joined, RgbaBytes(expected)) << "bands of " << bandRows;
        }
        int width = 0, height = 0;
        EXPECT_TRUE(PngReader::ReadSize(file.string(), width, height));
        EXPECT_EQ(width, 29);
        EXPECT_EQ(height, 13);
        SDL_FreeSurface(decoded);
        SDL_FreeSurface(expected);
    }
}

TEST_F(LazySpriteTest, APictureIsDecodedOnlyWhenItsPixelsAreWanted) {
    WritePng(root / "Images" / "bg.png", KINDS[0], 40, 30);
    // The stream is a temporary that closes at the end of this statement, so the borders are on
    // disk before the sprite is loaded.
    std::ofstream(root / "Images" / "bg.meta.json") << R"({"border": [1, 2, 3, 4]})";
    const int before = PngReader::Decodes();
    auto sprite = Assets::Load<Sprite>("Images/bg");
    ASSERT_TRUE(sprite);
    // Size and borders are known at once, the pixels are not read yet.
    EXPECT_EQ(sprite->width, 40);
    EXPECT_EQ(sprite->height, 30);
    EXPECT_FLOAT_EQ(sprite->border[3], 4);
    EXPECT_FALSE(sprite->surface.InMemory());
    EXPECT_TRUE(
        static_cast<bool>(sprite->surface));  // asking whether there are pixels reads nothing
    EXPECT_EQ(PngReader::Decodes(), before);

    // Asked for, they are decoded once and kept.
    SDL_Surface* pixels = sprite->surface;
    // Turning the sprite's surface into an SDL_Surface pointer is what triggers the decoding. The
    // reads after it use the kept pixels, so the counter rises by one in total.
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->w, 40);
    EXPECT_EQ(sprite->surface->h, 30);
    EXPECT_TRUE(sprite->surface.InMemory());
    EXPECT_EQ(PngReader::Decodes(), before + 1);

    // Let go, they come back from the file the same.
    const std::vector<uint8_t> first = RgbaBytes(pixels);
    // After this call the pointer taken above may no longer be used, which is why the bytes were
    // copied first.
    EXPECT_TRUE(sprite->surface.Release());
    EXPECT_FALSE(sprite->surface.InMemory());
    EXPECT_EQ(RgbaBytes(sprite->surface), first);
    // Pixels made in memory have no file to come back from: they stay.
    SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    // The sprite keeps its own hold on the pixels, as they are still there after the caller frees
    // its surface on the next line.
    auto inMemory = Sprite::FromSurface(made, "made");
    SDL_FreeSurface(made);
    EXPECT_FALSE(inMemory->surface.Release());
    EXPECT_TRUE(inMemory->surface.InMemory());
}

TEST_F(LazySpriteTest, DrawingFromTheFileLooksExactlyLikeDrawingDecodedPixels) {
    // Alpha from clear to opaque and an opaque picture: both upload paths.
    for (const Kind& kind : {KINDS[1], KINDS[0], KINDS[4]}) {
        SCOPED_TRACE(kind.name);
        // The same file name is written anew for each kind. Without the reset and the unloading,
        // the load below could hand back the cached sprite of the previous kind.
        World::Reset();
        Assets::UnloadUnusedAssets();
        WritePng(root / "Images" / "pic.png", kind, 67, 91);
        auto fromFile = Assets::Load<Sprite>("Images/pic");
        ASSERT_TRUE(fromFile);
        SDL_Surface* loaded = IMG_Load((root / "Images" / "pic.png").string().c_str());
        auto decoded = Sprite::FromSurface(loaded, "decoded");
        SDL_FreeSurface(loaded);

        GameObject* canvas = Canvas1080();
        Image* image = FullScreenImage(canvas, "Pic");
        image->sprite = decoded;
        image->color = {1, 1, 1, 0.8f};
        // The frame stays the renderer's, so nothing here frees it, and its bytes are copied out
        // before ReleaseOffscreen.
        const std::vector<uint8_t> expected = RgbaBytes(Renderer::DrawOffscreen(270, 480));
        Renderer::ReleaseOffscreen();

        image->sprite = fromFile;
        EXPECT_EQ(RgbaBytes(Renderer::DrawOffscreen(270, 480)), expected);
        // The texture was filled from the file: the sprite holds no copy.
        EXPECT_FALSE(fromFile->surface.InMemory());
        Renderer::ReleaseOffscreen();
    }
}

// The template is loaded and assigned but replaced before the first draw, so only the level
// picture may cost a decode. The counter is read after both loads, which would hide a decode at
// load time; the check on the template's surface covers that picture.
TEST_F(LazySpriteTest, APictureReplacedBeforeItIsDrawnIsNeverDecoded) {
    WritePng(root / "Images" / "template.png", KINDS[0], 54, 96);
    WritePng(root / "Images" / "level.png", KINDS[1], 54, 96);
    GameObject* canvas = Canvas1080();
    Image* background = FullScreenImage(canvas, "Background");
    background->sprite = Assets::Load<Sprite>("Images/template");
    auto templateSprite = background->sprite;
    // The screen puts its own picture in before anything is drawn.
    background->sprite = Assets::Load<Sprite>("Images/level");
    const int before = PngReader::Decodes();
    ASSERT_NE(Renderer::DrawOffscreen(270, 480), nullptr);
    EXPECT_EQ(PngReader::Decodes(), before + 1);
    EXPECT_FALSE(templateSprite->surface.InMemory());
    // Drawn again, nothing more is decoded.
    Renderer::DrawOffscreen(270, 480);
    // At 54 x 96 the picture is scaled up to the target and gets its texture in the first frame.
    // One that matches the target's size would be decoded again in the second frame.
    EXPECT_EQ(PngReader::Decodes(), before + 1);
}

TEST_F(LazySpriteTest, ABrokenPictureIsLoggedOnceAndDrawnAsPlainColour) {
    // A good header in front of nothing.
    WritePng(root / "Images" / "good.png", KINDS[0], 20, 20);
    std::string bytes;
    {
        std::ifstream in(root / "Images" / "good.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep them whole and break
    // off inside the next chunk. Loading succeeds from the header, and the fault shows only when
    // the pixels are wanted.
    std::ofstream(root / "Images" / "broken.png", std::ios::binary) << bytes.substr(0, 40);
    auto sprite = Assets::Load<Sprite>("Images/broken");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 20);

    GameObject* canvas = Canvas1080();
    Image* image = FullScreenImage(canvas, "Broken");
    image->sprite = sprite;
    image->color = {0, 1, 0, 1};
    LogCapture log;
    // The expected error is kept off the console while the capture still records it. The echo has
    // to be switched on again afterwards, since the setting is not tied to this test.
    Log::SetEchoToStderr(false);
    SDL_Surface* frame = Renderer::DrawOffscreen(270, 480);
    Renderer::DrawOffscreen(270, 480);
    EXPECT_EQ(sprite->surface.Get(), nullptr);
    Log::SetEchoToStderr(true);
    ASSERT_NE(frame, nullptr);
    int lines = 0;
    // Two draws and one direct request have each asked for the pixels by now, so a sprite that
    // forgot its failure would log more than one line.
    for (const LogLine& line : log.Lines())
        if (line.text.find("Picture could not be read: ") == 0) ++lines;
    EXPECT_EQ(lines, 1);
    const std::vector<uint8_t> pixels = RgbaBytes(frame);
    // This is the middle of the 270 x 480 frame: row 240, column 135, four bytes to a pixel.
    // Offset 0 is red and 1 is green.
    EXPECT_EQ(pixels[(240 * 270 + 135) * 4 + 1], 255);  // green, no picture
    EXPECT_EQ(pixels[(240 * 270 + 135) * 4 + 0], 0);

    // Not a PNG inside at all: refused at once, as before.
    std::ofstream(root / "Images" / "text.png") << "not a picture";
    EXPECT_FALSE(Assets::Load<Sprite>("Images/text"));
}

// A PNG of nothing but its signature and header chunk, declaring a size.
void WriteHeaderOnly(const fs::path& file, uint32_t width, uint32_t height, int colour = 6) {
    // The layout is 8 bytes of signature, 4 of length (13), 4 of chunk type, 13 of data and 4 of
    // checksum, 33 in all. The bytes not listed start as 0, which also sets compression, filter
    // and interlace to 0.
    unsigned char head[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the highest byte first: 4097 is 0x1001 and becomes 00 00 10 01.
        head[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        head[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    head[24] = 8;
    head[25] = static_cast<unsigned char>(colour);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, but not its
    // length. It has to be right, or a reader could reject the file for that instead of its size.
    const uLong crc = crc32(crc32(0, nullptr, 0), head + 12, 17);
    for (int i = 0; i < 4; ++i) head[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
}

// Counts the lines that hold the text anywhere, each line once, so a shorter text also counts
// lines with different endings.
int CountLines(const LogCapture& log, const std::string& text) {
    int lines = 0;
    for (const LogLine& line : log.Lines())
        if (line.text.find(text) != std::string::npos) ++lines;
    return lines;
}

// The bound applies to each side by itself and includes 4096: a picture of 4097 x 16 is refused
// although it has few pixels, while 4096 x 4096 gets its sprite.
TEST_F(LazySpriteTest, APictureLargerThanTheGameCanShowIsRefusedFromItsHeader) {
    struct Case {
        const char* name;
        uint32_t width, height;
        int colour;
        bool refused;
    };
    const Case cases[] = {{"huge", 1'000'000, 1'000'000, 6, true},
                          {"wide", 4097, 16, 6, true},
                          {"tall palette", 16, 4097, 3, true},
                          {"largest", 4096, 4096, 6, false}};
    Log::SetEchoToStderr(false);
    for (const Case& c : cases) {
        const fs::path file = root / "Images" / (std::string(c.name) + ".png");
        WriteHeaderOnly(file, c.width, c.height, c.colour);
        // A capture made anew for each case keeps the lines of earlier cases out of the check
        // below.
        LogCapture log;
        auto sprite = Assets::Load<Sprite>(std::string("Images/") + c.name);
        EXPECT_EQ(!sprite, c.refused) << c.name;
        const std::string line =
            "Picture is larger than 4096 x 4096, drawn as missing: " + file.string() + " (" +
            std::to_string(c.width) + " x " + std::to_string(c.height) + ")";
        EXPECT_EQ(log.Contains(LogLevel::ERROR, line), c.refused) << c.name;
        // A file that grows past the bound after its size was read is refused
        // by the decoder too, before it asks for the pixels' memory.
        std::string error;
        SDL_Surface* pixels = PngReader::Decode(file.string(), error);
        // Nothing can be decoded in any case, since the files end after the header. For "largest"
        // that is the only reason, so the message about the bound is asked for only where the size
        // is refused.
        EXPECT_EQ(pixels, nullptr) << c.name;
        if (c.refused) {
            EXPECT_NE(error.find("larger than 4096 x 4096"), std::string::npos) << error;
        }
        if (pixels) SDL_FreeSurface(pixels);
    }
    Log::SetEchoToStderr(true);
}

TEST_F(LazySpriteTest, AMissingPictureIsSaidOnceByItsPath) {
    LogCapture log;
    Log::SetEchoToStderr(false);
    // Loading the same missing path three times may log one line only. The other path then adds
    // its own, which makes two in total.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Assets::Load<Sprite>("Images/img_fruit_3"));
    EXPECT_FALSE(Assets::Load<Sprite>("Images/img_fruit_4"));
    Log::SetEchoToStderr(true);
    EXPECT_EQ(
        CountLines(log, "Picture not found: " + (root / "Images" / "img_fruit_3.png").string()), 1);
    EXPECT_EQ(CountLines(log, "Picture not found: "), 2);
}

// Pipes, devices and directories in the place of an asset are refused at once.
TEST_F(LazySpriteTest, OnlyRegularFilesAreReadAsAssets) {
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does so
    // here, so a loader that opened it the plain way would hang instead of failing.
    ASSERT_EQ(::mkfifo((root / "Images" / "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "Images" / "text.json").c_str(), 0600), 0);
    fs::create_directories(root / "Images" / "folder.png");
    LogCapture log;
    Log::SetEchoToStderr(false);
    EXPECT_FALSE(Assets::Load<Sprite>("Images/pipe"));
    EXPECT_FALSE(Assets::Load<TextAsset>("Images/text"));
    EXPECT_FALSE(Assets::Load<Sprite>("Images/folder"));
    Log::SetEchoToStderr(true);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Asset is not a regular file, refused: " +
                                                  (root / "Images" / "pipe.png").string()));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Asset is not a regular file, refused: " +
                                                  (root / "Images" / "text.json").string()));
    // The opened file is what is tested, so one swapped in after the lookup
    // is refused too.
    for (const char* file : {"/dev/zero", "/dev/null"}) {
        std::string error;
        // Both devices open without trouble, so a check that the file opens is not enough. Reading
        // /dev/zero would never come to an end.
        EXPECT_EQ(OpenRegularFile(file, error), nullptr) << file;
        EXPECT_EQ(error, "not a regular file") << file;
    }
    std::string error, text;
    EXPECT_FALSE(ReadRegularFile((root / "Images" / "pipe.png").string(), text, error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(PngReader::Decode((root / "Images" / "pipe.png").string(), error));
    int width = 0, height = 0;
    EXPECT_FALSE(PngReader::ReadSize("/dev/zero", width, height));
}

}  // namespace

namespace {

// Raw pixels beside a picture: the header (magic, width, height), then rows.
void WriteRawPixels(const fs::path& file, const char* magic, uint32_t width, uint32_t height,
                    const std::vector<uint8_t>& rgba) {
    // Takes exactly 8 characters, so the magic must be at least that long. With the two sides the
    // header comes to 16 bytes, and a 29 x 13 picture makes a file of 16 + 1508 bytes.
    std::string bytes(magic, 8);
    // The sides are stored lowest byte first, the other way round from a PNG header: 29 becomes 1D
    // 00 00 00.
    for (uint32_t side : {width, height})
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((side >> (8 * i)) & 0xFF);
    bytes.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

// The raw file is used when its magic, size and length fit and it is no older than the PNG. In the
// other cases the reader must fall back to the PNG without reporting an error.
TEST_F(LazySpriteTest, RawPixelsBesideAPictureAreReadOnlyWhileTheyMatchIt) {
    const fs::path png = root / "Images" / "bg.png";
    const fs::path raw = root / "Images" / "bg.rgba";
    WritePng(png, KINDS[0], 29, 13);
    SDL_Surface* decoded = IMG_Load(png.string().c_str());
    ASSERT_NE(decoded, nullptr);
    const std::vector<uint8_t> fromPng = RgbaBytes(decoded);
    SDL_FreeSurface(decoded);
    // Other pixels than the PNG's, so that the answer tells which was read.
    std::vector<uint8_t> other(fromPng.size());
    // The XOR changes every byte, so no part of one picture can pass for the other.
    for (size_t i = 0; i < other.size(); ++i) other[i] = static_cast<uint8_t>(fromPng[i] ^ 0x5A);

    struct Case {
        const char* name;
        const char* magic;
        uint32_t width, height;
        size_t cut;  // bytes left off the end
        int age;     // seconds the raw file is newer (+) or older (-) than the PNG
        bool read;
    };
    // Each refused row breaks a single condition. 13 x 29 needs as many bytes as 29 x 13, so only
    // the sides in the header can give that one away.
    const Case cases[] = {
        {"matching and newer", "RGBA8RAW", 29, 13, 0, 1, true},
        {"matching and as old", "RGBA8RAW", 29, 13, 0, 0, true},
        {"older than the picture", "RGBA8RAW", 29, 13, 0, -1, false},
        {"another size", "RGBA8RAW", 13, 29, 0, 1, false},
        {"cut short", "RGBA8RAW", 29, 13, 1, 1, false},
        {"another kind of file", "RGBA8BAD", 29, 13, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = other;
        bytes.resize(bytes.size() - c.cut);
        WriteRawPixels(raw, c.magic, c.width, c.height, bytes);
        // This must come after the writing, which sets the file's time itself. Times are set
        // relative to the PNG, so the result doesn't depend on how fast the test runs.
        fs::last_write_time(raw, fs::last_write_time(png) + std::chrono::seconds(c.age));
        const std::vector<uint8_t>& expected = c.read ? other : fromPng;

        std::string error;
        SDL_Surface* whole = PngReader::Decode(png.string(), error);
        ASSERT_NE(whole, nullptr) << error;
        EXPECT_EQ(RgbaBytes(whole), expected);
        SDL_FreeSurface(whole);
        std::vector<uint8_t> joined;
        // Decoding in bands has to make the same choice between the two files as decoding whole.
        ASSERT_TRUE(PngReader::DecodeBands(
            png.string(), 5,
            [&](const unsigned char* pixels, size_t pitch, int, int count) {
                for (int r = 0; r < count; ++r)
                    joined.insert(joined.end(), pixels + r * pitch, pixels + r * pitch + 29 * 4);
                return true;
            },
            error))
            << error;
        EXPECT_EQ(joined, expected);
    }
}

TEST_F(LazySpriteTest, TheHeaderTellsWhichPicturesAreOpaque) {
    // In the order of KINDS.
    const bool opaque[] = {true, false, true, false, true, false, false, false, true};
    // Catches a kind added without an answer here, but not a change of order.
    static_assert(std::size(opaque) == std::size(KINDS));
    for (size_t i = 0; i < std::size(KINDS); ++i) {
        SCOPED_TRACE(KINDS[i].name);
        const fs::path file = root / "Images" / "kind.png";
        WritePng(file, KINDS[i], 9, 7);
        // The answer follows the way the picture is stored, not its pixels: "rgb keyed" counts as
        // not opaque because of its tRNS chunk, although no pixel matches the key.
        EXPECT_EQ(PngReader::ReadOpaque(file.string()), opaque[i]);
        // Said opaque, it decodes without a single see-through pixel.
        if (opaque[i]) {
            SDL_Surface* decoded = IMG_Load(file.string().c_str());
            const std::vector<uint8_t> bytes = RgbaBytes(decoded);
            SDL_FreeSurface(decoded);
            // Alpha is the fourth byte of each pixel, so the walk starts at 3 and goes in steps of
            // 4.
            for (size_t b = 3; b < bytes.size(); b += 4) ASSERT_EQ(bytes[b], 255);
        }
    }
    std::ofstream(root / "Images" / "short.png") << "\x89PNG";
    // Four bytes are too few for a header, and the answer for a file that can't be read is false.
    EXPECT_FALSE(PngReader::ReadOpaque((root / "Images" / "short.png").string()));
}

// A picture that fills the target at its own size is decoded straight into the
// first frame that shows it, with no texture kept; the next frame gives it one.
// Every frame looks as it does drawn from decoded pixels.
TEST_F(LazySpriteTest, AFullScreenPictureIsDecodedStraightIntoTheFirstFrame) {
    // Both pictures fill the target, but only 270 x 480 does so pixel for pixel. 135 x 240 has to
    // be doubled and therefore takes the way through a texture from the first frame.
    struct Case {
        int width, height;  // of the picture, on a 270 x 480 target
        bool straight;
    };
    for (const Case c : {Case{270, 480, true}, Case{135, 240, false}}) {
        SCOPED_TRACE(c.width);
        World::Reset();
        Assets::UnloadUnusedAssets();
        WritePng(root / "Images" / "full.png", KINDS[0], c.width, c.height);
        auto fromFile = Assets::Load<Sprite>("Images/full");
        ASSERT_TRUE(fromFile);
        Image* image = FullScreenImage(Canvas1080(), "Full");
        SDL_Surface* loaded = IMG_Load((root / "Images" / "full.png").string().c_str());
        image->sprite = Sprite::FromSurface(loaded, "decoded");
        SDL_FreeSurface(loaded);
        const std::vector<uint8_t> expected = RgbaBytes(Renderer::DrawOffscreen(270, 480));
        Renderer::ReleaseOffscreen();

        image->sprite = fromFile;
        SDL_Surface* frame =
            SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
        {
            // The inner block ends this object before SDL_DestroyRenderer, so that what it holds
            // from the SDL renderer is let go while that still exists.
            Renderer renderer(sdl, frame);
            Screen::SetSize(270, 480);
            const int decodes = PngReader::Decodes();
            for (int n = 1; n <= 3; ++n) {
                renderer.DrawScene();
                // SDL may queue drawing commands, so the surface shows the finished frame only
                // after a flush.
                SDL_RenderFlush(sdl);
                EXPECT_EQ(RgbaBytes(frame), expected) << "frame " << n;
                // The straight picture has 0, 1, 1 textures after frames 1 to 3 and 1, 2, 2
                // decodes: one into the frame, one into the texture. The scaled picture stays at
                // one of each.
                const bool textured = !c.straight || n > 1;
                EXPECT_EQ(renderer.SpriteTextureCount(), textured ? 1 : 0) << "frame " << n;
                EXPECT_EQ(PngReader::Decodes() - decodes, c.straight ? std::min(n, 2) : 1)
                    << "frame " << n;
            }
            EXPECT_FALSE(fromFile->surface.InMemory());
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(frame);
        // Puts back the 540 x 960 window and applies it to the canvases at once, without waiting
        // for a step of the loop.
        Screen::SetSize(540, 960);
        CanvasScaler::ApplyAll();
    }
}
