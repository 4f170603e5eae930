// pairlink_assetgen: draws the game's pictures and synthesises its sounds
// into an asset tree.
//
//   pairlink_assetgen --out DIR [--config DIR_WITH_Config] [--contact-sheet FILE.png]
//
// DIR receives Images/*.png (with Images/*.meta.json beside the nine-slice
// sprites) and Sound/*.wav. The gallery document is read from
// DIR_WITH_Config/Config/Gallery.json (by default from DIR). The same inputs
// always give the same bytes.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Generator.h"

namespace {

void PrintUsage(FILE* to) {
    std::fprintf(to,
                 "usage: pairlink_assetgen --out DIR [--config DIR_WITH_Config] "
                 "[--contact-sheet FILE.png]\n"
                 "  --out DIR             asset tree to write Images/ and Sound/ into\n"
                 "  --config DIR          folder holding Config/Gallery.json (default: DIR)\n"
                 "  --contact-sheet FILE  also write one PNG showing every tile picture\n");
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "pairlink_assetgen: error: %s\n", message.c_str());
    return 1;
}

struct Options {
    std::string out;
    std::string config;
    std::string contactSheet;
};

// False when the command line is not understood.
bool ParseArguments(int argc, char** argv, Options& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (i + 1 >= argc) {
            return false;
        }
        if (arg == "--out") {
            options.out = argv[++i];
        } else if (arg == "--config") {
            options.config = argv[++i];
        } else if (arg == "--contact-sheet") {
            options.contactSheet = argv[++i];
        } else {
            return false;
        }
    }
    return !options.out.empty();
}

int Generate(const Options& options) {
    using namespace assetgen;
    std::string error;
    Fonts fonts;
    if (!fonts.Open(error)) {
        return Fail(error);
    }
    std::vector<GalleryEntry> galleries;
    if (!ReadGalleries(options.config.empty() ? options.out : options.config, galleries, error) ||
        !CheckGalleries(galleries, error)) {
        return Fail(error);
    }
    Output out(options.out);
    if (!out.Prepare(error)) {
        return Fail(error);
    }
    // The slowest jobs first, so the threads finish together.
    std::vector<Job> jobs;
    AddBackgroundJobs(out, jobs);
    AddSoundJobs(out, jobs);
    AddTilePictureJobs(fonts, galleries, out, jobs);
    AddInterfaceArtJobs(fonts, out, jobs);
    AddBoardArtJobs(fonts, out, jobs);
    if (!RunJobs(jobs, error)) {
        return Fail(error);
    }
    if (!options.contactSheet.empty() &&
        !MakeContactSheet(fonts, galleries, options.contactSheet, error)) {
        return Fail(error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseArguments(argc, argv, options, help)) {
        PrintUsage(stderr);
        return 2;
    }
    if (help) {
        PrintUsage(stdout);
        return 0;
    }
    if (TTF_Init() != 0) {
        return Fail(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        TTF_Quit();
        return Fail(std::string("SDL_image cannot write PNG: ") + IMG_GetError());
    }
    int rc = Generate(options);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return rc;
}
