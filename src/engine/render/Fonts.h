#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// How a label is rasterised.
struct TextStyle {
    int pixelSize = 40;
    bool bold = false;
    // Only red, green and blue are used; the alpha is applied when drawing.
    Color color = Color::White();
    // Lines break to fit this many pixels; 0 keeps each line whole.
    int wrapWidth = 0;
    // Where shorter lines sit in the block: 0 left, 1 centre, 2 right.
    int lineAlign = 1;
};

// The fonts labels are drawn with: a main font that covers Chinese and Latin,
// found through fontconfig unless a file is named, and a colour emoji font for
// the characters the main font lacks.
class Fonts {
  public:
    static constexpr const char* MAIN_FAMILY = "WenQuanYi Micro Hei";
    static constexpr const char* EMOJI_FAMILY = "Noto Color Emoji";
    // The colour emoji font only comes in one bitmap size; it is opened at
    // this size and scaled to the line.
    static constexpr int EMOJI_POINT_SIZE = 109;

    // Opens the fonts (fontFile empty: ask fontconfig). False with a message
    // when no usable main font exists; a missing emoji font is only a warning.
    static bool Init(const std::string& fontFile, std::string& error);
    // Init with the fontconfig lookup unless fonts are open already; tried once.
    static bool EnsureReady();
    static bool IsReady();
    static void Shutdown();
    static const std::string& MainFontFile();
    static const std::string& EmojiFontFile();
    static bool HasEmojiFont();

    // The font file fontconfig picks for a family that has the character;
    // "" when no installed font has it.
    static std::string FindFontFile(const std::string& family, char32_t mustHave, int& faceIndex);

    // The main font at a pixel size (cached), or null.
    static TTF_Font* MainFont(int pixelSize, bool bold);

    // The lines a text breaks into (UTF-8): at line feeds, and when wrapWidth
    // is set at spaces and between Chinese characters so that each line fits.
    static std::vector<std::string> BreakLines(std::string_view text, int pixelSize, bool bold,
                                               int wrapWidth);
    // The text drawn into a new ARGB surface (the caller frees it); null for
    // empty text or when no font is open.
    static SDL_Surface* Render(std::string_view text, const TextStyle& style);

    static std::u32string DecodeUtf8(std::string_view text);
    static std::string EncodeUtf8(std::u32string_view text);
};

}  // namespace engine
