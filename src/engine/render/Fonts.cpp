/*
 * Turns UTF-8 text into wrapped lines or a finished SDL surface, mixing a main font with an
 * optional emoji font. Init settles on the font files, and EnsureReady runs it on first use when
 * nobody called it. Text is decoded, shaped into glyphs with a font and an advance each, broken
 * into lines, and for Render regrouped into runs of one font that are drawn side by side. The
 * shared FontState holds the open fonts and the mapped files they read from, so fonts must be
 * closed before the mappings go, which is the order Shutdown keeps.
 */
#include "engine/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/mman.h>
#include <sys/stat.h>
#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/WebPlatform.h"

namespace engine {

namespace {

constexpr int MAX_SURFACE_SIDE = 8192;
constexpr int MAX_PIXEL_SIZE = 512;
constexpr char32_t CHINESE_PROBE = 0x4E2D;  // a common Chinese character
constexpr char32_t EMOJI_PROBE = 0x1F600;   // a smiling face

// A font file mapped into memory: each size of a font is opened on the same
// bytes, and only the pages the font library touches are ever read.
struct MappedFile {
    void* bytes = nullptr;
    size_t size = 0;
};

// Holds raw handles and has no destructor, so fonts and mappings are released only by
// Fonts::Shutdown. An empty mainFile means that no main font can be opened. The flag tried without
// ready marks a failed start, which keeps EnsureReady from searching again.
struct FontState {
    bool tried = false;
    bool ready = false;
    std::string mainFile;
    // Which face to open when the font file is a collection of several; it belongs to mainFile and
    // is set together with it.
    int mainIndex = 0;
    std::string emojiFile;
    TTF_Font* emoji = nullptr;
    std::map<int, TTF_Font*> mains;            // by pixel size * 2 + bold
    std::map<std::string, MappedFile> mapped;  // by file, kept until shutdown
};

// Lives for the whole run of the engine: its shutdown closes the open fonts.
FontState& State() {
    return EngineContext::Get<FontState>(EngineContext::Part::FONTS);
}

// The file mapped once for the run; false, with the reason in error, when it
// is no regular file (a pipe named as a font would stall the start) or cannot
// be mapped.
bool MapFont(const std::string& file, MappedFile& out, std::string& error) {
    // A file already mapped is answered from the table, so every size of a font shares one mapping
    // and the file is not opened again.
    FontState& s = State();
    auto it = s.mapped.find(file);
    if (it != s.mapped.end()) {
        out = it->second;
        return true;
    }
    std::FILE* in = OpenRegularFile(file, error);
    if (!in) return false;
    struct stat info {};
    // An empty file is refused because a mapping of length zero fails, and one above the int range
    // because SDL_RWFromConstMem takes its size as an int.
    const bool sized = fstat(fileno(in), &info) == 0 && info.st_size > 0 &&
                       info.st_size <= std::numeric_limits<int>::max();
    const size_t size = sized ? static_cast<size_t>(info.st_size) : 0;
    void* bytes = sized ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(in), 0) : MAP_FAILED;
    // The mapping stays valid after the file is closed, so no descriptor is held for the run.
    std::fclose(in);
    if (bytes == MAP_FAILED) {
        error = "the file could not be mapped";
        return false;
    }
    out = {bytes, size};
    s.mapped[file] = out;
    return true;
}

// A font opened on its mapped file; through a stream of the regular file where
// it cannot be mapped.
TTF_Font* OpenFont(const std::string& file, int pointSize, int index) {
    // If the mapping fails, its reason is overwritten only when the stream is tried as well, and
    // the final reason goes into the TTF error. Callers can therefore read TTF_GetError whether
    // the file or the font itself was refused.
    std::string error;
    MappedFile mapped;
    SDL_RWops* stream = MapFont(file, mapped, error)
                            ? SDL_RWFromConstMem(mapped.bytes, static_cast<int>(mapped.size))
                            : OpenRegularStream(file, error);
    if (!stream) {
        TTF_SetError("%s", error.c_str());
        return nullptr;
    }
    // The 1 hands the stream over to the font library, which closes it with the font, or at once
    // when opening fails. The mapped bytes are not freed by that, and they must outlive the font
    // because glyphs are read from them on demand.
    return TTF_OpenFontIndexRW(stream, 1, pointSize, index);
}

// A font that ships beside the program (fonts/main.ttf, fonts/emoji.ttf), or
// in the browser's pack: no font lookup is needed for it. "" when there is none.
std::string BundledFontFile(bool emoji) {
    // The browser's pack is asked first; the fonts directory is looked up beside the real
    // executable, not in the working directory, so the result does not depend on where the program
    // was started.
    const std::string packed = WebPlatform::PackedFontFile(emoji);
    if (!packed.empty()) return packed;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const fs::path file = exe.parent_path() / "fonts" / (emoji ? "emoji.ttf" : "main.ttf");
    return fs::is_regular_file(file, ec) ? file.string() : "";
}

// TTF_Init counts its calls, so it is skipped when the library already runs. Fonts::Shutdown
// leaves the library running, which lets Init call Shutdown first and carry on.
bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("The font library could not start: ") + TTF_GetError());
        return false;
    }
    return true;
}

// One character of a text as laid out.
struct Glyph {
    char32_t cp = 0;
    bool emoji = false;
    float advance = 0;
};

// Indices into the glyph vector, end exclusive. The glyphs between one line's end and the next
// line's begin are spaces or a line feed and are not drawn.
struct Line {
    int begin = 0, end = 0;  // glyph range, trailing spaces left out
};

// Variation selectors, zero-width spaces, joiners and direction marks, the word joiner, the byte
// order mark and tag characters. Shape drops these when no font has them, so they do not show up
// as missing-glyph boxes.
bool IsZeroWidth(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x200B && c <= 0x200F) || c == 0x2060 ||
           c == 0xFEFF || (c >= 0xE0020 && c <= 0xE007F);
}

// Chinese, Japanese and Korean scripts with their full-width forms, where a line may break between
// any two characters and not just at spaces.
bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool Among(char32_t c, std::u32string_view set) {
    return set.find(c) != std::u32string_view::npos;
}

// Closing punctuation stays on the line of what it closes; opening
// punctuation stays with what follows it.
bool NoBreakBefore(char32_t c) {
    return Among(c, U"，。、；：！？）》」』】〕〉”’…—·％,.;:!?)]}%");
}
bool NoBreakAfter(char32_t c) {
    return Among(c, U"（《「『【〔〈“‘([{");
}

// Tells whether a line may start with glyph i, which must be at least 1 because the glyph before
// it is read. A space never starts a line, so spaces stay at the end of the line before, where
// they are trimmed. After a space a break is always allowed, even before closing punctuation;
// otherwise one of the two neighbours must be wide or an emoji, so a Latin word is not split here.
bool CanBreakBefore(const std::vector<Glyph>& g, int i) {
    char32_t prev = g[static_cast<size_t>(i - 1)].cp, cur = g[static_cast<size_t>(i)].cp;
    if (cur == ' ') return false;
    if (prev == ' ') return true;
    bool wide = IsWide(cur) || IsWide(prev) || g[static_cast<size_t>(i)].emoji ||
                g[static_cast<size_t>(i - 1)].emoji;
    return wide && !NoBreakBefore(cur) && !NoBreakAfter(prev);
}

// The emoji font is open at one size only, so its glyphs are scaled to the main font's height: a
// main height of 30 against an emoji height of 120 gives 0.25. Without both fonts, or with a zero
// height, the factor is 1.
float EmojiScale(TTF_Font* main) {
    TTF_Font* emoji = State().emoji;
    if (!emoji || !main) return 1;
    int h = TTF_FontHeight(emoji);
    return h > 0 ? static_cast<float>(TTF_FontHeight(main)) / static_cast<float>(h) : 1;
}

// Characters with their font and advance; line feeds are kept as '\n'.
std::vector<Glyph> Shape(std::string_view text, TTF_Font* main) {
    std::vector<Glyph> glyphs;
    TTF_Font* emoji = State().emoji;
    const float emojiScale = EmojiScale(main);
    for (char32_t c : Fonts::DecodeUtf8(text)) {
        if (c == '\r') continue;
        if (c == '\t') c = ' ';
        Glyph g;
        g.cp = c;
        if (c != '\n') {
            // The main font wins when both have the character, so digits and plain symbols keep
            // the text's look. A visible character that neither font has stays with the main font,
            // which draws its missing-glyph shape.
            if (TTF_GlyphIsProvided32(main, c)) {
                g.emoji = false;
            } else if (emoji && TTF_GlyphIsProvided32(emoji, c)) {
                g.emoji = true;
            } else if (IsZeroWidth(c)) {
                continue;
            }
            // The advance stays 0 when the metrics cannot be read, so such a glyph takes no room
            // in the wrapping.
            int minx, maxx, miny, maxy, advance = 0;
            if (TTF_GlyphMetrics32(g.emoji ? emoji : main, c, &minx, &maxx, &miny, &maxy,
                                   &advance) == 0)
                g.advance = static_cast<float>(advance) * (g.emoji ? emojiScale : 1.0f);
        }
        glyphs.push_back(g);
    }
    return glyphs;
}

// Characters of a line that stand on their own: not spaces, not the closing
// punctuation that clings to the character before it.
int StandingCharacters(const std::vector<Glyph>& g, int begin, int end) {
    int count = 0;
    for (int i = begin; i < end; ++i) {
        const char32_t c = g[static_cast<size_t>(i)].cp;
        if (c != ' ' && !NoBreakBefore(c)) ++count;
    }
    return count;
}

// A paragraph that wrapped must not end on a line of one character (with its
// punctuation): the line before hands over its last breakable piece when the
// last line then still fits and the line before keeps two characters.
void AvoidLoneLastLine(const std::vector<Glyph>& g, float wrap, std::vector<Line>& lines,
                       size_t paragraphFirst) {
    // Needs wrapping and at least two lines from this paragraph; paragraphFirst keeps a short
    // paragraph from taking characters from the one above it.
    if (wrap <= 0 || lines.size() < paragraphFirst + 2) return;
    Line& last = lines.back();
    Line& before = lines[lines.size() - 2];
    if (StandingCharacters(g, last.begin, last.end) != 1) return;
    // Looks backwards for the nearest break inside the line before. Five Chinese characters of
    // width 10 with a wrap of 40 first break as 4 and 1; the search stops at j = 3, the moved
    // piece measures 20, and the lines become 3 and 2.
    for (int j = last.begin - 1; j > before.begin; --j) {
        if (!CanBreakBefore(g, j)) continue;
        float width = 0;
        for (int i = j; i < last.end; ++i) width += g[static_cast<size_t>(i)].advance;
        // Gives up instead of searching on, since an earlier break would only make the last line
        // wider. The same holds for the check below: it would leave the line before even shorter.
        if (width > wrap) return;
        int end = j;
        while (end > before.begin && g[static_cast<size_t>(end - 1)].cp == ' ') --end;
        if (StandingCharacters(g, before.begin, end) < 2) return;
        before.end = end;
        last.begin = j;
        return;
    }
}

// Greedy line breaking, one paragraph per line feed. A wrap of zero or less breaks at line feeds
// only.
std::vector<Line> BreakGlyphs(const std::vector<Glyph>& g, float wrap) {
    std::vector<Line> lines;
    auto emit = [&](int b, int e) {
        while (e > b && g[static_cast<size_t>(e - 1)].cp == ' ') --e;
        lines.push_back({b, e});
    };
    const int n = static_cast<int>(g.size());
    int paragraph = 0;
    // The bound includes n so that empty text yields one empty line and a trailing line feed
    // yields an empty last line: "a" followed by a line feed gives two lines.
    while (paragraph <= n) {
        int pe = paragraph;
        while (pe < n && g[static_cast<size_t>(pe)].cp != '\n') ++pe;
        const size_t paragraphFirst = lines.size();
        int lineStart = paragraph, lastBreak = -1;
        float width = 0;
        for (int i = paragraph; i < pe; ++i) {
            if (i > lineStart && CanBreakBefore(g, i)) lastBreak = i;
            width += g[static_cast<size_t>(i)].advance;
            // The first glyph of a line is accepted even when it is wider than the wrap, otherwise
            // the loop would emit empty lines without moving on. Spaces may hang over the edge
            // because emit trims them.
            if (wrap <= 0 || width <= wrap || i == lineStart || g[static_cast<size_t>(i)].cp == ' ')
                continue;
            // Breaks at the last allowed place, or in front of glyph i when one word is wider than
            // the line. With advances of 10 and a wrap of 50, "aaa bbb" overflows at i = 5 with
            // width 60; the break is at 4, and the line emitted is 0 to 3 with its space trimmed.
            int b = lastBreak > lineStart ? lastBreak : i;
            emit(lineStart, b);
            lineStart = b;
            while (lineStart < i && g[static_cast<size_t>(lineStart)].cp == ' ') ++lineStart;
            lastBreak = -1;
            width = 0;
            // The glyphs from the new line start up to i were counted for the old line, so their
            // width and break places are worked out again before i moves on. In the example above,
            // glyphs 4 and 5 give a width of 20.
            for (int j = lineStart; j <= i; ++j) {
                if (j > lineStart && CanBreakBefore(g, j)) lastBreak = j;
                width += g[static_cast<size_t>(j)].advance;
            }
        }
        emit(lineStart, pe);
        AvoidLoneLastLine(g, wrap, lines, paragraphFirst);
        paragraph = pe + 1;
    }
    return lines;
}

SDL_Color ToSdl(Color c) {
    // Clamps before scaling, so values outside 0 to 1 cannot wrap around in the byte; 0.5 becomes
    // 128. The colour's own alpha is not used: text is drawn opaque.
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// Copies src into dst at (x, y), cut to dst's bounds.
void CopyInto(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    // Pixels are copied together with their alpha. Blending onto the transparent target would
    // multiply the colour by the alpha and darken the soft edges of the letters.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    // SDL writes the clipped rectangle back into its argument, hence a local one.
    SDL_Rect to{x, y, src->w, src->h};
    SDL_BlitSurface(src, nullptr, dst, &to);
}

// Scales src (ARGB) into the rectangle of dst, cut to dst's bounds.
void StretchInto(SDL_Surface* src, SDL_Surface* dst, SDL_Rect to) {
    // SDL's linear stretch needs both surfaces in the same 32-bit format. If the conversion fails
    // nothing is drawn.
    SDL_Surface* converted = src->format->format == dst->format->format
                                 ? src
                                 : SDL_ConvertSurfaceFormat(src, dst->format->format, 0);
    if (!converted) return;
    SDL_Rect bounds{0, 0, dst->w, dst->h}, cut;
    if (to.w > 0 && to.h > 0 && SDL_IntersectRect(&to, &bounds, &cut)) {
        // The cut equals the whole rectangle only when it lies fully inside dst, and then it can
        // be stretched in place.
        if (cut.w == to.w && cut.h == to.h) {
            SDL_SoftStretchLinear(converted, nullptr, dst, &to);
        } else {
            // Only part fits: scale into a scratch surface first, then copy the part.
            SDL_Surface* scaled =
                SDL_CreateRGBSurfaceWithFormat(0, to.w, to.h, 32, dst->format->format);
            if (scaled) {
                SDL_SoftStretchLinear(converted, nullptr, scaled, nullptr);
                CopyInto(scaled, dst, to.x, to.y);
                SDL_FreeSurface(scaled);
            }
        }
    }
    if (converted != src) SDL_FreeSurface(converted);
}

}  // namespace

namespace detail {
EngineContext::PartState FontsPart() {
    return EngineContext::Make<FontState>(&Fonts::Shutdown);
}
}  // namespace detail

bool Fonts::Init(const std::string& fontFile, std::string& error) {
    // Starts from a clean state, so Init can be called again to change the font; all TTF_Font
    // pointers handed out before become invalid.
    Shutdown();
    FontState& s = State();
    s.tried = true;
    if (!EnsureTtf()) {
        error = std::string("the font library could not start: ") + TTF_GetError();
        return false;
    }
    // A named file comes first, then a bundled font, then the system search by family and finally
    // by language alone. The search also sets mainIndex through its reference parameter.
    if (!fontFile.empty()) {
        s.mainFile = fontFile;
        s.mainIndex = 0;
    } else if (const std::string bundled = BundledFontFile(false); !bundled.empty()) {
        s.mainFile = bundled;
        s.mainIndex = 0;
    } else {
        s.mainFile = FindFontFile(MAIN_FAMILY, CHINESE_PROBE, s.mainIndex);
        if (s.mainFile.empty())
            s.mainFile = FindFontFile(":lang=zh-cn", CHINESE_PROBE, s.mainIndex);
        if (s.mainFile.empty()) {
            error = std::string("no installed font has Chinese characters (install ") +
                    MAIN_FAMILY + " or name a font file with --font FILE)";
            return false;
        }
    }
    // Opening one size now proves that the file is usable, and the font stays in the cache under
    // key 80. mainFile has to be set before this, since MainFont returns null without it.
    TTF_Font* probe = MainFont(40, false);
    if (!probe) {
        error = "the font file could not be opened: " + s.mainFile + " (" + TTF_GetError() + ")";
        s.mainFile.clear();
        return false;
    }
    // Only a warning, because text without Chinese still works with such a font.
    if (!TTF_GlyphIsProvided32(probe, CHINESE_PROBE))
        Log::Warning("The font has no Chinese characters: " + s.mainFile);

    int emojiIndex = 0;
    s.emojiFile = BundledFontFile(true);
    if (s.emojiFile.empty()) s.emojiFile = FindFontFile(EMOJI_FAMILY, EMOJI_PROBE, emojiIndex);
    // The emoji font is optional: when it is missing or cannot be opened, Init still succeeds and
    // Shape gives every character to the main font.
    if (!s.emojiFile.empty()) s.emoji = OpenFont(s.emojiFile, EMOJI_POINT_SIZE, emojiIndex);
    if (!s.emoji) {
        Log::Warning(std::string("No colour emoji font was found (") + EMOJI_FAMILY +
                     "); emoji are drawn with the main font");
        s.emojiFile.clear();
    }
    s.ready = true;
    Log::Info("Font: " + s.mainFile + (s.emoji ? ", emoji: " + s.emojiFile : std::string()));
    return true;
}

bool Fonts::EnsureReady() {
    FontState& s = State();
    if (s.ready) return true;
    // A failed attempt is not repeated, which saves the search and the error line on each text
    // drawn; Shutdown or another Init clears the mark.
    if (s.tried) return false;
    std::string error;
    if (Init("", error)) return true;
    Log::Error("No usable font: " + error);
    return false;
}

bool Fonts::IsReady() {
    return State().ready;
}

void Fonts::Shutdown() {
    FontState& s = State();
    // The fonts go before the mappings, since an open font still points into the mapped bytes.
    for (auto& [key, font] : s.mains) TTF_CloseFont(font);
    s.mains.clear();
    if (s.emoji) TTF_CloseFont(s.emoji);
    s.emoji = nullptr;
    for (auto& [file, mapped] : s.mapped) munmap(mapped.bytes, mapped.size);
    s.mapped.clear();
    s.ready = false;
    s.tried = false;
    s.mainFile.clear();
    s.emojiFile.clear();
}

const std::string& Fonts::MainFontFile() {
    return State().mainFile;
}
const std::string& Fonts::EmojiFontFile() {
    return State().emojiFile;
}
bool Fonts::HasEmojiFont() {
    return State().emoji != nullptr;
}

// Returns the file of a font that contains mustHave, or "" when the best match lacks it; a
// mustHave of 0 accepts whatever matches. The family is only a preference: the returned font may
// belong to another one.
std::string Fonts::FindFontFile(const std::string& family, char32_t mustHave, int& faceIndex) {
    // Reset first, so every early return leaves the index of the first face.
    faceIndex = 0;
    // The browser has no fontconfig: the pack holds one font of each kind.
    const std::string packed = WebPlatform::PackedFontFile(family == EMOJI_FAMILY);
    if (!packed.empty()) return packed;
        // fontconfig reads its whole configuration when first asked: that is
        // paid only by a start that finds no font beside the program.
#if defined(__EMSCRIPTEN__)
    (void)mustHave;
    return "";
#else
    if (!FcInit()) return "";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return "";
    if (mustHave) {
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, mustHave);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
    }
    // Both substitutions have to run before matching: they apply the user's configuration and fill
    // in the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return "";
    std::string file;
    FcChar8* path = nullptr;
    FcCharSet* has = nullptr;
    int index = 0;
    // fontconfig answers with the nearest font even when nothing fits, so the character is looked
    // up in the match itself.
    bool covers = !mustHave || (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                                FcCharSetHasChar(has, mustHave));
    if (covers && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        // The path belongs to the match and is copied before the match is destroyed.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) faceIndex = index;
    }
    FcPatternDestroy(match);
    return file;
#endif
}

// Returns a cached font that FontState owns: callers must not close it or keep it past Shutdown.
TTF_Font* Fonts::MainFont(int pixelSize, bool bold) {
    FontState& s = State();
    if (s.mainFile.empty()) return nullptr;
    // Clamped before the key is built, so all sizes above the limit share one font. The key keeps
    // regular and bold apart: size 40 is 80 regular and 81 bold.
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = s.mains.find(key);
    if (it != s.mains.end()) return it->second;
    TTF_Font* font = OpenFont(s.mainFile, pixelSize, s.mainIndex);
    if (!font) return nullptr;
    if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    s.mains[key] = font;
    return font;
}

std::vector<std::string> Fonts::BreakLines(std::string_view text, int pixelSize, bool bold,
                                           int wrapWidth) {
    std::vector<std::string> out;
    TTF_Font* main = EnsureReady() ? MainFont(pixelSize, bold) : nullptr;
    if (!main) return out;
    // Takes the same two steps as Render, so the same text, size, weight and width break at the
    // same places. The strings come from the shaped glyphs, so tabs appear as spaces and dropped
    // characters are gone. Without a font the list is empty, while empty text gives one empty
    // string.
    std::vector<Glyph> glyphs = Shape(text, main);
    for (const Line& line : BreakGlyphs(glyphs, static_cast<float>(wrapWidth))) {
        std::u32string cps;
        for (int i = line.begin; i < line.end; ++i)
            cps.push_back(glyphs[static_cast<size_t>(i)].cp);
        out.push_back(EncodeUtf8(cps));
    }
    return out;
}

// The returned surface is kept nowhere here and belongs to the caller. Null comes back for empty
// text, without a usable font, when no line has any width, or when the surface cannot be created.
SDL_Surface* Fonts::Render(std::string_view text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    TTF_Font* main = EnsureReady() ? MainFont(style.pixelSize, style.bold) : nullptr;
    if (!main) return nullptr;
    TTF_Font* emoji = State().emoji;
    const float emojiScale = EmojiScale(main);
    std::vector<Glyph> glyphs = Shape(text, main);
    std::vector<Line> lines = BreakGlyphs(glyphs, static_cast<float>(style.wrapWidth));

    // Runs of one font per line, measured as they will be drawn.
    struct Run {
        std::string utf8;
        bool emoji = false;
        int width = 0;
    };
    std::vector<std::vector<Run>> runs(lines.size());
    std::vector<int> lineWidths(lines.size(), 0);
    int widest = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        for (int i = lines[l].begin; i < lines[l].end;) {
            bool isEmoji = glyphs[static_cast<size_t>(i)].emoji;
            std::u32string cps;
            // Gathers neighbouring glyphs of the same font, because one call to the font library
            // draws with one font. Each round takes at least one glyph, so the outer loop moves
            // on.
            while (i < lines[l].end && glyphs[static_cast<size_t>(i)].emoji == isEmoji)
                cps.push_back(glyphs[static_cast<size_t>(i++)].cp);
            Run run;
            run.utf8 = EncodeUtf8(cps);
            run.emoji = isEmoji;
            int w = 0, h = 0;
            // The run is measured as a whole instead of adding up advances, so its width follows
            // what the library draws. A run that cannot be measured keeps width 0 and is skipped
            // when drawing.
            if (TTF_SizeUTF8(isEmoji ? emoji : main, run.utf8.c_str(), &w, &h) == 0)
                run.width =
                    isEmoji ? static_cast<int>(std::lround(static_cast<float>(w) * emojiScale)) : w;
            lineWidths[l] += run.width;
            runs[l].push_back(std::move(run));
        }
        widest = std::max(widest, lineWidths[l]);
    }
    const int height = TTF_FontHeight(main);
    const int skip = TTF_FontLineSkip(main);
    const int lineCount = static_cast<int>(lines.size());
    int surfaceW = std::clamp(widest, 1, MAX_SURFACE_SIDE);
    // The last line needs its full height, the others just the line distance: three lines with a
    // skip of 30 and a height of 28 give 88. Anything beyond the side limit is cut off.
    int surfaceH = std::clamp(skip * (lineCount - 1) + height, 1, MAX_SURFACE_SIDE);
    if (widest <= 0) return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, surfaceW, surfaceH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Starts fully transparent, since the runs do not cover the whole surface.
    SDL_FillRect(out, nullptr, 0);
    const SDL_Color colour = ToSdl(style.color);
    const SDL_Color white{255, 255, 255, 255};
    for (int l = 0; l < lineCount; ++l) {
        const int y = l * skip;
        if (y >= surfaceH) break;
        int x = 0;
        // Lines align against the widest line, not the wrap width: with a widest line of 100, one
        // of 60 starts at 20 centred and at 40 right-aligned. Other values of lineAlign keep it at
        // the left.
        if (style.lineAlign == 1) x = (widest - lineWidths[static_cast<size_t>(l)]) / 2;
        if (style.lineAlign == 2) x = widest - lineWidths[static_cast<size_t>(l)];
        for (const Run& run : runs[static_cast<size_t>(l)]) {
            if (run.width <= 0) continue;
            if (!run.emoji) {
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(main, run.utf8.c_str(), colour)) {
                    CopyInto(s, out, x, y);
                    SDL_FreeSurface(s);
                }
            } else if (SDL_Surface* s = TTF_RenderUTF8_Blended(emoji, run.utf8.c_str(), white)) {
                int w = static_cast<int>(std::lround(static_cast<float>(s->w) * emojiScale));
                int h = static_cast<int>(std::lround(static_cast<float>(s->h) * emojiScale));
                // The scaled emoji is centred on the line's height, and the part that sticks out
                // of the surface is cut.
                StretchInto(s, out, {x, y + (height - h) / 2, w, h});
                SDL_FreeSurface(s);
            }
            x += run.width;
        }
    }
    return out;
}

// Never fails: each invalid byte becomes U+FFFD and decoding resumes at the next byte, so a broken
// sequence cannot swallow valid text after it.
std::u32string Fonts::DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char b = byte(i);
        char32_t cp = 0xFFFD;
        int len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6 || (b >> 4) == 0xE || (b >> 3) == 0x1E) {
            // The leading bits give the length, and the rest of the first byte gives the top bits
            // of the value. E4 B8 AD has length 3 and yields 4, then 0x138, then 0x4E2D.
            len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
            char32_t v = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            // The whole sequence must lie inside the text before its following bytes are read.
            bool ok = i + static_cast<size_t>(len) <= n;
            for (int k = 1; ok && k < len; ++k) {
                unsigned char c = byte(i + static_cast<size_t>(k));
                if ((c >> 6) != 0x2) ok = false;
                v = (v << 6) | (c & 0x3F);
            }
            // The smallest value for each length, which rejects overlong forms: C0 80 decodes to
            // 0, below 0x80, and so becomes two replacement characters. Surrogates and values
            // above 0x10FFFF are refused too.
            static const char32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= MIN[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                len = 1;  // a broken sequence costs one byte and shows as a replacement
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// The reverse of DecodeUtf8, without checks of its own: it expects valid code points, as the
// decoder delivers them. 0x1F600 takes the last branch and becomes F0 9F 98 80.
std::string Fonts::EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine
