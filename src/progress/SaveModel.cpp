/*
 * Holds the one player record in memory, reads it from the preferences, repairs it and writes it
 * back. DeSerialize takes the stored text or starts a new record, and both ways pass through
 * CheckSave, which puts the level in range, adds the default picture sets, refreshes GalleryLists
 * and stores the result. Other methods reach the record through GetPlayer, which creates it on
 * first use, so they work even before DeSerialize has run.
 */
#include "progress/SaveModel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Config.h"
#include "core/JsonExtention.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "progress/GalleryLists.h"
#include "progress/ProgressHooks.h"

namespace {

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Whether every member of the stored object that names a field of the record
// came through as it stands. Members that name no field are ignored, as they
// always are; a member of the wrong kind keeps the field's default, and then
// the stored value would be gone with the next save.
bool TakenWhole(const engine::Json& stored, const engine::Json& read) {
    // Walks the stored side only, so a field the stored text lacks does not count as lost. A
    // stored gold of "12" as text leaves the default 300, the two differ and the result is false.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        auto field = read.find(it.key());
        if (field == read.end()) continue;
        // Nested records are compared member by member, so unknown members are ignored there too;
        // arrays are compared as a whole.
        if (it->is_object() && field->is_object()) {
            if (!TakenWhole(*it, *field)) return false;
        } else if (*it != *field) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SaveModel::DeSerialize() {
    std::string text = engine::Prefs::GetString(SAVE_KEY, "");
    engine::Log::Info(text);
    if (text.empty()) {
        GetPlayer();
        ForceStorageSave();
        return;
    }
    engine::Json stored;
    std::string error;
    bool parsed = engine::ParseJson(text, stored, &error);
    if (!parsed || !stored.is_object()) {
        KeepBrokenRecord(text, parsed ? "not a JSON object" : error);
        // Drops any record already in memory; otherwise GetPlayer would return that one instead of
        // making a new one.
        player.reset();
        GetPlayer();
        ForceStorageSave();
        return;
    }
    player = engine::FromJson<Save>(stored);
    // Must come before CheckSave: its repairs change the level and the set lists, which would look
    // like unread members, and it stores the record over the text to be kept.
    if (!TakenWhole(stored, engine::ToJson(*player))) {
        engine::Log::Error(
            "The stored player record has members that could not be read; they take their "
            "defaults and the whole text is kept in " +
            KeepRecordCopy(text));
    }
    CheckSave();
}

void SaveModel::KeepBrokenRecord(const std::string& text, const std::string& why) {
    const std::string kept = KeepRecordCopy(text);
    engine::Log::Error("The stored player record could not be read (" + why +
                       "); its text is kept in " + kept + "; a new record is started");
}

std::string SaveModel::KeepRecordCopy(const std::string& text) {
    // Only sets the preference; the callers go on to store the record, and that calls Prefs::Save.
    engine::Prefs::SetString(BROKEN_SAVE_KEY, text);
    std::string kept = std::string("the preference ") + BROKEN_SAVE_KEY;
    if (!engine::Prefs::DataDir().empty()) {
        // A new file of its own beside the store, private, never through a link.
        const std::string file = engine::Prefs::WriteNewFile("USER_SAVE.broken-", ".txt", text);
        if (!file.empty())
            kept += " and the file " + file;
        else
            engine::Log::Error(
                "The broken player record could not be written beside the store in " +
                engine::Prefs::DataDir());
    }
    return kept;
}

Save& SaveModel::GetPlayer() {
    if (!player) CreateSave();
    return *player;
}

void SaveModel::CreateSave() {
    Save fresh;
    fresh.name = engine::Random::NewId();
    // The record must be in place before CheckSave runs, because CheckSave calls back here when
    // there is none and the two would never end.
    player = std::move(fresh);
    CheckSave();
}

void SaveModel::CheckSave() {
    if (!player) {
        CreateSave();  // repairs and stores the new record itself
        return;
    }
    const engine::Json& common = Config::Instance()->commonNode();
    std::vector<int> defaults;
    if (const engine::Json* node = JsonExtention::GetNode(common, "defaultGallery", true))
        engine::FromJson(*node, defaults);
    int minGalleryCount = JsonExtention::GetInt(common, "minGalleryCount", true, 0);

    Save& record = *player;
    if (record.level < 1 || record.level > MAX_LEVEL) {
        const int repaired = record.level < 1 ? 1 : MAX_LEVEL;
        engine::Log::Warning("The player record's level " + std::to_string(record.level) +
                             " is out of range; it is repaired to " + std::to_string(repaired));
        record.level = repaired;
    }
    // Default sets all become owned, but are switched on only until the minimum is reached. With
    // defaults 1, 2, 3 and a minimum of 2, a new record owns all three and has 1 and 2 on. Sets
    // already on count towards the minimum.
    for (int id : defaults) {
        if (!Contains(record.galleryIds, id)) record.galleryIds.push_back(id);
        if (static_cast<int>(record.currentGalleryIds.size()) < minGalleryCount &&
            !Contains(record.currentGalleryIds, id))
            record.currentGalleryIds.push_back(id);
    }
    // Runs after the id lists are final, so the gallery lists match the record that is stored
    // next.
    GalleryLists::RefreshFrom(record);
    ForceStorageSave();
}

// With no record yet, GetPlayer creates one, which comes back here through CheckSave; that inner
// call finds the record set and ends the chain.
void SaveModel::ForceStorageSave() {
    engine::Prefs::SetString(SAVE_KEY, engine::ToJsonString(GetPlayer()));
    engine::Prefs::Save();
}

void SaveModel::AddGold(int value, bool showAnime) {
    Save& record = GetPlayer();
    // Summed wide, so that no amount can wrap the stored gold round.
    const long long gold = static_cast<long long>(record.gold) + value;
    // A negative value takes gold away but stops at 0: 300 with -500 added gives 0. Too large a
    // sum stays at INT_MAX.
    record.gold = static_cast<int>(std::clamp<long long>(gold, 0, INT_MAX));
    if (showAnime && progress::hooks.openGetGoldUI) progress::hooks.openGetGoldUI(value);
    ForceStorageSave();
}

void SaveModel::UseGold(int value) {
    Save& record = GetPlayer();
    const long long gold = static_cast<long long>(record.gold) - value;
    // Unlike AddGold this lets the balance go below zero: 100 less 300 gives -200, which is logged
    // and stored. Callers that must not overspend ask CheckGold first.
    record.gold = static_cast<int>(std::clamp<long long>(gold, INT_MIN, INT_MAX));
    if (record.gold < 0) engine::Log::Info("金币为负数");
    ForceStorageSave();
}

bool SaveModel::CheckGold(int value, bool needTip) {
    // Having exactly the asked amount is enough. Nothing is taken here; that is left to UseGold.
    if (GetPlayer().gold >= value) return true;
    if (needTip && progress::hooks.openGoldNotEnoughUI) progress::hooks.openGoldNotEnoughUI();
    return false;
}

bool SaveModel::SoundSwith() {
    return GetPlayer().soundSwitch;
}

void SaveModel::SoundSwith(bool on) {
    GetPlayer().soundSwitch = on;
    ForceStorageSave();
}

bool SaveModel::MusicSwith() {
    return GetPlayer().musicSwitch;
}

void SaveModel::MusicSwith(bool on) {
    GetPlayer().musicSwitch = on;
    ForceStorageSave();
}

bool SaveModel::NotifySwitch() {
    return GetPlayer().notifySwitch;
}

void SaveModel::NotifySwitch(bool on) {
    GetPlayer().notifySwitch = on;
}

void SaveModel::LevelUp() {
    Save& record = GetPlayer();
    // At MAX_LEVEL the level stays put, within the range CheckSave accepts.
    if (record.level < MAX_LEVEL) record.level += 1;
    ForceStorageSave();
}

void SaveModel::ResetItemList(const StoredBoard& board) {
    CurrentLevel& level = GetPlayer().currentLevel;
    level.itemTypeList = board.itemTypeList;
    if (board.bobmPos >= 0) {
        level.bobmPos = board.bobmPos;
        level.bobmTime = board.bobmTime;
    }
    ForceStorageSave();
}

void SaveModel::ResetItemList() {
    // Empties just the tiles; the stars, clock, bomb fields and set of the halfway level stay.
    GetPlayer().currentLevel.itemTypeList.clear();
    ForceStorageSave();
}

void SaveModel::ClearCurrentLevel() {
    // Puts every field back to its default, so level becomes 0 and the bomb position -1.
    GetPlayer().currentLevel = CurrentLevel{};
    ForceStorageSave();
}

bool SaveModel::IsGalleryUnlock(int galleryId) {
    // Looks in the record's own ids, so the answer does not depend on the gallery lists being
    // loaded.
    return Contains(GetPlayer().galleryIds, galleryId);
}
