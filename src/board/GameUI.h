#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardHooks.h"
#include "board/BoardModel.h"
#include "board/BoardTypes.h"
#include "core/ConfigRecords.h"
#include "core/MessageCenter.h"
#include "engine/GameObject.h"
#include "engine/Tasks.h"
#include "progress/Save.h"
#include "ui/UIBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class Item;
class LineItem;
class TextTimer;

// The form a level is played on: it deals the board, handles the taps, slides
// the tiles, keeps a pair linkable, runs the level clock and ends the level.
// A new object is made for every attempt at a level (Create). The rules are
// split over GameUISetup (dealing), GameUIMoves (taps and removals),
// GameUIGravity (slides), GameUIHints (deadlock, hints, shuffles), GameUIClock
// (clock and outcomes), GameUIView (labels, buttons, messages) and GameUIStart.
// The rules themselves (slides, linkable pairs, reshuffles) are BoardModel's:
// the screen reads its grid into one (ReadModel), lets it decide and moves
// and repaints its tiles as it decided.
class GameUI : public UIBase {
    PL_FORM(GameUI)

  public:
    static constexpr float ITEM_MOVE_TIME = 0.2f;   // seconds a tile glides to its new cell
    static constexpr float ITEM_MOVE_DELAY = 0.5f;  // the glide waits while the link shows
    static constexpr int GOLD_ANI_TIME = 3;
    static constexpr int GOLD_ANI_MAX_NUM = 60;
    // The highest score a stored level may resume with; no board of the size
    // bound comes near it, so anything above is damage.
    static constexpr int MAX_STORED_SCORE = 1'000'000;
    static constexpr const char* BOMB_GUIDE_TEXT = "获得炸弹连接卡，以避免爆炸，否则你会失败!";
    static constexpr const char* RESHUFFLE_LOG = BoardModel::RESHUFFLE_LOG;
    static constexpr const char* NO_PARTNER_LOG = BoardModel::NO_PARTNER_LOG;

    // How often the deadlock check reshuffles at random before it makes one
    // pair linkable on purpose.
    static inline int reshuffleLimit = 50;

    // The pop-ups a level opens are the board's hooks (board/BoardHooks.h).
    using BackToGameAction = board::BackToGameAction;

    engine::Ref<engine::GameObject> itemContent;
    int row = 0;
    int col = 0;
    float itemSize = 0;
    float startX = 0;
    float startY = 0;
    std::vector<int> typeList;
    ItemList itemList;
    std::vector<std::vector<engine::Ref<Item>>> canLinkList;
    std::vector<engine::Ref<Item>> clickList;
    std::vector<engine::Ref<Item>> tipItem;
    engine::Ref<engine::Text> scoreText, levelText, goldText, timeText, resetText, changeImageText,
        hintText;
    engine::Ref<TextTimer> textTimer;
    engine::Ref<Item> bombItem;
    bool haveBomb = false;
    bool IsTiming = false;
    int resetPrice = 120;
    int changeImagePrice = 30;
    int hintPrice = 60;
    int nowLevel = 0;
    LevelConfig config;
    int moveType = 0;
    std::vector<engine::Ref<LineItem>> tipItemList;
    int bgIndex = 1;
    int galleryId = 0;
    // The stored in-progress level, shared with the player record (see
    // DropCurrentLevel for what happens when the record lets go of it).
    CurrentLevel* currentLevel = nullptr;
    engine::Ref<engine::Image> viewMask;
    engine::TaskHandle hintTask;
    int _score = 0;
    int addStarCount = 0;
    int needAddStarCount = 0;
    bool win = false;
    int useTime = 0;
    engine::TaskHandle goldAniCoro;

    GameUI();

    // A new attempt at the player's level, shown at once.
    static std::shared_ptr<GameUI> Create();
    // Straight onto the board, once the configuration and the player record are
    // loaded: the player's level set to `level` (when it is above 0), the forms
    // manager made, the music started and the game screen opened.
    static void StartAtLevel(int level);

    void Redisplay() override;
    void OnDestroyRoot() override;

    // --- setup
    void initCurrentLevel();
    void InitGame();
    void InitScore();
    void InitConfig();
    void InitLevel();
    void InitStartPos();
    void CreateItems();
    // Whether the stored in-progress board fits: every cell empty or a picture
    // type of a configured set, and the ring around the tiles empty.
    bool StoredBoardFits(int rows, int cols) const;
    Item* CreateItem(int i, int j, int type, bool isBomb);
    engine::Vector3 GetItemPos(int i, int j) const;
    void RandomType();
    static void RandomSort1(std::vector<int>& list);
    static void Swap(std::vector<int>& list, int i, int j);

    // --- selection and removal
    void ClickItem(Item* item);
    void HideTwoItem(PathList path);
    void AllItemCancleClick();
    void AddScore(int score, bool showAni);
    void ClearScore();
    void CreateTipLine(const PathList& path);
    void CreateAllStar(const PathList& path);

    // --- gravity
    void DoMoveAni();
    void MoveVet(bool toMin);
    void MoveHor(bool toMin);

    // --- deadlock, hints, shuffling
    void CheckHaveCanLink();
    void ResetCard();
    void OnClickReset();
    void OnClickHint(bool needGold);
    void AutoHint(bool hint);
    void ClearTip();
    void CreatLine(Point a, Point b);
    void OnClickImage();

    // --- clock, bombs, outcomes
    void InitTime();
    void StartTiming(bool isTiming);
    void GameOver();
    void GameFinish();
    void BackToGame(const std::string& param);
    void RefreshGold(int addGold);
    void StartGoldAni(float addGold, float interval, float goldInterval);

    // --- the view
    void Attach();
    void OnMessage(const KeyValuesUpdate& kv);
    void OnClickPause();
    void BackToMainUI();
    void Guide();
    void OnClickGoldDebug();

    // The cell of the grid, or null outside it (or when its tile is gone).
    Item* CellAt(int i, int j) const;
    // The board as plain data: the picture standing in every cell (NONE where
    // no tile ever stands, EMPTY where one was removed), the level's slide
    // rule and the one in force, and the ticking bomb's cell and seconds.
    BoardModel ReadModel() const;
    // The hint line's cells in path order (empty while no hint shows).
    const PathList& HintPath() const { return _hintPath; }
    // The form has a view that is not on its way out.
    bool ViewAlive() const;
    // The level has ended (won, or out of time until a revive).
    bool IsLevelOver() const { return _levelOver; }

  private:
    // Every cell in row-major order (rows top to bottom, each left to right).
    template <class F>
    void ForEachCell(F&& visit) const {
        for (const auto& line : itemList)
            for (const auto& ref : line)
                if (Item* cell = ref.Get()) visit(cell);
    }
    // The record dropped its in-progress level (a win or a time-out): the
    // screen keeps working on its own copy, which nothing stores.
    void DropCurrentLevel();
    // Gives the picture types of the remaining tiles new places.
    void ShuffleRemaining();
    // The tiles of the cells take the pictures the model holds for them.
    void ShowPictures(const BoardModel& model, const std::vector<Point>& cells);
    // canLinkList from the model's pairs.
    void SetCanLinkList(const std::vector<TilePair>& pairs);
    // Moves the tiles as a slide of the model moved them; the lanes are
    // columns (vertical) or rows.
    void ApplySlide(const std::vector<SlideMove>& moves, bool vertical);
    std::weak_ptr<GameUI> WeakSelf();

    std::unique_ptr<CurrentLevel> _droppedLevel;
    PathList _hintPath;
    bool _levelOver = false;
    bool _winOpened = false;  // the win form of this attempt has been asked for
    bool _paused = false;     // the pause form is open: nothing counts until "contiue"
    // Stops or resumes the countdown of a bomb that still ticks.
    void PauseBomb(bool paused);
};
