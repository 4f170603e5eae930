// The player record loader: the input is what the store holds under
// "USER_SAVE" (read as the value itself), and then the whole store file
// prefs.json (read from disk). Whatever it is, the game must come out with a
// sane record that it stored and can read back, keep a text it could not
// read, and never overflow a level or the gold.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Config.h"
#include "engine/Assets.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"

using engine::Json;
using engine::Prefs;

namespace {

std::filesystem::path scratch;

// The record in memory is sane, and what the store holds reads back as it.
void CheckStoredRecord() {
    const Save& player = SaveModel::GetPlayer();
    FUZZ_CHECK(player.level >= 1 && player.level <= SaveModel::MAX_LEVEL,
               std::to_string(player.level));
    const std::string stored = Prefs::GetString(SaveModel::SAVE_KEY, "");
    Json parsed;
    FUZZ_CHECK(engine::ParseJson(stored, parsed) && parsed.is_object(), stored);
    FUZZ_CHECK(engine::ToJsonString(engine::FromJson<Save>(parsed)) == stored, stored);
    FUZZ_CHECK(stored == engine::ToJsonString(player), stored);
    std::vector<int> defaults;
    engine::FromJson(Config::Instance()->commonNode().at("defaultGallery"), defaults);
    for (int id : defaults)
        FUZZ_CHECK(SaveModel::IsGalleryUnlock(id), "the default set " + std::to_string(id));
}

// The rules that change numbers of the record stay in range from any record.
void ExerciseRules() {
    Save& player = SaveModel::GetPlayer();
    for (int type : player.currentLevel.itemTypeList) {
        int itemType = 0;
        GalleryModel::GetImgByType(player.currentLevel.galleryId, type, itemType);
    }
    SaveModel::LevelUp();
    FUZZ_CHECK(player.level >= 1 && player.level <= SaveModel::MAX_LEVEL,
               std::to_string(player.level));
    SaveModel::AddGold(INT_MAX, false);
    FUZZ_CHECK(player.gold >= 0, std::to_string(player.gold));
    SaveModel::UseGold(INT_MAX);
    SaveModel::UseGold(INT_MAX);
    SaveModel::AddGold(INT_MIN, false);
    FUZZ_CHECK(player.gold == 0, std::to_string(player.gold));
}

void ReadAsStoredValue(const std::string& text) {
    Prefs::Close();  // memory only
    SaveModel::player.reset();
    Prefs::SetString(SaveModel::SAVE_KEY, text);
    SaveModel::DeSerialize();
    CheckStoredRecord();
    // A text that is no record is never just dropped.
    Json parsed;
    if (!text.empty() && !(engine::ParseJson(text, parsed) && parsed.is_object()))
        FUZZ_CHECK(Prefs::GetString(SaveModel::BROKEN_SAVE_KEY, "") == text,
                   "the unreadable record was not kept");
    ExerciseRules();
}

void ReadAsStoreFile(const std::string& text) {
    fuzz::EmptyDir(scratch);
    {
        std::ofstream out(scratch / "prefs.json", std::ios::binary);
        out << text;
    }
    SaveModel::player.reset();
    Prefs::Open(scratch.string());
    SaveModel::DeSerialize();
    CheckStoredRecord();
    // What is on disk now is a store the next start reads whole.
    std::ifstream in(scratch / "prefs.json", std::ios::binary);
    std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json file;
    FUZZ_CHECK(engine::ParseJson(onDisk, file) && file.is_object(), onDisk);
    FUZZ_CHECK(file.contains(SaveModel::SAVE_KEY) && file[SaveModel::SAVE_KEY].is_string(), onDisk);
    FUZZ_CHECK(file[SaveModel::SAVE_KEY] == Prefs::GetString(SaveModel::SAVE_KEY, ""), onDisk);
    Prefs::Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Assets::SetRoot(fuzz::AssetRoot());
    FUZZ_CHECK(Config::Instance()->Init(), Config::Instance()->LastError());
    scratch = fuzz::ScratchDir("record");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAsStoredValue(text);
    ReadAsStoreFile(text);
    return 0;
}
