#pragma once

// Sizes and names of everything the asset generator writes. The generator and
// its tests both read these, so a change here changes both at once.

#include <string>

namespace assetgen {

// Tile pictures: one emoji centred on a transparent square.
constexpr int TILE_PICTURE_SIZE = 128;
// Largest side of the emoji inside the square (the rest is margin).
constexpr int TILE_PICTURE_CONTENT = 112;
// The tile template shows the picture inset by this share of the tile's side
// on every side, and raised by TILE_FACE_LIFT pixels (of 128) so that it sits
// on the tile's face above its lower edge.
constexpr int TILE_PICTURE_INSET_PERCENT = 12;
constexpr int TILE_FACE_LIFT = 4;

// Full-screen backgrounds.
constexpr int BACKGROUND_WIDTH = 1080;
constexpr int BACKGROUND_HEIGHT = 1920;
constexpr int BACKGROUND_COUNT = 6;
// The background the loading screen opens on (Prefabs/Scene/Loading.json).
// It is also written undecoded beside its PNG, so that the first frame of a
// start needs no inflating: "<name>.rgba", a 16-byte header (the 8 bytes
// RAW_PIXELS_MAGIC, then width and height as 32-bit little-endian numbers)
// and the pixels row by row from the top, 4 bytes each: red, green, blue,
// alpha.
constexpr int LOADING_BACKGROUND = 1;
constexpr char RAW_PIXELS_MAGIC[] = "RGBA8RAW";
constexpr const char* RAW_PIXELS_EXTENSION = ".rgba";

// Sounds: 16-bit PCM, mono.
constexpr int SAMPLE_RATE = 44100;
// The background tune: 90 beats a minute, 8 bars of 4 beats; one beat is a
// whole number of samples, so the loop is too.
constexpr int MUSIC_BEAT_SAMPLES = SAMPLE_RATE * 60 / 90;
constexpr int MUSIC_BEATS = 32;
constexpr int MUSIC_LOOP_SAMPLES = MUSIC_BEAT_SAMPLES * MUSIC_BEATS;
// Peak level of every sound, in dB below full scale.
constexpr double SOUND_PEAK_DB = -1.0;

inline std::string TilePictureName(const std::string& imgName, int number) {
    return "img_" + imgName + "_" + std::to_string(number);
}

inline std::string BackgroundName(int number) {
    return "img_bg_00" + std::to_string(number);
}

}  // namespace assetgen
