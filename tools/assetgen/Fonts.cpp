/*
 * Locates the emoji and text fonts with fontconfig, renders them with SDL_ttf and hands the
 * results back as canvases. Open must succeed before anything is drawn, because it fills in the
 * font paths that the later calls rely on. A drawing call takes the lock only while it looks up a
 * font and renders; the resulting surface belongs to that call alone, so conversion, tinting and
 * cropping run unlocked. Failed drawing shows up as a canvas of zero width, which callers test
 * for.
 */
#include "Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cctype>

namespace assetgen {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
        // of UTF-8 text can be where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Takes ownership of the surface and frees it on every path, so callers must not touch it
// afterwards. Null is accepted and gives an empty canvas, which lets a failed render be passed
// straight in.
Canvas FromSurface(SDL_Surface* surface) {
    if (!surface) {
        return {};
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on any endianness, as FromRgba8 reads
    // them. Rows may be padded, hence the pitch passed along below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        return {};
    }
    SDL_LockSurface(rgba);
    Canvas out =
        Canvas::FromRgba8(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace

// Encodes one code point in one to four bytes: the lead byte carries the top bits and each
// following byte six more. U+1F600 takes the last branch and gives F0 9F 98 80. The value is not
// range-checked, so callers must pass a valid code point.
std::string Utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool FindFontFile(const std::string& family, FontFile& file, std::string& error) {
    if (!FcInit()) {
        error = "fontconfig could not be initialised";
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions have to come before the match: they apply the configured rules and fill
    // in the defaults that FcFontMatch expects in the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match) {
        // fontconfig always answers with some font; accept it only when one
        // of its family names is the one asked for.
        FcChar8* name = nullptr;
        // A font can carry several family names, for example translated ones, so the loop tries
        // each index until fontconfig has no more.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) {
                found = true;
                break;
            }
        }
        FcChar8* path = nullptr;
        int index = 0;
        if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // The string belongs to match, so it is copied here, before match is destroyed. A
            // missing index leaves file.index as the caller had it.
            file.path = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
                file.index = index;
            }
        } else {
            // A matching name without a file path is of no use, so it counts as not found and gets
            // the same message.
            found = false;
        }
        FcPatternDestroy(match);
    }
    if (!found) {
        error = "the font \"" + family +
                "\" is not installed (fontconfig cannot find it); install the Debian package "
                "that ships it (fonts-noto-color-emoji or fonts-wqy-microhei)";
    }
    return found;
}

// Closes every cached font without taking the lock, so no other thread may still be drawing. It
// must also run before TTF_Quit.
Fonts::~Fonts() {
    for (auto& entry : _textFonts) {
        TTF_CloseFont(entry.second);
    }
    if (_emoji) {
        TTF_CloseFont(_emoji);
    }
}

bool Fonts::Open(std::string& error) {
    if (!FindFontFile(EMOJI_FAMILY, _emojiFile, error) ||
        !FindFontFile(TEXT_FAMILY, _textFile, error)) {
        return false;
    }
    _emoji = TTF_OpenFontIndex(_emojiFile.path.c_str(), EMOJI_POINT_SIZE, _emojiFile.index);
    if (!_emoji) {
        error = "cannot open " + _emojiFile.path + ": " + TTF_GetError();
        return false;
    }
    std::lock_guard<std::mutex> hold(_lock);
    // Opens one text size as a trial, so that an unreadable font file is reported here and not at
    // the first label. The font stays in the cache.
    if (!TextFont(32, 0)) {
        error = "cannot open " + _textFile.path + ": " + TTF_GetError();
        return false;
    }
    return true;
}

bool Fonts::HasEmoji(char32_t codePoint) const {
    // The mutex is not recursive, so this must not be called with _lock held; Emoji calls it
    // before taking the lock itself.
    std::lock_guard<std::mutex> hold(_lock);
    return _emoji && TTF_GlyphIsProvided32(_emoji, codePoint) != 0;
}

Canvas Fonts::Emoji(char32_t codePoint, std::string& error) const {
    char code[16];
    SDL_snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
    if (!HasEmoji(codePoint)) {
        error = std::string("the emoji font has no picture for ") + code;
        return {};
    }
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    {
        std::lock_guard<std::mutex> hold(_lock);
        surface = TTF_RenderUTF8_Blended(_emoji, Utf8(codePoint).c_str(), white);
    }
    Canvas glyph = FromSurface(surface);
    // Pixels with an alpha of 8/255 or less do not count, so a faint fringe neither widens the
    // crop nor passes for a picture.
    Box box = glyph.OpaqueBounds(8.0f / 255.0f);
    if (box.Empty()) {
        error = std::string("the emoji ") + code + " renders as nothing";
        return {};
    }
    return glyph.Cropped(box);
}

Canvas Fonts::EmojiFitted(char32_t codePoint, int size, std::string& error) const {
    Canvas glyph = Emoji(codePoint, error);
    if (glyph.Width() == 0) {
        return {};
    }
    // One factor for both sides keeps the proportions. A 136 by 128 glyph fitted to 96 is scaled
    // by about 0.706 and becomes 96 by 90. The lower limit of 1 keeps a very thin glyph from
    // rounding down to nothing.
    float scale = static_cast<float>(size) / std::max(glyph.Width(), glyph.Height());
    int w = std::max(1, static_cast<int>(std::lround(glyph.Width() * scale)));
    int h = std::max(1, static_cast<int>(std::lround(glyph.Height() * scale)));
    return glyph.Resized(w, h);
}

// Opens each pair of size and outline once and keeps it until the destructor, so callers must not
// close the result. The outline is a setting of the font handle itself, which is why it is part of
// the key. A failed open is not cached and is tried again next time.
TTF_Font* Fonts::TextFont(int size, int outline) const {
    auto key = std::make_pair(size, outline);
    auto it = _textFonts.find(key);
    if (it != _textFonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFontIndex(_textFile.path.c_str(), size, _textFile.index);
    if (!font) {
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    _textFonts[key] = font;
    return font;
}

Canvas Fonts::Text(const std::string& utf8, int size, Color color) const {
    if (utf8.empty()) {
        return {};
    }
    SDL_Surface* surface = nullptr;
    {
        std::lock_guard<std::mutex> hold(_lock);
        TTF_Font* font = TextFont(size, 0);
        SDL_Color white{255, 255, 255, 255};
        surface = font ? TTF_RenderUTF8_Blended(font, utf8.c_str(), white) : nullptr;
    }
    // The text is rendered in white so that the tint alone decides its colour, with the glyph's
    // alpha kept as the shape.
    return FromSurface(surface).Tinted(color);
}

Canvas Fonts::OutlinedText(const std::string& utf8, int size, Color color, int outline,
                           Color outlineColor) const {
    // Text takes the lock itself, so it has to finish before the lock is taken below.
    Canvas inner = Text(utf8, size, color);
    if (inner.Width() == 0) {
        return inner;
    }
    SDL_Surface* surface = nullptr;
    {
        std::lock_guard<std::mutex> hold(_lock);
        TTF_Font* font = TextFont(size, outline);
        SDL_Color white{255, 255, 255, 255};
        surface = font ? TTF_RenderUTF8_Blended(font, utf8.c_str(), white) : nullptr;
    }
    // Without the outline layer the plain text is still usable, so it is returned instead of an
    // empty canvas.
    if (!surface) {
        return inner;
    }
    Canvas outer = FromSurface(surface);
    outer = outer.Tinted(outlineColor);
    // The outlined glyphs are larger by the outline width on every side.
    outer.Draw(inner, outline, outline);
    return outer;
}

}  // namespace assetgen
