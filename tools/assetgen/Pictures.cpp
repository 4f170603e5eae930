/*
 * Builds the tile pictures from emoji and lays them out on a contact sheet for looking over. A
 * gallery names a theme and a number of pictures; ThemeFor checks both, and the batch check, the
 * save jobs and the sheet all go through it before they index the theme's pictures. TilePicture
 * makes the single picture, so the saved files and the sheet show the same drawing.
 */
#include "AssetLayout.h"
#include "Generator.h"
#include "Palette.h"
#include "Themes.h"

namespace assetgen {

Canvas TilePicture(const Fonts& fonts, char32_t codePoint, std::string& error) {
    Canvas glyph = fonts.EmojiFitted(codePoint, TILE_PICTURE_CONTENT, error);
    if (glyph.Width() == 0) {
        return {};
    }
    Canvas picture(TILE_PICTURE_SIZE, TILE_PICTURE_SIZE);
    // Centres the glyph; when the spare space is odd, the extra pixel goes to the right or the
    // bottom.
    int dx = (TILE_PICTURE_SIZE - glyph.Width()) / 2;
    int dy = (TILE_PICTURE_SIZE - glyph.Height()) / 2;
    // A faint contact shadow keeps pale pictures (clouds, eggs, ghosts)
    // apart from the pale tile face.
    Canvas shadow(TILE_PICTURE_SIZE, TILE_PICTURE_SIZE);
    // The shadow gets a canvas of its own so that the blur softens it without touching the glyph.
    // It sits 2 pixels lower and is drawn first, so it shows only around and below the picture.
    shadow.Draw(glyph.Tinted(Rgb(palette::SHADOW, 0.28f)), dx, dy + 2);
    shadow.Blur(2);
    picture.Draw(shadow, 0, 0);
    picture.Draw(glyph, dx, dy);
    return picture;
}

namespace {

// Checks one gallery against its theme; answers the theme.
const Theme* ThemeFor(const GalleryEntry& g, std::string& error) {
    const Theme* theme = FindTheme(g.imgName);
    if (!theme) {
        error = "gallery " + std::to_string(g.id) + " names the picture set \"" + g.imgName +
                "\", which the generator has no pictures for";
        return nullptr;
    }
    // Callers read pictures[n - 1] for n up to typeCount without another check, so this test is
    // what keeps them inside the list.
    if (g.typeCount < 1 || g.typeCount > static_cast<int>(theme->pictures.size())) {
        error = "gallery " + std::to_string(g.id) + " (\"" + g.imgName + "\") asks for " +
                std::to_string(g.typeCount) + " pictures; the set has 1 to " +
                std::to_string(theme->pictures.size());
        return nullptr;
    }
    return theme;
}

}  // namespace

// Stops at the first gallery that fails, with the message from ThemeFor; an empty list passes.
bool CheckGalleries(const std::vector<GalleryEntry>& galleries, std::string& error) {
    for (const GalleryEntry& g : galleries) {
        if (!ThemeFor(g, error)) {
            return false;
        }
    }
    return true;
}

void AddTilePictureJobs(const Fonts& fonts, const std::vector<GalleryEntry>& galleries, Output& out,
                        std::vector<Job>& jobs) {
    for (const GalleryEntry& g : galleries) {
        // fonts and out are held by reference and must outlive the jobs. The gallery is copied, so
        // the list itself may be gone by the time the job runs.
        jobs.push_back([&fonts, &out, g](std::string& error) {
            const Theme* theme = ThemeFor(g, error);
            if (!theme) {
                return false;
            }
            // Picture names count from 1, while the theme's list counts from 0. Pictures saved
            // before a failure stay on disk.
            for (int n = 1; n <= g.typeCount; ++n) {
                Canvas picture = TilePicture(fonts, theme->pictures[n - 1], error);
                if (picture.Width() == 0) {
                    error = TilePictureName(g.imgName, n) + ": " + error;
                    return false;
                }
                if (!out.SaveImage(TilePictureName(g.imgName, n), picture, error)) {
                    return false;
                }
            }
            return true;
        });
    }
}

bool MakeContactSheet(const Fonts& fonts, const std::vector<GalleryEntry>& galleries,
                      const std::filesystem::path& file, std::string& error) {
    const int columns = 12;
    const int cellW = 144;
    const int cellH = 170;
    const int margin = 24;
    const int headerH = 56;
    int height = margin;
    for (const GalleryEntry& g : galleries) {
        // Rounds up to whole rows: 14 pictures give (14 + 11) / 12 = 2 rows, so that gallery takes
        // 56 + 340 + 24 = 420 pixels. The canvas needs its height before anything is drawn, so
        // this sum must match how y advances below. Counts are not checked yet at this point,
        // hence the minimum of 1.
        int rows = (std::max(g.typeCount, 1) + columns - 1) / columns;
        height += headerH + rows * cellH + margin;
    }
    Canvas sheet(margin * 2 + columns * cellW, height);
    sheet.Clear(Rgb(0xF3EDE2));
    // The background is the same for every cell, so it is made once and drawn repeatedly.
    Canvas tile = MakeTileBackground(TILE_PICTURE_SIZE);
    Color dark = Rgb(palette::TEXT_DARK);
    int y = margin;
    for (const GalleryEntry& g : galleries) {
        const Theme* theme = ThemeFor(g, error);
        if (!theme) {
            return false;
        }
        std::string title = std::to_string(g.id) + "  " + g.name + "  (" + g.imgName + ", " +
                            std::to_string(g.typeCount) + " pictures, " + g.unlockType + " " +
                            std::to_string(g.gold) + ")";
        sheet.Draw(fonts.Text(title, 30, dark), margin, y + 8);
        y += headerH;
        for (int n = 1; n <= g.typeCount; ++n) {
            // Picture 14 has n - 1 = 13 and lands in column 1 of row 1, both counted from 0.
            int col = (n - 1) % columns;
            int row = (n - 1) / columns;
            int cx = margin + col * cellW + (cellW - TILE_PICTURE_SIZE) / 2;
            int cy = y + row * cellH;
            Canvas picture = TilePicture(fonts, theme->pictures[n - 1], error);
            if (picture.Width() == 0) {
                return false;
            }
            // The picture on a tile, at the size the board shows it.
            sheet.Draw(tile, cx, cy);
            // The picture is shrunk by the same inset on each side, then drawn TILE_FACE_LIFT
            // pixels higher than the centre of the tile.
            int inset = TILE_PICTURE_SIZE * TILE_PICTURE_INSET_PERCENT / 100;
            Canvas small =
                picture.Resized(TILE_PICTURE_SIZE - 2 * inset, TILE_PICTURE_SIZE - 2 * inset);
            sheet.Draw(small, cx + inset, cy + inset - TILE_FACE_LIFT);
            Canvas label = fonts.Text(TilePictureName(g.imgName, n), 17, dark);
            sheet.Draw(label, margin + col * cellW + (cellW - label.Width()) / 2,
                       cy + TILE_PICTURE_SIZE + 6);
        }
        // ThemeFor has made sure that typeCount is at least 1, so this gives the same number of
        // rows as the first loop.
        y += ((g.typeCount + columns - 1) / columns) * cellH + margin;
    }
    // The sheet was cleared to a solid colour, so dropping the alpha channel loses nothing.
    return sheet.SavePng(file, true, error);
}

}  // namespace assetgen
