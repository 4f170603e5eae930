#pragma once

// The two fonts the generator draws with, found through fontconfig: the colour
// emoji font for pictures and icons, and WenQuanYi Micro Hei for text.

#include <map>
#include <mutex>
#include <string>

#include "Canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

constexpr const char* EMOJI_FAMILY = "Noto Color Emoji";
constexpr const char* TEXT_FAMILY = "WenQuanYi Micro Hei";
// The colour emoji font holds one bitmap strike; SDL_ttf opens it at this size.
constexpr int EMOJI_POINT_SIZE = 109;

struct FontFile {
    std::string path;
    int index = 0;
};

// Asks fontconfig for a font of exactly this family; false (and a message
// naming the family) when the system has none.
bool FindFontFile(const std::string& family, FontFile& file, std::string& error);

// Safe to use from several threads: calls into SDL_ttf take turns.
class Fonts {
  public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Finds and opens both fonts. Needs TTF_Init first.
    bool Open(std::string& error);

    bool HasEmoji(char32_t codePoint) const;
    // One emoji at the font's own strike size, cropped to its visible pixels.
    // Empty canvas and a message when the font cannot draw it.
    Canvas Emoji(char32_t codePoint, std::string& error) const;
    // The emoji scaled so that its larger side is size pixels.
    Canvas EmojiFitted(char32_t codePoint, int size, std::string& error) const;

    // A line of text in the text font, at a pixel size, with an optional
    // outline of the given width drawn in outlineColor behind it.
    Canvas Text(const std::string& utf8, int size, Color color) const;
    Canvas OutlinedText(const std::string& utf8, int size, Color color, int outline,
                        Color outlineColor) const;

  private:
    // Needs _lock held.
    TTF_Font* TextFont(int size, int outline) const;

    FontFile _emojiFile;
    FontFile _textFile;
    TTF_Font* _emoji = nullptr;
    mutable std::map<std::pair<int, int>, TTF_Font*> _textFonts;
    mutable std::mutex _lock;
};

std::string Utf8(char32_t codePoint);

}  // namespace assetgen
