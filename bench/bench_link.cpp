// The link finder.
//
// BM_DeadlockScan*: after every removal the game asks the finder about every
// pair of tiles that share a picture. Measured on a full 12 x 7 board (14 x 9
// with the ring) and on one cleared halfway: CheckLink on the plain tile grid
// and on the board grid of tile components, and what the game does now,
// CanLink on a copy of the board grid made for the scan (the copy included).
//
// BM_FinderVsTurnSearch/<rows>x<cols>/<full|half>: the finder side by side
// with the independent breadth-first search of the tests, over the same
// pairs, on every board size of the level table and on a 20 x 20 stress
// board. Both must give the same answers; "ratio" is the search's time over
// the finder's, "search_us" the search's time and "can_link_us" that of the
// bare answers (CanLink) over the same pairs.
//
// BM_RemovalChecksInGame: what one removal asks of the finder in the game
// itself, the largest board of the level table freshly dealt: one CheckLink
// of the tapped pair and the screen's CheckHaveCanLink.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../tests/unit/TurnSearch.h"
#include "board/GameModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/World.h"
#include "pairlink/host.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int TYPE_COUNT = 24;
constexpr int SCAN_ROWS = 12;
constexpr int SCAN_COLS = 7;
constexpr int STRESS_SIZE = 20;
constexpr const char* LARGEST_BOARD_LEVEL = "13";
constexpr double FRAME = 1.0 / 60.0;

struct Board {
    TileGrid grid;
    std::vector<std::vector<int>> types;  // 0 for an empty cell
    std::vector<std::pair<Point, Point>> equalPairs;
};

// Pairs of random pictures dealt over a board of rows x cols tiles inside the
// empty ring; then that many random pairs are taken off again.
Board Deal(int rows, int cols, int clearedPairs) {
    std::mt19937 random(7u);
    std::vector<int> deck;
    for (int pair = 0; pair < rows * cols / 2; ++pair) {
        const int type = std::uniform_int_distribution<int>(1, TYPE_COUNT)(random);
        deck.push_back(type);
        deck.push_back(type);
    }
    std::shuffle(deck.begin(), deck.end(), random);

    Board board;
    board.grid = TileGrid(rows + 2, cols + 2);
    board.types.assign(static_cast<std::size_t>(rows + 2),
                       std::vector<int>(static_cast<std::size_t>(cols + 2), 0));
    std::vector<Point> cells;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) cells.emplace_back(i, j);
    for (std::size_t k = 0; k < deck.size(); ++k) board.types[cells[k].x][cells[k].y] = deck[k];

    for (int removed = 0; removed < clearedPairs;) {
        const Point p =
            cells[std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(random)];
        const int type = board.types[p.x][p.y];
        if (type == 0) continue;
        for (const Point& q : cells)
            if (!(q == p) && board.types[q.x][q.y] == type) {
                board.types[p.x][p.y] = 0;
                board.types[q.x][q.y] = 0;
                ++removed;
                break;
            }
    }

    std::vector<Point> tiles;
    for (const Point& p : cells)
        if (board.types[p.x][p.y] != 0) {
            board.grid.Set(p.x, p.y, true);
            tiles.push_back(p);
        }
    for (std::size_t m = 0; m < tiles.size(); ++m)
        for (std::size_t n = m + 1; n < tiles.size(); ++n)
            if (board.types[tiles[m].x][tiles[m].y] == board.types[tiles[n].x][tiles[n].y])
                board.equalPairs.emplace_back(tiles[m], tiles[n]);
    return board;
}

Board DealScanBoard(const benchmark::State& state) {
    // Argument 0: a full board; 1: half of its pairs cleared.
    return Deal(SCAN_ROWS, SCAN_COLS, static_cast<int>(state.range(0)) * SCAN_ROWS * SCAN_COLS / 4);
}

template <class Grid>
int CountLinkable(const Board& board, const Grid& grid) {
    int linkable = 0;
    for (const auto& [a, b] : board.equalPairs)
        if (!GameModel::CheckLink(a, b, grid).empty()) ++linkable;
    return linkable;
}

template <class Grid>
void Scan(benchmark::State& state, const Board& board, const Grid& grid) {
    int linkable = 0;
    for (auto _ : state) {
        linkable = CountLinkable(board, grid);
        benchmark::DoNotOptimize(linkable);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(board.equalPairs.size()));
    state.counters["pairs"] = static_cast<double>(board.equalPairs.size());
    state.counters["linkable"] = linkable;
}

void BM_DeadlockScanTileGrid(benchmark::State& state) {
    const Board board = DealScanBoard(state);
    Scan(state, board, board.grid);
}

// One object with an Item per cell, gone again at the end of the scope.
class Items {
  public:
    explicit Items(const Board& board) : list(static_cast<std::size_t>(board.grid.Rows())) {
        engine::RegisterEngineComponents();
        for (int i = 0; i < board.grid.Rows(); ++i)
            for (int j = 0; j < board.grid.Cols(); ++j) {
                auto* item = engine::GameObject::Create("GameItem")->AddComponent<Item>();
                item->hasItem = board.grid.HasTile(i, j);
                item->pos = Point(i, j);
                list[static_cast<std::size_t>(i)].emplace_back(item);
            }
    }
    ~Items() {
        for (auto& line : list)
            for (auto& cell : line)
                if (Item* item = cell.Get()) engine::Destroy(item->GetGameObject());
        engine::World::ProcessDestruction();
    }
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;

    ItemList list;
};

void BM_DeadlockScanItemList(benchmark::State& state) {
    const Board board = DealScanBoard(state);
    const Items items(board);
    Scan(state, board, items.list);
}

void BM_DeadlockScanCanLinkOnACopy(benchmark::State& state) {
    const Board board = DealScanBoard(state);
    const Items items(board);
    int linkable = 0;
    for (auto _ : state) {
        const BoardGrid copy(items.list);
        linkable = 0;
        for (const auto& [a, b] : board.equalPairs)
            if (GameModel::CanLink(a, b, copy)) ++linkable;
        benchmark::DoNotOptimize(linkable);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(board.equalPairs.size()));
    state.counters["pairs"] = static_cast<double>(board.equalPairs.size());
    state.counters["linkable"] = linkable;
}

// --------------------------------------------------------- side by side

struct BoardSize {
    int rows;
    int cols;
};

// The board sizes the levels use, smallest first.
std::vector<BoardSize> LevelTableSizes() {
    std::ifstream in(std::string(PAIRLINK_ASSET_ROOT) + "/Config/LevelConfig.json");
    const engine::Json table = engine::Json::parse(in, nullptr, false);
    std::set<std::pair<int, int>> sizes;
    if (table.is_object() && table.contains("level") && table.contains("size"))
        for (const auto& level : table["level"]) {
            const std::string id = level.value("size", "");
            if (!table["size"].contains(id)) continue;
            const auto& size = table["size"][id];
            sizes.emplace(size.value("row", 0), size.value("col", 0));
        }
    std::vector<BoardSize> result;
    for (const auto& [rows, cols] : sizes) result.push_back({rows, cols});
    std::sort(result.begin(), result.end(), [](const BoardSize& a, const BoardSize& b) {
        return a.rows * a.cols < b.rows * b.cols;
    });
    return result;
}

void FinderVsTurnSearch(benchmark::State& state, BoardSize size, bool half) {
    const Board board = Deal(size.rows, size.cols, half ? size.rows * size.cols / 4 : 0);
    using Clock = std::chrono::steady_clock;
    Clock::duration finder{};
    Clock::duration search{};
    Clock::duration canLink{};
    int linkable = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        int found = 0;
        for (const auto& [a, b] : board.equalPairs)
            if (!GameModel::CheckLink(a, b, board.grid).empty()) ++found;
        const auto middle = Clock::now();
        int searched = 0;
        for (const auto& [a, b] : board.equalPairs)
            if (turnsearch::FewestTurns(board.grid, a, b) >= 0) ++searched;
        const auto end = Clock::now();
        int answered = 0;
        for (const auto& [a, b] : board.equalPairs)
            if (GameModel::CanLink(a, b, board.grid)) ++answered;
        canLink += Clock::now() - end;
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(searched);
        benchmark::DoNotOptimize(answered);
        if (found != searched || answered != searched) {
            state.SkipWithError("the finder and the search disagree");
            return;
        }
        linkable = found;
        finder += middle - start;
        search += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["pairs"] = static_cast<double>(board.equalPairs.size());
    state.counters["linkable"] = linkable;
    state.counters["search_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(search).count(),
                           benchmark::Counter::kAvgIterations);
    state.counters["can_link_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(canLink).count(),
                           benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = finder.count() > 0 ? static_cast<double>(search.count()) /
                                                       static_cast<double>(finder.count())
                                                 : 0.0;
}

void RegisterSideBySide() {
    std::vector<BoardSize> sizes = LevelTableSizes();
    sizes.push_back({STRESS_SIZE, STRESS_SIZE});
    for (const BoardSize size : sizes)
        for (const bool half : {false, true}) {
            const std::string name = "BM_FinderVsTurnSearch/" + std::to_string(size.rows) + "x" +
                                     std::to_string(size.cols) + (half ? "/half" : "/full");
            benchmark::RegisterBenchmark(
                name.c_str(),
                [size, half](benchmark::State& state) { FinderVsTurnSearch(state, size, half); })
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
}

// -------------------------------------------------------------- in the game

// The whole game, started headless on the largest board when first needed.
class Game {
  public:
    Game() {
        fs::remove_all(Data());
        const std::string dataDir = Data().string();
        const char* argv[] = {"bench",    "--headless",        "--data-dir", dataDir.c_str(),
                              "--assets", PAIRLINK_ASSET_ROOT, "--seed",     "5",
                              "--level",  LARGEST_BOARD_LEVEL};
        _started = pairlink_host_start(static_cast<int>(std::size(argv)), argv) == 0;
        for (int i = 0; _started && i < 2; ++i) _started = pairlink_host_frame(FRAME);
    }
    ~Game() {
        pairlink_host_stop();
        fs::remove_all(Data());
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    GameUI* Screen() const {
        if (!_started) return nullptr;
        return dynamic_cast<GameUI*>(UIManager::Registry().Get("GameUI").get());
    }

  private:
    static fs::path Data() {
        return fs::temp_directory_path() / ("pairlink-bench-link-" + std::to_string(::getpid()));
    }
    bool _started = false;
};

std::unique_ptr<Game> g_game;

void BM_RemovalChecksInGame(benchmark::State& state) {
    if (!g_game) g_game = std::make_unique<Game>();
    GameUI* screen = g_game->Screen();
    if (!screen || screen->canLinkList.empty()) {
        state.SkipWithError("no game screen with a linkable pair");
        return;
    }
    Item* first = screen->canLinkList.front()[0].Get();
    Item* second = screen->canLinkList.front()[1].Get();
    int tiles = 0;
    for (const auto& line : screen->itemList)
        for (const auto& cell : line)
            if (const Item* item = cell.Get(); item && item->hasItem) ++tiles;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameModel::CheckLink(first->pos, second->pos, screen->itemList));
        screen->CheckHaveCanLink();
    }
    state.counters["tiles"] = tiles;
    state.counters["linkable"] = static_cast<double>(screen->canLinkList.size());
}

}  // namespace

BENCHMARK(BM_DeadlockScanTileGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeadlockScanItemList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeadlockScanCanLinkOnACopy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemovalChecksInGame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterSideBySide();
    benchmark::RunSpecifiedBenchmarks();
    g_game.reset();
    benchmark::Shutdown();
    return 0;
}
