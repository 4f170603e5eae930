// The deadlock scan: after every removal the game asks the link finder about
// every pair of tiles that share a picture. Measured on a full 12 x 7 board
// (14 x 9 with the ring) and on one cleared halfway, on the plain tile grid
// and on the board grid of tile components.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "board/GameModel.h"
#include "board/Item.h"
#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace {

constexpr int TILE_ROWS = 12;
constexpr int TILE_COLS = 7;
constexpr int TYPE_COUNT = 24;

struct Board {
    TileGrid grid{TILE_ROWS + 2, TILE_COLS + 2};
    std::vector<std::vector<int>> types;  // 0 for an empty cell
    std::vector<std::pair<Point, Point>> equalPairs;
};

// Pairs of random pictures dealt over the board; with cleared > 0 that many
// random pairs are taken off again.
Board Deal(int clearedPairs) {
    std::mt19937 random(7u);
    std::vector<int> deck;
    for (int pair = 0; pair < TILE_ROWS * TILE_COLS / 2; ++pair) {
        const int type = std::uniform_int_distribution<int>(1, TYPE_COUNT)(random);
        deck.push_back(type);
        deck.push_back(type);
    }
    std::shuffle(deck.begin(), deck.end(), random);

    Board board;
    board.types.assign(TILE_ROWS + 2, std::vector<int>(TILE_COLS + 2, 0));
    std::vector<Point> cells;
    for (int i = 1; i <= TILE_ROWS; ++i)
        for (int j = 1; j <= TILE_COLS; ++j) cells.emplace_back(i, j);
    for (std::size_t k = 0; k < cells.size(); ++k) board.types[cells[k].x][cells[k].y] = deck[k];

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

template <class Grid>
void Scan(benchmark::State& state, const Board& board, const Grid& grid) {
    int linkable = 0;
    for (auto _ : state) {
        linkable = 0;
        for (const auto& [a, b] : board.equalPairs)
            if (!GameModel::CheckLink(a, b, grid).empty()) ++linkable;
        benchmark::DoNotOptimize(linkable);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(board.equalPairs.size()));
    state.counters["pairs"] = static_cast<double>(board.equalPairs.size());
    state.counters["linkable"] = linkable;
}

int ClearedPairs(const benchmark::State& state) {
    return static_cast<int>(state.range(0)) * TILE_ROWS * TILE_COLS / 4;
}

void BM_DeadlockScanTileGrid(benchmark::State& state) {
    const Board board = Deal(ClearedPairs(state));
    Scan(state, board, board.grid);
}

void BM_DeadlockScanItemList(benchmark::State& state) {
    engine::World::Reset();
    engine::RegisterEngineComponents();
    const Board board = Deal(ClearedPairs(state));
    ItemList itemList(static_cast<std::size_t>(board.grid.Rows()));
    for (int i = 0; i < board.grid.Rows(); ++i)
        for (int j = 0; j < board.grid.Cols(); ++j) {
            auto* item = engine::GameObject::Create("GameItem")->AddComponent<Item>();
            item->hasItem = board.grid.HasTile(i, j);
            item->pos = Point(i, j);
            itemList[static_cast<std::size_t>(i)].emplace_back(item);
        }
    Scan(state, board, itemList);
    engine::World::Reset();
}

}  // namespace

// Argument: 0 = a full board, 1 = half of its pairs cleared.
BENCHMARK(BM_DeadlockScanTileGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeadlockScanItemList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
