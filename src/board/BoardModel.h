#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "board/BombCountdown.h"
#include "board/BoardTypes.h"

// The slide rules of the level table (a level's moveType): after every removal
// the remaining tiles slide toward one side, or toward each side in turn.
struct SlideRule {
    enum Code : int { NONE = 0, DOWN = 1, LEFT = 2, UP = 3, RIGHT = 4, ROTATING = 5 };
    // Any other code slides nothing.

    // The rule in force when a level is set up: the level's own, and none yet
    // for the rotating rule.
    static int First(int levelRule) { return levelRule == ROTATING ? NONE : levelRule; }
    // The rule of the next slide after `last`: the rotating rule steps on from
    // it (down, left, up, right, down, ...); any other rule is the level's own.
    static int Next(int levelRule, int last) {
        return levelRule == ROTATING ? (last % 4) + 1 : levelRule;
    }
};

// Two cells, the first one first.
using TilePair = std::pair<Point, Point>;

// A tile's way in a slide: from its cell into a free one.
struct SlideMove {
    Point from;
    Point to;
};

// The board's rules on plain data: the grid of pictures (every cell, the ring
// around the tiles included), the level's slide rule and the bomb. The game
// screen reads its scene into one, lets it decide and draws what it decided;
// the bot plays ahead on copies of it. Nothing here touches a scene object.
class BoardModel : public TileGrid {
  public:
    static constexpr const char* RESHUFFLE_LOG = "需要洗牌";
    static constexpr const char* NO_PARTNER_LOG =
        "No two remaining tiles share a picture; the board is left as it is";

    int moveType = 0;          // the level's slide rule (SlideRule)
    int moveTypeNow = 0;       // the rule the last slide used (the rotating rule steps on from it)
    bool bombTicking = false;  // a bomb tile stands and counts down
    Point bomb;                // its cell
    float bombSeconds = 0;     // its seconds left

    BoardModel() = default;
    // A board of the given grid size, every cell NONE.
    BoardModel(int gridRows, int gridCols) : TileGrid(gridRows, gridCols) {}
    // Rows of a picture: a row of text per grid row, a cell per character:
    // '#' NONE, '.' EMPTY, a letter or digit the tile of that picture
    // ('a' = 1, 'b' = 2, ... / '1' = 1, ...).
    static BoardModel FromRows(const std::vector<const char*>& rows);

    // --- links

    // Both cells hold tiles of one picture, and the path finder joins them.
    bool Links(Point a, Point b) const;
    // Every pair of one picture that links, in row-major order of the first
    // tile, then of the second (the order of the game's list of linkable pairs).
    std::vector<TilePair> LinkablePairs() const;

    // --- slides

    // The rule the next slide uses.
    int NextRule() const { return SlideRule::Next(moveType, moveTypeNow); }
    // Packs every column (vertical) or every row toward its start (toMin) or
    // its end: each lane keeps the order of its tiles and packs them into its
    // free cells; NONE cells neither move nor take a tile, and tiles pass over
    // them. Answers the tiles' ways, lane by lane, in the order they are made.
    std::vector<SlideMove> PackLanes(bool vertical, bool toMin);
    // The slide of a rule (down, left, up, right; any other code: none).
    std::vector<SlideMove> Slide(int rule);

    // --- removal

    // Both cells become free; a bomb among them is defused.
    void Remove(const TilePair& pair);
    // The board after the pair is removed and the tiles have slid by the next
    // rule (moveTypeNow follows; a bomb tile that slides takes its place along).
    BoardModel AfterRemoval(const TilePair& pair) const;

    // --- deadlock and reshuffle

    // Some two tiles share a picture.
    bool AnyPictureTwice() const;
    // The pictures of the tiles in row-major order.
    std::vector<int> Pictures() const;
    // Every tile cell in row-major order.
    std::vector<Point> TileCells() const;
    // Gives the tiles' pictures new places, drawn as RandomList draws.
    void Reshuffle();
    // Makes one pair linkable by exchanging two tiles' pictures: tile a is the
    // first whose picture another tile c shares, b the first tile of another
    // picture that a links to; b and c exchange pictures. Answers b and c.
    std::optional<TilePair> MakeOnePairLinkable();

    // What KeepLinkable did.
    struct Unblocking {
        std::vector<TilePair> pairs;  // the linkable pairs at the end
        int reshuffles = 0;           // random reshuffles made
        bool forced = false;          // one pair was made linkable on purpose
    };
    // Pictures that changed cells: every tile of a reshuffle, or the two of the
    // exchange, in the order they changed.
    using PicturesChanged = std::function<void(const std::vector<Point>& cells, bool reshuffled)>;
    // The deadlock check: when no pair links, the pictures are reshuffled until
    // one does, and after reshuffleLimit random reshuffles one pair is made
    // linkable on purpose; a board on which no picture is left twice stays as
    // it is. Writes RESHUFFLE_LOG before each change (NO_PARTNER_LOG for a
    // board that cannot be helped) and tells changed after it.
    Unblocking KeepLinkable(int reshuffleLimit, const PicturesChanged& changed);

    // Shuffles a list in place: each place from the first takes an entry from
    // a later place drawn from the game's random source, before the last
    // place; the draw of the final step is empty and answers the last index.
    static void RandomList(std::vector<int>& list);
};
