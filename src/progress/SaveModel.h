#pragma once

#include <optional>
#include <string>
#include <vector>

#include "progress/Save.h"

// A board as the record keeps it: every cell's picture type, row by row (-1
// where no tile stands), and where a bomb tile stands its index in that list
// and its whole seconds left. The board fills it in; the record only stores it.
struct StoredBoard {
    std::vector<int> itemTypeList;
    int bobmPos = -1;  // -1: no bomb tile stands
    int bobmTime = 0;
};

// The one player record in memory, its storage and the gold rules.
class SaveModel {
  public:
    static constexpr const char* SAVE_KEY = "USER_SAVE";
    // A stored text that could not be read is kept under this key (and in a
    // file beside the store) before a new record replaces it.
    static constexpr const char* BROKEN_SAVE_KEY = "USER_SAVE_BROKEN";
    // The highest level a record may hold; a stored level outside 1..MAX_LEVEL
    // is repaired when the record is read, and winning at it stays there.
    static constexpr int MAX_LEVEL = 1'000'000;

    // Empty until DeSerialize (or the first GetPlayer).
    static inline std::optional<Save> player;

    // Start-up: reads the stored record (logging its text) or makes a new one.
    static void DeSerialize();
    static Save& GetPlayer();
    // A new record with a fresh name, repaired and stored.
    static void CreateSave();
    // Every default gallery owned, enough of them on; rebuilds the gallery lists
    // and stores the record.
    static void CheckSave();
    static void ForceStorageSave();

    // Gold never drops below 0 here; showAnime opens the gold pop-up (through
    // progress::hooks, progress/ProgressHooks.h).
    static void AddGold(int value, bool showAnime);
    // No lower bound: callers check with CheckGold first.
    static void UseGold(int value);
    // Enough gold? When not and needTip, opens the not-enough-gold pop-up.
    static bool CheckGold(int value, bool needTip);

    static bool SoundSwith();
    static void SoundSwith(bool on);
    static bool MusicSwith();
    static void MusicSwith(bool on);
    // Kept in memory; stored with the next save of the record.
    static bool NotifySwitch();
    static void NotifySwitch(bool on);

    static void LevelUp();
    // Stores the board into the in-progress level and saves; the bomb's place
    // and seconds change only while a bomb tile stands. Without a board the
    // stored list is only emptied.
    static void ResetItemList(const StoredBoard& board);
    static void ResetItemList();
    static void ClearCurrentLevel();
    static bool IsGalleryUnlock(int galleryId);

  private:
    static void KeepBrokenRecord(const std::string& text, const std::string& why);
    // Keeps the text under BROKEN_SAVE_KEY and in a file beside the store;
    // answers where it went.
    static std::string KeepRecordCopy(const std::string& text);
};
